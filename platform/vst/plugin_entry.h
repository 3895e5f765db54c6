// Exports a plug-in's entry point under both names hosts look for: "VSTPluginMain" and
// "main". C++ reserves the name main, so the second export is an alias of the first whose
// symbol name is given as an assembler label. Both keep default visibility while the rest of
// the plug-in is built hidden.
//
//   static AEffect* createMyEffect(audioMasterCallback host) {
//     if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
//     auto* effect = new (std::nothrow) MyEffect(host);
//     return effect != nullptr ? effect->getAeffect() : nullptr;
//   }
//   VOCILEX_VST_ENTRY_POINT(createMyEffect)
//
// Use it once per plug-in, at namespace scope, outside any namespace.
#pragma once

#include "platform/vst/aeffect.h"

#define VOCILEX_VST_EXPORT __attribute__((visibility("default")))

#define VOCILEX_VST_ENTRY_POINT(createFunction)                                                   \
  extern "C" VOCILEX_VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {         \
    return createFunction(audioMaster);                                                           \
  }                                                                                               \
  extern "C" VOCILEX_VST_EXPORT AEffect* vocilexVstMainAlias(audioMasterCallback) __asm__("main") \
      __attribute__((alias("VSTPluginMain")));
