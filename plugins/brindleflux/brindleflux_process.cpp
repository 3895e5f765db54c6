// The signal path: per frame, the sources are read, the carrier is modulated by the modulator,
// mixed with the dry input and passed through the output filters. Everything here runs on the
// audio thread and is real-time safe.
#include <algorithm>
#include <cmath>

#include "plugins/brindleflux/brindleflux_effect.h"
#include "plugins/brindleflux/dsp/speed_ratio.h"

namespace brindleflux {

namespace {

enum Channel { kLeft = 0, kRight = 1 };

constexpr std::int32_t kTempoPollFrames = 1024;
// A channel that repeats the same value above this level for more than kStuckFrames frames is
// taken to be stuck and muted.
constexpr float kStuckLevel = 0.5f;
constexpr std::int32_t kStuckFrames = 200;

// A host may hand over anything. The output filters never forget (they are recursive and never
// reset), so one sample that is not finite, or so large that the products overflow, would leave
// them silent or NaN for good; such samples are taken as silence or as the loudest input we
// keep, 80 dB above full scale.
constexpr float kLoudestInput = 1e4f;
float SaneInput(float x) {
  if (!std::isfinite(x)) return 0.0f;
  return std::clamp(x, -kLoudestInput, kLoudestInput);
}

}  // namespace

void BrindlefluxEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  ProcessBlock(inputs, outputs, sampleFrames);
}

void BrindlefluxEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  ProcessBlock(inputs, outputs, sampleFrames);
}

void BrindlefluxEffect::BeginBlock() {
  wave_source_.Adopt();
  resume_set_.Adopt();
  if (reset_sources_requested_.exchange(false, std::memory_order_acq_rel)) {
    left_ring_.SyncToWrite();
    right_ring_.SyncToWrite();
    old_mode_was_on_ = false;
  }
}

void BrindlefluxEffect::ProcessBlock(float** inputs, float** outputs, VstInt32 frames) {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr) return;
  float* in_left = inputs[0];
  float* in_right = inputs[1];
  float* out_left = outputs[0];
  float* out_right = outputs[1];
  if (in_left == nullptr || in_right == nullptr || out_left == nullptr || out_right == nullptr) {
    return;
  }
  BeginBlock();
  for (VstInt32 i = 0; i < frames; ++i) {
    float left, right;
    ProcessFrame(SaneInput(in_left[i]), SaneInput(in_right[i]), left, right);
    out_left[i] = left;
    out_right[i] = right;
  }
}

float BrindlefluxEffect::StuckOutputGuard(int channel, float output) {
  if (output > kStuckLevel && output == guard_value_[channel]) {
    ++guard_count_[channel];
  } else {
    guard_count_[channel] = 0;
    guard_value_[channel] = output;
  }
  if (guard_count_[channel] > kStuckFrames) {
    guard_value_[channel] = output;
    return 0;
  }
  return output;
}

