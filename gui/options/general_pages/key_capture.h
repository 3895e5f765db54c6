#pragma once
// The stored key code (a virtual-key code, as config.ini keeps hot keys) of a key the user
// pressed in a window of ours. Under X11 the key is read from the keyboard map without its
// shift level, so Shift+1 is the key "1" with Shift and not "!"; elsewhere Qt's key code is
// mapped. GUI thread only.

#include <QKeyEvent>
#include <cstdint>

namespace vocilex {

// Virtual-key codes of the modifier keys.
inline constexpr uint32_t kVirtualShift = 16;
inline constexpr uint32_t kVirtualCtrl = 17;
inline constexpr uint32_t kVirtualAlt = 18;

// The code of Qt's key; keypad keys need keypad set. 0 for a key that has no code.
uint32_t VirtualKeyOfQtKey(int qtKey, bool keypad);
// The code of an X keysym; 0 for a keysym that has no code.
uint32_t VirtualKeyOfKeysym(uint32_t keysym);
// The code of a pressed or released key; 0 for a key that has no code.
uint32_t VirtualKeyOfEvent(const QKeyEvent& event);
// The hot-key modifier bits (kHotKeyAlt, kHotKeyCtrl, kHotKeyShift) held with the event,
// including the event's own key when it is a modifier.
uint32_t HotKeyModifiersOfEvent(const QKeyEvent& event);

}  // namespace vocilex
