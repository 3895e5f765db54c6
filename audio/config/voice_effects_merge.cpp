/*
 * Combines an edited list of voice effects with the list now on disk, using the list both started
 * from to tell who changed what. Entries are paired by name without regard to case, then compared
 * exactly to detect a change.
 */
#include "audio/config/voice_effects_merge.h"

#include <bit>
#include <cstdint>
#include <string>

#include "audio/base/text_format.h"

namespace vocilex {
namespace {

// Parameter names and valuesNotNumbers do not count as differences. Comparing the sizes first
// keeps b's index in range.
bool SameSlot(const VstSlotInfo& a, const VstSlotInfo& b) {
  if (a.vst != b.vst || a.params.size() != b.params.size()) return false;
  for (size_t i = 0; i < a.params.size(); ++i) {
    // Bitwise, so that a value that is not a number still equals itself.
    if (std::bit_cast<uint32_t>(a.params[i].value) != std::bit_cast<uint32_t>(b.params[i].value)) return false;
  }
  return true;
}

// The pointer refers into list and holds only while that list is not changed.
const VoiceEffectInfo* FindByName(const std::vector<VoiceEffectInfo>& list, const std::string& name) {
  for (const VoiceEffectInfo& effect : list) {
    if (Utf8EqualsIgnoringCase(effect.name, name)) return &effect;
  }
  return nullptr;
}

}  // namespace

bool SameVoiceEffect(const VoiceEffectInfo& a, const VoiceEffectInfo& b) {
  // Names are compared exactly here, so renaming "Robot" to "robot" counts as an edit although
  // FindByName pairs the two.
  return a.name == b.name && a.pic == b.pic && SameSlot(a.effect, b.effect) && SameSlot(a.filter, b.filter) &&
         SameSlot(a.equalizer, b.equalizer);
}

bool SameVoiceEffects(const std::vector<VoiceEffectInfo>& a, const std::vector<VoiceEffectInfo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameVoiceEffect(a[i], b[i])) return false;
  }
  return true;
}

std::vector<VoiceEffectInfo> MergeVoiceEffects(const std::vector<VoiceEffectInfo>& mine,
                                               const std::vector<VoiceEffectInfo>& base,
                                               const std::vector<VoiceEffectInfo>& disk) {
  std::vector<VoiceEffectInfo> merged;
  for (const VoiceEffectInfo& effect : mine) {
    const VoiceEffectInfo* asRead = FindByName(base, effect.name);
    // An entry added or edited in mine wins over the disk. An untouched one takes the disk's
    // state, and is dropped if the disk no longer has it.
    if (asRead == nullptr || !SameVoiceEffect(*asRead, effect)) {
      merged.push_back(effect);
    } else if (const VoiceEffectInfo* now = FindByName(disk, effect.name)) {
      merged.push_back(*now);
    }
  }
  for (const VoiceEffectInfo& effect : disk) {
    // A name known to base but absent from merged was removed on one side and stays removed; only
    // names new on disk are appended.
    if (FindByName(base, effect.name) == nullptr && FindByName(merged, effect.name) == nullptr) {
      merged.push_back(effect);
    }
  }
  return merged;
}

}  // namespace vocilex