void BrindlefluxEffect::ProcessFrame(float in_left, float in_right, float& out_left, float& out_right) {
  // Host tempo, asked for once every 1024 frames.
  if (--tempo_countdown_ <= 0) {
    const float tempo = tempoAt(0) * 0.0001f;
    tempo_.store(tempo > 0 ? tempo : 120.0f, std::memory_order_relaxed);
    tempo_countdown_ = kTempoPollFrames;
  }
  const float tempo = tempo_.load(std::memory_order_relaxed);

  // One consistent set of parameter values for the frame.
  float p[kNumParams];
  for (int i = 0; i < kNumParams; ++i) p[i] = Live(i);

  BrindlefluxTableOsc& wave = wave_source_.live();
  BrindlefluxResumeSet& resumed = resume_set_.live();
  BrindlefluxModSource& osc = resumed.oscillator;
  BrindlefluxTableOsc* const rings[2] = {&left_ring_, &right_ring_};
  BrindlefluxHannTable* const shifters[2] = {&resumed.left_shifter, &resumed.right_shifter};

  if (p[kWaveHostSync] > 0.5f || p[kOscHostSync] > 0.5f) {
    if (IsBeatTrigger()) {
      if (p[kWaveHostSync] > 0.5f) wave.Restart();
      if (p[kOscHostSync] > 0.5f) osc.Reset();
    }
  }

  left_ring_.Write(in_left);
  right_ring_.Write(in_right);

  const float wave_speed = BrindlefluxSpeedRatio(p[kWaveSpeed]);
  const float wave_direction = 1 - p[kWaveReverse];
  const float input_speed = BrindlefluxSpeedRatio(p[kInputSpeed]);
  const float input_direction = 1 - p[kInputReverse];
  float type_selector;
  if (p[kOscType] < 0.25f) {
    type_selector = 0;
  } else if (p[kOscType] < 0.5f) {
    type_selector = p[kOscNiceSaw] >= 0.5f ? 0.4f : 0.25f;
  } else if (p[kOscType] < 0.75f) {
    type_selector = p[kOscNiceSquare] >= 0.5f ? 0.8f : 0.6f;
  } else {
    type_selector = 1;
  }
  const bool sync = p[kOscTempoSync] >= 0.5f;

  auto realign_rings = [&] {
    left_ring_.SyncToWrite();
    right_ring_.SyncToWrite();
  };
  auto restart_oscillator_after_fm = [&] {
    if (oscillator_in_fm_use_) {
      osc.Reset();
      oscillator_in_fm_use_ = false;
    }
  };

  if (p[kOldMode] > 0.5f) {
    old_mode_was_on_ = true;
  } else if (old_mode_was_on_) {
    realign_rings();
    old_mode_was_on_ = false;
  }

  if (p[kOscFreq] != last_osc_value_) {
    last_osc_value_ = p[kOscFreq];
    osc_hertz_ = last_osc_value_ * 2000;
  }

  if (p[kTrigger] > 0.5f) {
    wave.Restart();
    live_[kTrigger].store(0, std::memory_order_relaxed);
  }

  // The sources; each call advances the source it reads.
  auto W = [&](float speed) {
    return p[kWaveInterpolate] < 0.5f ? wave.ReadLoop(speed, wave_direction, p[kWaveLoop])
                                      : wave.ReadLoopInterp(speed, wave_direction, p[kWaveLoop]);
  };
  auto O = [&](float x) { return osc.Tick(x, tempo, type_selector, sync); };
  auto O_plain = [&] { return O(sync ? p[kOscFreq] : osc_hertz_); };
  auto R = [&](int c, float speed, float direction) { return rings[c]->ReadDirInterp(speed, direction); };
  auto S = [&](int c, float v, float pitch) { return shifters[c]->Process(v, pitch); };
  const bool input_pitch_set = p[kInputSpeed] != 0.5f;
  auto I = [&](int c) {
    if (input_pitch_set && p[kOldMode] < 0.5f) {
      return S(c, R(c, 1, input_direction), p[kInputSpeed]);
    }
    if (input_pitch_set && p[kOldMode] > 0.5f) return R(c, input_speed, input_direction);
    return R(c, 1, input_direction);
  };

  // Listen modes: one source alone, no dry signal and no mix.
  float listen[2];
  bool listening = true;
  if (p[kWaveListen] > 0.5f) {
    listen[kLeft] = listen[kRight] = W(wave_speed) * p[kLevel];
  } else if (p[kOscListen] > 0.5f) {
    restart_oscillator_after_fm();
    listen[kLeft] = listen[kRight] = O_plain() * p[kLevel];
  } else if (p[kInputListen] > 0.5f) {
    if (rings_need_realign_) {
      realign_rings();
      rings_need_realign_ = false;
    }
    listen[kLeft] = I(kLeft) * p[kLevel];
    listen[kRight] = I(kRight) * p[kLevel];
  } else {
    listening = false;
  }
  if (listening) {
    out_left = left_filter_.Process(listen[kLeft], p[kNice]);
    out_right = right_filter_.Process(listen[kRight], p[kNice]);
    return;
  }

  // The modulator.
  float m;
  if (p[kModSource] < 0.33f) {
    m = W(wave_speed);
    if (p[kWaveEnvelope] > 0.5f) m = envelope_.Process(m);
  } else if (p[kModSource] < 0.66f) {
    m = O_plain();
  } else {
    rings_need_realign_ = true;
    m = I(p[kInputChannel] < 0.5f ? kLeft : kRight);
    if (p[kInputEnvelope] > 0.5f) m = envelope_.Process(m);
  }
  const float M = m * p[kModLevel];

  // The carrier of each channel.
  float c[2];
  if (p[kModType] < 0.66f) {
    restart_oscillator_after_fm();
    if (p[kCarSource] < 0.33f) {
      c[kLeft] = c[kRight] = W(wave_speed) * p[kCarLevel];
    } else if (p[kCarSource] < 0.66f) {
      c[kLeft] = c[kRight] = O_plain() * p[kCarLevel];
    } else {
      if (rings_need_realign_) {
        realign_rings();
        rings_need_realign_ = false;
      }
      if (p[kModSource] > 0.66f) {
        // The modulator reads the input too: one ring feeds both channels.
        const int ring = p[kInputChannel] > 0.5f ? kLeft : kRight;
        float v;
        if (p[kOldMode] < 0.5f) {
          v = S(ring, R(ring, 1, input_direction), p[kInputSpeed]);
        } else if (p[kOldMode] > 0.5f) {
          v = R(ring, input_speed, input_direction);
        } else {
          v = R(ring, 1, input_direction);
        }
        c[kLeft] = c[kRight] = v * p[kCarLevel];
      } else {
        for (int ch : {kLeft, kRight}) {
          if (input_pitch_set && p[kOldMode] < 0.5f) {
            c[ch] = S(ch, R(ch, 1, input_direction) * p[kCarLevel], p[kInputSpeed]);
          } else if (input_pitch_set && p[kOldMode] > 0.5f) {
            c[ch] = R(ch, input_speed, input_direction);
          } else {
            c[ch] = R(ch, 1, input_direction) * p[kCarLevel];
          }
        }
      }
    }
    c[kLeft] *= p[kCarLevel];
    c[kRight] *= p[kCarLevel];
  } else if (p[kCarSource] < 0.33f) {
    restart_oscillator_after_fm();
    c[kLeft] = c[kRight] = W(M + wave_speed) * p[kCarLevel];
  } else if (p[kCarSource] < 0.66f) {
    float deviation = M * 2000;
    float d = deviation * 2000 <= 1000 ? deviation : 2000 - deviation;
    if (d == 0) d = deviation = 1;
    const float modulation = deviation * 0.0005f;
    const float x = sync ? 2 * modulation * p[kOscFreq] : (d - 1) * modulation + osc_hertz_;
    c[kLeft] = c[kRight] = O(x) * p[kCarLevel];
    oscillator_in_fm_use_ = true;
  } else {
    rings_need_realign_ = true;
    restart_oscillator_after_fm();
    const float speed = std::clamp(M + p[kInputSpeed], -1.0f, 1.0f);
    if (p[kModSource] > 0.66f) {
      // Modulator and carrier both from the input: the modulator (or nothing, with the
      // envelope on) on one side, the other channel read at the modulated speed on the other.
      const float modulator_out = p[kInputEnvelope] > 0.5f ? 0.0f : M;
      if (p[kInputChannel] > 0.5f) {
        c[kRight] = R(kLeft, speed, 1) * p[kCarLevel];
        c[kLeft] = modulator_out;
      } else {
        c[kLeft] = R(kRight, speed, 1) * p[kCarLevel];
        c[kRight] = modulator_out;
      }
    } else {
      for (int ch : {kLeft, kRight}) {
        if (p[kOldMode] < 0.5f) {
          c[ch] = S(ch, R(ch, 1, input_direction), speed) * p[kCarLevel];
        } else if (p[kOldMode] > 0.5f) {
          c[ch] = R(ch, speed, input_direction) * p[kCarLevel];
        } else {
          c[ch] = R(ch, 1, input_direction);
        }
      }
    }
  }

  const float dry[2] = {in_left, in_right};
  float pre[2];
  for (int ch : {kLeft, kRight}) {
    float y;
    if (p[kModType] < 0.33f) {
      y = c[ch] * (M + 1) * 0.5f;  // AM
    } else if (p[kModType] < 0.66f) {
      y = c[ch] * M;  // RM
    } else {
      y = c[ch];  // FM: the modulator already moved the carrier
    }
    pre[ch] = dry[ch] * (1 - p[kMix]) + y * p[kLevel] * p[kMix];
  }

  out_left = StuckOutputGuard(kLeft, left_filter_.Process(pre[kLeft], p[kNice]));
  out_right = StuckOutputGuard(kRight, right_filter_.Process(pre[kRight], p[kNice]));
}

}  // namespace brindleflux
