#pragma once
// The readable text of a hot key ("Ctrl+Alt+F1") and its parsing. Keys are numbered by the
// virtual-key codes stored in config.ini; modifiers are the bits below.

#include <cstdint>
#include <string>

namespace vocilex {

constexpr uint32_t kHotKeyAlt = 1;
constexpr uint32_t kHotKeyCtrl = 2;
constexpr uint32_t kHotKeyShift = 4;

struct HotKey {
  uint32_t modifiers = 0;  // kHotKeyAlt | kHotKeyCtrl | kHotKeyShift
  uint32_t key = 0;        // virtual-key code; 0 = no hot key
  bool operator==(const HotKey&) const = default;
};

// "Ctrl+", "Alt+", "Shift+" (in this order) for the modifiers set, then the key's name; a key
// without a name adds nothing, and the modifier keys themselves (16, 17, 18) add nothing either.
std::string HotKeyToText(uint32_t key, uint32_t modifiers);
std::string ShortcutText(uint32_t modifiers, uint32_t key);
// The same in the words of the selected string language ("Strg+Alt+1" in German), for showing
// only: config.ini and HotKeyFromText keep the words above.
std::string HotKeyShownText(uint32_t key, uint32_t modifiers);

// Splits at "+" and applies each trimmed token; names are case-sensitive; the last key wins.
HotKey HotKeyFromText(const std::string& text);
// Applies one token: a modifier word sets its bit, a key name or a single digit or capital
// letter sets the key; anything else changes nothing.
void HotKeyFromName(const std::string& token, HotKey& hotKey);

}  // namespace vocilex
