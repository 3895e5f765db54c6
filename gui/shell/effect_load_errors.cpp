/*
 * Finds load failures by rebuilding the message the service would have written and looking for an
 * equal entry in its list. The effect's own message is tried first, then those of its plug-ins.
 * Entries must match whole, so a differently worded text goes unnoticed.
 */
#include "gui/shell/effect_load_errors.h"

#include <algorithm>

#include "resources/strings/string_table.h"

namespace vocilex {
namespace {

constexpr unsigned kPluginNotLoadedId = 162;
constexpr unsigned kEffectNotLoadedId = 166;
constexpr StringLanguage kServiceLanguages[] = {StringLanguage::English, StringLanguage::German};

// Whether the errors hold the text `id` with its name place filled with `name`, in any language
// the service may speak.
bool Listed(const std::vector<std::string>& errors, unsigned id, const std::string& name) {
  if (name.empty()) return false;
  for (StringLanguage language : kServiceLanguages) {
    const char* format = FindTableString(id, language);
    if (format == nullptr) continue;
    std::string text = format;
    // Only the first %s is filled; a text without one is compared as it stands.
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    if (std::find(errors.begin(), errors.end(), text) != errors.end()) return true;
  }
  return false;
}

}  // namespace

bool EffectFailedToLoad(const std::vector<std::string>& errors, const IniConfig& effects,
                        const std::string& effectName) {
  if (errors.empty() || effectName.empty()) return false;
  if (Listed(errors, kEffectNotLoadedId, effectName)) return true;
  const int index = effects.FindVoiceEffect(effectName);
  // An effect missing from the configuration has no known plug-ins to look up.
  if (index < 0) return false;
  const VoiceEffectInfo& effect = effects.voiceEffects[static_cast<size_t>(index)];
  // A plug-in's message names no effect, so it counts against every effect using that plug-in.
  for (const VstSlotInfo* plugin : {&effect.effect, &effect.filter, &effect.equalizer}) {
    if (Listed(errors, kPluginNotLoadedId, plugin->vst)) return true;
  }
  return false;
}

}  // namespace vocilex
