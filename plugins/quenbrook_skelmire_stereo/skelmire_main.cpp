// Entry point of the Quenbrook_Skelmire_Stereo plug-in.
#include <new>

#include "platform/vst/plugin_entry.h"
#include "plugins/quenbrook_skelmire_stereo/skelmire_effect.h"

namespace {

AEffect* CreateSkelmire(audioMasterCallback audioMaster) {
  // The null test comes first because the callback is called right after it to ask for the host's
  // version.
  if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
    return nullptr;
  try {
    return (new skelmire::SkelmireEffect(audioMaster))->getAeffect();
  } catch (const std::bad_alloc&) {
    // Failed delay line allocations become a null result instead of an exception reaching the
    // host.
    return nullptr;
  }
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateSkelmire)
