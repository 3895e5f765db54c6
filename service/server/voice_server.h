#pragma once
// VoiceServer: the service's one server object. A VcxIOStream (the block pipeline) that adds
// the device checks at start, loading everything from the configuration, the operations
// behind the control interface, the error list, the monitor thread (recording volume, driver
// restart, the GUI's presence) and the service's bus name.
//
// Threads:
// - service thread: ServerRun, ServerStop and every operation below, but SrvUpdate, BackSelect
//   and EmoticSelect, which the control object runs one at a time on its call queue. Operations,
//   the monitor thread's pass and the driver restart are serialised by one lock, so a restart
//   never runs in the middle of an operation; those three read their sound files before they
//   take it, so that a large file holds up no other operation.
// - monitor thread: every 250 ms (CopyRecVolume, the sound server's presence,
//   RestartDriverIfPending, the GUI's presence).
// - event thread: relays the pipeline's fun-sound and oscilloscope events to the bus.
//
// The streams are restarted after the device of any stream went away (error 11, "no driver":
// the microphone, the monitor device, either side of the virtual card), and after the
// connection to the sound server was lost (then the microphone just falls silent). A
// restart that cannot open the microphone, the virtual card or the monitor device (the sound
// server is away, or is back without those devices yet) stays pending and is tried again
// whenever the sound server's device list changes; a reload that opens them meanwhile ends it.
//
// Operations that take a caller's slot number check it and return kServerInvalidArg
// (nothing changed) when it is out of range; the bus side turns that into an error reply.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/port_mixer.h"
#include "service/pipeline/vcx_io_stream.h"
#include "service/server/server_bus.h"
#include "service/server/server_results.h"
#include "service/server/skipped_blocks_report.h"

namespace vocilex {

class IniConfig;
struct VoiceEffectInfo;

class VoiceServer : public VcxIOStream {
 public:
  // Registers the process's one server; throws std::logic_error when one exists already.
  explicit VoiceServer(ServerBus& bus);
  ~VoiceServer() override;

  static VoiceServer* GetInstance();

  // --- start and stop (service thread) ---
  // Starts everything and owns the service's bus name last; kServerOk or a failure code.
  ServerResult ServerRun();
  // Gives up the bus name first, then stops the threads, the mixers and the engine.
  void ServerStop();

  // --- operations of the control interface (service thread) ---
  void SrvUpdate();
  // The collected errors followed by the closing hint; empties the list. Empty when no error.
  std::vector<std::string> SrvGetErrors();
  void MonitorSet(bool on);
  void MonitorSetVol(unsigned percent);  // clamped to 0..100
  void CliStart();
  void CliClose();
  ServerResult EffectSetActive(int32_t slot);                         // -1..2
  ServerResult EffectSelect(uint32_t slot, const std::string& name);  // 0..2
  ServerResult BackSetActive(int32_t slot);                           // -1..2
  ServerResult BackSelect(uint32_t slot, const std::string& file);
  ServerResult BackSetVolume(uint32_t slot, unsigned percent);  // clamped to 0..100
  ServerResult EmoticPlay(uint32_t slot);                       // 0..59
  ServerResult EmoticStop(uint32_t slot);
  ServerResult EmoticSelect(uint32_t slot, const std::string& file);
  void EmoticStopAll();
  // One element per fun-sound slot (60): 1 playing, 0 not.
  std::vector<int32_t> EmoticsStatus();
  // The oscilloscope samples collected since the last call; empty when there are none.
  std::vector<int16_t> OsciData();
  void RecStart();
  void RecStop();
  // kServerOk, or kServerRecSaveFailed when the file could not be written.
  ServerResult RecSave(const std::string& path);

