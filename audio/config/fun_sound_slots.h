#pragma once
// How many fun sounds there can be. The service has this many fun-sound slots and plays the
// first this many sounds of config.ini; the main window's list and the Options page hold no
// more, so that every sound listed can be played.

namespace vocilex {

inline constexpr int kFunSoundSlots = 60;

// The most fun sounds the list may hold: the skin's limit of items (-1 for none) within the
// service's slots.
constexpr int FunSoundLimit(int skinMaxItems) {
  return skinMaxItems >= 0 && skinMaxItems < kFunSoundSlots ? skinMaxItems : kFunSoundSlots;
}

}  // namespace vocilex
