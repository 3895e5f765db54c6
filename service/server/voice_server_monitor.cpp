// VoiceServer's monitor thread (recording volume, driver restart, the GUI's presence) and
// its event thread (the pipeline's events relayed to the bus).

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "audio/base/log.h"
#include "audio/base/string_cache.h"
#include "audio/config/ini_config.h"
#include "audio/engine/pa_error.h"
#include "audio/engine/sound_devices.h"
#include "audio/engine/virtual_sound_card.h"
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
    monitorWake_.wait_for(lock, std::chrono::milliseconds(MonitorPeriodMs()),
                          [this] { return !monitorRunning_ || playbackChanged_; });
    playbackChanged_ = false;
  }
}

void VoiceServer::MonitorPass() {
  {
    std::lock_guard lock(serverLock_);
    CopyRecVolume();
    MarkRestartIfSoundServerLost();
    MarkRestartIfStreamLost();
    if (!RestartDriverIfPending()) {
      LogError("restarting driver failed");
      EndProcess(1);
      monitorRunning_ = false;
      return;
    }
    if (!restartPending) {
      SyncChatStreams();
      // A fun sound that was heard on the monitor with monitoring off has ended; its last
      // blocks are still queued there.
      if (!monitorOn && GetStreamHandle(kStreamMonitor) != nullptr) SyncMonitorStream(false, true);
    }
  }
  ReportSkippedBlocks();
  // The GUI's name gone (released, or its process ended) means the GUI has gone. Checked
  // under the lock so that a CliStart on the service thread is not undone by a stale answer.
  std::lock_guard lock(serverLock_);
  if (guiWatched_ && !bus_.GuiStillPresent()) CliClose();
}

void VoiceServer::CopyRecVolume() {
  if (!inputMixer_.IsOpen() || !virtualMixer_.IsOpen()) return;
  // Reading both mixers costs the sound server a listing of every device (and a wake-up of
  // each device's thread) four times a second; where the driver reports the mixers' changes
  // they are read only after one.
  const bool watched = inputMixer_.Watched() && virtualMixer_.Watched();
  if (watched && !recVolumeChanged_.exchange(false)) return;
  uint32_t volume = 0;
  if (!virtualMixer_.GetRecVolume(volume)) {
    recVolumeChanged_ = true;  // not read: the next pass tries again, as an unwatched one does
    return;
  }
  // Setting the volume the microphone already has would only report another change.
  uint32_t current = 0;
  if (watched && inputMixer_.GetRecVolume(current) && current == volume) return;
  inputMixer_.SetRecVolume(volume);
}

void VoiceServer::MarkRestartIfSoundServerLost() {
  std::lock_guard lock(serverLock_);
  const uint64_t losses = SoundServerLosses();
  if (losses == knownLosses_) return;
  knownLosses_ = losses;
  if (restartPending) return;
  LogWarning("The connection to the sound server was lost");
  restartPending = true;
}

namespace {

constexpr unsigned kStringDeviceNotFound = 163;

// The name the user knows a stream's device by: the configured one, or the server's.
std::string LostDeviceName(int type, const IniConfig& config, const wave::WaveStream* stream) {
  std::string name;
  switch (type) {
    case kStreamInput: name = config.input; break;
    case kStreamMonitor:
    case kStreamRecordingOut: name = config.monitor; break;
    case kStreamVirtual: name = kVirtualMicrophone; break;
    case kStreamRecordingIn: name = kVirtualOutput; break;
    default: break;
  }
  if (name.empty() && stream != nullptr) name = stream->DeviceId();
  return name;
}

// Every device the sound server lists, recording devices first; empty while it is away.
std::vector<std::string> ListedDevices() {
  std::vector<std::string> devices;
  std::vector<std::string> playback;
  PaGetSoundDevList(devices, 1);
  PaGetSoundDevList(playback, 2);
  if (devices.empty() && playback.empty()) return {};
  devices.push_back("");  // between the two lists, so a device cannot move unseen
  devices.insert(devices.end(), playback.begin(), playback.end());
  return devices;
}

}  // namespace

void VoiceServer::MarkRestartIfStreamLost() {
  std::lock_guard lock(serverLock_);
  const std::vector<int> lost = LostStreams();
  if (lost.empty()) return;
  IniConfig config;
  config.LoadSoundCards();
  for (const int type : lost) {
    const wave::WaveStream* stream = type <= kStreamInput ? GetStreamHandle(type) : nullptr;
    const std::string name = LostDeviceName(type, config, stream);
    LogError("The sound device \"%s\" of stream %d went away (no driver). Error: %d", name.c_str(), type, kPaNoDriver);
    // The same text as the reload's, so that the loss and the failed reopening are one entry.
    AddError(GetResString(kStringDeviceNotFound).c_str(), name.c_str());
  }
  // The restart closes the lost streams, so each loss is reported once.
  restartPending = true;
}

bool VoiceServer::VoiceStreamsOpen() {
  // The monitor's too: a headset that comes back must be heard again, not only spoken into.
  // While nothing is to be heard there its playback is closed; its device was there when the
  // streams opened.
  const bool monitorReady = GetStreamHandle(kStreamMonitor) != nullptr ||
                            (!MonitorHasSomethingToPlay(false) && monitorDevice_ != kPaNoDevice);
  return GetStreamHandle(kStreamInput) != nullptr && GetStreamHandle(kStreamVirtual) != nullptr && monitorReady;
}

