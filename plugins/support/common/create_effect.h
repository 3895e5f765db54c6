#pragma once
// The body of every plug-in's entry function: refuse a host that gives no version (0, or no
// host at all), build the effect and hand the host its record. Null when the host is refused,
// when building runs out of memory, or when `complete` finds a part of the effect missing.
// Nothing is thrown into the host.

#include <memory>
#include <new>

#include "platform/vst/aeffect.h"

namespace plugincommon {

template <class Effect, class Complete>
AEffect* CreateEffect(audioMasterCallback host, Complete complete) {
  if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  try {
    std::unique_ptr<Effect> effect(new Effect(host));
    if (!complete(static_cast<const Effect&>(*effect))) return nullptr;
    return effect.release()->getAeffect();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// For an effect whose constructor either builds everything or throws.
template <class Effect>
AEffect* CreateEffect(audioMasterCallback host) {
  return CreateEffect<Effect>(host, [](const Effect&) { return true; });
}

}  // namespace plugincommon
