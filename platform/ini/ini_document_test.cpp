/*
 * Tests IniDocument on texts held in memory, without touching the disk. The edit tests compare the
 * whole serialized text, so a line that is lost, moved or respelled fails them as surely as a
 * wrong value does. Other tests write a document out and parse it again, to show that what was set
 * survives the trip.
 */
#include "platform/ini/ini_document.h"

#include <gtest/gtest.h>

namespace vocilex::ini {
namespace {

TEST(IniDocumentTest, LookupRules) {
  // Mixes line ends and repeats both a key and a section in another case, so that each lookup
  // below has a wrong candidate to avoid or a form to cope with.
  IniDocument document = IniDocument::Parse(
      "\xEF\xBB\xBF"
      "orphan=before any section\r\n"
      "[Sys]\r\n"
      "  ActiveEffect = 2 \r\n"
      "activeeffect=1\r\n"
      "quoted=\"  spaced  \"\r\n"
      "single='x'\r\n"
      "half=\"open\r\n"
      "empty=\r\n"
      "noequals\r\n"
      "[ stream ]\n"
      "buffsN=7\n"
      "[SYS]\n"
      "lang=de\n");
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"sys", "activeEffect", "2"},  // names without regard to case, first key wins
      {"SYS", "ACTIVEEFFECT", "2"},
      {"sys", "quoted", "  spaced  "},
      {"sys", "single", "x"},
      {"sys", "half", "\"open"},
      {"sys", "empty", ""},
      {"sys", "noequals", std::nullopt},
      {"sys", "lang", std::nullopt},  // only the first [sys] counts
      {"stream", "buffsN", "7"},
      {"sys", "orphan", std::nullopt},
      {"missing", "key", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(document.Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
  // Keys lists a repeated key each time with its own spelling, while "noequals" and the second
  // section's lang stay out.
  EXPECT_EQ(document.Keys("sys"),
            (std::vector<std::string>{"ActiveEffect", "activeeffect", "quoted", "single", "half", "empty"}));
}

TEST(IniDocumentTest, EditsKeepWhatTheyDoNotTouch) {
  IniDocument document = IniDocument::Parse(
      "; a comment\n"
      "[sys]\n"
      "crash=1\n"
      "Lang = en\n"
      "\n"
      "[emotics]\n"
      "num=2\n"
      "file_0=a\n"
      "[other]\n"
      "x=1\n"
      "[Emotics]\n"
      "file_9=stale\n");
  document.Set("SYS", "lang", "de");
  // The new key lands above the blank line, which goes on separating the sections.
  document.Set("sys", "wizard", "1");
  // Both spellings of the section have to go: if [Emotics] stayed, the next Set would find it and
  // put num beside the stale file_9.
  document.DeleteSection("emotics");
  document.Set("emotics", "num", "0");
  // Each line break turns into one blank, so "[sys]" stays part of the value and starts no
  // section.
  document.Set("new", "key", "line1\nline2\r[sys]");
  EXPECT_EQ(document.Serialize(),
            "; a comment\n"
            "[sys]\n"
            "crash=1\n"
            "Lang=de\n"
            "wizard=1\n"
            "\n"
            "[other]\n"
            "x=1\n"
            "[emotics]\n"
            "num=0\n"
            "[new]\n"
            "key=line1 line2 [sys]\n");
  document.Clear();
  EXPECT_EQ(document.Serialize(), "");
  document.Set("a", "b", "c");
  EXPECT_EQ(document.Serialize(), "[a]\nb=c\n");
}

// A reading cut short completed from an older whole one: only what is missing comes back, as
// it was written; what the reading holds wins.
TEST(IniDocumentTest, AddMissingFromTakesOnlyWhatIsMissing) {
  // The second [SYS] is there to be ignored: its stale key must not reach the completed document.
  const IniDocument older = IniDocument::Parse(
      "[sys]\n"
      "Lang=en\n"
      "wizard=1\n"
      "[Shortcuts]\n"
      "; kept with its section\n"
      "Stop=Ctrl+F12\n"
      "[SYS]\n"
      "stale=1\n");
  IniDocument cut = IniDocument::Parse(
      "[sys]\n"
      "lang=de\n"
      "\n");
  // lang is present under another spelling, so the older "Lang=en" is not taken; wizard goes in
  // above the blank line.
  cut.AddMissingFrom(older);
  EXPECT_EQ(cut.Serialize(),
            "[sys]\n"
            "lang=de\n"
            "wizard=1\n"
            "\n"
            "[Shortcuts]\n"
            "; kept with its section\n"
            "Stop=Ctrl+F12\n");
  cut.Set("sys", "wizard", "0");
  EXPECT_EQ(cut.Get("SYS", "WIZARD"), "0") << "added keys are found like read ones";
}

TEST(IniDocumentTest, ValuesReadBackAsTheyWereSet) {
  struct Case {
    const char* value;
    const char* written;
  };
  // Only values that trimming or unquoting would change gain quotes. Blanks between words and a
  // quote at one end are written bare.
  const Case cases[] = {
      {"plain", "k=plain"},
      {"two words", "k=two words"},
      {"Headset ", "k=\"Headset \""},
      {"\tMic", "k=\"\tMic\""},
      {"\"Robot\"", "k=\"\"Robot\"\""},
      {"'x'", "k=\"'x'\""},
      {"\"half", "k=\"half"},
      {"   ", "k=\"   \""},
      {"", "k="},
  };
  for (const Case& c : cases) {
    // Starts from an empty document that was never parsed, so Set also has to create the section.
    IniDocument document;
    document.Set("s", "k", c.value);
    EXPECT_EQ(document.Serialize(), std::string("[s]\n") + c.written + "\n") << c.value;
    EXPECT_EQ(IniDocument::Parse(document.Serialize()).Get("s", "k"), c.value) << c.value;
  }
}

// A header cut off by stray carriage returns ("[E\r\r\n") names the same section after a write
// and a new parse, so a value set there reads back (found by the ini fuzz target).
TEST(IniDocumentTest, StrayCarriageReturnsEndNoHeaderDifferentlyAfterAWrite) {
  // The missing bracket makes the rest of the line the name. A carriage return left in it would
  // make the name differ from "E", and the lookup would fail.
  IniDocument document = IniDocument::Parse("[E\r\r\nx=1\r\r\n");
  EXPECT_EQ(document.Get("E", "x"), "1");
  document.Set("E", "k", "v");
  const IniDocument reread = IniDocument::Parse(document.Serialize());
  EXPECT_EQ(reread.Get("E", "k"), "v");
  EXPECT_EQ(reread.Get("E", "x"), "1");
}

TEST(IniDocumentTest, BinaryAndHugeInputParses) {
  std::string binary;
  // 7919 is odd, so the products run through all 256 byte values, 16 times each in 4096 steps.
  // Zero bytes, brackets, equals signs and line breaks are all among them.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) % 256));
  IniDocument document = IniDocument::Parse(binary);
  document.Set("sys", "crash", "1");
  EXPECT_EQ(document.Get("sys", "crash"), "1");

  std::string many = "[s]\n";
  for (int i = 0; i < 100000; ++i) many += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  IniDocument large = IniDocument::Parse(many);
  EXPECT_EQ(large.Get("s", "k99999"), "99999");
  // Holds because the input already ends each line with a single line feed.
  EXPECT_EQ(large.Serialize(), many);
}

}  // namespace
}  // namespace vocilex::ini