bool VoiceServer::MonitorHasSomethingToPlay(bool soundStarting) {
  std::lock_guard lock(serverLock_);
  // Nothing is written to the monitor without a client (no voice, no sounds). With one, the
  // voice is heard there while monitoring is on, and the sounds whether it is on or not.
  if (!clientConnected) return false;
  if (monitorOn || soundStarting) return true;
  const int back = BsGetActive();
  if (back != kNoSlot && !BsGetFileName(back).empty()) return true;
  // Not the status: a sound counts as ended there once its first side has run out, while the
  // monitor's side may still have a block or two to go.
  return FunSoundOnMonitor();
}

void VoiceServer::SyncMonitorStream(bool soundStarting, bool letQueuePlay) {
  std::lock_guard lock(serverLock_);
  // An open but silent playback would still cost the sound server a stream, its memory and
  // its wake-ups (the device kept running at the stream's short latency).
  const bool wanted = monitorDevice_ != kPaNoDevice && GetStreamHandle(kStreamInput) != nullptr &&
                      MonitorHasSomethingToPlay(soundStarting);
  const bool open = GetStreamHandle(kStreamMonitor) != nullptr;
  if (wanted || !open) monitorCloseAfter_.reset();
  if (!wanted && open && letQueuePlay) {
    // Mixed to its end is not heard to its end: the sound's last blocks wait in the queue.
    // Blocks written after them (silence) are waited for too; they are played just as soon.
    if (!monitorCloseAfter_) monitorCloseAfter_ = MonitorBlocksWritten();
    if (!MonitorHasPlayed(*monitorCloseAfter_)) return;
    monitorCloseAfter_.reset();
  }
  if (wanted && !open) {
    if (Restart(kStreamMonitor, monitorDevice_) &&
        !monitorMixer_.Open(GetStreamHandle(kStreamMonitor), kMixerObjectWaveOut)) {
      LogError("Erorr of open output mixer");
    }
  } else if (!wanted && open) {
    monitorMixer_.Close();
    CloseStream(kStreamMonitor);
  }
}

void VoiceServer::ReportSkippedBlocks() {
  const auto now = std::chrono::steady_clock::now();
  skippedReports_[0].Update(SkippedBlocks(kStreamMonitor), now);
  skippedReports_[1].Update(SkippedBlocks(kStreamVirtual), now);
  skippedReports_[2].Update(SkippedBlocks(kStreamRecordingOut), now);
}

void VoiceServer::SyncChatStreams() {
  std::lock_guard lock(serverLock_);
  const bool open = StreamOpen(kStreamRecordingIn);
  const bool plays = chatCaptureDevice_ != kPaNoDevice && ChatProgramPlays();
  if (plays) chatQuietSince_.reset();
  if (plays && !open) {
    // The chat partner, captured from "Vocilex Output", is heard on the monitoring device. The
    // playback is ready before the first captured block, and stays until the last one.
    Restart(kStreamRecordingOut, chatPlaybackDevice_);
    Restart(kStreamRecordingIn, chatCaptureDevice_);
  } else if (!plays && open) {
    // Chat programs may open a playback for every sound of the partner's and close it after.
    // Following each of them would open and close two streams every time, and on PipeWire the
    // sound server's work for them let the virtual microphone's playback run dry: the streams
    // stay until nothing has played there for a while.
    const auto now = std::chrono::steady_clock::now();
    if (!chatQuietSince_) chatQuietSince_ = now;
    if (now - *chatQuietSince_ < std::chrono::milliseconds(ChatQuietCloseMs())) return;
    chatQuietSince_.reset();
    CloseStream(kStreamRecordingIn);
    CloseStream(kStreamRecordingOut);
  }
}

bool VoiceServer::RestartDriverIfPending() {
  std::lock_guard lock(serverLock_);
  if (!restartPending) return true;
  if (awaitingDevices_) {
    if (VoiceStreamsOpen()) {
      // A reload (the options applied) has opened them in the meantime.
      awaitingDevices_ = false;
      restartPending = false;
      LogInfo("restarting driver OK");
      return true;
    }
    // Nothing changed since the last attempt: it would fail the same way.
    if (ListedDevices() == awaitedDevices_) return true;
  }
  restartPending = false;
  LogInfo("restarting driver...");
  PaLogSoundDevices();
  CloseMixers();
  VcxIOStream::StopEngine();
  if (!StartEngine()) return false;
  const std::vector<std::string> devices = ListedDevices();
  // With nothing listed the sound server is away: loading now would only report every device
  // missing. The next attempt comes when it lists devices again.
  if (!devices.empty()) {
    // The sound server may have restarted without the card's modules.
    EnsureVirtualCard();
    LoadParams();
  }
  if (!VoiceStreamsOpen()) {
    LogWarning(
        "restarting driver: the microphone, the virtual card or the monitor device cannot be opened yet; "
        "trying again when the sound devices change");
    awaitingDevices_ = true;
    awaitedDevices_ = devices;
    restartPending = true;
    return true;
  }
  awaitingDevices_ = false;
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
