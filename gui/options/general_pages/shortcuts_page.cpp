/*
 * Lists the actions with their hot keys and runs the capture that gives an action a new key.
 * SetCaptureState moves the page between its three states and sets the buttons, the hint and the
 * application-wide event filter to match. While a capture runs, the filter hands key events to
 * OnCaptureKey, which shows presses in the row and, at a release, stores the choice in the sheet's
 * working record. The row texts also serve as the list of keys in use, and savedText_ restores a
 * row whose capture ends without a choice.
 */
#include "gui/options/general_pages/shortcuts_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "audio/base/hot_key_text.h"
#include "audio/base/log.h"
#include "gui/common/help.h"
#include "gui/common/word_eliding_delegate.h"
#include "gui/options/data_files/dialog_texts.h"
#include "gui/options/general_pages/key_capture.h"
#include "gui/options/general_pages/page_texts.h"

namespace vocilex {

namespace {

constexpr unsigned kVoiceEffectId = 271;
constexpr unsigned kListenId = 272;
constexpr unsigned kFunSoundId = 273;
constexpr unsigned kBackgroundId = 274;
constexpr unsigned kStopAllId = 275;
constexpr unsigned kActionColumnId = 276;
constexpr unsigned kKeyColumnId = 277;
constexpr unsigned kVolumeId = 278;
constexpr unsigned kChangeId = 279;
constexpr unsigned kPressKeysId = 280;
// The lower bound of the key column's width; FitKeyColumn widens the column from here.
constexpr int kKeyColumnWidth = 120;

constexpr int kKeyColumn = 1;

// The table text itself is the printf format, so a text used with this must take exactly one int.
QString Numbered(unsigned id, int number) { return QString::asprintf(TableQString(id).toUtf8().constData(), number); }

}  // namespace

// Actions 7 to 15 are three background slots of three rows each: play, volume up, volume down.
// Action 11 gives slot (11 - 7) / 3 = 1, shown as 2, and remainder 1, hence "Background 2 Volume
// +". A number outside 0 to 16 gives an empty text.
QString CPgShortcuts::ActionText(int action) {
  if (action >= 0 && action <= 2) return Numbered(kVoiceEffectId, action + 1);
  if (action == 3) return TableQString(kListenId);
  if (action >= 4 && action <= 6) return Numbered(kFunSoundId, action - 3);
  if (action >= 7 && action <= 15) {
    const int slot = (action - 7) / 3;
    const QString background = Numbered(kBackgroundId, slot + 1);
    switch ((action - 7) % 3) {
      case 0: return background;
      case 1: return background + " " + TableQString(kVolumeId) + " +";
      default: return background + " " + TableQString(kVolumeId) + " -";
    }
  }
  if (action == 16) return TableQString(kStopAllId);
  return {};
}

CPgShortcuts::CPgShortcuts(COptionsSheet& sheet)
    : COptionsPage(sheet, kDialogId, DialogText(kDialogId, 0)),
      list_(new QTreeWidget(this)),
      change_(new QPushButton(this)),
      hint_(new QLabel(this)),
      remove_(new QPushButton(DialogText(kDialogId, 1153), this)) {
  list_->setObjectName("actions");
  change_->setObjectName("change");
  remove_->setObjectName("remove");
  list_->setColumnCount(2);
  list_->setHeaderLabels({TableQString(kActionColumnId), TableQString(kKeyColumnId)});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Rows must stay in action order: OnRemoveKey uses the row number directly as the index into
  // hotKeys.
  list_->setSortingEnabled(false);
  list_->header()->setSectionsClickable(false);
  // Column 0 is the one that stretches; a stretched last section would override the width
  // FitKeyColumn sets.
  list_->header()->setStretchLastSection(false);
  // The actions take the room the keys leave; rows that still must be cut keep what tells them
  // apart ("Background 1 Volume +" and "... 2 Volume -"), and show their whole text as tool tip.
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->setItemDelegateForColumn(0, new WordElidingDelegate(list_));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setAlternatingRowColors(true);
  list_->setAllColumnsShowFocus(true);
  hint_->setText(DialogText(kDialogId, 1148));
  hint_->setWordWrap(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(change_);
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addWidget(hint_);
  layout->addLayout(buttons);

  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnActionChanged(); });
  connect(change_, &QPushButton::clicked, this, [this] { OnChangeKey(); });
  connect(remove_, &QPushButton::clicked, this, [this] { OnRemoveKey(); });
  SetCaptureState(kNoAction);
}

