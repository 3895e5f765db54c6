// Entry point of the TarnwickEditor plug-in.
#include <new>

#include "platform/vst/plugin_entry.h"
#include "plugins/tarnwickeditor/tarnwick_effect.h"

namespace {

AEffect* CreateTarnwick(audioMasterCallback audioMaster) {
  if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
    return nullptr;
  auto* effect = new (std::nothrow) tarnwick::TarnwickEffect(audioMaster);
  if (effect == nullptr) return nullptr;
  if (effect->OutOfMemory()) {
    delete effect;
    return nullptr;
  }
  return effect->getAeffect();
}

}  // namespace

VOCILEX_VST_ENTRY_POINT(CreateTarnwick)
