#pragma once
// Merging the GUI's two lists, the voice effects of voiceeffects.ini and the fun sounds of
// config.ini, with the file that another program changed since the list was read from it.
//
// Three versions of a list take part: `mine`, the list as this program holds it; `base`, the list
// as it last read or wrote the file; `disk`, the list in the file now. The list to write:
// - an entry this program added or changed is written as it has it;
// - one it left alone follows the file: as the other program changed it, or gone when that
//   program deleted it;
// - one it deleted stays deleted, whatever the other program did to it;
// - one the other program added is kept and comes last, in file order;
// - no entry is written twice: one that both added is kept once, in this program's place.
// When `diskWhole` is false the reading of the file may be cut short (a file missing for a
// moment, another program writing it in place): an entry missing from it is not taken as deleted.

#include <initializer_list>
#include <string>
#include <vector>

#include "audio/config/ini_config.h"
#include "audio/config/voice_effect_info.h"
#include "platform/ini/ini_document.h"

namespace vocilex {

// Whether two voice effects are stored alike (name, picture, plug-ins and parameter values).
bool SameVoiceEffect(const VoiceEffectInfo& a, const VoiceEffectInfo& b);
bool SameVoiceEffects(const std::vector<VoiceEffectInfo>& a, const std::vector<VoiceEffectInfo>& b);

// Voice effects are the same entry when their names match without regard to case.
std::vector<VoiceEffectInfo> MergeVoiceEffects(const std::vector<VoiceEffectInfo>& mine,
                                               const std::vector<VoiceEffectInfo>& base,
                                               const std::vector<VoiceEffectInfo>& disk, bool diskWhole);

// Fun sounds are the same entry when name and file match, else when the file does (a sound
// renamed), else when the name does (a slot given another file).
std::vector<FunSound> MergeFunSounds(const std::vector<FunSound>& mine, const std::vector<FunSound>& base,
                                     const std::vector<FunSound>& disk, bool diskWhole);

// The plain settings merge per key. `mine` is `base` with this program's edit applied; every key
// of `mine` whose value differs from `base` is written into `file` (the file as it is now), every
// other key keeps the file's value. A key that `base` lacks counts as changed, unless `baseCut`
// (the base is a reading that was not whole) and the file has it. Sections in `skip` are left to
// their own merge. Returns the keys written.
struct ConfigKey {
  std::string section;
  std::string key;
  std::string value;
};
std::vector<ConfigKey> MergeChangedKeys(const ini::IniDocument& base, const ini::IniDocument& mine,
                                        ini::IniDocument& file, bool baseCut, std::initializer_list<const char*> skip);

}  // namespace vocilex
