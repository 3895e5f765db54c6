// VoiceServer: the singleton, start and stop.

#include "service/server/voice_server.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "audio/base/log.h"
#include "audio/config/crash_record.h"
#include "audio/engine/pa_stream.h"
#include "audio/engine/sound_devices.h"
#include "audio/engine/virtual_sound_card.h"
#include "platform/pulse/pulse_connection.h"
#include "platform/pulse/pulse_devices.h"
#include "platform/pulse/virtual_card.h"

namespace vocilex {

namespace {

std::atomic<VoiceServer*> serverInstance{nullptr};

// Attempts to own the service's bus name while another process still holds it: 40 x 200 ms,
// long enough for a previous service process to finish its stop.
constexpr int kNameAttempts = 40;

}  // namespace

VoiceServer::VoiceServer(ServerBus& bus) : bus_(bus) {
  VoiceServer* expected = nullptr;
  if (!serverInstance.compare_exchange_strong(expected, this)) {
    throw std::logic_error("VoiceServer: the process already has a server");
  }
  SetInstance(this);
}

VoiceServer::~VoiceServer() {
  // A failed start leaves threads and the engine running; nothing may outlive the object.
  StopThreads();
  CloseMixers();
  VcxIOStream::StopEngine();
  if (serverNameOwned_) bus_.ReleaseServerName();
  SetInstance(nullptr);
  serverInstance.store(nullptr);
}

VoiceServer* VoiceServer::GetInstance() { return serverInstance.load(); }

bool VoiceServer::EnsureVirtualCard() { return pulse::EnsureVirtualCard(); }

uint64_t VoiceServer::SoundServerLosses() const { return pulse::PulseConnection::Instance().Losses(); }

bool VoiceServer::ChatProgramPlays() const { return VirtualOutputPlayedTo(); }

uint32_t VoiceServer::PlaybackStartMs() const { return pulse::PulseServerIsPipeWire() ? 0 : kServerPlaybackMs; }

void VoiceServer::EndProcess(int exitCode) { ::_exit(exitCode); }

ServerResult VoiceServer::ServerRun() {
  LogEnter("VoiceServer::ServerRun");
  ServerResult result = kServerOk;
  PaLogSoundDevices();
  if (!EnsureVirtualCard()) LogWarning("The virtual sound card could not be created");
  {
    // The user's own default, before the virtual microphone replaces it; when the window or an
    // earlier run of the service made the switch already, the device it replaced.
    const std::string before = RealDefaultDeviceName(CSoundDevices::kCapture);
    std::lock_guard lock(userDefaultLock_);
    userRecordingDevice_ = before.empty() ? RecordingDeviceBeforeVirtualMicrophone() : before;
  }
  if (!SelectDefSndc()) LogError("Error of select default soundcard");

  knownLosses_ = SoundServerLosses();  // a loss before the start is no reason to restart
  int virtualDevice = kPaNoDevice;
  if (PaGetDevNByName(kVirtualMicrophone, 2, &virtualDevice) != kPaSuccess) {
    LogError("Virtual sound card driver \"%s\" did not found.", kVirtualMicrophone);
    result = kServerNoVirtualCard;
  } else if (!StartEngine()) {
    LogError("Can not start engine.");
    result = kServerEngineFailed;
  } else {
    LoadParams();
    playbackWatch_ = WatchPlaybackStreams([this] {
      {
        std::lock_guard lock(monitorWakeLock_);
        playbackChanged_ = true;
      }
      monitorWake_.notify_all();
    });
    monitorRunning_ = true;
    try {
      monitorThread_ = std::thread(&VoiceServer::MonitoreThreadProc, this);
    } catch (const std::system_error&) {
      monitorRunning_ = false;
      LogError("Create mixer spy thread");
    }
    eventQuit_ = std::make_unique<wave::WaveEvent>();
    try {
      if (eventQuit_->Valid()) eventThread_ = std::thread(&VoiceServer::EventThreadProc, this);
    } catch (const std::system_error&) {
      LogError("Create event thread");
    }
    // Last: the GUI connects once the name appears, so everything must be loaded by then.
    result = AcquireServerName();
  }
  LogLeave("VoiceServer::ServerRun", "0x%X", result);
  return result;
}

ServerResult VoiceServer::AcquireServerName() {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    switch (bus_.AcquireServerName()) {
      case ServerBus::NameClaim::kAcquired: serverNameOwned_ = true; return kServerOk;
      case ServerBus::NameClaim::kFailed:
        LogError("Cannot own the service's bus name. Cannot start service");
        return kServerNameFailed;
      case ServerBus::NameClaim::kHeldByOther:
        std::this_thread::sleep_for(std::chrono::milliseconds(NameRetryMs()));
        break;
    }
  }
  LogError("Timeout exired. Cannot start service");
  return kServerNameTimeout;
}

void VoiceServer::ServerStop() {
  LogEnter("VoiceServer::ServerStop");
  // First the name: clients see the service gone before anything stops under them.
  if (serverNameOwned_) {
    bus_.ReleaseServerName();
    serverNameOwned_ = false;
  }
  StopThreads();
  CloseMixers();
  VcxIOStream::StopEngine();
  {
    std::lock_guard lock(serverLock_);
    if (guiWatched_) bus_.StopWatchingGui();
    guiWatched_ = false;
  }
  // Nothing feeds the virtual microphone any more: chat programs get the user's own device
  // back. Not after a crash record: the restart that follows selects the virtual one again.
  if (!ReadCrashRecord().crashed) {
    std::lock_guard lock(userDefaultLock_);
    RestoreDefaultRecordingDevice(userRecordingDevice_);
  }
  LogLeave("VoiceServer::ServerStop");
}

void VoiceServer::StopThreads() {
  UnwatchPlaybackStreams(playbackWatch_);
  playbackWatch_ = 0;
  if (monitorThread_.joinable()) {
    {
      std::lock_guard lock(monitorWakeLock_);
      monitorRunning_ = false;
    }
    monitorWake_.notify_all();
    // Joined without a time limit: a pass may be in a reload, and the mixers, the lock and
    // the pipeline must not be freed under it.
    monitorThread_.join();
  }
  if (eventThread_.joinable()) {
    eventQuit_->Set();
    eventThread_.join();
  }
}

void VoiceServer::CloseMixers() {
  for (PortMixer& mixer : mixers_) mixer.Close();
}

}  // namespace vocilex
