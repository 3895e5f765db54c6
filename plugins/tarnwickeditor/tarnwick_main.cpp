// Entry point of the TarnwickEditor plug-in.
#include "platform/vst/plugin_entry.h"
#include "plugins/common/create_effect.h"
#include "plugins/tarnwickeditor/tarnwick_effect.h"

namespace {

AEffect* CreateTarnwick(audioMasterCallback audioMaster) {
  // The predicate turns OutOfMemory() round, so that CreateEffect is told yes just for an effect
  // that got its memory.
  return plugincommon::CreateEffect<tarnwick::TarnwickEffect>(
      audioMaster, [](const tarnwick::TarnwickEffect& effect) { return !effect.OutOfMemory(); });
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateTarnwick)
