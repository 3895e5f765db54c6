#pragma once
// What the service's error list says about a voice effect. The service reports a voice effect
// or plug-in that it could not load only as a text of its error list (the effect's or the
// plug-in's name in strings 166 and 162), in its own language, which may not be the window's.

#include <string>
#include <vector>

#include "audio/config/ini_config.h"

namespace vocilex {

// Whether the errors say that the voice effect named effectName (an entry of effects'
// voiceeffects.ini), or one of its plug-ins, could not be loaded.
bool EffectFailedToLoad(const std::vector<std::string>& errors, const IniConfig& effects,
                        const std::string& effectName);

}  // namespace vocilex
