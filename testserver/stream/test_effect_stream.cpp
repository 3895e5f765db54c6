/*
 * Carries recorded blocks through the plug-in chain to the playback stream and manages the devices
 * around it. InitTestStream opens the streams and the optional mixer source, Start sets them
 * running, and from then on OnInputData processes each block in place and writes it out. Loading
 * and unloading share streamLock_ with OnInputData, so the chain does not change in the middle of
 * a block. ReleaseTestStream is the common way back to closed streams, used before a reopening,
 * after a failure and at destruction.
 */
#include "testserver/stream/test_effect_stream.h"

#include <algorithm>
#include <stdexcept>

#include "audio/base/log.h"
#include "audio/base/string_cache.h"
#include "audio/engine/pa_error.h"
#include "audio/engine/sound_devices.h"
#include "testserver/stream/stream_settings.h"

namespace vocilex {

namespace {

constexpr uint32_t kBits = 16;
constexpr uint32_t kRate = 44100;
constexpr unsigned kStringDeviceNameError = 193;
constexpr unsigned kStringRecording = 194;
constexpr unsigned kStringPlayback = 195;
constexpr unsigned kStringOpenError = 205;

// A failure of InitTestStream, carrying the text for the log.
struct StreamError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An empty name is no error: it yields kPaNoDevice, which InitTestStream passes on to Open. A name
// that is set but not found throws, with kindText naming the direction in the message.
int DeviceNamed(const std::string& name, int type, unsigned kindText) {
  int device = kPaNoDevice;
  if (name.empty()) return device;
  if (PaGetDevNByName(name, type, &device) != kPaSuccess || device == kPaNoDevice)
    throw StreamError(FillResString(kStringDeviceNameError, {GetResString(kindText), name}));
  return device;
}

}  // namespace

TestEffectStream::TestEffectStream() {
  LogEnter("TestEffectStream::TestEffectStream");
  StartEngine(kPaEventMode);
  LogLeave("TestEffectStream::TestEffectStream");
}

TestEffectStream::~TestEffectStream() {
  LogEnter("TestEffectStream::~TestEffectStream");
  // The streams are stopped and closed before the engine stops, and the plug-ins go last, when no
  // more blocks should need them.
  ReleaseTestStream();
  StopEngine();
  UnLoadAll();
  LogLeave("TestEffectStream::~TestEffectStream");
}

bool TestEffectStream::InitTestStream(const IniConfig& config) {
  LogEnter("TestEffectStream::InitTestStream");
  bool result = true;
  ReleaseTestStream();
  try {
    // Both names are resolved before either stream is opened, so an unknown device leaves nothing
    // half open.
    const int playback = DeviceNamed(config.monitor, 2, kStringPlayback);
    const int recording = DeviceNamed(config.input, 1, kStringRecording);
    const TestStreamBuffers buffers = TestStreamBuffersFor(config.buffSizeMs, config.buffsN);
    if (buffers.playBuffersClamped)
      LogWarning("buffsN=%u asks for more than 255 playback buffers; using 255", unsigned{config.buffsN});
    int error = out_.Open(playback, kBits, kRate, buffers.bufferMs, buffers.playBuffers, this);
    if (error != kPaSuccess) throw StreamError(FillResString(kStringOpenError, {PaErrorText(error)}));
    error = in_.Open(recording, kBits, kRate, buffers.bufferMs, buffers.recordBuffers, this);
    // Playback is already open at this point; the handler below closes it again through
    // ReleaseTestStream.
    if (error != kPaSuccess) throw StreamError(FillResString(kStringOpenError, {PaErrorText(error)}));
    if (!config.mixInSrc.empty()) {
      // The mixer is reached through the handle of the recording stream, so in_ must be open
      // first. A mixer failure is only logged and the result stays true.
      if (mixer_.Open(in_.GetHandle(), kMixerObjectWaveIn))
        mixer_.SelectSourceByName(config.mixInSrc);
      else
        LogError("Erorr of open mixer");
    }
  } catch (const StreamError& error) {
    LogError("Test stream error: %s", error.what());
    ReleaseTestStream();
    result = false;
  }
  LogLeaveBool("TestEffectStream::InitTestStream", result);
  return result;
}

VcxVstErrorNum TestEffectStream::Load(int kind, const std::string& path) {
  LogEnter("TestEffectStream::Load", "%s", path.c_str());
  VcxVstEffect* effect = chain_.Get(kind);
  VcxVstErrorNum result = VST_ERR_LOAD;
  // An unknown kind returns VST_ERR_LOAD without taking the lock.
  if (effect != nullptr) {
    std::lock_guard<std::recursive_mutex> guard(streamLock_);
    result = effect->Load(path);
  }
  LogLeave("TestEffectStream::Load", "%s", VcxVstErrorText(result).c_str());
  return result;
}

void TestEffectStream::UnLoad(int kind) {
  LogEnter("TestEffectStream::UnLoad", "%d", kind);
  if (VcxVstEffect* effect = chain_.Get(kind)) {
    // Waits for a block that OnInputData is still processing, so the plug-in is not unloaded while
    // its Process runs.
    std::lock_guard<std::recursive_mutex> guard(streamLock_);
    effect->UnLoad();
  }
  LogLeave("TestEffectStream::UnLoad");
}

void TestEffectStream::UnLoadAll() {
  LogEnter("TestEffectStream::UnLoad");
  std::lock_guard<std::recursive_mutex> guard(streamLock_);
  chain_.UnLoadAll();
  LogLeave("TestEffectStream::UnLoad");
}

void TestEffectStream::Start() {
  LogEnter("TestEffectStream::Start");
  Stop();
  // Playback starts first because OnInputData writes to out_ as soon as recorded blocks arrive.
  out_.Start();
  in_.Start();
  LogLeave("TestEffectStream::Start");
}

void TestEffectStream::Stop() {
  LogEnter("TestEffectStream::Stop");
  out_.Stop();
  in_.Stop();
  LogLeave("TestEffectStream::Stop");
}

void TestEffectStream::ReleaseTestStream() {
  LogEnter("TestEffectStream::ReleaseTestStream");
  Stop();
  out_.Close();
  in_.Close();
  mixer_.Close();
  LogLeave("TestEffectStream::ReleaseTestStream");
}

bool TestEffectStream::IsChanged(int kind) {
  VcxVstEffect* effect = chain_.Get(kind);
  return effect != nullptr && effect->IsChanged();
}

void TestEffectStream::OnInputData(PaBufferInfo* buffer) {
  std::unique_lock<std::recursive_mutex> guard(streamLock_, std::try_to_lock);
  if (!guard.owns_lock()) return;  // a plug-in is being loaded: this block goes missing
  auto* samples = reinterpret_cast<int16_t*>(buffer->data);
  // Drops an odd trailing byte so that only whole 16-bit samples are handled: 441 bytes become
  // 440, or 220 samples.
  const uint32_t bytes = buffer->bytesUsed & ~1u;
  // Kind 0 decides for the whole chain: without it the filter and the equalizer are skipped too,
  // even when loaded.
  if (chain_.Get(0)->IsLoaded()) {
    for (int kind = 0; kind < 3; ++kind) chain_.Get(kind)->Process(samples, bytes);
  } else {
    std::fill_n(samples, bytes / 2, int16_t{0});
  }
  // Silence is written as well, so playback keeps receiving data. The lock is still held here, so
  // a load or unload also waits for this write.
  out_.Write(samples, bytes, 0);
}

}  // namespace vocilex
