/*
 * Checks the texts of both error enums, of system codes and of the two error classes built on
 * them. The fixture loads the string cache before each test and clears it afterwards. Message
 * boxes go to a presenter callback that records what would be shown, so no window opens. The
 * string language is global state that the fixture leaves alone, so a test that changes it must
 * set it back.
 */
#include "audio/base/error_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "audio/base/win32_custom_exception.h"

namespace vocilex {
namespace {

class ErrorTextsTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadResStrings(); }
  void TearDown() override {
    ClearResStrings();
    // The presenter of the last test captures a local variable by reference, so it must not stay
    // installed after the test.
    SetMessageBoxPresenter(nullptr);
  }
};

TEST_F(ErrorTextsTest, NumbersMapToTheirTexts) {
  struct Case {
    int number;
    const char* codec;
    const char* vst;
  };
  const Case cases[] = {
      {0, "Success", "Success"},
      {1, "Error opening sound file", "Error loading VST plug-in"},
      {2, "Sound file format error", "VST plug-in could not be found"},
      {3, "sound format is not suporting", "Incorrect format of VST plug-in"},
      {4, "Error reading sound file",
       "VST plug-in doesn't contain VST effect \n(number of audio input or audio output channels equal nil)."},
      {5, "Error writing sound file", "exception in plug-in"},
      {6, "Convert sound error", "Undefined error"},
      {7, "Undefined error", "Undefined error"},
      {-1, "Undefined error", "Undefined error"},
  };
  // One table serves both enums, which part at 6: a codec error has that number, while the plug-in
  // enum ends at 5 and gives the undefined text.
  for (const Case& c : cases) {
    EXPECT_EQ(AudioCodecErrorText(c.number), c.codec) << c.number;
    EXPECT_EQ(VcxVstErrorText(c.number), c.vst) << c.number;
  }
  // The texts are reloaded under the new language. Number 1 then turns German, but number 3 is a
  // literal in the switch and stays the same.
  ClearResStrings();
  SetStringLanguage(StringLanguage::German);
  LoadResStrings();
  EXPECT_EQ(AudioCodecErrorText(3), "sound format is not suporting");
  EXPECT_EQ(AudioCodecErrorText(1), "Error beim Öffnen der Audiodatei");
  SetStringLanguage(StringLanguage::English);
}

TEST_F(ErrorTextsTest, SystemTextsOfKnownAndUnknownCodes) {
  EXPECT_EQ(Win32ErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(Win32ErrorText(0x80004005u), "");
  errno = EACCES;
  EXPECT_EQ(LastWin32ErrorText(), "Permission denied");
}

TEST_F(ErrorTextsTest, CustomExceptionBuildsItsText) {
  CWin32CustomException known(CWin32CustomException::kWithSystemText, ENOENT, "Open %s:", "x.wav");
  EXPECT_EQ(known.Text(), "Open x.wav: No such file or directory");
  CWin32CustomException unknown(CWin32CustomException::kWithSystemText, 0x88890008u, "Device list");
  EXPECT_EQ(unknown.Text(), "Device list Unknown error code 0x88890008.");
  // The code is printed as eight upper-case hex digits with a closing period, whatever the
  // caption.
  EXPECT_TRUE(std::regex_match(unknown.Text(), std::regex(".* Unknown error code 0x[0-9A-F]{8}\\.")));
  CWin32CustomException captionOnly(CWin32CustomException::kCaptionOnly, 5, "just %d", 1);
  EXPECT_EQ(captionOnly.Text(), "just 1");
  // 7 is neither of the two modes used above, and the text stays empty even though a format was
  // given.
  CWin32CustomException otherMode(7, 5, "ignored");
  EXPECT_EQ(otherMode.Text(), "");
  CWin32CustomException fromTable(CWin32CustomException::kCaptionOnly, 0, StringId{163}, "Mic");
  EXPECT_EQ(fromTable.Text(), "Sound device \"Mic\" not found");
  CWin32CustomException copy = known;
  EXPECT_EQ(copy.Text(), known.Text());
}

TEST_F(ErrorTextsTest, MyErrorGoesThroughThePresenter) {
  struct Shown {
    std::string caption, text;
    unsigned flags = 0;
    int calls = 0;
  } shown;
  SetMessageBoxPresenter([&](WindowHandle, const std::string& caption, const std::string& text, unsigned flags) {
    shown = {caption, text, flags, shown.calls + 1};
    return mb::kIdOk;
  });
  SetErrorBoxOwner(kNoOwnerWindow, "Vocilex");
  // Percent signs in text from outside must come through as they are, which holds because the text
  // is passed as an argument of "%s" and not as the format.
  std::string outside = "100% %s %n";
  MyError error("%s", outside.c_str());
  error.Show(mb::kIconError);
  EXPECT_EQ(shown.text, outside);
  EXPECT_EQ(shown.caption, "Vocilex");
  EXPECT_EQ(shown.flags, mb::kIconError | mb::kSetForeground);
  // An empty caption is replaced by "Error", not by the stored "Vocilex".
  error.MessageBox(kNoOwnerWindow, "", mb::kIconWarning);
  EXPECT_EQ(shown.caption, "Error");
  MyError("%s", "").Show(0);
  EXPECT_EQ(shown.calls, 2) << "an empty text shows nothing";
  // 3000 bytes are more than an error holds, so the text is cut to exactly kMaxTextBytes.
  EXPECT_EQ(MyError("%s", std::string(3000, 'x').c_str()).Text().size(), MyError::kMaxTextBytes);
}

}  // namespace
}  // namespace vocilex
