/*
 * Merges settings edited in memory with a file that another writer may have changed, using the
 * last common version as the base. For lists, base entries are matched to both sides, which tells
 * additions, changes and deletions apart; changes made here win, and untouched entries follow the
 * file. Single keys are merged by writing only those that differ from the base. The two list types
 * share one algorithm and differ in the rules passed to it.
 */
#include "audio/config/config_lists_merge.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "audio/base/text_format.h"

namespace vocilex {
namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

template <typename Entry>
using EntryTest = bool (*)(const Entry&, const Entry&);

// How one kind of list is merged: when two entries are stored alike, and how an entry is
// recognised in another version of the list, the surest way first.
template <typename Entry>
struct ListRules {
  EntryTest<Entry> same;
  // Must not be empty: the first test also decides, while merging, whether an entry is already in
  // the result.
  std::vector<EntryTest<Entry>> recognise;
};

// For every entry of `from`, the index of the same entry in `to`, or kNone. An entry of `to` is
// taken once, by the surest match, so a list with look-alikes is still matched one to one.
template <typename Entry>
std::vector<size_t> MatchEntries(const std::vector<Entry>& from, const std::vector<Entry>& to,
                                 const ListRules<Entry>& rules) {
  std::vector<size_t> match(from.size(), kNone);
  std::vector<bool> taken(to.size(), false);
  // The tests form the outer loop so that a sure match anywhere in the list is made before a
  // weaker one can take its partner.
  for (EntryTest<Entry> recognises : rules.recognise) {
    for (size_t i = 0; i < from.size(); ++i) {
      for (size_t j = 0; match[i] == kNone && j < to.size(); ++j) {
        if (!taken[j] && recognises(from[i], to[j])) {
          match[i] = j;
          taken[j] = true;
        }
      }
    }
  }
  return match;
}

template <typename Entry>
bool SameLists(const std::vector<Entry>& a, const std::vector<Entry>& b, const ListRules<Entry>& rules) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!rules.same(a[i], b[i])) return false;
  }
  return true;
}

template <typename Entry>
std::vector<Entry> MergeLists(const std::vector<Entry>& mine, const std::vector<Entry>& base,
                              const std::vector<Entry>& disk, bool diskWhole, const ListRules<Entry>& rules) {
  // Nothing changed here: the file is the truth, in its own order.
  if (diskWhole && SameLists(mine, base, rules)) return disk;
  // Both matches start from the base: an entry that no base entry matches was added on that side.
  const std::vector<size_t> baseInMine = MatchEntries(base, mine, rules);
  const std::vector<size_t> baseOnDisk = MatchEntries(base, disk, rules);
  std::vector<size_t> mineFromBase(mine.size(), kNone);
  std::vector<bool> diskFromBase(disk.size(), false);
  for (size_t b = 0; b < base.size(); ++b) {
    if (baseInMine[b] != kNone) mineFromBase[baseInMine[b]] = b;
    if (baseOnDisk[b] != kNone) diskFromBase[baseOnDisk[b]] = true;
  }

  std::vector<Entry> merged;
  const auto holds = [&](const Entry& entry) {
    for (const Entry& kept : merged) {
      // Only the surest test counts as a duplicate. Two sounds with the same file but different
      // names are therefore both kept.
      if (rules.recognise.front()(kept, entry)) return true;
    }
    return false;
  };
  // Say the base is A B C, here A was changed and C deleted, and a whole file has B changed and D
  // added. The result is A as changed here, B as in the file, then D. An unchanged entry that is
  // gone from a whole file is dropped, as it was deleted there.
  for (size_t i = 0; i < mine.size(); ++i) {
    const size_t b = mineFromBase[i];
    // An entry changed here is kept even if the file has changed or deleted it too.
    if (b == kNone || !rules.same(base[b], mine[i])) {
      merged.push_back(mine[i]);  // added or changed here
    } else if (baseOnDisk[b] != kNone) {
      if (!holds(disk[baseOnDisk[b]])) merged.push_back(disk[baseOnDisk[b]]);
    } else if (!diskWhole) {
      merged.push_back(mine[i]);  // perhaps only not yet written back
    }
  }
  // File entries that stem from the base were settled above. Skipping them keeps an entry deleted
  // here from coming back; the rest are additions, appended in file order.
  for (size_t j = 0; j < disk.size(); ++j) {
    if (!diskFromBase[j] && !holds(disk[j])) merged.push_back(disk[j]);
  }
  return merged;
}

