// VcxVstEffect: what the test server's editor dialog and generic panel use of the host.
#include <cstdio>

#include "audio/base/log.h"
#include "audio/base/text_format.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_plugin_text.h"
#include "platform/faultguard/fault_guard.h"

namespace vocilex {

namespace {
constexpr size_t kParamNameBytes = 512;  // plug-ins write more than the 8 characters they may
constexpr size_t kMaxParamNameCharacters = 255;
constexpr size_t kFaultTextSize = 321;
}  // namespace

// "  Gain " has its first non-blank at 2 and its last at 5, so 4 characters from 2 remain. A text
// of blanks alone has no such positions and is cleared separately.
void TrimBlanks(std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  const size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
}

VstIntPtr VcxVstEffect::EditGetRect(ERect** rect) { return Dispatch(effEditGetRect, 0, 0, rect, 0.0f); }

VstIntPtr VcxVstEffect::EditOpen(void* window) {
  const VstIntPtr result = Dispatch(effEditOpen, 0, 0, window, 0.0f);
  // Set after the dispatcher returns, so during a first opening an EditIdle made from inside the
  // plug-in does nothing.
  editorOpen = true;
  return result;
}

VstIntPtr VcxVstEffect::EditClose() {
  const VstIntPtr result = Dispatch(effEditClose, 0, 0, nullptr, 0.0f);
  editorOpen = false;
  return result;
}

VstIntPtr VcxVstEffect::EditIdle() { return editorOpen ? Dispatch(effEditIdle, 0, 0, nullptr, 0.0f) : 0; }

void VcxVstEffect::SetParameter(int index, float value) {
  // Taken before effect_ is tested, since UnLoad clears the pointer under the same lock. It is
  // recursive, so a plug-in that calls back into the host on this thread does not block itself.
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (effect_ == nullptr) return;
  FaultRecord fault;
  if (!RunGuarded([&] { effect_->setParameter(effect_, index, value); }, fault)) {
    char faultText[kFaultTextSize];
    FormatExceptionText(fault, faultText, sizeof faultText);
    // Does not return: a fault here ends the process.
    FaultInCall("VcxVstEffect::SetParameter", faultText);
  }
}

float VcxVstEffect::GetParameter(int index) {
  if (effect_ == nullptr) return 0.0f;
  float value = 0.0f;
  FaultRecord fault;
  // The value is written inside the guarded call, and a fault never reaches the return below, so
  // the caller gets only what a completed call delivered.
  if (!RunGuarded([&] { value = effect_->getParameter(effect_, index); }, fault)) {
    char faultText[kFaultTextSize];
    FormatExceptionText(fault, faultText, sizeof faultText);
    FaultInCall("VcxVstEffect::GetParameter", faultText);
  }
  return value;
}

int32_t VcxVstEffect::GetFlags() const { return effect_ != nullptr ? effect_->flags : 0; }

uint16_t VcxVstEffect::GetNumParams() const {
  return effect_ != nullptr ? static_cast<uint16_t>(effect_->numParams) : 0;
}

std::string VcxVstEffect::GetParamName(int index) {
  // Zeroed first, so the name is empty when no plug-in is loaded or when it writes nothing.
  char name[kParamNameBytes] = {};
  Dispatch(effGetParamName, index, 0, name, 0.0f);
  // Ends the text inside the buffer even if the plug-in filled it without a terminator.
  name[sizeof name - 1] = 0;
  std::string text = PluginTextToUtf8(name);
  // Cut after the conversion to UTF-8, so the limit counts characters and not the plug-in's bytes.
  Utf8CutCharacters(text, kMaxParamNameCharacters);
  return text;
}

std::string VcxVstEffect::GetParamTitle(uint16_t index) {
  std::string title = GetParamName(index);
  TrimBlanks(title);
  // Tested after trimming, so a name of blanks alone also gets the substitute, such as "Undefined
  // parameter 3" for index 3.
  if (title.empty()) title = "Undefined parameter " + std::to_string(index);
  return title;
}

std::vector<VstParam> VcxVstEffect::GetParams() {
  std::vector<VstParam> params;
  // The count is read again for every index: a plug-in freed by a fault has none left.
  for (int i = 0; effect_ != nullptr && i < effect_->numParams; ++i) {
    std::string name = GetParamName(i);
    params.push_back(VstParam{GetParameter(i), std::move(name)});
  }
  return params;
}

// HostCallback only raises the automated mark and reports the single parameter; reading the full
// list waits for this step. Several automations between two steps therefore lead to one
// parameters-changed callback. The changed flag is set even without a callback and stays until the
// plug-in is loaded again or unloaded.
void VcxVstEffect::TakeAutomation() {
  if (!automated.load()) return;
  if (onParamsChanged != nullptr) onParamsChanged(userData, GetParams());
  automated = false;
  changed = true;
}

}  // namespace vocilex
