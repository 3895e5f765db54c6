#pragma once
// The options sheet's own small player for previews: plays one WAV or MP3 file once on the
// playback device of the configuration being edited and tells the attached page when the
// sound has ended. Runs in the GUI process on an audio engine of its own; it has nothing to do
// with the voice service.
//
// Threads: every public operation belongs to the GUI thread (the object must be made there,
// its end notice is delivered by the GUI thread's event loop). The engine thread refills the
// playback stream; it never blocks on the GUI thread: the file is shared under a lock that the
// engine thread only tries, and the end of the sound reaches the GUI thread through an event
// counter (no allocation, no lock).

#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "audio/base/error_texts.h"
#include "audio/codec/audio_file_stream.h"
#include "audio/engine/pa_stream_in.h"
#include "audio/engine/pa_stream_out.h"
#include "audio/engine/port_audio.h"

class QSocketNotifier;

namespace vocilex {

class IniConfig;

// What a page implements to hear that a preview ended (by itself or through Stop).
class TestStreamListener {
 public:
  virtual ~TestStreamListener() = default;
  virtual void OnTestStreamEnded() = 0;
};

class TestStream : public PortAudio {
 public:
  // Sample format of every preview.
  static constexpr uint32_t kRate = 44100;
  static constexpr uint32_t kBits = 16;
  // The playback ring holds half as many buffers again as the configuration asks for, at most
  // this many.
  static constexpr uint32_t kMaxPlaybackBuffers = 255;

  explicit TestStream(TestStreamListener* page = nullptr);
  ~TestStream() override;

  // (Re)opens both streams on the devices the record names; throws MyError when a device name
  // is unknown (the streams stay as they were) or the streams cannot be opened (both closed).
  void InitTestStream(const IniConfig& config);
  // Device numbers of the sound-device lists, kPaNoDevice when none is configured.
  int OpenStream(int recordingDevice, int playbackDevice, uint16_t bufferMs, uint16_t bufferCount);
  void CloseStream();
  bool IsOpen() const { return outStream_.GetHandle() != nullptr; }

  // Opens the sound for the next preview.
  ACErrorNum LoadSound(const std::string& path);
  // Closes the sound without telling the page.
  void UnLoad();
  // Plays the loaded sound from its start; without open streams it only stops.
  void TestStart();
  // Stops playing, tells the attached page, closes the sound.
  void Stop();
  bool IsPlaying() const { return playing_; }

  void SetPage(TestStreamListener* page) { page_ = page; }
  TestStreamListener* Page() const { return page_; }

  // Percent 0..100; the pages write it from their test-volume sliders.
  void SetVolume(uint16_t percent) { volume_.store(percent, std::memory_order_relaxed); }
  uint16_t Volume() const { return volume_.load(std::memory_order_relaxed); }

  // Playback buffers for a configured buffer count (half as many again, limited).
  static uint32_t PlaybackBufferCount(uint16_t bufferCount);

  // Engine thread: refills the playback ring. No allocation; only tries the file lock; the
  // stream's Write waits for the stream's own lock, which the GUI thread holds only while it
  // starts or stops the stream.
  void OnOutputDone(PaBufferInfo* buffer) override;

 private:
  // Reads, scales and writes one block; false when the sound had nothing more. File lock held.
  bool WriteNextBlock();
  void WriteBlock(uint32_t bytes, uint32_t userValue);
  // Engine thread without the file lock: silence_ and blockBytes_ change only while the
  // streams are closed.
  void WriteSilence();
  // Engine thread: the whole sound has been heard (or there is nothing left to hear).
  void SignalEnd();
  void OnEndSignalled();

  AudioFileStream file_;
  std::unique_ptr<int16_t[]> block_;
  std::unique_ptr<int16_t[]> silence_;
  uint32_t blockBytes_ = 0;
  // Guards file_ and block_ between the GUI thread and the engine thread (which only tries it).
  std::mutex fileLock_;
  std::atomic<bool> lastBlockPlayed_{false};
  // The sound gave nothing more: the preview ends once the queued buffers have played.
  std::atomic<bool> soundDrained_{false};
  std::atomic<bool> endSignalled_{false};
  // Blocks written and not yet played back.
  std::atomic<uint32_t> queued_{0};
  PaStreamOut outStream_;
  PaStreamIn inStream_;
  bool playing_ = false;
  std::atomic<uint16_t> volume_{100};
  TestStreamListener* page_ = nullptr;
  int endEvent_ = -1;  // eventfd written by the engine thread
  std::unique_ptr<QSocketNotifier> endNotifier_;
};

}  // namespace vocilex
