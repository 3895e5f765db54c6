// Reading voiceeffects.ini and the [effects] slot names of config.ini.
#include <algorithm>
#include <cstdint>

#include "audio/base/text_format.h"
#include "audio/config/ini_config.h"
#include "audio/config/ini_value_readers.h"
#include "audio/config/settings_store.h"
#include "audio/config/whole_settings_files.h"
#include "platform/ini/ini_file.h"
#include "platform/ini/ini_number.h"

namespace vocilex {
namespace {

// Enough for any real voice effect file; only hostile files reach it.
constexpr size_t kParamFillBudget = 256 * 1024;

const char* KindWord(int kind) {
  switch (kind) {
    case 0: return "effect";
    case 1: return "filter";
    case 2: return "equalizer";
    default: return nullptr;
  }
}

}  // namespace

void IniConfig::LoadEffects() { LoadEffectsFrom(ReadConfig({"effects"})); }

bool IniConfig::LoadVoiceEffect(VoiceEffectInfo& effect, unsigned n) {
  const ini::IniDocument file = ReadVoiceEffects();
  fillBudget_ = kParamFillBudget;
  return LoadVoiceEffectFrom(file, effect, n);
}

void IniConfig::LoadVstSlot(VstSlotInfo& slot, unsigned n, int kind) {
  const ini::IniDocument file = ReadVoiceEffects();
  fillBudget_ = kParamFillBudget;
  LoadVstSlotFrom(file, slot, n, kind);
}

ini::IniDocument IniConfig::ReadVoiceEffects(ini::FileStamp* stamp) {
  StoreReading reading = SettingsStore::Instance().Load(voiceEffectsPath, VoiceEffectEntriesWhole);
  // The stamp only tells an unchanged file when the document is this reading.
  if (stamp != nullptr) *stamp = reading.fromDisk ? reading.report.stamp : ini::FileStamp{};
  return std::move(reading.document);
}

void IniConfig::LoadEffectsFrom(const ini::IniDocument& config) {
  for (int slot = 0; slot < kEffectSlots; ++slot) {
    effectNames[slot] = IniReadString(config, "effects", "eff_" + ini::FormatInt(slot), "");
  }
  ReadVoiceEffectsFile();
}

void IniConfig::ReadVoiceEffectsFile() {
  const ini::IniDocument file = ReadVoiceEffects(&voiceEffectsStamp_);
  voiceEffects.clear();
  LoadEffectListFrom(file, voiceEffects);
  voiceEffectsAsRead_ = voiceEffects;
}

bool IniConfig::LoadEffectListFrom(const ini::IniDocument& voiceEffectsFile, std::vector<VoiceEffectInfo>& effects) {
  effects.clear();
  effectsCut_ = false;
  fillBudget_ = kParamFillBudget;
  // Every entry present counts, also those beyond a numEffects that is too small (a count edited
  // by hand): they are shown and kept instead of being lost at the next write. Only a section
  // that is present can hold a voice effect, so the whole 16-bit range costs nothing.
  for (uint32_t n : IniIndexedSections(voiceEffectsFile, "veff_", uint64_t{UINT16_MAX} + 1)) {
    VoiceEffectInfo effect;
    if (LoadVoiceEffectFrom(voiceEffectsFile, effect, n)) effects.push_back(std::move(effect));
  }
  return !effectsCut_;
}

std::string IniConfig::ReadEffectText(const ini::IniDocument& file, const std::string& section, const char* key) {
  std::string text = IniReadString(file, section, key, "");
  auto whole = file.Get(section, key);
  if (whole && whole->size() != text.size()) effectsCut_ = true;
  return text;
}

bool IniConfig::LoadVoiceEffectFrom(const ini::IniDocument& file, VoiceEffectInfo& effect, unsigned n) {
  std::string section = "veff_" + ini::FormatUnsigned(n);
  effect.name = ReadEffectText(file, section, "name");
  effect.pic = ReadEffectText(file, section, "pic");
  if (effect.name.empty()) return false;
  for (int kind : {0, 1, 2}) LoadVstSlotFrom(file, *effect.Slot(kind), n, kind);
  return true;
}

void IniConfig::LoadVstSlotFrom(const ini::IniDocument& file, VstSlotInfo& slot, unsigned n, int kind) {
  slot.params.clear();
  slot.valuesNotNumbers = false;
  const char* word = KindWord(kind);
  if (word == nullptr) return;
  std::string section = "veff_" + ini::FormatUnsigned(n) + "_" + word;
  slot.vst = ReadEffectText(file, section, "vst");
  if (slot.vst.empty()) return;
  uint32_t stored = IniReadU16(file, section, "numParams", 0);
  if (stored > kMaxVstParams) effectsCut_ = true;
  uint32_t count = std::min<uint32_t>(stored, kMaxVstParams);
  std::vector<uint32_t> present = IniIndexedKeys(file, section, "param_", count);
  // Missing values read as 0.0 and cost memory without costing file space: once a file has
  // used up the budget for them, a list ends at its last value actually present.
  size_t missing = count - present.size();
  if (missing > fillBudget_) {
    effectsCut_ = true;
    count = present.empty() ? 0 : present.back() + 1;
    missing = count - present.size();
  }
  fillBudget_ -= std::min(missing, fillBudget_);
  slot.params.assign(count, VstParam{});
  for (uint32_t index : present) {
    const std::string key = "param_" + ini::FormatUnsigned(index);
    slot.params[index].value = IniReadFloat(file, section, key, 0.0f);
    if (!ini::IsWholeFloat(file.Get(section, key).value_or(std::string()))) slot.valuesNotNumbers = true;
  }
}

int IniConfig::FindVoiceEffect(const std::string& name) const {
  for (size_t i = 0; i < voiceEffects.size(); ++i) {
    if (Utf8EqualsIgnoringCase(voiceEffects[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace vocilex
