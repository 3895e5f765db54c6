#pragma once
// TestEffectStream: the test server's audio path. The engine thread hands over every recorded
// microphone block; it runs through the effect, the filter and the equalizer plug-in (kinds
// 0, 1, 2) and goes to the playback device. Without an effect plug-in the playback is silent.
// 16-bit mono at 44100 Hz throughout.
//
// Threads: everything but OnInputData runs on the server's main thread; OnInputData on the
// engine thread, which only tries the stream lock and drops the block while a plug-in is being
// loaded or unloaded. Parameter changes rely on each plug-in host's own lock. The main thread
// may enter the lock again: a message box shown while it holds it (a plug-in that faults while
// loading) runs the event loop, which dispatches the next call.

#include <mutex>
#include <string>

#include "audio/config/ini_config.h"
#include "audio/engine/pa_stream_in.h"
#include "audio/engine/pa_stream_out.h"
#include "audio/engine/port_audio.h"
#include "audio/engine/port_mixer.h"
#include "audio/vst/vcx_vst_effect.h"

namespace vocilex {

class TestEffectStream : public PortAudio {
 public:
  TestEffectStream();  // starts the engine thread; the streams stay closed
  ~TestEffectStream() override;

  // Closes and reopens both streams from [soundcards] and [stream]; false (logged) when a
  // device is not found or a stream does not open. The streams are not started.
  bool InitTestStream(const IniConfig& config);
  // Loads the plug-in of a kind (0..2), replacing the previous one, under the stream lock.
  VcxVstErrorNum Load(int kind, const std::string& path);
  void UnLoad(int kind);
  void UnLoadAll();
  // Stop, then start playback and then recording.
  void Start();
  void Stop();
  void ReleaseTestStream();
  bool IsRunning() const { return out_.IsStarted() && in_.IsStarted(); }
  // The host of a kind; nullptr outside 0..2.
  VcxVstEffect* GetEffect(int kind) { return chain_.Get(kind); }
  bool IsChanged(int kind);

  void OnInputData(PaBufferInfo* buffer) override;

 private:
  VstEffectChain chain_;
  std::recursive_mutex streamLock_;
  PaStreamOut out_;
  PaStreamIn in_;
  PortMixer mixer_;
};

}  // namespace vocilex
