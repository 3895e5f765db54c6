#include "audio/codec/audio_codec_mp3.h"

#include <mad.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "audio/base/log.h"
#include "audio/codec/no_coverage.h"

namespace vocilex {

struct AudioCodecMp3::Decoder {
  mad_stream stream;
  mad_frame frame;
  mad_synth synth;

  // libmad allocates its layer III buffers at the first such frame and frees them when
  // it finishes. They are given to it here instead, and kept across restarts, so that
  // neither the first frame nor a restarted sound allocates while it plays.
  Decoder() {
    Init();
    stream.main_data = static_cast<decltype(stream.main_data)>(std::malloc(MAD_BUFFER_MDLEN));
    frame.overlap = static_cast<decltype(frame.overlap)>(std::calloc(1, sizeof *frame.overlap));
  }
  ~Decoder() {
    mad_synth_finish(&synth);
    mad_frame_finish(&frame);    // frees the overlap buffer
    mad_stream_finish(&stream);  // frees the main data buffer
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Fresh decoding state over the same buffers.
  void Restart() {
    auto* const mainData = stream.main_data;
    auto* const overlap = frame.overlap;
    Init();
    stream.main_data = mainData;
    frame.overlap = overlap;
    mad_frame_mute(&frame);  // clears the overlap buffer too
  }

 private:
  void Init() {
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
  }
};

namespace {

// libmad's fixed point (28 fractional bits) to 16 bits: shifted down without rounding
// or dither, and limited symmetrically to +-32767. The shift rounds toward minus
// infinity, so values just above -1.0 would otherwise come out as -32768.
VOCILEX_NO_COVERAGE int ToInt16(mad_fixed_t x) {
  if (x >= MAD_F_ONE) return 32767;
  if (x <= -MAD_F_ONE) return -32767;
  return std::max(x >> (MAD_F_FRACBITS - 15), -32767);
}

constexpr uint32_t kMpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

int MpegRateIndex(uint32_t rate) {
  for (size_t i = 0; i < std::size(kMpegRates); ++i) {
    if (kMpegRates[i] == rate) return static_cast<int>(i);
  }
  return -1;
}

// What the frame headers in the data tell before decoding.
struct FrameScan {
  // The sample rates of the frames, as a set of bits by their index in kMpegRates. A rate
  // counts only where two frames in a row have it: the bytes of a picture or a text tag
  // often look like one frame header, rarely like two that follow each other.
  uint32_t rates = 0;
  // Samples in all the frames whose header reads, by the rate's index: about what one pass
  // decodes at each rate.
  uint64_t samples[std::size(kMpegRates)] = {};
};

// Reads headers only, stepping from frame to frame.
FrameScan ScanFrames(const uint8_t* data, size_t size) {
  mad_stream stream;
  mad_header header;
  mad_stream_init(&stream);
  mad_header_init(&header);
  mad_stream_buffer(&stream, data, size);
  FrameScan found;
  const unsigned char* expectedNext = nullptr;
  unsigned previousRate = 0;
  // Every failed header moves the stream on by at least a byte; the bound only guards
  // against a library that would not.
  for (size_t attempt = 0; attempt <= size; ++attempt) {
    if (mad_header_decode(&header, &stream) == 0) {
      const int index = MpegRateIndex(header.samplerate);
      if (index >= 0 && stream.this_frame == expectedNext && header.samplerate == previousRate) {
        found.rates |= 1u << index;
      }
      if (index >= 0) found.samples[index] += 32 * MAD_NSBSAMPLES(&header);
      expectedNext = stream.next_frame;
      previousRate = header.samplerate;
    } else if (!MAD_RECOVERABLE(stream.error)) {
      break;
    }
  }
  mad_header_finish(&header);
  mad_stream_finish(&stream);
  return found;
}

}  // namespace

AudioCodecMp3::AudioCodecMp3() { sourceFormat_.formatTag = kWaveFormatMpegLayer3; }

AudioCodecMp3::~AudioCodecMp3() { CloseCodec(); }

ACErrorNum AudioCodecMp3::InitCodec() {
  CloseCodec();
  decoder_ = std::make_unique<Decoder>();
  input_ = std::make_unique_for_overwrite<uint8_t[]>(kInputSize);  // written before read
  const FrameScan scan = dataBegin_ != nullptr ? ScanFrames(dataBegin_, dataSize_) : FrameScan{};
  // A block holds 400 ms, or a whole pass at its rate over a shorter sound, so that a short
  // sound does not reserve room (here, in the converters and in the queue) for blocks it never
  // fills. Should the decoder find more than the scan, the pass only takes more blocks.
  blockCapacity_ = kMaxFrameSamples;
  for (size_t i = 0; i < kMpegRateCount; ++i) {
    sliceLengths_[i] =
        static_cast<size_t>(std::clamp<uint64_t>(scan.samples[i], kMaxFrameSamples, kMpegRates[i] * 2 / 5));
    blockCapacity_ = std::max(blockCapacity_, sliceLengths_[i]);
  }
  block_ = std::make_unique_for_overwrite<float[]>(blockCapacity_);
  PrepareStages(scan.rates);
  isOpen_ = 1;
  return AC_OK;
}

void AudioCodecMp3::PrepareStages(uint32_t rates) {
  size_t largestBlock = 0;
  for (size_t i = 0; i < kMpegRateCount; ++i) {
    if ((rates & (1u << i)) == 0) continue;
    if (const EngineRateStage* stage = OpenStage(kMpegRates[i])) {
      largestBlock = std::max(largestBlock, stage->MaxOutput());
    }
  }
  if (largestBlock > 0) ReserveQueue(largestBlock);
}

EngineRateStage* AudioCodecMp3::OpenStage(uint32_t rate) {
  const int index = MpegRateIndex(rate);
  if (index < 0) return nullptr;
  std::unique_ptr<EngineRateStage>& stage = stages_[index];
  if (!stage) {
    stage = std::make_unique<EngineRateStage>();
    if (!stage->Open(rate, SliceLength(rate))) stage.reset();
  }
  return stage.get();
}

void AudioCodecMp3::CloseCodec() {
  queue_.Release();
  decoder_.reset();
  input_.reset();
  block_.reset();
  blockCapacity_ = 0;
  for (std::unique_ptr<EngineRateStage>& stage : stages_) stage.reset();
  stage_ = &noStage_;
  isOpen_ = 0;
}

void AudioCodecMp3::Reset() {
  AudioCodec::Reset();
  if (decoder_) RestartDecoder();
}

void AudioCodecMp3::RestartDecoder() {
  decoder_->Restart();
  for (std::unique_ptr<EngineRateStage>& stage : stages_) {
    if (stage) stage->Restart();
  }
  stage_ = &noStage_;
  trim_ = PassTrim{};
  passPosition_ = 0;
}

bool AudioCodecMp3::NeedsInput() const {
  return decoder_->stream.buffer == nullptr || decoder_->stream.error == MAD_ERROR_BUFLEN;
}

uint32_t AudioCodecMp3::FillInput() {
  if (!NeedsInput()) return 0;
  mad_stream& stream = decoder_->stream;
  size_t kept = 0;
  if (stream.next_frame != nullptr) {
    kept = static_cast<size_t>(stream.bufend - stream.next_frame);
    // A remainder that fills the whole buffer can never become a frame; keeping it would
    // leave no room for new data and the refill would repeat for ever.
    if (kept >= kInputData) {
      kept = 0;
    } else {
      std::memmove(input_.get(), stream.next_frame, kept);
    }
  }
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(kInputData - kept), GetRemaining());
  std::memcpy(input_.get() + kept, cursor_, n);
  cursor_ += n;
  size_t length = kept + n;
  if (IsEndOfData()) {
    std::memset(input_.get() + length, 0, kInputGuard);
    length += kInputGuard;
  }
  mad_stream_buffer(&stream, input_.get(), length);
  stream.error = MAD_ERROR_NONE;
  return n;
}

void AudioCodecMp3::StartPass(const Mp3EncoderInfo& info) {
  passPosition_ = 0;
  trim_ = PassTrim{};
  if (!info.hasDelays) return;
  trim_.begin = uint64_t{info.encoderDelay} + kDecoderDelay;
  const uint64_t encoded = uint64_t{info.frameCount} * info.samplesPerFrame;
  const uint64_t added = uint64_t{info.encoderDelay} + info.encoderPadding;
  if (info.hasFrameCount && encoded > added) trim_.end = trim_.begin + (encoded - added);
}

VOCILEX_NO_COVERAGE size_t AudioCodecMp3::ConvertPcm(float* destination, size_t first, size_t last) {
  const mad_pcm& pcm = decoder_->synth.pcm;
  if (pcm.channels == 2) {
    for (size_t i = first; i < last; ++i) {
      // The mean of the two 16-bit values, rounded toward zero.
      const int mean = (ToInt16(pcm.samples[0][i]) + ToInt16(pcm.samples[1][i])) / 2;
      *destination++ = static_cast<float>(mean) * (1.0f / 32768.0f);
    }
  } else {
    for (size_t i = first; i < last; ++i) {
      *destination++ = static_cast<float>(ToInt16(pcm.samples[0][i])) * (1.0f / 32768.0f);
    }
  }
  NoteSourceSamples(last - first);
  return last - first;
}

bool AudioCodecMp3::SelectRate(uint32_t rate, uint32_t& produced) {
  if (rate == stage_->sourceRate()) return true;
  // The stream changed its rate (or this is its first frame): the old rate's signal
  // ends, and the frames go on through the converter of the new rate.
  stage_->Finish();
  produced += PushConverted();
  // The converters and the queue were set up at open for every rate the headers named;
  // for one that was missed then they are set up now.
  EngineRateStage* stage = OpenStage(rate);
  if (stage == nullptr) return false;
  stage_ = stage;
  // Room for the blocks at this rate next to those queued: a block that did not fit would
  // be lost, and a looping sound whose blocks never fit would be decoded for ever.
  GrowQueue(stage->MaxOutput());
  return true;
}

size_t AudioCodecMp3::SliceLength(uint32_t rate) const {
  const int index = MpegRateIndex(rate);
  return std::min<size_t>(blockCapacity_, index >= 0 ? sliceLengths_[index] : rate * 2 / 5);
}

uint32_t AudioCodecMp3::PushConverted() {
  const int16_t* block = nullptr;
  const size_t count = stage_->TakeOutput(block);
  return count > 0 ? PushBlock(block, static_cast<uint32_t>(count * 2)) : 0;
}

bool AudioCodecMp3::DecodeBlock(uint32_t& consumed, uint32_t& produced) {
  consumed = produced = 0;
  if (!IsInit()) return false;
  mad_stream& stream = decoder_->stream;
  size_t written = 0;
  bool inputExhausted = false;
  bool rateChanged = false;
  for (;;) {
    if (NeedsInput()) {
      if (IsEndOfData()) {
        inputExhausted = true;
        break;
      }
      consumed += FillInput();
    }
    if (mad_frame_decode(&decoder_->frame, &stream) == -1) {
      // Any other error fails the read; it is not logged here, on the audio thread.
      if (MAD_RECOVERABLE(stream.error) || stream.error == MAD_ERROR_BUFLEN) continue;
      return false;
    }
    const auto info = ReadMp3EncoderInfo(stream.this_frame, static_cast<size_t>(stream.next_frame - stream.this_frame));
    if (info) {
      StartPass(*info);  // the information frame holds no sound
      continue;
    }
    mad_synth_frame(&decoder_->synth, &decoder_->frame);
    const uint32_t rate = decoder_->synth.pcm.samplerate;
    if (rate != stage_->sourceRate()) {
      rateChanged = stage_->IsOpen();
      if (written > 0) stage_->Convert(block_.get(), written);
      written = 0;
      if (!SelectRate(rate, produced)) return false;
    }
    // The part of this frame that is sound.
    const size_t length = std::min<size_t>(decoder_->synth.pcm.length, kMaxFrameSamples);
    const uint64_t frameBegin = passPosition_;
    passPosition_ += length;
    const size_t first = static_cast<size_t>(std::clamp<uint64_t>(trim_.begin, frameBegin, passPosition_) - frameBegin);
    const size_t last = static_cast<size_t>(std::clamp<uint64_t>(trim_.end, frameBegin, passPosition_) - frameBegin);
    if (first < last) written += ConvertPcm(block_.get() + written, first, last);
    // A block holds 400 ms of the source; it ends when the next frame might not fit.
    // A change of rate, which has queued the old rate's samples, ends it too, so that
    // one decode never queues more than two blocks.
    if (rateChanged || written + kMaxFrameSamples > SliceLength(rate)) break;
  }
  if (written > 0) stage_->Convert(block_.get(), written);
  // A sound that ends gets the converter's tail; a looping one runs on into its start.
  if (inputExhausted && !loop_) stage_->Finish();
  if (stage_->failed()) return false;
  produced += PushConverted();
  return true;
}

}  // namespace vocilex
