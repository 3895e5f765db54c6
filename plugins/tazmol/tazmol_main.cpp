// Entry point of the Tazmol plug-in.
#include "platform/vst/plugin_entry.h"
#include "plugins/tazmol/tazmol_effect.h"

#include <new>

namespace {

AEffect* CreateTazmol(audioMasterCallback host) {
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    try {
        return (new tazmol::TazmolEffect(host))->getAeffect();
    } catch (const std::bad_alloc&) {
        return nullptr;  // the frame buffers could not be had
    }
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateTazmol)
