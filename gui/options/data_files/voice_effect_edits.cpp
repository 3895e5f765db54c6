/*
 * Keeps the saved and the working record in step when a plug-in goes away, and checks new effect
 * names. Slots refer to voice effects by name, and voice effects to plug-ins by name, so each
 * question about a slot takes two lookups.
 */
#include "gui/options/data_files/voice_effect_edits.h"

#include "audio/base/paths.h"
#include "audio/base/text_format.h"
#include "gui/options/data_files/data_files.h"
#include "gui/options/data_files/file_error_boxes.h"

namespace vocilex {
namespace {

bool UsesVst(const VoiceEffectInfo& effect, int kind, const std::string& name) {
  const VstSlotInfo* slot = effect.Slot(kind);
  return slot != nullptr && !slot->vst.empty() && Utf8EqualsIgnoringCase(slot->vst, name);
}

void ForgetVst(IniConfig& config, int kind, const std::string& name) {
  if (kind == kVstEffect) {
    // The slots come first: the loop below empties the plug-in names by which UsesVst recognises
    // the effects concerned.
    for (std::string& slotName : config.effectNames) {
      const int found = slotName.empty() ? -1 : config.FindVoiceEffect(slotName);
      if (found >= 0 && UsesVst(config.voiceEffects[static_cast<size_t>(found)], kind, name)) slotName.clear();
    }
  }
  for (VoiceEffectInfo& effect : config.voiceEffects) {
    if (!UsesVst(effect, kind, name)) continue;
    VstSlotInfo* slot = effect.Slot(kind);
    slot->vst.clear();
    slot->params.clear();
  }
}

}  // namespace

bool IsVstInServiceSlot(const IniConfig& saved, int kind, const std::string& name) {
  for (const std::string& slotName : saved.effectNames) {
    const int found = slotName.empty() ? -1 : saved.FindVoiceEffect(slotName);
    if (found >= 0 && UsesVst(saved.voiceEffects[static_cast<size_t>(found)], kind, name)) return true;
  }
  return false;
}

bool DeleteVstAndForget(int kind, const std::string& name, IniConfig& saved, IniConfig& working, WindowHandle owner) {
  if (!DeleteVstFile(kind, name)) {
    ShowLastFileError(owner);
    // Failure alone does not decide: only a file that still exists stops here, otherwise the
    // records are cleaned although the error was shown.
    if (VstExists(kind, name)) return false;
  }
  ForgetVstEverywhere(kind, name, saved, working);
  return true;
}

void ForgetVstEverywhere(int kind, const std::string& name, IniConfig& saved, IniConfig& working) {
  ForgetVst(saved, kind, name);
  ForgetVst(working, kind, name);
  // Only the saved record is written; the working one changes in memory.
  saved.SaveEffects();
}

bool IsEffectNameTaken(const IniConfig& working, const std::string& name, const std::string& nameAtOpen) {
  if (name == nameAtOpen) return false;
  const int found = working.FindVoiceEffect(name);
  // "ROBOT" for an effect opened as "Robot" finds that effect itself and is free; "deep" finds
  // "Deep" and is taken.
  if (found < 0) return false;
  return nameAtOpen.empty() ||
         !Utf8EqualsIgnoringCase(working.voiceEffects[static_cast<size_t>(found)].name, nameAtOpen);
}

}  // namespace vocilex
