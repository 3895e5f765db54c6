// Entry point of the Tazmol plug-in.
#include "platform/vst/plugin_entry.h"
#include "plugins/support/common/create_effect.h"
#include "plugins/tazmol/tazmol_effect.h"

namespace {

AEffect* CreateTazmol(audioMasterCallback host) { return plugincommon::CreateEffect<tazmol::TazmolEffect>(host); }

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateTazmol)
