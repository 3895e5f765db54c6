// The Pellix module's entry point.
#include "platform/vst/plugin_entry.h"
#include "plugins/pellix/pellix_effect.h"
#include "plugins/support/common/create_effect.h"

namespace pellix {
namespace {

// The lambda passes on the engine's allocation result, which is known once the constructor has
// returned, so a plug-in lacking its tables can be refused.
AEffect* CreatePellix(audioMasterCallback audioMaster) {
  return plugincommon::CreateEffect<PellixPlugin>(audioMaster,
                                                  [](const PellixPlugin& plugin) { return plugin.Ready(); });
}

}  // namespace
}  // namespace pellix

VOCILEX_VST_ENTRY_POINT(pellix::CreatePellix)
