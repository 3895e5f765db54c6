#include "audio/codec/audio_codec_mp3.h"

#include <mad.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/base/log.h"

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
int ToInt16(mad_fixed_t x) {
  if (x >= MAD_F_ONE) return 32767;
  if (x <= -MAD_F_ONE) return -32767;
  return std::max(x >> (MAD_F_FRACBITS - 15), -32767);
}

}  // namespace

AudioCodecMp3::AudioCodecMp3() { sourceFormat_.formatTag = kWaveFormatMpegLayer3; }

AudioCodecMp3::~AudioCodecMp3() { CloseCodec(); }

ACErrorNum AudioCodecMp3::InitCodec() {
  CloseCodec();
  decoder_ = std::make_unique<Decoder>();
  input_ = std::make_unique<uint8_t[]>(kInputSize);
  blockCapacity_ = kMaxSourceRate * 2 / 5;
  block_ = std::make_unique<float[]>(blockCapacity_);
  isOpen_ = 1;
  return AC_OK;
}

void AudioCodecMp3::CloseCodec() {
  queue_.Release();
  decoder_.reset();
  input_.reset();
  block_.reset();
  blockCapacity_ = 0;
  rateStage_.Close();
  isOpen_ = 0;
}

void AudioCodecMp3::Reset() {
  AudioCodec::Reset();
  if (decoder_) RestartDecoder();
}

void AudioCodecMp3::RestartDecoder() {
  decoder_->Restart();
  rateStage_.Restart();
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

size_t AudioCodecMp3::ConvertPcm(float* destination, size_t first, size_t last) {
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
  if (rate == rateStage_.sourceRate()) return true;
  // The stream changed its rate (or this is its first frame): the old rate's signal ends
  // before the converter is set up anew. The first frame is decoded when the sound is
  // opened; only a file that changes its rate later sets up a converter while it plays.
  rateStage_.Finish();
  produced += PushConverted();
  if (rate == 0 || rate > kMaxSourceRate || !rateStage_.Open(rate, SliceLength(rate))) {
    LogError("AudioCodecMp3: cannot convert from %u Hz", rate);
    return false;
  }
  // Room for the blocks at this rate; the queue can only be resized while it is empty.
  const size_t needed = (kQueueLimit + 1) * rateStage_.MaxOutput();
  if (queue_.Capacity() < needed && queue_.Count() == 0) ReserveQueue(rateStage_.MaxOutput());
  return true;
}

size_t AudioCodecMp3::SliceLength(uint32_t rate) const {
  return std::min<size_t>(blockCapacity_, rate * 2 / 5);
}

uint32_t AudioCodecMp3::PushConverted() {
  const int16_t* block = nullptr;
  const size_t count = rateStage_.TakeOutput(block);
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
    const auto info = ReadMp3EncoderInfo(stream.this_frame,
                                         static_cast<size_t>(stream.next_frame - stream.this_frame));
    if (info) {
      StartPass(*info);  // the information frame holds no sound
      continue;
    }
    mad_synth_frame(&decoder_->synth, &decoder_->frame);
    const uint32_t rate = decoder_->synth.pcm.samplerate;
    if (rate != rateStage_.sourceRate()) {
      rateChanged = rateStage_.IsOpen();
      if (written > 0) rateStage_.Convert(block_.get(), written);
      written = 0;
      if (!SelectRate(rate, produced)) return false;
    }
    // The part of this frame that is sound.
    const size_t length = std::min<size_t>(decoder_->synth.pcm.length, kMaxFrameSamples);
    const uint64_t frameBegin = passPosition_;
    passPosition_ += length;
    const size_t first = static_cast<size_t>(
        std::clamp<uint64_t>(trim_.begin, frameBegin, passPosition_) - frameBegin);
    const size_t last = static_cast<size_t>(
        std::clamp<uint64_t>(trim_.end, frameBegin, passPosition_) - frameBegin);
    if (first < last) written += ConvertPcm(block_.get() + written, first, last);
    // A block holds 400 ms of the source; it ends when the next frame might not fit.
    // A change of rate, which has queued the old rate's samples, ends it too, so that
    // one decode never queues more than two blocks.
    if (rateChanged || written + kMaxFrameSamples > SliceLength(rate)) break;
  }
  if (written > 0) rateStage_.Convert(block_.get(), written);
  // A sound that ends gets the converter's tail; a looping one runs on into its start.
  if (inputExhausted && !loop_) rateStage_.Finish();
  if (rateStage_.failed()) return false;
  produced += PushConverted();
  return true;
}

}  // namespace vocilex
