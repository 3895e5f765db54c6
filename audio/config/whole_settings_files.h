#pragma once
// What makes a reading of config.ini or voiceeffects.ini whole beyond its stamps and its final
// line end (settings_store.h): every entry complete, as this system's writers write it.
// Another program that rewrites a file in place writes it front to back, so a reading taken in
// one of its pauses lacks what comes after the pause.

#include "platform/ini/ini_document.h"

namespace vocilex {

// config.ini: every section the base holds, with every key it holds (no program of this system
// deletes a setting), and [emotics] with a file and a name for each of its num entries.
bool ConfigEntriesWhole(const ini::IniDocument& reading, const ini::IniDocument& base);

// voiceeffects.ini: numEffects names exactly the named entries present, and each of them has its
// picture key and at least one of its plug-in sections, each with its plug-in key and, for a
// plug-in, its parameter count and every parameter value counted.
bool VoiceEffectEntriesWhole(const ini::IniDocument& reading, const ini::IniDocument& base);

}  // namespace vocilex
