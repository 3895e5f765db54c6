// VoiceServer's monitor thread (recording volume, driver restart, the GUI's presence) and
// its event thread (the pipeline's events relayed to the bus).

#include <chrono>
#include <exception>

#include "audio/base/log.h"
#include "audio/engine/sound_devices.h"
#include "service/server/voice_server.h"

namespace vocilex {

void VoiceServer::MonitoreThreadProc() {
  while (monitorRunning_) {
    try {
      MonitorPass();
    } catch (const std::exception& exception) {
      LogException("%s. Exception: %s", "VoiceServer::MonitoreThreadProc", exception.what());
    }
    std::unique_lock lock(monitorWakeLock_);
    monitorWake_.wait_for(lock, std::chrono::milliseconds(MonitorPeriodMs()), [this] { return !monitorRunning_; });
  }
}

void VoiceServer::MonitorPass() {
  {
    std::lock_guard lock(serverLock_);
    CopyRecVolume();
    if (!RestartDriverIfPending()) {
      LogError("restarting driver failed");
      EndProcess(1);
      monitorRunning_ = false;
      return;
    }
  }
  // The GUI's name gone (released, or its process ended) means the GUI has gone. Checked
  // under the lock so that a CliStart on the service thread is not undone by a stale answer.
  std::lock_guard lock(serverLock_);
  if (guiWatched_ && !bus_.GuiStillPresent()) CliOnStop();
}

void VoiceServer::CopyRecVolume() {
  if (!inputMixer_.IsOpen() || !virtualMixer_.IsOpen()) return;
  uint32_t volume = 0;
  if (virtualMixer_.GetRecVolume(volume)) inputMixer_.SetRecVolume(volume);
}

bool VoiceServer::RestartDriverIfPending() {
  std::lock_guard lock(serverLock_);
  if (!restartPending) return true;
  restartPending = false;
  LogInfo("restarting driver...");
  PaLogSoundDevices();
  CloseMixers();
  VcxIOStream::StopEngine();
  if (!StartEngine()) return false;
  // The sound server may have restarted without the card's modules.
  EnsureVirtualCard();
  LoadParams();
  LogInfo("restarting driver OK");
  return true;
}

void VoiceServer::EventThreadProc() {
  wave::WaveEvent* events[3];
  size_t count = 0;
  events[count++] = eventQuit_.get();
  wave::WaveEvent* emotic = EmoticEvent();
  wave::WaveEvent* osci = OsciEvent();
  if (emotic) events[count++] = emotic;
  if (osci) events[count++] = osci;
  for (;;) {
    const int ready = wave::WaitForAnyEvent(events, count, -1);
    if (ready == wave::kWaitFailed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(MonitorPeriodMs()));
      continue;
    }
    if (ready < 0) continue;
    wave::WaveEvent* event = events[ready];
    if (event == eventQuit_.get()) return;
    event->Reset();
    if (event == emotic) {
      uint64_t ended = TakeEndedFunSounds();
      for (int slot = 0; slot < kFunSoundSlotCount; ++slot) {
        if (ended & (uint64_t{1} << slot)) {
          LogPoint("VcxIOStream::EmsOnEnd", "%d", slot);
          bus_.EmitEmoticsChanged();
        }
      }
    } else if (event == osci) {
      bus_.EmitOsciReady();
    }
  }
}

}  // namespace vocilex
