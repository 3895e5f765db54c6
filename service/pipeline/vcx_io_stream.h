#pragma once
// VcxIOStream: the service's audio engine object. Owns the five wave streams, the three
// voice-effect slots, the background-sound and fun-sound slots, the recording buffers and
// the oscilloscope data, and runs every recorded microphone buffer once through the block
// pipeline: voice effect, copies for the virtual card and the monitor, ring control,
// mixing of sounds, oscilloscope data, writing, recording.
//
// Threads:
// - "service thread": loads, unloads, flags, recording control (one controlling thread at a
//   time; VoiceServer serialises its callers).
// - "engine thread": OnInputData and everything it reaches. Normally it does not allocate, never waits
//   for a slot lock or an output stream's lock (it only tries them and skips that step for one
//   block) and never does bus I/O. Not strictly real-time safe, as each function below says:
//   the process's first block sleeps 75 ms so that the outputs have started, the streams log
//   errors (and stopping the input after a lost device allocates its log text), and the ring
//   log (switched on for diagnosis only) waits for the outputs' locks and writes a file.
// - the recorder's drain thread (CallRecorder): builds the recording from the blocks the
//   engine thread hands over.
// Fields that both threads touch are atomics; a change takes effect with the next block.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/base/error_texts.h"
#include "audio/base/list_mem.h"
#include "audio/config/fun_sound_slots.h"
#include "audio/engine/pa_stream_in.h"
#include "audio/engine/pa_stream_out.h"
#include "audio/engine/port_audio.h"
#include "platform/wave/wave_event.h"
#include "service/pipeline/call_recorder.h"
#include "service/pipeline/sound_slot_stream.h"

namespace vocilex {

class VstEffectChain;
class RingLog;

// Stream roles, as Restart, GetStreamDevice and GetStreamHandle number them.
enum VcxStreamType : int {
  kStreamMonitor = 0,       // monitorOut: the local monitor device
  kStreamVirtual = 1,       // virtualOut: playback side of "Vocilex Microphone"
  kStreamInput = 2,         // input: the user's microphone
  kStreamRecordingIn = 3,   // recordingIn: recording side of "Vocilex Output"
  kStreamRecordingOut = 4,  // recordingOut: where the chat program's sound is played
};

inline constexpr int kBackSoundSlotCount = 3;
inline constexpr int kFunSoundSlotCount = kFunSoundSlots;
inline constexpr int kEffectSlotCount = 3;
inline constexpr int kVstKindCount = 3;
inline constexpr uint32_t kOsciLimitBytes = 153600;
inline constexpr uint32_t kOsciSignalMs = 100;
inline constexpr int kNoSlot = -1;
// A chain that has just been switched to or changed starts quiet (a plug-in's latency, a
// spectral one's frames filling up); the dry voice fades out over this time instead of leaving a hole.
inline constexpr uint32_t kEffectFadeMs = 30;

// The engine thread reads these without waiting.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free &&
              std::atomic<uint16_t>::is_always_lock_free && std::atomic<uint8_t>::is_always_lock_free &&
              std::atomic<uint64_t>::is_always_lock_free);

// One sound slot: the same file decoded twice, so that the monitor and the virtual card each
// play it from its start whatever their ring control did. Both sides share the file's bytes.
struct SoundSlot {
  SoundSlotStream monitorSide;
  SoundSlotStream virtualSide;

  // Service thread, before the engine thread may mix the sound. Allocates.
  void PrepareMix(size_t samples) {
    monitorSide.PrepareMix(samples);
    virtualSide.PrepareMix(samples);
  }
  // Service thread, under the slot kind's lock: a sound loaded beside the slot takes its place.
  // Does not allocate.
  void SwapSound(SoundSlot& other) {
    monitorSide.SwapSound(other.monitorSide);
    virtualSide.SwapSound(other.virtualSide);
  }
};

class VcxIOStream : public PortAudio {
 public:
  VcxIOStream();
  ~VcxIOStream() override;

  // The process's one pipeline, while a VoiceServer is registered; null otherwise.
  static VcxIOStream* GetInstance();

