// The GUI's writers of config.ini and voiceeffects.ini. Every call is one atomic replacement of
// its file under the shared lock, through the settings store; keys that a writer does not own,
// and those it did not change, keep the file's values.
#include <cstdint>
#include <optional>
#include <utility>

#include "audio/config/config_file_problems.h"
#include "audio/config/config_lists_merge.h"
#include "audio/config/ini_config.h"
#include "audio/config/ini_value_readers.h"
#include "audio/config/settings_store.h"
#include "audio/config/whole_settings_files.h"
#include "platform/ini/ini_file.h"
#include "platform/ini/ini_number.h"

namespace vocilex {
namespace {

const char* Flag(bool value) { return value ? "1" : "0"; }

const char* const kKindWords[] = {"effect", "filter", "equalizer"};

// The section goes first, so removed fun sounds leave no keys behind.
void WriteFunSounds(ini::IniDocument& config, const std::vector<FunSound>& sounds) {
  config.DeleteSection("emotics");
  config.Set("emotics", "num", ini::FormatUnsigned(sounds.size()));
  for (size_t i = 0; i < sounds.size(); ++i) {
    std::string number = ini::FormatUnsigned(i);
    config.Set("emotics", "file_" + number, sounds[i].file);
    config.Set("emotics", "name_" + number, sounds[i].name);
  }
}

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
  emoticsInEdit_ = false;
  ini::IniDocument mine = configAsRead_;
  edit(mine);
  const bool soundsChanged = emoticsInEdit_ && funSounds != funSoundsAsRead_;
  std::vector<ConfigKey> changed;
  std::optional<std::vector<FunSound>> sounds;
  ini::EditReport report;
  const bool ok = SettingsStore::Instance().Save(
      configPath, ConfigEntriesWhole,
      [&](const ini::IniDocument& current, bool whole, ini::IniDocument& out) {
        // A reading that may be cut short loses nothing this record knew.
        if (!whole) out.AddMissingFrom(configAsRead_);
        changed = MergeChangedKeys(configAsRead_, mine, out, configBaseCut_, {"emotics"});
        sounds.reset();
        if (soundsChanged) {
          IniConfig file;
          file.LoadEmoticsFrom(current);
          sounds = MergeFunSounds(funSounds, funSoundsAsRead_, file.funSounds, whole);
          WriteFunSounds(out, *sounds);
        }
        // Nothing of this record's to write: the file stays as it is (another program may be
        // writing it).
        return out.Serialize() != current.Serialize();
      },
      report);
  NoteConfigFileEdit(configPath, report);
  if (!ok) return false;
  // What the file now holds of this record's changes is its knowledge of the file.
  for (const ConfigKey& key : changed) configAsRead_.Set(key.section, key.key, key.value);
  if (sounds) {
    funSounds = *sounds;
    funSoundsAsRead_ = std::move(*sounds);
    configAsRead_.DeleteSection("emotics");
    WriteFunSounds(configAsRead_, funSoundsAsRead_);
  }
  return true;
}

bool IniConfig::WriteVoiceEffectsFile() {
  std::vector<VoiceEffectInfo> result;
  bool cut = false;
  bool written = false;
  ini::EditReport report;
  const bool ok = SettingsStore::Instance().Save(
      voiceEffectsPath, VoiceEffectEntriesWhole,
      [&](const ini::IniDocument& current, bool whole, ini::IniDocument& out) {
        std::vector<VoiceEffectInfo> disk;
        if (!LoadEffectListFrom(current, disk)) {
          cut = true;
          return false;
        }
        // Unchanged since this record read it: the record's list is the whole truth.
        result = whole && report.read.stamp == voiceEffectsStamp_ && report.read.result == ini::ReadResult::Ok
                     ? voiceEffects
                     : MergeVoiceEffects(voiceEffects, voiceEffectsAsRead_, disk, whole);
        // A file that holds the list already is left as it is; a missing one gets the list, also
        // an empty one, so that every program finds the file complete.
        const bool missing = whole && report.read.result == ini::ReadResult::Missing;
        if (SameVoiceEffects(result, disk) && !missing) return false;
        SaveVoiceEffectsTo(out, result);
        written = true;
        return true;
      },
      report);
  if (cut) {
    // Values beyond the loader's limits: the file holds more than a rewrite would keep.
    report.read.result = ini::ReadResult::TooLarge;
    NoteConfigFileEdit(voiceEffectsPath, report);
    return false;
  }
  NoteConfigFileEdit(voiceEffectsPath, report);
  if (!ok) return false;
  if (!written) {
    // The file holds what the merge would write, or another program is still writing it and
    // this record has nothing to add: the record keeps its knowledge.
    return true;
  }
  voiceEffects = result;
  voiceEffectsAsRead_ = std::move(result);
  voiceEffectsStamp_ = report.stamp;
  return true;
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

// The record's list; the edit merges it with the file's (EditConfig).
void IniConfig::SaveEmoticsTo(ini::IniDocument& config) {
  emoticsInEdit_ = true;
  WriteFunSounds(config, funSounds);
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
