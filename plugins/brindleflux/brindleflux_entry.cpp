// The plug-in's entry point.
#include "platform/vst/plugin_entry.h"
#include "plugins/brindleflux/brindleflux_effect.h"
#include "plugins/support/common/create_effect.h"

namespace {

// Gives the entry-point macro a plain function, with the effect class fixed as the template
// argument of CreateEffect.
AEffect* CreateBrindleflux(audioMasterCallback host) {
  return plugincommon::CreateEffect<brindleflux::BrindlefluxEffect>(host);
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateBrindleflux)
