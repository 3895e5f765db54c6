/*
 * Answers an effect's version query with 2400 and appends each automation notice to one
 * process-wide list, which keeps growing until Clear empties it.
 */
#include "platform/editor/testing/recording_host.h"

namespace editortest {

std::vector<std::pair<VstInt32, float>>& RecordingHost::Automations() {
  static std::vector<std::pair<VstInt32, float>> automations;
  return automations;
}

VstIntPtr RecordingHost::Callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterAutomate) Automations().emplace_back(index, opt);
  return 0;
}

}  // namespace editortest