  // --- engine and streams (service thread) ---
  bool StartEngine();
  // Closes every stream, stops the engine and empties every slot.
  void StopEngine();
  void SetStreamParams(uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount, uint32_t ringMinMs,
                       uint32_t ringMaxMs, bool ringLog, bool stretchLog);
  void AllocWorkBuffers(uint32_t ringMinSamples, uint32_t bufferMs);
  void FreeWorkBuffers();
  // (Re)opens and starts one stream on a device number; false when it could not be opened.
  bool Restart(int type, int device);
  // Closes one stream of type 0..4 (the others keep running).
  void CloseStream(int type);
  void CloseAll();
  // Whether the stream of type 0..4 is open.
  bool StreamOpen(int type);
  // Device number of an open stream of type 0..2; kPaNoDevice otherwise.
  int GetStreamDevice(int type);
  // Driver stream of an open stream of type 0..2 (what mixers are opened on); null otherwise.
  wave::WaveStream* GetStreamHandle(int type);
  // The types (VcxStreamType) of the open streams whose device has gone away.
  std::vector<int> LostStreams();
  // Blocks the engine thread could not write to the output of type 0, 1 or 4 because it was
  // being started, stopped or reopened, since the service started; 0 for other types. Any thread.
  uint32_t SkippedBlocks(int type) const;
  // The blocks written to the monitor playback so far, and whether the device has played all
  // of the first `written` of them. Any thread.
  uint64_t MonitorBlocksWritten() const { return monitorOut_.BlocksWritten(); }
  bool MonitorHasPlayed(uint64_t written) const { return monitorOut_.BlocksPlayed() >= written; }

  // --- sound files read ahead (any thread, outside the server's lock) ---
  // Reads a sound file for a BsLoad or EmsLoad of the same path to come, which then takes it
  // instead of reading the file itself: a large file is read while other calls go on.
  void PrepareSound(const std::string& path);
  // Drops the sounds read ahead that no load took.
  void DropPreparedSounds();

  // --- background sounds (service thread; slots outside 0..2 do nothing) ---
  ACErrorNum BsLoad(int slot, const std::string& path);
  void BsUnLoad(int slot);
  void BsSetVolume(int slot, unsigned percent);  // clamped to 0..100
  void BsSetActive(int slot);                    // -1 or 0..2; other values mean none
  int BsGetActive() const { return activeBackSound.load(); }
  // Any thread. Does not wait for the slots' lock.
  std::string BsGetFileName(int slot);

  // --- fun sounds (service thread; slots outside 0..59 do nothing) ---
  ACErrorNum EmsLoad(int slot, const std::string& path);
  void EmsUnLoadFrom(int firstSlot);
  std::string EmsGetPath(int slot);
  void EmsPlay(int slot);
  void EmsStop(int slot);
  void EmsStopAll();
  // Any thread. Does not wait for the slots' lock (what the engine thread saw as it mixed).
  std::array<bool, kFunSoundSlotCount> EmsStatus();
  // Whether a fun sound is still to be mixed into the monitor. Its two sides run out in
  // different blocks: the status reports a slot ended with the first. Any thread, no wait.
  bool FunSoundOnMonitor() const { return funSoundsOnMonitor_.load() != 0; }

  // --- voice effects (service thread; kinds 0 effect, 1 filter, 2 equalizer) ---
  VcxVstErrorNum EffLoad(int kind, int slot, const std::string& path);
  void EffUnLoad(int slot);
  void EffUnLoadAll();
  // Unloads one kind's plug-in of a slot.
  void EffUnLoadKind(int kind, int slot);
  void EffSetActive(int slot);  // -1 or 0..2; other values mean none
  int EffGetActive() const { return activeEffect.load(); }
  // Sets the plug-in's parameters in index order.
  // Returns how many values the plug-in could not take as they stand (see VcxVstEffect::SetParams).
  size_t EffSetParams(int kind, int slot, const std::vector<float>& values);
  std::string EffGetPath(int kind, int slot);

  // --- recording (service thread) ---
  void RecStart();
  void RecStop();
  void SetRecMinVol(uint8_t value) { recMinVol = value; }
  // Writes the recording as a 44100 Hz mono WAV file. On success the recording is emptied;
  // when the file cannot be written it is kept, so the user can save it elsewhere. An empty
  // path discards the recording and reports false.
  bool RecSave(const std::string& path);
  uint32_t RecordedSamples();

