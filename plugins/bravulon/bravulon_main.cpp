// Entry point of the Bravulon plug-in.
#include <new>

#include "platform/vst/plugin_entry.h"
#include "plugins/bravulon/bravulon_effect.h"

namespace {

AEffect* CreateBravulon(audioMasterCallback audioMaster) {
  // The null test must come first, because the second operand calls through audioMaster. A version
  // answer of 0 refuses the host before anything is allocated.
  if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
    return nullptr;
  auto* effect = new (std::nothrow) bravulon::BravulonEffect(audioMaster);
  if (effect == nullptr) return nullptr;
  // A failed curve allocation shows only on the built object, which is still owned here and must
  // be deleted.
  if (!effect->IsComplete()) {
    delete effect;
    return nullptr;
  }
  return effect->getAeffect();
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateBravulon)
