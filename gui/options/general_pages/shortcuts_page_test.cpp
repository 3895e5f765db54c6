// The shortcut keys page on the offscreen platform: filled from a fixture config.ini, keys
// captured from synthetic key events, and what Apply leaves in [Shortcuts].
#include "gui/options/general_pages/shortcuts_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "audio/base/string_cache.h"
#include "gui/options/sheet/testing/options_test_support.h"

namespace vocilex {
namespace {

// Gives keys to actions 0, 3, 11 and 16; the other thirteen have no line here and are expected to
// show an empty key.
constexpr char kFixtureConfig[] =
    "[Shortcuts]\nVoiceEffect1=Ctrl+Shift+F9\nListen=Alt+L\nBackSound2_VolAdd=Num +\nStop=Ctrl+Alt+S\n";

// One synthetic key event. The modifiers are those Qt reports with the event: the press of Ctrl
// comes without ControlModifier, its release with it.
struct Key {
  bool press;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  bool autoRepeat = false;
};

class ShortcutsPageTest : public testing::OptionsTest {
 protected:
  ShortcutsPageTest() {
    // Written before the sheet is made, so the fixture's keys are in place when the configuration
    // is read.
    WriteConfig(kFixtureConfig);
    sheet_ = std::make_unique<COptionsSheet>("Options", nullptr, 0);
    page_ = new CPgShortcuts(*sheet_);
    sheet_->AddPage(page_);
    sheet_->show();
    testing::TurnEvents(20);
  }

  // Making a row current also selects it in single-selection mode, which runs the page's
  // OnActionChanged at once.
  void Select(int row) { page_->ActionList()->setCurrentItem(page_->ActionList()->topLevelItem(row)); }
  // Key events as the user's keyboard sends them: to the widget with the focus.
  void Send(const std::vector<Key>& keys) {
    // sendEvent delivers synchronously and passes the application's event filters, so a running
    // capture has handled the keys when Send returns. The list stands in when no widget has the
    // focus.
    for (const Key& k : keys) {
      QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : page_->ActionList();
      QKeyEvent event(k.press ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.modifiers, QString(), k.autoRepeat);
      QApplication::sendEvent(target, &event);
    }
  }
  // Reads the working record in the words of config.ini. KeyText gives what the row shows, which
  // can differ during a capture and in another language.
  std::string Stored(int action) {
    const HotKey& key = sheet_->WorkingConfig().hotKeys[static_cast<size_t>(action)];
    return ShortcutText(key.modifiers, key.key);
  }

