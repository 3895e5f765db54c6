// Entry point of the Quenbrook_Skelmire_Stereo plug-in.
#include "platform/vst/plugin_entry.h"
#include "plugins/quenbrook_skelmire_stereo/skelmire_effect.h"
#include "plugins/support/common/create_effect.h"

namespace {

// Supplies just the effect type; the shared CreateEffect template decides how the object is built
// and what the host receives.
AEffect* CreateSkelmire(audioMasterCallback audioMaster) {
  return plugincommon::CreateEffect<skelmire::SkelmireEffect>(audioMaster);
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateSkelmire)