  // Adds a printf-formatted text to the error list (and the log) unless it is there already.
  void AddError(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // --- loading from the configuration ---
  void LoadParams();
  void LpSoundCards(const IniConfig& config);
  // Unloads every slot, makes `slot` (or none) active and loads it from `config`. Under
  // serverLock_.
  void ActivateEffect(int slot, const IniConfig& config);
  void LpVoiceEffect(int slot, const IniConfig& config);
  bool LpEffect(int kind, int slot, const VoiceEffectInfo& effect);
  void LpBackSounds(const IniConfig& config);
  void LpEmoticSounds(const IniConfig& config);
  // The recording device an empty input name stands for: the sound server's default unless it
  // is the virtual card's, else the one that was the default before; empty when there is none.
  std::string UserRecordingDevice();

  // --- monitor thread ---
  void CopyRecVolume();
  // Marks the restart when the connection to the sound server was lost since the last look:
  // then the microphone delivers no block, so no failed write would ever mark it.
  void MarkRestartIfSoundServerLost();
  // Marks the restart when the device of an open stream went away (a microphone or headset
  // unplugged, a module unloaded): the microphone then delivers no block, or a write fails.
  // Each loss goes once into the error list and the log.
  void MarkRestartIfStreamLost();
  // False when the engine could not be started again.
  bool RestartDriverIfPending();

  bool MonitorThreadRunning() const { return monitorThread_.joinable(); }
  bool ClientWatched() const { return guiWatched_; }

 protected:
  // Creates the virtual card where it is missing; the sound server's devices are used unless
  // a test provides its own.
  virtual bool EnsureVirtualCard();
  // Ends the process after a failed driver restart (the GUI activates a new service).
  virtual void EndProcess(int exitCode);
  // The pause between two monitor passes and between two attempts to own the bus name.
  virtual uint32_t MonitorPeriodMs() const { return 250; }
  virtual uint32_t NameRetryMs() const { return 200; }
  // A count that moves whenever the connection to the sound server is lost.
  virtual uint64_t SoundServerLosses() const;
  // Whether some program plays to "Vocilex Output" (a chat partner to pass on).
  virtual bool ChatProgramPlays() const;
  // How long the chat streams stay open after the last program stopped playing there.
  virtual uint32_t ChatQuietCloseMs() const { return 5000; }
  // What the sound server wants queued of a playback before it starts playing it.
  virtual uint32_t PlaybackStartMs() const;

 private:
  void MonitoreThreadProc();
  void MonitorPass();
  void EventThreadProc();
  ServerResult AcquireServerName();
  void StopThreads();
  void CloseMixers();
  void AddErrorText(const std::string& text);
  void AddFailedList(unsigned headStringId, const std::vector<std::string>& failed);
  bool VoiceStreamsOpen();
  // Whether anything is to be played on the monitor device: with a client connected, the
  // voice while monitoring is on, and the active background sound and playing fun sounds
  // (soundStarting: one is about to start) (serverLock_).
  bool MonitorHasSomethingToPlay(bool soundStarting);
  // Opens the monitor playback while something is to be played on it and closes it otherwise
  // (serverLock_). letQueuePlay: a sound that ended is heard to its end: the playback is
  // closed only once what was written until then has been played (a later call closes it).
  void SyncMonitorStream(bool soundStarting = false, bool letQueuePlay = false);
  // Warns in the log of blocks the outputs lost to a busy stream (monitor thread).
  void ReportSkippedBlocks();
  // Passes the chat program's sound on (and into a recording) while a program plays to
  // "Vocilex Output"; with nothing played there the two streams would carry silence, at the
  // cost of a recording and a playback on the sound server (serverLock_).
  void SyncChatStreams();
  // Reads ahead, outside serverLock_, the configured sounds that differ from the loaded ones, so
  // that a reload holds the lock only to put them in.
  void PrepareChangedSounds();
  // The error-list text for a sound file that did not load.
  static std::string SoundRefusalText(const std::string& path, ACErrorNum result);
  // Loads a background sound by its configured name and remembers that name for the slot.
  ACErrorNum LoadBackSound(int slot, const std::string& file);
  // The configured name the slot's sound was loaded for; empty when the slot is empty.
  std::string BackSoundLoadedAs(int slot);

  ServerBus& bus_;
  std::array<PortMixer, 3> mixers_;  // input, virtual, monitor
  PortMixer& inputMixer_ = mixers_[0];
  PortMixer& virtualMixer_ = mixers_[1];
  PortMixer& monitorMixer_ = mixers_[2];

  std::mutex errorsLock_;
  std::vector<std::string> errors_;

  // Serialises the operations, the monitor pass and the driver restart (recursive: the
  // restart and the operations call the loaders, which take it again).
  std::recursive_mutex serverLock_;
  bool serverNameOwned_ = false;
  std::atomic<bool> guiWatched_{false};

  uint64_t knownLosses_ = 0;  // serverLock_
  // The monitor device the streams were opened for; the monitor playback itself is open
  // only while something is played on it (MonitorHasSomethingToPlay) (serverLock_).
  int monitorDevice_ = kPaNoDevice;
  // While the monitor playback waits to be closed: the blocks it must play first (serverLock_).
  std::optional<uint64_t> monitorCloseAfter_;
  // The capture of "Vocilex Output" and the monitor device the chat program's sound is passed
  // between; the capture is kPaNoDevice when it is missing (serverLock_).
  int chatCaptureDevice_ = kPaNoDevice;
  int chatPlaybackDevice_ = kPaNoDevice;
  // Since when nothing has played to "Vocilex Output" while the chat streams are open (serverLock_).
  std::optional<std::chrono::steady_clock::time_point> chatQuietSince_;
  // A restart that could not open the voice's streams waits for the device list to differ
  // from the one it met (serverLock_).
  bool awaitingDevices_ = false;
  std::vector<std::string> awaitedDevices_;

  struct LoadedName {
    std::string configured;
    std::string file;  // the file name the slot reported right after loading it
  };
  std::array<LoadedName, kBackSoundSlotCount> backSoundNames_;  // serverLock_

  std::mutex userDefaultLock_;
  std::string userRecordingDevice_;

  std::thread monitorThread_;
  std::atomic<bool> monitorRunning_{false};
  std::mutex monitorWakeLock_;
  // A program's playback came or went: the monitor thread looks at once whether the chat
  // program's sound is to be passed on (monitorWakeLock_).
  bool playbackChanged_ = false;
  // Set when a mixer of the microphone or the virtual microphone reports a change (or they
  // open); the monitor thread's next pass copies the recording volume.
  std::atomic<bool> recVolumeChanged_{true};
  uint64_t playbackWatch_ = 0;
  std::condition_variable monitorWake_;
  std::thread eventThread_;
  std::unique_ptr<wave::WaveEvent> eventQuit_;
  // Monitor thread: the monitor, virtual and recording outputs.
  std::array<SkippedBlocksReport, 3> skippedReports_{SkippedBlocksReport("monitor"), SkippedBlocksReport("virtual"),
                                                     SkippedBlocksReport("recording out")};
};

}  // namespace vocilex
