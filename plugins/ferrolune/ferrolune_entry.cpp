// Entry point of the Ferrolune plug-in.
#include "platform/vst/plugin_entry.h"
#include "plugins/ferrolune/ferrolune_effect.h"
#include "plugins/support/common/create_effect.h"

namespace {

AEffect* CreateFerrolune(audioMasterCallback host) {
  return plugincommon::CreateEffect<ferrolune::FerroluneEffect>(host);
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateFerrolune)
