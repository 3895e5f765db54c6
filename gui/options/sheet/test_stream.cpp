#include "gui/options/sheet/test_stream.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/codec/sample_mix.h"
#include "audio/config/ini_config.h"
#include "audio/engine/pa_error.h"
#include "audio/engine/sound_devices.h"
#include "gui/skin/main_window_skin.h"

namespace vocilex {

namespace {

constexpr unsigned kDeviceNameErrorId = 193;
constexpr unsigned kRecordingId = 194;
constexpr unsigned kPlaybackId = 195;
constexpr unsigned kOpenErrorId = 205;
constexpr uint32_t kEndOfSound = 1;

// Locks the file and the block on the GUI thread (the engine thread only tries).
using FileGuard = std::lock_guard<std::mutex>;

}  // namespace

TestStream::TestStream(TestStreamListener* page) : page_(page) {
  endEvent_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (endEvent_ >= 0) {
    endNotifier_ = std::make_unique<QSocketNotifier>(endEvent_, QSocketNotifier::Read);
    QObject::connect(endNotifier_.get(), &QSocketNotifier::activated, endNotifier_.get(), [this] { OnEndSignalled(); });
  } else {
    LogError("TestStream: no end event (%d); previews play to their end unnoticed", errno);
  }
  StartEngine(kPaEventMode);
}

TestStream::~TestStream() {
  CloseStream();
  StopEngine();
  UnLoad();
  endNotifier_.reset();
  if (endEvent_ >= 0) ::close(endEvent_);
}

uint32_t TestStream::PlaybackBufferCount(uint16_t bufferCount) {
  return std::min<uint32_t>(bufferCount * 3u / 2u, kMaxPlaybackBuffers);
}

void TestStream::InitTestStream(const IniConfig& config) {
  LogEnter("TestStream::InitTestStream");
  int recording = kPaNoDevice;
  int playback = kPaNoDevice;
  if (!config.monitor.empty() && PaGetDevNByName(config.monitor, kPaStreamOutput, &playback) != 0) {
    LogLeave("TestStream::InitTestStream", "playback device not found");
    throw MyError(TableText(kDeviceNameErrorId).c_str(), TableText(kPlaybackId).c_str(), config.monitor.c_str());
  }
  if (!config.input.empty() && PaGetDevNByName(config.input, kPaStreamInput, &recording) != 0) {
    LogLeave("TestStream::InitTestStream", "recording device not found");
    throw MyError(TableText(kDeviceNameErrorId).c_str(), TableText(kRecordingId).c_str(), config.input.c_str());
  }
  const int error = OpenStream(recording, playback, config.buffSizeMs, config.buffsN);
  LogLeave("TestStream::InitTestStream", "%d", error);
  if (error != kPaSuccess) throw MyError(TableText(kOpenErrorId).c_str(), PaErrorText(error).c_str());
}

int TestStream::OpenStream(int recordingDevice, int playbackDevice, uint16_t bufferMs, uint16_t bufferCount) {
  LogEnter("TestStream::OpenStream", "rec %d, play %d, %u ms x %u", recordingDevice, playbackDevice, bufferMs,
           bufferCount);
  CloseStream();
  int error = outStream_.Open(playbackDevice, kBits, kRate, bufferMs, PlaybackBufferCount(bufferCount), this);
  if (error == kPaSuccess) error = inStream_.Open(recordingDevice, kBits, kRate, bufferMs, bufferCount, this);
  if (error != kPaSuccess) {
    CloseStream();
  } else {
    FileGuard guard(fileLock_);
    blockBytes_ = outStream_.GetBufferBytes();
    block_ = std::make_unique<int16_t[]>(blockBytes_ / sizeof(int16_t) + 1);
    silence_ = std::make_unique<int16_t[]>(blockBytes_ / sizeof(int16_t) + 1);  // zeroed
  }
  LogLeave("TestStream::OpenStream", "%d", error);
  return error;
}

void TestStream::CloseStream() {
  LogEnter("TestStream::CloseStream");
  outStream_.Stop();
  inStream_.Stop();
  outStream_.Close();
  inStream_.Close();
  FileGuard guard(fileLock_);
  block_.reset();
  silence_.reset();
  blockBytes_ = 0;
  LogLeave("TestStream::CloseStream");
}

ACErrorNum TestStream::LoadSound(const std::string& path) {
  LogEnter("TestStream::LoadSound", "%s", path.c_str());
  ACErrorNum result;
  {
    FileGuard guard(fileLock_);
    result = file_.OpenMediaFile(path);
  }
  LogLeave("TestStream::LoadSound", "%s", AudioCodecErrorText(result).c_str());
  return result;
}

void TestStream::UnLoad() {
  LogEnter("TestStream::UnLoad");
  FileGuard guard(fileLock_);
  file_.Close();
  LogLeave("TestStream::UnLoad");
}

bool TestStream::WriteNextBlock() {
  if (!block_ || !file_.isOpen() || file_.IsFinished()) return false;
  uint32_t bytesRead = 0;
  file_.Read(block_.get(), blockBytes_, bytesRead);
  bytesRead -= bytesRead % sizeof(int16_t);
  if (bytesRead == 0) return false;
  ScaleVolume(block_.get(), bytesRead / sizeof(int16_t), Volume());
  // The last block is filled up with silence: a sound server starts playing only once its
  // stream holds enough audio, and a few samples alone would never be heard or come back.
  std::fill(block_.get() + bytesRead / sizeof(int16_t), block_.get() + blockBytes_ / sizeof(int16_t), int16_t{0});
  WriteBlock(blockBytes_, file_.IsFinished() ? kEndOfSound : 0);
  return true;
}

void TestStream::WriteBlock(uint32_t bytes, uint32_t userValue) {
  if (outStream_.Write(block_.get(), bytes, userValue) == kPaSuccess) queued_.fetch_add(1, std::memory_order_acq_rel);
}

void TestStream::WriteSilence() {
  if (outStream_.Write(silence_.get(), blockBytes_, 0) == kPaSuccess) queued_.fetch_add(1, std::memory_order_acq_rel);
}

void TestStream::TestStart() {
  LogEnter("TestStream::TestStart");
  lastBlockPlayed_ = false;
  soundDrained_ = false;
  endSignalled_ = false;
  queued_ = 0;
  if (!IsOpen()) {
    Stop();
    LogLeave("TestStream::TestStart", "stream not open");
    return;
  }
  outStream_.Start();
  bool wroteAny = false;
  {
    FileGuard guard(fileLock_);
    for (uint32_t i = 0; i < outStream_.GetBufferCount(); ++i) {
      if (!WriteNextBlock()) {
        soundDrained_ = true;
        break;
      }
      wroteAny = true;
    }
    playing_ = true;
  }
  // A sound with nothing to play (empty or unreadable) ends at once; the page hears of it
  // from the event loop, after it has shown that the preview started.
  if (!wroteAny) SignalEnd();
  LogLeave("TestStream::TestStart");
}

void TestStream::OnOutputDone(PaBufferInfo* buffer) {
  uint32_t queued = queued_.load(std::memory_order_acquire);
  while (queued > 0 && !queued_.compare_exchange_weak(queued, queued - 1, std::memory_order_acq_rel)) {
  }
  if (lastBlockPlayed_.load(std::memory_order_acquire) || endSignalled_.load(std::memory_order_acquire)) return;
  if (buffer != nullptr && buffer->userValue == kEndOfSound) {
    // The block that carried the end of the sound has been heard.
    lastBlockPlayed_.store(true, std::memory_order_release);
    SignalEnd();
    return;
  }
  std::unique_lock guard(fileLock_, std::try_to_lock);
  if (!guard.owns_lock()) {
    // The GUI thread is busy with the sound. Another queued block will call back; when none
    // is left, one block of silence keeps the ring turning.
    if (queued_.load(std::memory_order_acquire) == 0 && silence_) WriteSilence();
    return;
  }
  if (!file_.isOpen()) return;
  if (!soundDrained_ && !WriteNextBlock()) soundDrained_ = true;
  if (soundDrained_) {
    // The sound ended without a marked block (a read that failed or came up empty): end when
    // the last queued buffer has played.
    if (queued_.load(std::memory_order_acquire) == 0) SignalEnd();
  }
}

void TestStream::SignalEnd() {
  if (endSignalled_.exchange(true, std::memory_order_acq_rel)) return;
  if (endEvent_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(endEvent_, &one, sizeof(one));
}

void TestStream::OnEndSignalled() {
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t read = ::read(endEvent_, &count, sizeof(count));
  // A notice that belongs to a preview which was stopped meanwhile changes nothing.
  if (playing_ && endSignalled_.load(std::memory_order_acquire)) Stop();
}

void TestStream::Stop() {
  LogEnter("TestStream::Stop");
  playing_ = false;
  outStream_.Stop();
  inStream_.Stop();
  if (page_ != nullptr) page_->OnTestStreamEnded();
  UnLoad();
  LogLeave("TestStream::Stop");
}

}  // namespace vocilex