  // --- oscilloscope (any thread) ---
  ListMem& OsciData() { return osciData; }
  // Asks for the next "oscilloscope data ready" signal. The signal is given once per request,
  // at most every kOsciSignalMs of audio: the GUI repaints its scope ten times a second, and a
  // client that stops fetching (its window hidden, or no window at all) costs no further
  // signals. The reader asks again with each fetch; a client asks when it connects.
  void RequestOsciSignal() { osciRequested_ = true; }

  // Signalled (as eventfds) by the engine thread; the owner relays them off that thread.
  // Any thread. Real-time safe.
  wave::WaveEvent* EmoticEvent() { return emoticEvent_.get(); }
  wave::WaveEvent* OsciEvent() { return osciEvent_.get(); }
  // The fun-sound slots that ended since the last call, one bit per slot. Any thread.
  uint64_t TakeEndedFunSounds() { return endedFunSounds_.exchange(0); }

  // --- engine thread ---
  // Engine thread, stream lock held: a microphone block (ProcessBlock) or a block of the chat
  // program's sound (ProcessRecordingIn); what may wait is said there.
  void OnInputData(PaBufferInfo* buffer) override;
  // Engine thread. Does nothing.
  void OnOutputDone(PaBufferInfo* buffer) override;
  // Engine thread, after a fault in a callback, just before the process ends: logs the stage.
  void OnCallbackException(uint32_t message) override;

  // Flags written by the service thread and read once per block by the engine thread.
  std::atomic<bool> clientConnected{false};
  std::atomic<int32_t> listenMode{0};  // 0 always, 1 only while a voice effect is active
  std::atomic<bool> monitorOn{false};
  std::atomic<uint16_t> monitorVolume{0};  // percent, kept within 0..100 by SetMonitorVolume
  std::atomic<int32_t> activeEffect{kNoSlot};
  std::atomic<int32_t> activeBackSound{kNoSlot};
  std::atomic<bool> recording{false};
  std::atomic<uint8_t> recMinVol{0};
  // Set by the engine thread when a device went away; cleared by the restart.
  std::atomic<bool> restartPending{false};

  void SetMonitorVolume(unsigned percent) { monitorVolume = static_cast<uint16_t>(percent > 100 ? 100 : percent); }

 protected:
  // Engine thread. Not real-time safe: sleeps 75 ms on the process's first block, the outputs'
  // RingControl and Write log, writes the ring log if it is on, and when a device went away
  // stops the input stream, which logs (allocating the text).
  void ProcessBlock(PaBufferInfo* buffer);
  // Engine thread. Try-locks the effects (busy: the block passes dry); real-time safe as far as
  // the plug-ins are. The first kEffectFadeMs after the voice switches to a chain, or after its
  // chain changed, are a crossfade from the dry voice.
  void ApplyEffects(int16_t* block, uint32_t bytes);
  // Engine thread. Real-time safe: try-locks the sound slots (a busy one sits out the block).
  void MixSounds(int16_t* virtualBlock, uint32_t virtualSamples, int16_t* monitorBlock, uint32_t monitorSamples);
  // Engine thread. Real-time safe: a busy oscilloscope list costs the block's picture.
  // blockSamples: the microphone block's length, which paces the signal.
  void WriteOsci(const int16_t* samples, uint32_t bytes, uint32_t blockSamples);
  // Engine thread. No allocation, no wait; the recording output's RingControl and Write log.
  void ProcessRecordingIn(PaBufferInfo* buffer);
  // Engine thread. Real-time safe: copies into the recorder's ring, or drops the block.
  void RecordBlock(const int16_t* samples, uint32_t bytes);
  // Engine thread, ring log on (diagnosis only). Not real-time safe: waits for the outputs'
  // stream locks, formats a line and writes it to the file (created by the first call).
  void WriteRingLog(uint32_t inputBytes, uint32_t monitorBytes, uint32_t virtualBytes, const char* monitorAction,
                    const char* virtualAction);

  static void SetInstance(VcxIOStream* instance);

 private:
  friend class PipelineTestAccess;
  // Any thread. Real-time safe.
  static bool ValidSoundSlot(int slot, int count) { return slot >= 0 && slot < count; }
  // Any thread. Real-time safe; the engine thread uses the chain only under effectLock_.
  VstEffectChain* Chain(int slot);
  void CloseSlot(SoundSlot& slot);
  // The sound of `path`: the one read ahead, or read now. Its mixing scratch is prepared.
  ACErrorNum TakeOrReadSound(const std::string& path, SoundSlot& sound);

