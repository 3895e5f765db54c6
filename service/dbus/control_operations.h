#pragma once
// What the control object asks of the voice server: one operation per method of
// org.vocilex.IVocilexControl, under the method's own name and with its argument types. Values
// arrive as the caller sent them; the server checks slot numbers and limits volumes, and an
// operation that refuses its arguments throws ControlFailure (control_errors.h).
//
// Service thread only: the control object calls them from the bus's event loop, one at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/config/fun_sound_slots.h"

namespace vocilex {

inline constexpr int kControlEmoticSlots = kFunSoundSlots;

class ControlOperations {
 public:
  virtual ~ControlOperations() = default;

  virtual void SrvUpdate() = 0;
  // Hands over and clears the collected error texts.
  virtual std::vector<std::string> SrvGetErrors() = 0;
  virtual void MonitorSet(bool on) = 0;
  virtual void MonitorSetVol(unsigned percent) = 0;
  virtual void CliStart() = 0;
  virtual void CliClose() = 0;
  // -1 = no active slot.
  virtual void EffectSetActive(int32_t slot) = 0;
  virtual void EffectSelect(uint32_t slot, const std::string& effectName) = 0;
  // -1 = no active background sound.
  virtual void BackSetActive(int32_t slot) = 0;
  // An empty file name unloads the slot.
  virtual void BackSelect(uint32_t slot, const std::string& fileName) = 0;
  virtual void BackSetVolume(uint32_t slot, unsigned percent) = 0;
  virtual void EmoticPlay(uint32_t slot) = 0;
  virtual void EmoticStop(uint32_t slot) = 0;
  virtual void EmoticSelect(uint32_t slot, const std::string& relativePath) = 0;
  virtual void EmoticStopAll() = 0;
  // One entry per fun-sound slot: 1 playing, 0 not.
  virtual std::vector<int32_t> EmoticsStatus() = 0;
  // The oscilloscope samples collected since the last call (they leave the server).
  virtual std::vector<int16_t> OsciData() = 0;
  virtual void RecStart() = 0;
  virtual void RecStop() = 0;
  // Writes the recording as a WAV file; false when saving failed.
  virtual bool RecSave(const std::string& path) = 0;
};

}  // namespace vocilex
