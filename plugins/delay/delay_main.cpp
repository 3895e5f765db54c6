// Entry point of the DELAY plug-in.
#include <new>

#include "platform/vst/plugin_entry.h"
#include "plugins/delay/ring_mod_effect.h"

namespace {

AEffect* CreateDelay(audioMasterCallback audioMaster) {
  // The null test has to come first, since the host is called next; a version of 0 also yields no
  // effect.
  if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
    return nullptr;
  auto* effect = new (std::nothrow) ringmod::RingModEffect(audioMaster);
  return effect != nullptr ? effect->getAeffect() : nullptr;
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateDelay)
