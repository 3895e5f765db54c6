// The main window's Options command shows both sound pages in their place among the others.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "gui/options/sheet/options_command.h"
#include "gui/options/sheet/options_sheet.h"
#include "gui/options/sound_pages/testing/sound_page_fixture.h"

namespace vocilex {
namespace {

class OptionsCommandPagesTest : public testing::SoundPageTest {};

TEST_F(OptionsCommandPagesTest, BackgroundAndFunSoundsComeBeforeTheShortcutKeys) {
  WriteConfig("[sys]\nwizard=1\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n");
  std::vector<std::string> titles;
  QTimer::singleShot(200, [&] {
    if (auto* sheet = qobject_cast<COptionsSheet*>(QApplication::activeModalWidget())) {
      for (int i = 0; i < sheet->PageCount(); ++i) titles.push_back(sheet->Page(i)->Title().remove('&').toStdString());
      sheet->CancelButton()->click();
    }
  });
  RunOptionsSheet(nullptr);
  const auto at = [&](const std::string& title) {
    return std::find(titles.begin(), titles.end(), title) - titles.begin();
  };
  ASSERT_LT(at("Background"), static_cast<long>(titles.size()));
  EXPECT_EQ(at("Fun Sounds"), at("Background") + 1);
  EXPECT_EQ(at("Shortcut Keys"), at("Fun Sounds") + 1);
}

}  // namespace
}  // namespace vocilex
