// The GUI's writers of config.ini and voiceeffects.ini. Every call is one atomic replacement of
// its file under the shared lock; keys that a writer does not own are kept.
#include <cstdint>
#include <utility>

#include "audio/config/config_file_problems.h"
#include "audio/config/config_lists_merge.h"
#include "audio/config/ini_config.h"
#include "audio/config/ini_value_readers.h"
#include "platform/ini/ini_file.h"
#include "platform/ini/ini_number.h"

namespace vocilex {
namespace {

const char* Flag(bool value) { return value ? "1" : "0"; }

const char* const kKindWords[] = {"effect", "filter", "equalizer"};

}  // namespace

bool IniConfig::Save() {
  bool configWritten = EditConfig([this](ini::IniDocument& config) {
    SaveSysTo(config);
    SaveStreamTo(config);
    for (unsigned slot = 0; slot < kBackSoundSlots; ++slot) SaveBackSoundTo(config, slot);
    SaveEmoticsTo(config);
    SaveEffectNamesTo(config);
    SaveSoundCardsTo(config);
    SaveMonitorsTo(config);
    for (int action = 0; action < kHotKeyActions; ++action) SaveShortcutTo(config, hotKeys[action], action);
  });
  bool effectsWritten = WriteVoiceEffectsFile();
  return configWritten && effectsWritten;
}

bool IniConfig::SaveSys() {
  return EditConfig([this](ini::IniDocument& config) { SaveSysTo(config); });
}

bool IniConfig::SaveStream() {
  return EditConfig([this](ini::IniDocument& config) { SaveStreamTo(config); });
}

bool IniConfig::SaveBackSound(unsigned slot) {
  if (slot >= kBackSoundSlots) return false;
  return EditConfig([this, slot](ini::IniDocument& config) { SaveBackSoundTo(config, slot); });
}

bool IniConfig::SaveEmotics() {
  return EditConfig([this](ini::IniDocument& config) { SaveEmoticsTo(config); });
}

bool IniConfig::SaveEffects() {
  bool namesWritten = EditConfig([this](ini::IniDocument& config) { SaveEffectNamesTo(config); });
  bool effectsWritten = WriteVoiceEffectsFile();
  return namesWritten && effectsWritten;
}

bool IniConfig::SaveSoundCards() {
  return EditConfig([this](ini::IniDocument& config) { SaveSoundCardsTo(config); });
}

bool IniConfig::SaveMonitors() {
  return EditConfig([this](ini::IniDocument& config) { SaveMonitorsTo(config); });
}

bool IniConfig::SaveShortcuts() {
  return EditConfig([this](ini::IniDocument& config) {
    for (int action = 0; action < kHotKeyActions; ++action) SaveShortcutTo(config, hotKeys[action], action);
  });
}

bool IniConfig::SaveShortcut(const HotKey& hotKey, int index) {
  if (index < 0 || index >= kHotKeyActions) return false;
  return EditConfig([this, &hotKey, index](ini::IniDocument& config) { SaveShortcutTo(config, hotKey, index); });
}

void IniConfig::RemoveEffect(int n) {
  if (n < 0 || static_cast<size_t>(n) >= voiceEffects.size()) return;
  for (std::string& name : effectNames) {
    if (name == voiceEffects[static_cast<size_t>(n)].name) name.clear();
  }
  voiceEffects.erase(voiceEffects.begin() + n);
}

bool IniConfig::EditConfig(const std::function<void(ini::IniDocument&)>& edit) {
  ini::EditReport report;
  bool changed = true;
  funSoundsToWrite_.reset();
  ini::IniDocument result;
  bool leftToTheOtherWriter = false;
  const bool written = ini::EditIniFile(
      configPath,
      [&](const ini::ReadReport& found, ini::IniDocument& config) {
        changed = configChanged_ = found.stamp != configStamp_;
        configWhole_ = found.settled;
        if (!configWhole_) {
          // A save that changes nothing of its own (a slider set to the value it has) leaves a
          // file that another program may still be writing to that program.
          ini::IniDocument edited = config;
          edit(edited);
          if (edited.Serialize() == config.Serialize()) {
            leftToTheOtherWriter = true;
            return false;
          }
          // Perhaps only half written by another program: what this record knew and does not
          // find is kept, and the fun sounds are written whole from the merge.
          config.AddMissingFrom(configAsRead_);
          SaveEmoticsTo(config);
        }
        edit(config);
        result = config;
        return true;
      },
      report,
      [this](const ini::ReadReport& found, const ini::IniDocument& config) { return ConfigLooksWhole(found, config); });
  NoteConfigFileEdit(configPath, report);
  if (!written) return false;
  // What this record knew of the file stays its knowledge until it writes the file again.
  if (leftToTheOtherWriter) return true;
  configAsRead_ = std::move(result);
  // The record still knows the file's fun sounds when it wrote them, or when nobody else wrote
  // the file since it read them.
  if (!changed || funSoundsToWrite_) configStamp_ = report.stamp;
  if (funSoundsToWrite_) {
    funSounds = *funSoundsToWrite_;
    funSoundsAsRead_ = std::move(*funSoundsToWrite_);
  }
  return true;
}

// Whole unless something this record knew of the file is missing: no program of this system
// deletes a section or a key of config.ini (the fun sounds aside, which come and go with the
// list and must match their count).
bool IniConfig::ConfigLooksWhole(const ini::ReadReport& found, const ini::IniDocument& config) const {
  const std::vector<std::string> known = configAsRead_.SectionNames();
  if (found.result == ini::ReadResult::Missing) return known.empty();
  for (const std::string& section : known) {
    if (!config.HasSection(section)) return false;
    if (section == "emotics") continue;
    for (const std::string& key : configAsRead_.Keys(section)) {
      if (!config.Get(section, key)) return false;
    }
  }
  const uint32_t count = IniReadU32(config, "emotics", "num", 0);
  return IniIndexedKeys(config, "emotics", "file_", count).size() == count;
}

bool IniConfig::WriteVoiceEffectsFile() {
  std::vector<VoiceEffectInfo> result;
  bool cut = false;
  bool leftToTheOtherWriter = false;
  ini::EditReport report;
  const bool ok = ini::EditIniFile(
      voiceEffectsPath,
      [&](const ini::ReadReport& found, ini::IniDocument& file) {
        std::vector<VoiceEffectInfo> disk;
        if (found.result == ini::ReadResult::Ok && !LoadEffectListFrom(file, disk)) {
          cut = true;
          return false;
        }
        if (found.result == ini::ReadResult::Ok && !found.settled &&
            SameVoiceEffects(voiceEffects, voiceEffectsAsRead_)) {
          // Perhaps another program's write in progress, and nothing of this record's to add:
          // replacing the file now would only cut that write short.
          leftToTheOtherWriter = true;
          return false;
        }
        // Unchanged since this record read it: the record's list is the whole truth.
        result = found.stamp == voiceEffectsStamp_
                     ? voiceEffects
                     : MergeVoiceEffects(voiceEffects, voiceEffectsAsRead_, disk, found.settled);
        if (found.result == ini::ReadResult::Ok && SameVoiceEffects(result, disk)) return false;
        SaveVoiceEffectsTo(file, result);
        return true;
      },
      report,
      [this](const ini::ReadReport& found, const ini::IniDocument& file) {
        return EffectsFileLooksWhole(found, file);
      });
  if (cut) {
    // Values beyond the loader's limits: the file holds more than a rewrite would keep.
    report.read.result = ini::ReadResult::TooLarge;
    NoteConfigFileEdit(voiceEffectsPath, report);
    return false;
  }
  NoteConfigFileEdit(voiceEffectsPath, report);
  if (!ok) return false;
  if (leftToTheOtherWriter) return true;
  voiceEffects = result;
  voiceEffectsAsRead_ = std::move(result);
  voiceEffectsStamp_ = report.written ? report.stamp : report.read.stamp;
  return true;
}

// Whole when its count names exactly the entries present: the writers put the count first, so
// a file written in place and read half-way shows more than it holds. A file that is missing, or
// holds no count, is whole only when this record knew no entries (it may be missing for a moment).
bool IniConfig::EffectsFileLooksWhole(const ini::ReadReport& found, const ini::IniDocument& file) const {
  if (found.result == ini::ReadResult::Missing) return voiceEffectsAsRead_.empty();
  const auto count = file.Get("sys", "numEffects");
  const auto stated = count ? ini::ParseUnsigned(*count) : std::nullopt;
  if (!stated) return voiceEffectsAsRead_.empty();
  uint64_t present = 0;
  for (uint32_t n : IniIndexedSections(file, "veff_", uint64_t{UINT16_MAX} + 1)) {
    if (!IniReadString(file, "veff_" + ini::FormatUnsigned(n), "name", "").empty()) ++present;
  }
  return present == *stated;
}

void IniConfig::SaveSysTo(ini::IniDocument& config) const {
  config.Set("sys", "activeEffect", ini::FormatInt(activeEffect));
  config.Set("sys", "activeBackSound", ini::FormatInt(activeBackSound));
  config.Set("sys", "wizard", Flag(wizard));
  config.Set("sys", "lang", lang);
  config.Set("sys", "helpFile", helpFile);
  config.Set("sys", "skinFile", skinFile);
  config.Set("sys", "recFolder", recFolder);
  config.Set("sys", "picSize", ini::FormatUnsigned(picWidth) + "x" + ini::FormatUnsigned(picHeight));
  config.Set("sys", "logLevelCli", ini::FormatInt(logLevelCli));
  config.Set("sys", "logLevelTst", ini::FormatInt(logLevelTst));
  config.Set("sys", "logLevelSrv", ini::FormatInt(logLevelSrv));
  config.Set("sys", "logRings", Flag(logRings));
  config.Set("sys", "logStretch", Flag(logStretch));
}

void IniConfig::SaveStreamTo(ini::IniDocument& config) const {
  config.Set("stream", "buffSizeMs", ini::FormatUnsigned(buffSizeMs));
  config.Set("stream", "buffsN", ini::FormatUnsigned(buffsN));
  config.Set("stream", "ringMinMs", ini::FormatUnsigned(ringMinMs));
  config.Set("stream", "ringMaxMs", ini::FormatUnsigned(ringMaxMs));
  config.Set("stream", "recMinVol", ini::FormatUnsigned(recMinVol));
}

void IniConfig::SaveBackSoundTo(ini::IniDocument& config, unsigned slot) const {
  if (slot >= kBackSoundSlots) return;
  std::string section = "sound_" + ini::FormatUnsigned(slot);
  config.Set(section, "file", backSounds[slot].file);
  config.Set(section, "descr", backSounds[slot].descr);
  config.Set(section, "volume", ini::FormatUnsigned(backSounds[slot].volume));
}

// The section goes first, so removed fun sounds leave no keys behind. When another writer changed
// config.ini since this record read its fun sounds, the list is merged with the file's.
void IniConfig::SaveEmoticsTo(ini::IniDocument& config) {
  if (!funSoundsToWrite_) {
    if (configChanged_) {
      IniConfig current;
      current.LoadEmoticsFrom(config);
      funSoundsToWrite_ = MergeFunSounds(funSounds, funSoundsAsRead_, current.funSounds, configWhole_);
    } else {
      funSoundsToWrite_ = funSounds;
    }
  }
  const std::vector<FunSound>& sounds = *funSoundsToWrite_;
  config.DeleteSection("emotics");
  config.Set("emotics", "num", ini::FormatUnsigned(sounds.size()));
  for (size_t i = 0; i < sounds.size(); ++i) {
    std::string number = ini::FormatUnsigned(i);
    config.Set("emotics", "file_" + number, sounds[i].file);
    config.Set("emotics", "name_" + number, sounds[i].name);
  }
}

void IniConfig::SaveEffectNamesTo(ini::IniDocument& config) const {
  for (int slot = 0; slot < kEffectSlots; ++slot)
    config.Set("effects", "eff_" + ini::FormatInt(slot), effectNames[slot]);
}

// The whole file is rebuilt, numbered densely from 0, so deleted voice effects disappear with
// their sections; it replaces the old file in one step.
void IniConfig::SaveVoiceEffectsTo(ini::IniDocument& file, const std::vector<VoiceEffectInfo>& effects) {
  file.Clear();
  file.Set("sys", "numEffects", ini::FormatUnsigned(effects.size()));
  for (size_t n = 0; n < effects.size(); ++n) {
    const VoiceEffectInfo& effect = effects[n];
    std::string section = "veff_" + ini::FormatUnsigned(n);
    file.Set(section, "name", effect.name);
    file.Set(section, "pic", effect.pic);
    for (int kind = 0; kind < 3; ++kind) {
      const VstSlotInfo& slot = *effect.Slot(kind);
      std::string kindSection = section + "_" + kKindWords[kind];
      file.Set(kindSection, "vst", slot.vst);
      file.Set(kindSection, "numParams", ini::FormatUnsigned(slot.params.size()));
      for (size_t i = 0; i < slot.params.size(); ++i) {
        file.Set(kindSection, "param_" + ini::FormatUnsigned(i), ini::FormatFloat(slot.params[i].value));
      }
    }
  }
}

void IniConfig::SaveSoundCardsTo(ini::IniDocument& config) const {
  config.Set("soundcards", "input", input);
  config.Set("soundcards", "monitor", monitor);
  config.Set("soundcards", "mixInSrc", mixInSrc);
}

void IniConfig::SaveMonitorsTo(ini::IniDocument& config) const {
  config.Set("monitors", "monitorOn", Flag(monitorOn));
  config.Set("monitors", "listen", listen == kListenOnly ? "only" : "always");
  config.Set("monitors", "monitorVol", ini::FormatUnsigned(monitorVol));
  config.Set("monitors", "testVolVEff", ini::FormatUnsigned(testVolVEff));
  config.Set("monitors", "testVolBack", ini::FormatUnsigned(testVolBack));
  config.Set("monitors", "testVolEmotic", ini::FormatUnsigned(testVolEmotic));
  config.Set("monitors", "testVolEffStudio", ini::FormatUnsigned(testVolEffStudio));
}

void IniConfig::SaveShortcutTo(ini::IniDocument& config, const HotKey& hotKey, int index) const {
  config.Set("Shortcuts", kShortcutKeyNames[index], ShortcutText(hotKey.modifiers, hotKey.key));
}

}  // namespace vocilex
