/*
 * Tests the look-up of interface texts on three levels: the cache filled by LoadResStrings, direct
 * reads of the selected table, and the raw tables behind both. The cache and the selected language
 * belong to the whole process, so the fixture resets both after each test, and a test that needs
 * loaded texts loads them itself. The table tests use FindTableString and StringTableEntries with
 * an explicit language and so depend on neither. The desktop language is tested by changing the
 * environment variables it is derived from.
 */
#include "audio/base/string_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "resources/strings/string_table.h"

namespace vocilex {
namespace {

class StringCacheTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ClearResStrings();
    // Without this, the German selected by one test would still apply to the next one run in the
    // same process.
    SetStringLanguage(StringLanguage::English);
  }
};

TEST_F(StringCacheTest, CacheHoldsLoadedIdsOnly) {
  EXPECT_EQ(GetResString(131), kStringNotFound) << "nothing is loaded before LoadResStrings";
  EXPECT_TRUE(LoadResStrings());
  EXPECT_EQ(GetResString(131), "Error opening sound file");
  EXPECT_EQ(GetResString(156),
            "VST plug-in doesn't contain VST effect \n(number of audio input or audio output channels equal nil).");
  // 399 lies inside the loaded range but has no text, so it gives the same placeholder as an id
  // that was not loaded.
  EXPECT_EQ(GetResString(399), "!String did not found!");
  EXPECT_EQ(GetResString(801), kStringNotFound) << "801 lies outside the cached range";
  EXPECT_FALSE(LoadResString(399));

  std::string title;
  EXPECT_TRUE(LoadTableString(801, title));
  EXPECT_EQ(title, "Vocilex");
  // title still holds "Vocilex" from the call before, so the empty text below shows that a failed
  // read clears its output.
  EXPECT_FALSE(LoadTableString(399, title));
  EXPECT_EQ(title, "");

  ClearResStrings();
  EXPECT_EQ(GetResString(131), kStringNotFound);
}

TEST_F(StringCacheTest, FilledTextsTakeValuesInOrderAndNeverAsFormats) {
  LoadResStrings();
  // The second value contains "%s" itself. It has to come out unchanged and must not be taken for
  // a further place to fill.
  EXPECT_EQ(FillResString(193, {"Playback", "50%s off"}),
            "Playback sound device name error.\nName: \"50%s off\"\nYou can change sound devices in "
            "\"Options > General\".");
  // With no values the place stays visible. The next check is the reverse: text 194 has no place,
  // so the surplus value is dropped.
  EXPECT_EQ(FillResString(205, {}), "Error opening test stream : %s");
  EXPECT_EQ(FillResString(194, {"unused"}), "Recording");
}

TEST_F(StringCacheTest, GermanTableFallsBackToEnglish) {
  SetStringLanguage(StringLanguage::German);
  LoadResStrings();
  EXPECT_EQ(GetResString(131), "Error beim Öffnen der Audiodatei");
  EXPECT_EQ(GetResString(187), "Abbrechen");
  // The std::string makes this a comparison of contents; two plain character pointers would be
  // compared by address.
  EXPECT_EQ(FindTableString(101, StringLanguage::Neutral), std::string("VocilexServer"));
  // A raw table look-up reports a missing id as a null pointer, where GetResString gives
  // kStringNotFound.
  EXPECT_EQ(FindTableString(102, StringLanguage::Neutral), nullptr);
}

// Texts that start-up, the skin loader, recording and the error enumerations show, in both
// languages of the GUI.
TEST_F(StringCacheTest, TablesHoldTheTextsTheProgramsShow) {
  struct Case {
    unsigned id;
    const char* english;
    const char* german;
  };
  // Some literals are split after a hex escape because the next letter is itself a hex digit:
  // "\xB6" directly followed by "ff" would be read as one longer escape.
  const Case cases[] = {
      {141, "Undefined error", "Undefinierter Fehler"},
      {146, "Could not open skin file \"%s\"",
       "Die Skin-Datei \"%s\" konnte nicht ge\xC3\xB6"
       "ffnet werden"},
      {157, "Virtual sound card driver \"%s\" not found.", "Virtueller Soundkartentreiber \"%s\" nicht gefunden."},
      {158, "Error initializing Vocilex", "Fehler beim Initialisierungsvorgang von Vocilex"},
      {159, "Vocilex is already running.", "Vocilex l\xC3\xA4uft bereits."},
      {173, "Do you really want to discard the recording?",
       "M\xC3\xB6"
       "chten Sie die Aufnahme wirklich verwerfen?"},
      {201, "Could not parse skin for %s control.",
       "Der Skin f\xC3\xBCr das Steuerelement %s konnte nicht gelesen werden."},
      {202, "Skin error", "Skin-Fehler"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(FindTableString(c.id, StringLanguage::English), c.english) << c.id;
    EXPECT_STREQ(FindTableString(c.id, StringLanguage::German), c.german) << c.id;
  }
}

TEST_F(StringCacheTest, DesktopLanguageFollowsTheMessageLocale) {
  struct Case {
    const char* language;
    const char* lang;
    StringLanguage expected;
  };
  // An empty LANGUAGE leaves the decision to LANG. In the third row "de:en" yields German although
  // LANG is en_US, so LANGUAGE outranks LANG and its first entry counts. With nothing set the
  // result is English.
  const Case cases[] = {{"", "de_DE.UTF-8", StringLanguage::German},
                        {"", "en_GB.UTF-8", StringLanguage::English},
                        {"de:en", "en_US.UTF-8", StringLanguage::German},
                        {"", "", StringLanguage::English}};
  for (const Case& c : cases) {
    setenv("LANGUAGE", c.language, 1);
    // Both variables take precedence over LANG, so values inherited from the shell that runs the
    // test would hide the row's setting.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(DesktopStringLanguage(), c.expected) << c.language << "|" << c.lang;
  }
  unsetenv("LANGUAGE");
}

// Every table is sorted (the look-up is a binary search), and every German id exists in English.
TEST_F(StringCacheTest, TablesAreSortedAndConsistent) {
  std::set<unsigned> english;
  // English has to come first: its ids are collected in the set that the German pass then checks
  // against.
  for (StringLanguage language : {StringLanguage::English, StringLanguage::German, StringLanguage::Neutral}) {
    size_t count = 0;
    const StringTableEntry* entries = StringTableEntries(language, &count);
    // An empty table would pass the loops below without a single check, so the test stops here
    // instead.
    ASSERT_GT(count, 0u);
    // The strict comparison rules out duplicate ids as well as wrong order.
    for (size_t i = 1; i < count; ++i) EXPECT_LT(entries[i - 1].id, entries[i].id);
    for (size_t i = 0; i < count; ++i) {
      if (language == StringLanguage::English) english.insert(entries[i].id);
      if (language == StringLanguage::German) {
        EXPECT_TRUE(english.count(entries[i].id)) << entries[i].id;
      }
    }
  }
}

}  // namespace
}  // namespace vocilex
