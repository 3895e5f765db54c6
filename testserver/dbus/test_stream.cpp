/*
 * Turns control calls into operations on one owned TestEffectStream. Methods that take a kind pass
 * through Host first, so a bad kind throws ControlFailure before the stream changes. StreamInit
 * opens the stream from freshly loaded configuration, while StreamRelease and the destructor
 * unload the effects and then stop it.
 */
#include "testserver/dbus/test_stream.h"

#include "audio/base/log.h"
#include "audio/config/ini_config.h"
#include "service/dbus/control_errors.h"

namespace vocilex {

CTestStream::CTestStream() : stream_(std::make_unique<TestEffectStream>()) {}

CTestStream::~CTestStream() {
  stream_->UnLoadAll();
  stream_->Stop();
}

VcxVstEffect& CTestStream::Host(unsigned vstType) {
  // The range is tested before the cast: 3 never reaches GetEffect and takes the same throwing
  // path as a null effect.
  VcxVstEffect* host = vstType <= 2 ? stream_->GetEffect(static_cast<int>(vstType)) : nullptr;
  if (host == nullptr)
    throw ControlFailure{kControlInvalidArg, "vstType " + std::to_string(vstType) + " is outside 0..2"};
  return *host;
}

void CTestStream::StreamInit() {
  // A repeated StreamInit starts from a released stream; if opening then fails, the effects loaded
  // before are already gone.
  StreamRelease();
  IniConfig config;
  config.LoadSoundCards();
  config.LoadStream();
  if (!stream_->InitTestStream(config)) throw ControlFailure{kTestStreamFailed, "the test stream could not be opened"};
}

void CTestStream::StreamRelease() {
  stream_->UnLoadAll();
  stream_->Stop();
}

uint32_t CTestStream::VeLoad(unsigned vstType, const std::string& path) {
  // Called only for its throw on a bad kind.
  Host(vstType);
  return static_cast<uint32_t>(stream_->Load(static_cast<int>(vstType), path));
}

void CTestStream::VeUnLoad(unsigned vstType) {
  Host(vstType);
  stream_->UnLoad(static_cast<int>(vstType));
}

void CTestStream::Start() {
  if (!stream_->IsRunning()) stream_->Start();
}

void CTestStream::Stop() { stream_->Stop(); }

void CTestStream::VeSetParams(unsigned vstType, const std::vector<double>& values) {
  VcxVstEffect& host = Host(vstType);
  std::vector<VstParam> params;
  params.reserve(values.size());
  // Values narrow to float here: 0.1 is passed on as about 0.100000001.
  for (double value : values) params.push_back(VstParam{static_cast<float>(value), {}});
  // The host sets only as many values as the plug-in has parameters.
  host.SetParams(params);
}

std::vector<double> CTestStream::VeGetParams(unsigned vstType) {
  std::vector<double> values;
  for (const VstParam& param : Host(vstType).GetParams()) values.push_back(param.value);
  return values;
}

void CTestStream::VeShowConfig(unsigned vstType, WindowHandle parent) {
  VcxVstEffect& host = Host(vstType);
  // Tested after Host, so kind 3 without a display reports the bad argument.
  if (!showConfig_) throw ControlFailure{kTestStreamFailed, "the test server has no display"};
  showConfig_(host, parent);
}

WindowHandle CTestStream::VeCfgHWND(unsigned vstType) { return Host(vstType).GetConfigHwnd(); }

bool CTestStream::VeIsChanged(unsigned vstType) { return Host(vstType).IsChanged(); }

}  // namespace vocilex
