#include "audio/config/whole_settings_files.h"

#include <cstdint>
#include <string>

#include "audio/config/ini_config.h"
#include "audio/config/ini_value_readers.h"
#include "platform/ini/ini_number.h"

namespace vocilex {
namespace {

bool HasIndexedKeys(const ini::IniDocument& file, const std::string& section, const char* prefix, uint64_t count) {
  return IniIndexedKeys(file, section, prefix, count).size() == count;
}

bool PlugInSectionWhole(const ini::IniDocument& file, const std::string& section) {
  const auto vst = file.Get(section, "vst");
  if (!vst) return false;
  if (vst->empty()) return true;
  const auto count = file.Get(section, "numParams");
  const auto stated = count ? ini::ParseUnsigned(*count) : std::nullopt;
  if (!stated || *stated > kMaxVstParams) return stated.has_value();
  return HasIndexedKeys(file, section, "param_", *stated);
}

}  // namespace

bool ConfigEntriesWhole(const ini::IniDocument& reading, const ini::IniDocument& base) {
  for (const std::string& section : base.SectionNames()) {
    if (!reading.HasSection(section)) return false;
    if (section == "emotics") continue;  // its entries come and go with the list
    for (const std::string& key : base.Keys(section)) {
      if (!reading.Get(section, key)) return false;
    }
  }
  if (!reading.HasSection("emotics")) return true;
  const uint32_t count = IniReadU32(reading, "emotics", "num", 0);
  return HasIndexedKeys(reading, "emotics", "file_", count) && HasIndexedKeys(reading, "emotics", "name_", count);
}

bool VoiceEffectEntriesWhole(const ini::IniDocument& reading, const ini::IniDocument& base) {
  const auto count = reading.Get("sys", "numEffects");
  const auto stated = count ? ini::ParseUnsigned(*count) : std::nullopt;
  // No count: whole only as an empty file, and only when nothing else was known.
  if (!stated) return reading.SectionNames().empty() && base.SectionNames().empty();
  uint64_t named = 0;
  for (uint32_t n : IniIndexedSections(reading, "veff_", uint64_t{UINT16_MAX} + 1)) {
    const std::string section = "veff_" + ini::FormatUnsigned(n);
    if (IniReadString(reading, section, "name", "").empty()) continue;
    ++named;
    if (!reading.Get(section, "pic")) return false;
    // The plug-in sections follow the picture; a file written by hand may leave out those it
    // does not use, but not all of them.
    int sections = 0;
    for (const char* kind : {"_effect", "_filter", "_equalizer"}) {
      if (!reading.HasSection(section + kind)) continue;
      if (!PlugInSectionWhole(reading, section + kind)) return false;
      ++sections;
    }
    if (sections == 0) return false;
  }
  return named == *stated;
}

}  // namespace vocilex
