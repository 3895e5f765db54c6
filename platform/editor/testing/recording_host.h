// A host callback for editor tests that build an effect directly (no shared object): answers
// the version query and records every automation notice.
#pragma once

#include <utility>
#include <vector>

#include "platform/vst/aeffect.h"

namespace editortest {

struct RecordingHost {
  // The callback to give the effect's constructor.
  static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  // audioMasterAutomate calls seen since the last Clear: (index, value).
  static std::vector<std::pair<VstInt32, float>>& Automations();
  static void Clear() { Automations().clear(); }
};

}  // namespace editortest