// The parameters count by position, so the same values in another order are a difference.
bool SameSlot(const VstSlotInfo& a, const VstSlotInfo& b) {
  if (a.vst != b.vst || a.params.size() != b.params.size()) return false;
  for (size_t i = 0; i < a.params.size(); ++i) {
    // Bitwise, so that a value that is not a number still equals itself.
    if (std::bit_cast<uint32_t>(a.params[i].value) != std::bit_cast<uint32_t>(b.params[i].value)) return false;
  }
  return true;
}

// The name is all that identifies an effect, so a rename acts as a deletion plus an addition: the
// old name stems from the base and is not brought back from the file.
bool SameEffectName(const VoiceEffectInfo& a, const VoiceEffectInfo& b) {
  return Utf8EqualsIgnoringCase(a.name, b.name);
}

bool SameFunSound(const FunSound& a, const FunSound& b) { return a == b; }
bool SameSoundFile(const FunSound& a, const FunSound& b) { return a.file == b.file; }
bool SameSoundName(const FunSound& a, const FunSound& b) { return a.name == b.name; }

const ListRules<VoiceEffectInfo> kVoiceEffectRules{SameVoiceEffect, {SameEffectName}};
// A renamed sound is still recognised by its file, and one that points to another file by its
// name.
const ListRules<FunSound> kFunSoundRules{SameFunSound, {SameFunSound, SameSoundFile, SameSoundName}};

}  // namespace

// Names are compared exactly here though recognised without regard to case, so a change from robot
// to Robot is a change of the same effect.
bool SameVoiceEffect(const VoiceEffectInfo& a, const VoiceEffectInfo& b) {
  return a.name == b.name && a.pic == b.pic && SameSlot(a.effect, b.effect) && SameSlot(a.filter, b.filter) &&
         SameSlot(a.equalizer, b.equalizer);
}

bool SameVoiceEffects(const std::vector<VoiceEffectInfo>& a, const std::vector<VoiceEffectInfo>& b) {
  return SameLists(a, b, kVoiceEffectRules);
}

std::vector<VoiceEffectInfo> MergeVoiceEffects(const std::vector<VoiceEffectInfo>& mine,
                                               const std::vector<VoiceEffectInfo>& base,
                                               const std::vector<VoiceEffectInfo>& disk, bool diskWhole) {
  return MergeLists(mine, base, disk, diskWhole, kVoiceEffectRules);
}

std::vector<FunSound> MergeFunSounds(const std::vector<FunSound>& mine, const std::vector<FunSound>& base,
                                     const std::vector<FunSound>& disk, bool diskWhole) {
  return MergeLists(mine, base, disk, diskWhole, kFunSoundRules);
}

// Writes the changed keys into file and returns them. Only keys present in mine are visited, so a
// key removed there stays in the file.
std::vector<ConfigKey> MergeChangedKeys(const ini::IniDocument& base, const ini::IniDocument& mine,
                                        ini::IniDocument& file, bool baseCut, std::initializer_list<const char*> skip) {
  std::vector<ConfigKey> changed;
  for (const std::string& lowerSection : mine.SectionNames()) {
    const std::string section = mine.SectionSpelling(lowerSection);
    bool skipped = false;
    for (const char* name : skip) skipped = skipped || ini::LowerAscii(name) == lowerSection;
    if (skipped) continue;
    for (const std::string& key : mine.Keys(section)) {
      // The key was just listed by the same document, so the value is expected to be there.
      const std::string value = *mine.Get(section, key);
      const std::optional<std::string> before = base.Get(section, key);
      // With 5 in the base, 7 here is written, while 5 here leaves the file's value alone, even a
      // 9. A key unknown to the base is new and is written, unless the base was cut: then the key
      // may merely be lost from it, and a value in the file is kept.
      if (before ? *before == value : baseCut && file.Get(section, key)) continue;
      file.Set(section, key, value);
      changed.push_back({section, key, value});
    }
  }
  return changed;
}

}  // namespace vocilex