CPgShortcuts::~CPgShortcuts() {
  // The page can be destroyed in the middle of a capture, when the application still has it as a
  // filter.
  if (filtering_) qApp->removeEventFilter(this);
}

bool CPgShortcuts::OnInitDialog() {
  list_->setColumnWidth(1, kKeyColumnWidth);
  FillActionList();
  FitKeyColumn();
  SetCaptureState(kNoAction);
  return true;
}

// With the focus on the list, the arrow keys choose an action as soon as the page is shown.
bool CPgShortcuts::OnSetActive() {
  list_->setFocus();
  return COptionsPage::OnSetActive();
}

bool CPgShortcuts::OnKillActive() {
  // Leaving the page drops an unfinished capture. Restoring the text is enough, because the
  // working record is not written before a release.
  if (captureState_ == kCapturing) {
    SetKeyText(selectedRow_, savedText_);
    SetCaptureState(kActionSelected);
  }
  return COptionsPage::OnKillActive();
}

void CPgShortcuts::ShowHelp() { HelpShow(WindowHandle(winId()), kDialogId); }

void CPgShortcuts::FillActionList() {
  list_->clear();
  for (int action = 0; action < kHotKeyActions; ++action) AddAction(ActionText(action), action);
}

void CPgShortcuts::AddAction(const QString& text, int index) {
  auto* item = new QTreeWidgetItem(list_);
  item->setText(0, text);
  item->setToolTip(0, text);
  // OnCaptureKey reads this number back to find the action whose key it stores.
  item->setData(0, Qt::UserRole, index);
  item->setSizeHint(0, QSize(0, 24));
  const HotKey& key = working_->hotKeys[static_cast<size_t>(index)];
  item->setText(kKeyColumn, QString::fromStdString(HotKeyShownText(key.key, key.modifiers)));
}

// A row that does not exist, such as -1 for no selection, gives an empty text.
std::string CPgShortcuts::KeyText(int row) const {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  return item == nullptr ? std::string() : item->text(kKeyColumn).toStdString();
}

void CPgShortcuts::SetKeyText(int row, const std::string& text) {
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) item->setText(kKeyColumn, QString::fromStdString(text));
  FitKeyColumn();
}

void CPgShortcuts::FitKeyColumn() {
  // A key is read whole ("Strg+Umschalt+F10" is longer than the column): the last column grows
  // into the free room beside it rather than cutting one.
  list_->resizeColumnToContents(kKeyColumn);
  // Contents 90 wide get 120, contents 150 wide get 150; the stretched action column gives up the
  // difference.
  list_->setColumnWidth(kKeyColumn, std::max(kKeyColumnWidth, list_->columnWidth(kKeyColumn)));
}

// Callers set selectedRow_ and the row's text first, since the Remove button and savedText_ are
// taken from them here. A capture is entered from kActionSelected, which has cleared lastKey_, so
// keys of an earlier capture cannot count in the next one.
void CPgShortcuts::SetCaptureState(CaptureState state) {
  captureState_ = state;
  change_->setEnabled(state != kNoAction);
  change_->setText(TableQString(state == kCapturing ? kPressKeysId : kChangeId));
  remove_->setEnabled(state == kCapturing || (state == kActionSelected && !KeyText(selectedRow_).empty()));
  hint_->setVisible(state == kCapturing);
  if (state == kActionSelected) {
    lastKey_ = 0;
    pressedKey_ = {};
  }
  if (state == kCapturing) savedText_ = KeyText(selectedRow_);
  // Every key goes to the capture first while it runs, whichever widget has the focus.
  const bool filter = state == kCapturing;
  // filtering_ mirrors whether the filter is installed, so repeated calls with the same state
  // leave the application alone.
  if (filter != filtering_) {
    if (filter)
      qApp->installEventFilter(this);
    else
      qApp->removeEventFilter(this);
    filtering_ = filter;
  }
}

void CPgShortcuts::SelectAction(int row) {
  selectedRow_ = row;
  SetCaptureState(row < 0 ? kNoAction : kActionSelected);
}

