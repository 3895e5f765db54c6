#pragma once
// Merging this program's voice-effect list with the file that another program changed since
// the list was read from it.

#include <vector>

#include "audio/config/voice_effect_info.h"

namespace vocilex {

// Whether two voice effects are stored alike (name, picture, plug-ins and parameter values).
bool SameVoiceEffect(const VoiceEffectInfo& a, const VoiceEffectInfo& b);
bool SameVoiceEffects(const std::vector<VoiceEffectInfo>& a, const std::vector<VoiceEffectInfo>& b);

// The list to write, entries matched by name without regard to case: `mine` is this program's
// list, `base` the list as it read the file, `disk` the file now. An entry this program changed
// or added is written as it has it; one it left alone follows the file (changed, or gone when
// another program deleted it); one it deleted stays deleted; one another program added is kept
// and comes last, in file order.
std::vector<VoiceEffectInfo> MergeVoiceEffects(const std::vector<VoiceEffectInfo>& mine,
                                               const std::vector<VoiceEffectInfo>& base,
                                               const std::vector<VoiceEffectInfo>& disk);

}  // namespace vocilex
