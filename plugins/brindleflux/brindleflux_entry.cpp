// The plug-in's entry point.
#include <new>

#include "platform/vst/plugin_entry.h"
#include "plugins/brindleflux/brindleflux_effect.h"

namespace {

AEffect* CreateBrindleflux(audioMasterCallback host) {
  if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
    return nullptr;
  }
  // A plug-in must not throw into its host: running out of memory while building means no
  // effect.
  try {
    auto* effect = new brindleflux::BrindlefluxEffect(host);
    return effect->getAeffect();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateBrindleflux)