void CPgShortcuts::OnActionChanged() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // Has to run before SelectAction, while selectedRow_ still names the row that was being
  // captured.
  if (captureState_ == kCapturing) SetKeyText(selectedRow_, savedText_);
  SelectAction(selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.first()));
}

void CPgShortcuts::OnChangeKey() {
  if (selectedRow_ < 0) return;
  SetCaptureState(kCapturing);
  // The click left the focus on the button; the list takes it back for the time of the capture.
  list_->setFocus();
}

void CPgShortcuts::OnRemoveKey() {
  if (selectedRow_ < 0 || KeyText(selectedRow_).empty()) return;
  SetKeyText(selectedRow_, "");
  // A default HotKey stands for no key. The row was cleared just before, so the state change at
  // the end finds it empty and disables Remove.
  working_->hotKeys[static_cast<size_t>(selectedRow_)] = HotKey{};
  SetModified(true);
  SetCaptureState(kActionSelected);
}

// Compares whole shown texts and includes the row being captured. "Ctrl+Shift+" therefore does not
// clash with "Ctrl+Shift+F9", but a press that repeats what its own row already shows does count
// as used.
bool CPgShortcuts::IsKeyTextUsed(const std::string& text) const {
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    if (KeyText(row) == text) return true;
  }
  return false;
}

// Returning true keeps the event from its widget. Other events, such as mouse clicks, still pass
// during a capture, so the user can pick another row or press Remove.
bool CPgShortcuts::eventFilter(QObject* watched, QEvent* event) {
  if (captureState_ == kCapturing && selectedRow_ >= 0) {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // No shortcut, mnemonic or default button acts on a key that is being captured.
        event->accept();
        return true;
      case QEvent::KeyPress: return OnCaptureKey(static_cast<QKeyEvent&>(*event), true);
      case QEvent::KeyRelease: return OnCaptureKey(static_cast<QKeyEvent&>(*event), false);
      default: break;
    }
  }
  return COptionsPage::eventFilter(watched, event);
}

// For Ctrl, then A: the first press shows "Ctrl+" and leaves lastKey_ at 0, the second shows
// "Ctrl+A" and sets lastKey_. The first release, of whichever key, then stores pressedKey_ and
// ends the capture. Events are consumed on every path, so Escape does not reach the sheet and
// close it.
bool CPgShortcuts::OnCaptureKey(const QKeyEvent& event, bool pressed) {
  const size_t action = static_cast<size_t>(list_->topLevelItem(selectedRow_)->data(0, Qt::UserRole).toInt());
  if (pressed) {
    if (event.key() == Qt::Key_Escape) {
      SetKeyText(selectedRow_, savedText_);
      SetCaptureState(kActionSelected);
      return true;
    }
    const uint32_t key = VirtualKeyOfEvent(event);
    const uint32_t modifiers = HotKeyModifiersOfEvent(event);
    // lastKey_ only records that a key other than a modifier was pressed; the value to store is in
    // pressedKey_.
    if (key != 0 && key != kVirtualShift && key != kVirtualCtrl && key != kVirtualAlt) lastKey_ = key;
    // What the stored form keeps of the keys (a key without a name is left out); the row shows it
    // in the user's words.
    const HotKey pressed = HotKeyFromText(HotKeyToText(key, modifiers));
    const std::string text = HotKeyShownText(pressed.key, pressed.modifiers);
    // A key in use ends the capture at the press, without storing: with "Alt+L" on Listen,
    // pressing it for another action brings that row's old text back.
    if (IsKeyTextUsed(text)) {
      SetKeyText(selectedRow_, savedText_);
      SetCaptureState(kActionSelected);
      return true;
    }
    SetKeyText(selectedRow_, text);
    pressedKey_ = pressed;
    return true;
  }
  if (lastKey_ != 0) {
    working_->hotKeys[action] = pressedKey_;
    SetModified(true);
    // Logged before the state change; the row still shows the captured key here.
    LogInfo("Shortcut of action %zu: %s", action, KeyText(selectedRow_).c_str());
  } else {
    // Only modifier keys were pressed: nothing was chosen, the key stays as it was.
    SetKeyText(selectedRow_, savedText_);
  }
  SetCaptureState(kActionSelected);
  return true;
}

}  // namespace vocilex
