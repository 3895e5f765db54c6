// Entry point of the DELAY plug-in.
#include "platform/vst/plugin_entry.h"
#include "plugins/delay/ring_mod_effect.h"
#include "plugins/support/common/create_effect.h"

namespace {

AEffect* CreateDelay(audioMasterCallback audioMaster) {
  return plugincommon::CreateEffect<ringmod::RingModEffect>(audioMaster);
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateDelay)
