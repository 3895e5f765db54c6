// Entry point of the Ferrolune plug-in.
#include "platform/vst/plugin_entry.h"
#include "plugins/ferrolune/ferrolune_effect.h"

#include <new>

namespace {

AEffect* CreateFerrolune(audioMasterCallback host) {
    // Refuses a missing host, or one answering 0 for its version, before anything is allocated. If
    // the effect itself cannot be allocated, the result is null too.
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    auto* effect = new (std::nothrow) ferrolune::FerroluneEffect(host);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateFerrolune)
