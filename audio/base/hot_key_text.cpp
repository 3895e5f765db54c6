/*
 * Converts between a key code with modifier bits and a text such as "Ctrl+Alt+F1". Both directions
 * share one key table. Writing goes through HotKeyWords, which takes a wording function: one
 * returns the stored names, the other looks up the user's language. Parsing splits the text at
 * each plus sign and hands the trimmed tokens to HotKeyFromName, which changes one HotKey step by
 * step. Only the stored wording is meant to be parsed again.
 */
#include "audio/base/hot_key_text.h"

#include <algorithm>
#include <string_view>

#include "audio/base/string_cache.h"

namespace vocilex {
namespace {

// The stored name serves both writing and parsing, so changing one makes texts already saved with
// it unreadable.
struct KeyName {
  uint32_t key;
  const char* name;      // as config.ini stores it
  unsigned shownId = 0;  // the string-table text shown for it; 0: the name itself
};

// Names of the keys that have no single-character text of their own.
// clang-format off
constexpr KeyName kKeyNames[] = {
    {8, "Back Space", 850}, {19, "Pause"}, {20, "Caps Lock", 851}, {33, "Page Up", 852}, {34, "Page Down", 853},
    {35, "End", 854}, {36, "Home", 855}, {37, "Left", 856}, {38, "Up", 857}, {39, "Right", 858}, {40, "Down", 859},
    {45, "Insert", 860}, {46, "Delete", 861},
    {96, "Num 0"}, {97, "Num 1"}, {98, "Num 2"}, {99, "Num 3"}, {100, "Num 4"}, {101, "Num 5"}, {102, "Num 6"},
    {103, "Num 7"}, {104, "Num 8"}, {105, "Num 9"}, {106, "Num *"}, {107, "Num +"}, {109, "Num -"}, {111, "Num /"},
    {112, "F1"}, {113, "F2"}, {114, "F3"}, {115, "F4"}, {116, "F5"}, {117, "F6"}, {118, "F7"}, {119, "F8"},
    {120, "F9"}, {121, "F10"}, {122, "F11"}, {123, "F12"},
    {144, "Num Lock", 862}, {145, "Scroll Lock", 863},
    {186, ";"}, {187, "="}, {188, ","}, {189, "-"}, {190, "."}, {191, "/"}, {192, "`"},
    {219, "["}, {220, "\\"}, {221, "]"}, {222, "'"},
};
// clang-format on

constexpr unsigned kCtrlShownId = 840;
constexpr unsigned kShiftShownId = 842;

constexpr uint32_t kShiftKey = 16;
constexpr uint32_t kCtrlKey = 17;
constexpr uint32_t kAltKey = 18;
constexpr uint32_t kNumPlusKey = 107;

// A stored name, or the text the user's language shows for it.
using Wording = std::string (*)(const char* name, unsigned shownId);

std::string StoredWord(const char* name, unsigned) { return name; }

// Falls back to the stored name when the key has no text id, or when the lookup fails or gives an
// empty text, so a missing translation never leaves a gap.
std::string ShownWord(const char* name, unsigned shownId) {
  std::string text;
  if (shownId != 0 && LoadTableString(shownId, text) && !text.empty()) return text;
  return name;
}

std::string KeyText(uint32_t key, Wording word) {
  // The codes of digits and capital letters equal their ASCII values, so 65 gives "A". They bypass
  // the wording function and read the same in every language.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  for (const KeyName& name : kKeyNames) {
    if (name.key == key) return word(name.name, name.shownId);
  }
  return {};
}

// The order Ctrl, Alt, Shift is fixed, so one combination always gives one text whatever order its
// bits were set in.
std::string HotKeyWords(uint32_t key, uint32_t modifiers, Wording word) {
  if (key == 0 && modifiers == 0) return {};
  std::string text;
  if (modifiers & kHotKeyCtrl) text += word("Ctrl", kCtrlShownId) + "+";
  // Id 0 makes both wordings give "Alt".
  if (modifiers & kHotKeyAlt) text += word("Alt", 0) + "+";
  if (modifiers & kHotKeyShift) text += word("Shift", kShiftShownId) + "+";
  // When the pressed key is itself a modifier, the text ends in a plus: key 17 with the Ctrl bit
  // gives "Ctrl+", not the word twice.
  if (key == kShiftKey || key == kCtrlKey || key == kAltKey) return text;
  return text + KeyText(key, word);
}

}  // namespace

std::string HotKeyToText(uint32_t key, uint32_t modifiers) { return HotKeyWords(key, modifiers, StoredWord); }

std::string HotKeyShownText(uint32_t key, uint32_t modifiers) { return HotKeyWords(key, modifiers, ShownWord); }

std::string ShortcutText(uint32_t modifiers, uint32_t key) { return HotKeyToText(key, modifiers); }

// Modifier bits add up over several calls, while a key replaces the one before. An unknown token
// leaves the HotKey as it was.
void HotKeyFromName(const std::string& token, HotKey& hotKey) {
  if (token == "Ctrl") {
    hotKey.modifiers |= kHotKeyCtrl;
  } else if (token == "Alt") {
    hotKey.modifiers |= kHotKeyAlt;
  } else if (token == "Shift") {
    hotKey.modifiers |= kHotKeyShift;
  } else if (token == "Num") {
    // "Num +" is split at its own "+", leaving the token "Num".
    hotKey.key = kNumPlusKey;
  } else if (token.size() == 1 && ((token[0] >= '0' && token[0] <= '9') || (token[0] >= 'A' && token[0] <= 'Z'))) {
    hotKey.key = static_cast<unsigned char>(token[0]);
  } else {
    // The comparison is exact, including case and inner spaces: "Page Down" matches, "page down"
    // does not.
    for (const KeyName& name : kKeyNames) {
      if (token == name.name) {
        hotKey.key = name.key;
        return;
      }
    }
  }
}

HotKey HotKeyFromText(const std::string& text) {
  // Texts are read through a working buffer of 124 characters; a longer text is cut.
  std::string_view rest(text.data(), std::min<size_t>(text.size(), 123));
  HotKey hotKey;
  // "Ctrl+Num +" splits into "Ctrl", "Num " and an empty token. The first sets the modifier, the
  // second is trimmed to "Num" and sets key 107, and the empty one is skipped.
  while (true) {
    size_t plus = rest.find('+');
    std::string_view token = rest.substr(0, plus);
    size_t first = token.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      token = token.substr(first);
      // Only the outer spaces go, so names such as "Back Space" stay whole.
      token = token.substr(0, token.find_last_not_of(' ') + 1);
      HotKeyFromName(std::string(token), hotKey);
    }
    // Checked after the token is applied, because the last token has no plus behind it.
    if (plus == std::string_view::npos) break;
    rest = rest.substr(plus + 1);
  }
  return hotKey;
}

}  // namespace vocilex
