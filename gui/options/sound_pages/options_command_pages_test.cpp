// The main window's Options command: both sound pages in their place among the others, and the
// pages' lists laid out as the pages define them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <map>

#include "gui/options/general_pages/general_page.h"
#include "gui/options/sheet/options_command.h"
#include "gui/options/sheet/options_sheet.h"
#include "gui/options/sound_pages/testing/sound_page_fixture.h"

namespace vocilex {
namespace {

class OptionsCommandPagesTest : public testing::SoundPageTest {};

// Collects the page titles from inside the running sheet and compares positions relative to
// Background, so pages added before it do not break the test.
TEST_F(OptionsCommandPagesTest, BackgroundAndFunSoundsComeBeforeTheShortcutKeys) {
  WriteConfig("[sys]\nwizard=1\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n");
  std::vector<std::string> titles;
  // The timer is set before RunOptionsSheet because that call blocks in the sheet's modal loop,
  // and the callback runs within that loop. If no options sheet is active by then, titles stays
  // empty and the first assertion fails.
  QTimer::singleShot(200, [&] {
    if (auto* sheet = qobject_cast<COptionsSheet*>(QApplication::activeModalWidget())) {
      // The "&" that marks a keyboard shortcut in a title is removed, so "&Background" would
      // compare as "Background".
      for (int i = 0; i < sheet->PageCount(); ++i) titles.push_back(sheet->Page(i)->Title().remove('&').toStdString());
      // Cancel ends the modal loop; without it RunOptionsSheet would not return.
      sheet->CancelButton()->click();
    }
  });
  RunOptionsSheet(nullptr);
  // Gives the title's index, or titles.size() when it is missing.
  const auto at = [&](const std::string& title) {
    return std::find(titles.begin(), titles.end(), title) - titles.begin();
  };
  // Separates a missing Background page from one in the wrong place, since a missing title yields
  // exactly titles.size().
  ASSERT_LT(at("Background"), static_cast<long>(titles.size()));
  EXPECT_EQ(at("Fun Sounds"), at("Background") + 1);
  EXPECT_EQ(at("Shortcut Keys"), at("Fun Sounds") + 1);
}

TEST_F(OptionsCommandPagesTest, ListColumnsAndDeviceRowsAreLaidOutAsThePagesDefineThem) {
  WriteConfig("[sys]\nwizard=1\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n");
  struct Columns {
    const char* page;
    const char* list;
    std::vector<int> widths;
  };
  // Each row holds a page title without "&", the object name of its list and the least width of
  // each column from left to right.
  const Columns expected[] = {
      {"Voice Effects", "effects", {120, 140}},
      {"Fun Sounds", "usedSounds", {90, 140}},
      {"Shortcut Keys", "actions", {140, 120}},
  };
  std::map<std::string, std::vector<int>> widths;
  std::vector<int> deviceRows;
  QTimer::singleShot(200, [&] {
    auto* sheet = qobject_cast<COptionsSheet*>(QApplication::activeModalWidget());
    if (sheet == nullptr) return;
    for (int i = 0; i < sheet->PageCount(); ++i) {
      // Each page is made active and its pending events are handled before measuring, so that the
      // layout has been applied when the widths are read.
      sheet->SetActivePage(i);
      QApplication::processEvents();
      CMyPropertyPage* page = sheet->Page(i);
      const std::string title = page->Title().remove('&').toStdString();
      for (const Columns& c : expected) {
        auto* list = page->findChild<QTreeWidget*>(c.list);
        // The title decides which row applies, so a list of the same name on another page is not
        // measured for it.
        if (title != c.page || list == nullptr) continue;
        for (int column = 0; column < list->columnCount(); ++column) widths[title].push_back(list->columnWidth(column));
      }
      if (auto* general = qobject_cast<CPgSoundCard*>(page)) {
        // Recording device, playback device, then the recording device's source.
        for (QComboBox* list : {general->RecordingList(), general->PlaybackList(), general->SourceList()}) {
          // A list whose parent has no form layout keeps row -1, which fails the comparison with
          // {0, 1, 2} at the end instead of crashing here.
          auto* form = qobject_cast<QFormLayout*>(list->parentWidget()->layout());
          int row = -1;
          QFormLayout::ItemRole role{};
          if (form != nullptr) form->getWidgetPosition(list, &row, &role);
          deviceRows.push_back(row);
        }
      }
    }
    sheet->CancelButton()->click();
  });
  RunOptionsSheet(nullptr);
  // The widths are the least a column gets: a list's columns may take the room the sheet has.
  for (const Columns& c : expected) {
    // Guards the indexing below. A page or list that was not found has an empty entry, created by
    // operator[], and so fails here with 0 against 2.
    ASSERT_EQ(widths[c.page].size(), c.widths.size()) << c.page;
    for (size_t column = 0; column < c.widths.size(); ++column) {
      EXPECT_GE(widths[c.page][column], c.widths[column]) << c.page << " column " << column;
    }
  }
  // Also fails when the sound card page never appeared, because deviceRows is then empty.
  EXPECT_EQ(deviceRows, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace vocilex
