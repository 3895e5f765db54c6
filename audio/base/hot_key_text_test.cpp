/*
 * Checks hot key texts in both directions, the strictness of the parser and the translated
 * wording. Parsing is tested against the stored wording only. The last test changes the global
 * string language and sets it back at its end.
 */
#include "audio/base/hot_key_text.h"

#include <gtest/gtest.h>

#include "audio/base/string_cache.h"

namespace vocilex {
namespace {

TEST(HotKeyTextTest, TextsAndTheirParsing) {
  struct Case {
    uint32_t key;
    uint32_t modifiers;
    const char* text;
  };
  const Case cases[] = {
      {112, kHotKeyCtrl | kHotKeyAlt, "Ctrl+Alt+F1"},
      {107, kHotKeyCtrl, "Ctrl+Num +"},
      {187, kHotKeyShift, "Shift+="},
      {65, kHotKeyAlt | kHotKeyShift | kHotKeyCtrl, "Ctrl+Alt+Shift+A"},
      {220, 0, "\\"},
      {8, kHotKeyCtrl, "Ctrl+Back Space"},
      {105, 0, "Num 9"},
      {145, kHotKeyAlt, "Alt+Scroll Lock"},
      {189, kHotKeyCtrl, "Ctrl+-"},
      {48, 0, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HotKeyToText(c.key, c.modifiers), c.text);
    EXPECT_EQ(ShortcutText(c.modifiers, c.key), c.text);
    // Each text must parse back to the same pair, including keys whose own name holds a plus or a
    // minus sign.
    EXPECT_EQ(HotKeyFromText(c.text), (HotKey{c.modifiers, c.key})) << c.text;
  }
}

TEST(HotKeyTextTest, TextsWithoutAKey) {
  EXPECT_EQ(HotKeyToText(17, kHotKeyCtrl), "Ctrl+");
  EXPECT_EQ(HotKeyToText(0, 0), "");
  // Code 110 has no entry in the key table, so it adds no text.
  EXPECT_EQ(HotKeyToText(110, 0), "");
  EXPECT_EQ(HotKeyToText(0, kHotKeyShift), "Shift+");
}

// A wrong token is skipped without spoiling the rest: "Ctrl+\xC3\x84" keeps Ctrl, although its
// two-byte letter is no key name. In "Ctrl+A+F2" the later key 113 replaces 65.
TEST(HotKeyTextTest, ParsingIsStrictAboutNames) {
  struct Case {
    const char* text;
    HotKey expected;
  };
  const Case cases[] = {
      {" Ctrl + Shift + A ", {kHotKeyCtrl | kHotKeyShift, 65}},
      {"ctrl+a", {0, 0}},
      {"", {0, 0}},
      {"++", {0, 0}},
      {"Ctrl+A+F2", {kHotKeyCtrl, 113}},
      {"Alt+Page Down", {kHotKeyAlt, 34}},
      {"AB", {0, 0}},
      {"Ctrl+\xC3\x84", {kHotKeyCtrl, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(HotKeyFromText(c.text), c.expected) << c.text;
  // Only the first 123 characters are read.
  EXPECT_EQ(HotKeyFromText(std::string(122, ' ') + "+A"), (HotKey{0, 0}));
  // 121 spaces and "+A" make exactly 123 characters, so the letter is still read; one space more
  // pushes it out.
  EXPECT_EQ(HotKeyFromText(std::string(121, ' ') + "+A"), (HotKey{0, 65}));
}

// Shown in the user's words; the stored form stays. In English the two are the same for every key.
TEST(HotKeyTextTest, ShownTextsSpeakTheSelectedLanguage) {
  // Covers all 256 codes with all 8 modifier sets. ASSERT stops at the first difference instead of
  // reporting up to 2048 of them.
  for (uint32_t key = 0; key < 256; ++key) {
    for (uint32_t modifiers = 0; modifiers < 8; ++modifiers) {
      ASSERT_EQ(HotKeyShownText(key, modifiers), HotKeyToText(key, modifiers)) << key << " " << modifiers;
    }
  }
  SetStringLanguage(StringLanguage::German);
  EXPECT_EQ(HotKeyShownText('1', kHotKeyCtrl | kHotKeyAlt), "Strg+Alt+1");
  EXPECT_EQ(HotKeyShownText(46, kHotKeyCtrl | kHotKeyShift), "Strg+Umschalt+Entf");
  EXPECT_EQ(HotKeyShownText(33, 0), "Bild auf");
  // "Num +" has no text id and keeps its stored name inside a German text.
  EXPECT_EQ(HotKeyShownText(107, kHotKeyCtrl), "Strg+Num +");
  // The stored form must not follow the language, or saved hot keys would no longer parse.
  EXPECT_EQ(HotKeyToText(46, kHotKeyCtrl | kHotKeyShift), "Ctrl+Shift+Delete");
  SetStringLanguage(StringLanguage::English);
}

}  // namespace
}  // namespace vocilex
