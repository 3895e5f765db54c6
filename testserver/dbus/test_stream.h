#pragma once
// CTestStream: what the methods of org.vocilex.ITestStream do, over the one test effect stream
// of the server. Refused and failed calls throw ControlFailure (answered as error replies):
// a plug-in kind outside 0..2 is refused before anything changes.
//
// Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/base/error_box_owner.h"
#include "testserver/stream/test_effect_stream.h"

namespace vocilex {

inline constexpr uint32_t kTestStreamFailed = 0x80004005u;  // E_FAIL

// Opens the editor dialog of a host above the client's window; false when no dialog could be
// shown (the reason was shown or logged). Unset while the server has no display.
using ShowConfigFunction = std::function<bool(VcxVstEffect& host, WindowHandle parent)>;

class CTestStream {
 public:
  CTestStream();
  ~CTestStream();

  void SetShowConfig(ShowConfigFunction show) { showConfig_ = std::move(show); }

  void StreamInit();
  void StreamRelease();
  uint32_t VeLoad(unsigned vstType, const std::string& path);
  void VeUnLoad(unsigned vstType);
  void Start();
  void Stop();
  void VeSetParams(unsigned vstType, const std::vector<double>& values);
  std::vector<double> VeGetParams(unsigned vstType);
  void VeShowConfig(unsigned vstType, WindowHandle parent);
  WindowHandle VeCfgHWND(unsigned vstType);
  bool VeIsChanged(unsigned vstType);

  TestEffectStream& Stream() { return *stream_; }

 private:
  VcxVstEffect& Host(unsigned vstType);

  std::unique_ptr<TestEffectStream> stream_;
  ShowConfigFunction showConfig_;
};

}  // namespace vocilex
