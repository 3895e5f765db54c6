// Entry point of the Lurvane plug-in.
#include "platform/vst/plugin_entry.h"
#include "plugins/lurvane/lurvane_effect.h"
#include "plugins/support/common/create_effect.h"

namespace {

AEffect* CreateLurvane(audioMasterCallback host) { return plugincommon::CreateEffect<lurvane::LurvanePlugin>(host); }

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateLurvane)