  struct PreparedSound {
    std::string path;
    ACErrorNum result = AC_OK;
    std::unique_ptr<SoundSlot> sound;
  };
  std::mutex preparedLock_;
  std::vector<PreparedSound> prepared_;  // preparedLock_

  std::array<SoundSlot, kBackSoundSlotCount> backSounds_;
  std::array<SoundSlot, kFunSoundSlotCount> funSounds_;
  // What the slots hold, for the status questions of other threads: under soundNamesLock_,
  // which the engine thread never takes, so asking never costs a block of the sounds.
  std::mutex soundNamesLock_;
  std::array<std::string, kFunSoundSlotCount> funSoundPaths_;  // as loaded
  std::array<std::string, kBackSoundSlotCount> backSoundFiles_;  // file name and extension
  // One bit per fun-sound slot that plays: set by EmsPlay, cleared by the engine thread at the
  // sound's end and by stopping, loading and unloading.
  std::atomic<uint64_t> funSoundsPlaying_{0};
  // The same for the monitor side alone, cleared when that side has run out.
  std::atomic<uint64_t> funSoundsOnMonitor_{0};
  static constexpr uint64_t SlotBit(int slot) { return uint64_t{1} << slot; }
  // Any thread: the slots no longer play (stopped, loaded anew, unloaded).
  void ClearFunSoundBits(uint64_t bits) {
    funSoundsPlaying_.fetch_and(~bits);
    funSoundsOnMonitor_.fetch_and(~bits);
  }
  std::array<std::unique_ptr<VstEffectChain>, kEffectSlotCount> effectSlots_;
  std::unique_ptr<wave::WaveEvent> emoticEvent_;
  std::unique_ptr<wave::WaveEvent> osciEvent_;
  ListMem osciData{kOsciLimitBytes};
  std::atomic<bool> osciRequested_{true};
  uint32_t osciSamplesSinceSignal_ = 0;  // microphone samples; engine thread
  // Engine thread: whether anything but digital silence was collected since the last signal,
  // and how many silent samples of this tenth of a second wait to go in before a sound.
  bool osciSoundSinceSignal_ = false;
  uint32_t osciSilenceHeld_ = 0;
  std::atomic<uint64_t> endedFunSounds_{0};
  static_assert(kFunSoundSlotCount <= 64, "one bit per fun-sound slot");

  // The engine thread hands both sides of the call over; the recording grows off that thread.
  CallRecorder recorder_{recording};

  std::atomic<bool> ringLog_{false};
  std::unique_ptr<RingLog> ringLogFile_;

  PaStreamOut monitorOut_;
  PaStreamOut virtualOut_;
  PaStreamIn input_;
  PaStreamIn recordingIn_;
  PaStreamOut recordingOut_;

  uint32_t ringMinSamples_ = 0;
  uint32_t ringMaxSamples_ = 0;
  uint32_t workBytes_ = 0;
  uint32_t workMs_ = 0;
  std::unique_ptr<int16_t[]> monitorBuf_;
  std::unique_ptr<int16_t[]> virtualBuf_;
  std::unique_ptr<int16_t[]> recordingInBuf_;
  std::unique_ptr<int16_t[]> dryBuf_;  // the block before the effects, while a fade runs

  // Changes of each slot's chain (loads, unloads, parameters); under effectLock_.
  std::array<uint32_t, kEffectSlotCount> chainChanges_{};
  // The chain the voice last went through (kNoSlot: the dry voice) and the fade into it.
  // Engine thread.
  int heardSlot_ = kNoSlot;
  uint32_t heardChanges_ = 0;
  uint32_t fadeDone_ = 0;
  uint32_t fadeSamples_ = 0;

  // What the engine thread is doing, for the crash report. Engine thread only.
  const char* stageText_ = "";
  const char* stageEffectName_ = "";

  std::mutex funSoundLock_;
  std::mutex backSoundLock_;
  std::mutex effectLock_;

  uint32_t sampleRate_ = 0;
  uint16_t bitsPerSample_ = 0;
  uint16_t bufferMs_ = 0;
  uint16_t bytesPerBuffer_ = 0;
  uint16_t bufferCount_ = 0;
};

}  // namespace vocilex