  // Members are destroyed in reverse order, so the sheet goes before the service it may still
  // report to.
  testing::RecordingService service_;
  std::unique_ptr<COptionsSheet> sheet_;
  CPgShortcuts* page_ = nullptr;
};

TEST_F(ShortcutsPageTest, ListsEveryActionWithItsKeyFromTheConfiguration) {
  QTreeWidget* list = page_->ActionList();
  ASSERT_EQ(list->topLevelItemCount(), 17);
  const struct {
    int row;
    const char* action;
    const char* key;
  } rows[] = {
      {0, "Voice Effect 1", "Ctrl+Shift+F9"},
      {2, "Voice Effect 3", ""},
      {3, "Listen", "Alt+L"},
      {6, "Fun Sound 3", ""},
      {7, "Background 1", ""},
      {8, "Background 1 Volume +", ""},
      {12, "Background 2 Volume -", ""},
      {11, "Background 2 Volume +", "Num +"},
      {16, "Stop all", "Ctrl+Alt+S"},
  };
  // Rows 7, 8, 11 and 12 check the arithmetic of the background names; the rows with an empty key
  // check that a missing line shows nothing.
  for (const auto& row : rows) {
    EXPECT_EQ(list->topLevelItem(row.row)->text(0).toStdString(), row.action);
    EXPECT_EQ(page_->KeyText(row.row), row.key) << row.action;
  }
  EXPECT_EQ(list->headerItem()->text(0), "Performed Action");
  EXPECT_EQ(list->headerItem()->text(1), "Shortcut Key");
  // No row is selected yet, so there is nothing to change or remove.
  EXPECT_FALSE(page_->ChangeButton()->isEnabled());
  EXPECT_FALSE(page_->RemoveButton()->isEnabled());
  EXPECT_TRUE(page_->PressKeysHint()->isHidden());

  // Remove is offered only for a row that shows a key.
  Select(2);
  EXPECT_TRUE(page_->ChangeButton()->isEnabled());
  EXPECT_FALSE(page_->RemoveButton()->isEnabled());
  Select(3);
  EXPECT_TRUE(page_->RemoveButton()->isEnabled());
}

TEST_F(ShortcutsPageTest, CapturesEndAsTheKeysSay) {
  // The cases share one page and run in order, so keys stored by earlier ones stay in the list.
  // Escape needs no release, as its press ends the capture. In the refused case "Alt+L" already
  // belongs to row 3, so the press of L ends it. In the repeating case the first press writes
  // "Ctrl+" into row 3; the repeat gives the same text, finds it in use in that very row and
  // brings "Alt+L" back. Releases sent after such an end reach the list as ordinary events.
  const struct {
    const char* name;
    int row;
    std::vector<Key> keys;
    std::string shown;   // the row's text afterwards
    std::string stored;  // the action's key in the working record afterwards
  } cases[] = {
      {"Ctrl, then A: stored at the release",
       1,
       {{true, Qt::Key_Control}, {true, Qt::Key_A, Qt::ControlModifier}, {false, Qt::Key_A, Qt::ControlModifier}},
       "Ctrl+A",
       "Ctrl+A"},
      {"a key alone", 2, {{true, Qt::Key_F5}, {false, Qt::Key_F5}}, "F5", "F5"},
      {"Escape keeps the old key", 0, {{true, Qt::Key_Escape}}, "Ctrl+Shift+F9", "Ctrl+Shift+F9"},
      {"another action's key is refused",
       5,
       {{true, Qt::Key_Alt}, {true, Qt::Key_L, Qt::AltModifier}, {false, Qt::Key_L, Qt::AltModifier}},
       "",
       ""},
      {"only modifiers change nothing",
       0,
       {{true, Qt::Key_Shift}, {false, Qt::Key_Shift, Qt::ShiftModifier}},
       "Ctrl+Shift+F9",
       "Ctrl+Shift+F9"},
      {"a repeating key ends the capture",
       3,
       {{true, Qt::Key_Control},
        {true, Qt::Key_Control, Qt::ControlModifier, true},
        {false, Qt::Key_Control, Qt::ControlModifier}},
       "Alt+L",
       "Alt+L"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.row);
    page_->ChangeButton()->click();
    // Fatal on purpose: without a running capture the keys would go to the list and the checks
    // below would say nothing about capturing.
    ASSERT_EQ(page_->State(), CPgShortcuts::kCapturing);
    EXPECT_EQ(page_->ChangeButton()->text(), "Press Keys...");
    EXPECT_FALSE(page_->PressKeysHint()->isHidden());
    Send(c.keys);
    EXPECT_EQ(page_->State(), CPgShortcuts::kActionSelected);
    EXPECT_EQ(page_->ChangeButton()->text(), "Change Shortcut Key...");
    EXPECT_EQ(page_->KeyText(c.row), c.shown);
    // The row and the record are checked apart, since a refused capture has to restore the one and
    // leave the other untouched.
    EXPECT_EQ(Stored(c.row), c.stored);
    EXPECT_TRUE(sheet_->isVisible());  // Escape went to the capture, not to the sheet
  }
}

TEST_F(ShortcutsPageTest, ApplyWritesTheChangedAndRemovedKeys) {
  // Action 4 is the first fun sound (4 - 3 = 1), stored under FunSound1.
  Select(4);
  page_->ChangeButton()->click();
  // The row goes through "Ctrl+" and "Ctrl+Shift+" to "Ctrl+Shift+F10". The half-finished texts do
  // not clash with the fixture's "Ctrl+Shift+F9", because whole texts are compared. The release of
  // F10 stores the key while both modifiers are still down.
  Send({{true, Qt::Key_Control},
        {true, Qt::Key_Shift, Qt::ControlModifier},
        {true, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier},
        {false, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier}});
  Select(16);
  page_->RemoveButton()->click();
  EXPECT_EQ(page_->KeyText(16), "");
  EXPECT_FALSE(page_->RemoveButton()->isEnabled());
  // Both edits raised the shared modified flag, which turns the Apply button on.
  EXPECT_TRUE(sheet_->ApplyButton()->isEnabled());
  EXPECT_EQ(ConfigText(), kFixtureConfig);  // nothing written before Apply

  sheet_->OkButton()->click();
  const std::string config = ConfigText();
  // A removed key stays in the file as a name with an empty value, "Stop=", and the keys that were
  // not touched keep their values.
  for (const char* line : {"FunSound1=Ctrl+Shift+F10\n", "Stop=\n", "VoiceEffect1=Ctrl+Shift+F9\n", "Listen=Alt+L\n",
                           "BackSound2_VolAdd=Num +\n"}) {
    EXPECT_NE(config.find(line), std::string::npos) << line;
  }
  // Two changed keys reach the service as one update, because the flag stands for the sheet's
  // changes as a whole.
  EXPECT_EQ(service_.CountOf("SrvUpdate"), 1);
}

TEST_F(ShortcutsPageTest, LeavingThePageEndsACapture) {
  Select(0);
  page_->ChangeButton()->click();
  // A press without its release leaves the capture open, with the unfinished text in the row.
  Send({{true, Qt::Key_Control}});
  EXPECT_EQ(page_->KeyText(0), "Ctrl+");
  // Called directly, as there is no second page here to switch to.
  page_->OnKillActive();
  EXPECT_EQ(page_->State(), CPgShortcuts::kActionSelected);
  EXPECT_EQ(page_->KeyText(0), "Ctrl+Shift+F9");
  // Keys no longer go to the page.
  Send({{true, Qt::Key_B}, {false, Qt::Key_B}});
  // With the filter removed, B goes to the list, which must not alter the key.
  EXPECT_EQ(page_->KeyText(0), "Ctrl+Shift+F9");
}

// Key names in the words of a German keyboard; config.ini keeps its own.
TEST_F(ShortcutsPageTest, InGermanKeysAreShownAsGermanKeyboardsNameThemAndStoredAsBefore) {
  // Set before the second sheet is built, because the page takes its labels and key names while it
  // is made and filled.
  SetStringLanguage(StringLanguage::German);
  auto german = std::make_unique<COptionsSheet>("Optionen", nullptr, 0);
  auto* page = new CPgShortcuts(*german);
  german->AddPage(page);
  german->show();
  testing::TurnEvents(20);
  EXPECT_EQ(page->KeyText(0), "Strg+Umschalt+F9");
  QTreeWidget& list = *page->ActionList();
  // Compares the cell's width with that of the longest text here, which fails if the column stays
  // too narrow for it.
  EXPECT_GE(list.visualRect(list.model()->index(0, 1)).width(),
            QFontMetrics(list.font()).horizontalAdvance(QStringLiteral("Strg+Umschalt+F9")))
      << "a key is shown whole";
  EXPECT_EQ(page->KeyText(3), "Alt+L");
  EXPECT_EQ(page->KeyText(16), "Strg+Alt+S");
  // Done by hand, as Select works on the fixture's own page and not on this one.
  page->ActionList()->setCurrentItem(page->ActionList()->topLevelItem(1));
  page->ChangeButton()->click();
  // Send may pick a widget of either sheet; the capture filters the whole application, so the
  // German page gets the keys all the same.
  Send({{true, Qt::Key_Control}, {true, Qt::Key_Delete, Qt::ControlModifier}});
  EXPECT_EQ(page->KeyText(1), "Strg+Entf");
  Send({{false, Qt::Key_Delete, Qt::ControlModifier}});
  german->OkButton()->click();
  // Put back before the checks, so that later tests start in English.
  SetStringLanguage(StringLanguage::English);
  const std::string config = ConfigText();
  for (const char* line : {"VoiceEffect2=Ctrl+Delete\n", "VoiceEffect1=Ctrl+Shift+F9\n", "Stop=Ctrl+Alt+S\n"}) {
    EXPECT_NE(config.find(line), std::string::npos) << line << config;
  }
}

// How a row's action cell is drawn with a text: the same row each time, so that only the text
// differs.
QImage DrawnAction(QTreeWidget& list, int row, const QString& text) {
  // The row's own text is kept and put back, so the caller can go on reading the names from the
  // list.
  QTreeWidgetItem* item = list.topLevelItem(row);
  const QString kept = item->text(0);
  item->setText(0, text);
  // Grabs what is really painted, including the shortening by the column's delegate.
  const QImage image = list.viewport()->grab(list.visualItemRect(item)).toImage();
  item->setText(0, kept);
  return image;
}

// The actions take the room the keys leave, and every action row shows apart from the others
// (the backgrounds' rows differ only in their number and sign), in both languages.
TEST_F(ShortcutsPageTest, ActionRowsUseTheRoomAndShowApart) {
  for (StringLanguage language : {StringLanguage::English, StringLanguage::German}) {
    SCOPED_TRACE(language == StringLanguage::German ? "German" : "English");
    SetStringLanguage(language);
    COptionsSheet sheet("Options", nullptr, 0);
    auto* page = new CPgShortcuts(sheet);
    sheet.AddPage(page);
    sheet.show();
    testing::TurnEvents(20);
    QTreeWidget& list = *page->ActionList();
    // The two columns fill the viewport exactly: no unused strip beside the keys and nothing
    // pushed out of view.
    EXPECT_EQ(list.columnWidth(0) + list.columnWidth(1), list.viewport()->width());
    // Compares each pair of background rows once, 9 * 8 / 2 = 36 pairs per language. Two different
    // names can be shortened to the same picture, which comparing the strings would not show.
    for (int a = 7; a <= 15; ++a) {
      for (int b = a + 1; b <= 15; ++b) {
        EXPECT_NE(DrawnAction(list, 7, list.topLevelItem(a)->text(0)),
                  DrawnAction(list, 7, list.topLevelItem(b)->text(0)))
            << list.topLevelItem(a)->text(0).toStdString() << " / " << list.topLevelItem(b)->text(0).toStdString();
      }
      // The tool tip must hold the full name, since the painted one may be cut.
      EXPECT_EQ(list.topLevelItem(a)->toolTip(0).toStdString(), list.topLevelItem(a)->text(0).toStdString());
    }
  }
  SetStringLanguage(StringLanguage::English);
}

}  // namespace
}  // namespace vocilex
