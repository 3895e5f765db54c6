// Entry point of the Bravulon plug-in.
#include "platform/vst/plugin_entry.h"
#include "plugins/bravulon/bravulon_effect.h"
#include "plugins/support/common/create_effect.h"

namespace {

AEffect* CreateBravulon(audioMasterCallback audioMaster) {
  // The constructor has no return value to report a failed curve allocation, so IsComplete is
  // passed along to check the built object.
  return plugincommon::CreateEffect<bravulon::BravulonEffect>(
      audioMaster, [](const bravulon::BravulonEffect& effect) { return effect.IsComplete(); });
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateBravulon)
