/*
 * Lists the voice effects, assigns them to three slots, opens the editor for them and plays a
 * selected one through the test server. Edits go to working_ and are marked with SetModified; the
 * test level alone is saved at once. Selection changes run through OnSelectEffetct, which stops
 * the running test before it may start the next. A test loads its plug-ins one after another
 * without blocking the page, then plays after a short delay. testGeneration_ tells late answers
 * and timers that their test is over, and loadRunning_ keeps the page from waiting on a busy
 * server.
 */
#include "gui/options/effects_page/effects_page.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "audio/base/error_texts.h"
#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/text_format.h"
#include "gui/common/message_boxes.h"
#include "gui/common/word_eliding_delegate.h"
#include "gui/options/data_files/dialog_texts.h"
#include "gui/options/effect_editor/effect_editor.h"
#include "gui/shell/vocilex_server_client.h"

namespace vocilex {
namespace {

constexpr unsigned kSlotCaptionIds[3] = {1138, 1140, 1142};
constexpr unsigned kTakeIds[3] = {1025, 1034, 1037};
// This number also becomes the button's object name, by which the dialog screenshot program finds
// it.
constexpr unsigned kTestId = 1028;
constexpr unsigned kEditId = 1030;
constexpr unsigned kNewId = 1032;
constexpr unsigned kDeleteId = 1035;
constexpr unsigned kListenAlwaysId = 1130;
constexpr unsigned kListenOnlyId = 1131;
constexpr unsigned kUsedCaption = 9001;
constexpr unsigned kAvailableCaption = 9002;
constexpr unsigned kListenCaption = 9003;
constexpr unsigned kUsedVstCaption = 9004;
constexpr unsigned kStrName = 258;
constexpr unsigned kStrVstPlugIns = 263;
constexpr unsigned kStrNoEffectVst = 212;
constexpr unsigned kStrDeleteEffect = 218;
constexpr unsigned kStrLoadError = 266;
// The plug-ins get a moment to settle in the test server before it plays.
constexpr int kTestStartDelayMs = 500;
constexpr int kRowHeight = 24;
constexpr int kPlugInsColumnWidth = 140;

bool RunEditorDialog(CPgEffects& page, VoiceEffectInfo& entry, bool isNew) {
  return EditVoiceEffect(&page, isNew, entry, page.OptionsSheet().SavedConfig(), page.OptionsSheet().WorkingConfig());
}

// One editor function shared by the pages, created at first use. It is returned by reference so
// that SetEffectEditor can replace it.
EffectEditorFunction& EffectEditor() {
  static EffectEditorFunction editor = RunEditorDialog;
  return editor;
}

QString Text(unsigned control) { return DialogText(CPgEffects::kDialogId, control); }

// The plug-ins of a voice effect as the list shows them: effect, filter, equalizer, the
// missing ones left out.
std::string PlugInList(const VoiceEffectInfo& effect) {
  std::string joined;
  for (const VstSlotInfo* slot : {&effect.effect, &effect.filter, &effect.equalizer}) {
    if (slot->vst.empty()) continue;
    // The comma goes in front of later names, so a skipped slot leaves no gap: effect "A" and
    // equalizer "C" without a filter give "A, C".
    if (!joined.empty()) joined += ", ";
    joined += slot->vst;
  }
  return joined;
}

QLabel* SectionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text.toUpper(), parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  label->setFont(font);
  // Secondary text, in whatever palette the sheet brings.
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

}  // namespace

// An empty function brings back the built-in dialog, so EffectEditor() can be called without a
// check.
void SetEffectEditor(EffectEditorFunction editor) {
  EffectEditor() = editor ? std::move(editor) : EffectEditorFunction(RunEditorDialog);
}

CPgEffects::CPgEffects(COptionsSheet& sheet) : COptionsPage(sheet, kDialogId, DialogText(kDialogId, 0)) {
  BuildControls();
}

CPgEffects::~CPgEffects() {
  // A load on its way holds the server: the page lets go of it without waiting for an answer.
  if (loadRunning_) GetServer().TestStopAndUnLoadAllNoWait();
  // Waits for the server's answer just when no load is outstanding; with one on its way, closing
  // the page would otherwise hang until the plug-in has loaded.
  GetServer().TestCloseObject(loadRunning_ ? CVocilexServer::Wait::kNo : CVocilexServer::Wait::kYes);
}

void CPgEffects::BuildControls() {
  auto* used = new QGroupBox(Text(kUsedCaption), this);
  auto* slotGrid = new QGridLayout(used);
  slotGrid->setHorizontalSpacing(8);
  slotGrid->setVerticalSpacing(4);
  for (int slot = 0; slot < 3; ++slot) {
    const size_t i = static_cast<size_t>(slot);
    QLabel* caption = SectionLabel(Text(kSlotCaptionIds[i]), used);
    if (slot > 0) caption->setContentsMargins(0, 10, 0, 0);
    // Slot n has its caption in row 2n across both columns, and its name field and button in row
    // 2n + 1. Slot 2 therefore uses rows 4 and 5.
    slotGrid->addWidget(caption, slot * 2, 0, 1, 2);
    slotNames_[i] = new QLabel(used);
    slotNames_[i]->setMinimumWidth(170);
    // A sunken field in the colours of the sheet's palette, light or dark.
    slotNames_[i]->setFrameShape(QFrame::StyledPanel);
    slotNames_[i]->setFrameShadow(QFrame::Sunken);
    slotNames_[i]->setBackgroundRole(QPalette::Base);
    slotNames_[i]->setForegroundRole(QPalette::Text);
    slotNames_[i]->setAutoFillBackground(true);
    slotNames_[i]->setMargin(5);
    takeButtons_[i] = new QPushButton(Text(kTakeIds[i]), used);
    takeButtons_[i]->setFixedWidth(44);
    takeButtons_[i]->setObjectName(QString::number(kTakeIds[i]));
    slotGrid->addWidget(slotNames_[i], slot * 2 + 1, 0);
    slotGrid->addWidget(takeButtons_[i], slot * 2 + 1, 1);
    connect(takeButtons_[i], &QPushButton::clicked, this, [this, slot] { OnTake(slot); });
  }
  // Row 6 is the first one below the three slots; it takes the spare height and keeps them
  // together at the top.
  slotGrid->setRowStretch(6, 1);

  auto* available = new QGroupBox(Text(kAvailableCaption), this);
  list_ = new QTreeWidget(available);
  list_->setObjectName("effects");
  list_->setColumnCount(2);
  list_->setHeaderLabels(
      {QString::fromStdString(GetResString(kStrName)), QString::fromStdString(GetResString(kStrVstPlugIns))});
  list_->header()->setSectionsClickable(false);
  list_->header()->setStretchLastSection(false);
  // The names take the room the plug-ins leave; a name that still must be cut keeps what tells
  // it from the others (a number at its end, say), and shows in whole as tool tip.
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->setColumnWidth(1, kPlugInsColumnWidth);
  list_->setItemDelegate(new WordElidingDelegate(list_));
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setMinimumSize(300, 200);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnListSelectionChanged(); });

  new_ = new QPushButton(Text(kNewId), available);
  edit_ = new QPushButton(Text(kEditId), available);
  delete_ = new QPushButton(Text(kDeleteId), available);
  test_ = new QPushButton(Text(kTestId), available);
  test_->setCheckable(true);
  test_->setObjectName(QString::number(kTestId));
  connect(new_, &QPushButton::clicked, this, [this] { OnBnClickedNew(); });
  connect(edit_, &QPushButton::clicked, this, [this] { OnBnClickedEdit(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnBnClickedDel(); });
  // clicked reports the button's new state and is not sent by setChecked, so the page can switch
  // the button off without coming back here.
  connect(test_, &QPushButton::clicked, this, [this](bool on) { OnBnClickedTest(on); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
    // A double click follows the Edit button's state and so cannot open the editor while a load is
    // running.
    if (edit_->isEnabled()) OnBnClickedEdit();
  });

  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(new_);
  listButtons->addWidget(edit_);
  listButtons->addWidget(delete_);
  listButtons->addStretch(1);
  listButtons->addWidget(test_);
  auto* availableLayout = new QVBoxLayout(available);
  availableLayout->addWidget(list_, 1);
  availableLayout->addLayout(listButtons);

  // Kept hidden: the level of the test and the selected effect's plug-ins.
  testLevel_ = new QSlider(Qt::Horizontal, this);
  testLevel_->setRange(0, 100);
  testLevel_->hide();
  connect(testLevel_, &QSlider::valueChanged, this, [this](int level) { ChangeMonitorLvl(level); });
  auto* usedVstCaption = new QLabel(Text(kUsedVstCaption), this);
  usedVstCaption->hide();
  usedVst_ = new QLabel(this);
  usedVst_->hide();

  auto* listen = new QGroupBox(Text(kListenCaption), this);
  listenAlways_ = new QRadioButton(Text(kListenAlwaysId), listen);
  listenOnly_ = new QRadioButton(Text(kListenOnlyId), listen);
  auto* listenGroup = new QButtonGroup(listen);
  listenGroup->addButton(listenAlways_);
  listenGroup->addButton(listenOnly_);
  auto* listenLayout = new QHBoxLayout(listen);
  listenLayout->addWidget(listenAlways_);
  listenLayout->addSpacing(16);
  listenLayout->addWidget(listenOnly_);
  listenLayout->addStretch(1);
  connect(listenAlways_, &QRadioButton::clicked, this, [this] { OnBnClickedListenAlways(); });
  connect(listenOnly_, &QRadioButton::clicked, this, [this] { OnBnClickedListenOnly(); });

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  top->addWidget(used);
  top->addWidget(available, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(12);
  layout->addLayout(top, 1);
  layout->addWidget(listen);
}

bool CPgEffects::OnInitDialog() {
  {
    // Without the blocker, setValue could reach ChangeMonitorLvl and write the settings to disk
    // just because the page was opened.
    const QSignalBlocker quiet(testLevel_);
    testLevel_->setValue(working_->testVolVEff);
  }
  OnSelectEffetct(-1);
  GetServer().TestReloadObject(WindowHandle(winId()));
  return true;
}

// Fills the page from working_ again whenever it comes to the front; the list is rebuilt, so the
// earlier selection is gone. Checking a radio button from code sends no clicked signal and does
// not mark the sheet as modified.
bool CPgEffects::OnSetActive() {
  LogInfo("Page: CPgEffects");
  GuiUpdateEffectList();
  for (int slot = 0; slot < 3; ++slot) SetSlotLabel(slot, working_->effectNames[static_cast<size_t>(slot)]);
  (working_->listen != kListenAlways ? listenOnly_ : listenAlways_)->setChecked(true);
  return COptionsPage::OnSetActive();
}

bool CPgEffects::OnKillActive() {
  TestStop();
  UncheckTest();
  // TestStop leaves testing_ as it is. If it stayed on, the answer of a load still running could
  // start a new test on the hidden page.
  testing_ = false;
  return COptionsPage::OnKillActive();
}

// Ends the current try but leaves testing_ and the button alone, so that a change of selection can
// go on with the next effect. It also restores the monitor, so code that wants the monitor off
// must call MonitorOff after this.
void CPgEffects::TestStop() {
  LogInfo("CPgEffects::TestStop");
  // Makes pending answers and timers stale. A load begun at generation 7 finds 8 when it returns
  // and does not go on to play.
  ++testGeneration_;
  CVocilexServer& server = GetServer();
  if (loadRunning_) {
    // The server takes these once the load it holds has returned; the page does not wait.
    server.TestStopAndUnLoadAllNoWait();
  } else {
    server.TestStop();
    server.TestVeUnLoadAll();
  }
  sheet_.MonitorRestore();
}

void CPgEffects::UpdateServerButtons() {
  // New and Edit open the effect editor, which talks to the server at once. Edit also needs a
  // selected effect, as Delete does.
  new_->setEnabled(!loadRunning_);
  // Delete's enabled state serves as the record that an effect is selected, so it must be set
  // before this runs.
  edit_->setEnabled(!loadRunning_ && delete_->isEnabled());
}

void CPgEffects::GuiUpdateEffectList() {
  // Called by hand because the blocker below keeps clear() from reporting the lost selection. It
  // also stops a running test and switches the test mode off.
  OnSelectEffetct(-1);
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (const VoiceEffectInfo& effect : working_->voiceEffects) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::fromStdString(effect.name));
    item->setText(1, QString::fromStdString(PlugInList(effect)));
    item->setToolTip(0, item->text(0));
    item->setToolTip(1, item->text(1));
    // The zero width has no effect on the columns, which are sized by the header; the hint is
    // there for the row height.
    item->setSizeHint(0, QSize(0, kRowHeight));
  }
}

int CPgEffects::SelectedIndex() const {
  const auto selected = list_->selectedItems();
  return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

std::string CPgEffects::SelectedName() const {
  const auto selected = list_->selectedItems();
  return selected.isEmpty() ? std::string() : selected.front()->text(0).toStdString();
}

void CPgEffects::OnListSelectionChanged() { OnSelectEffetct(SelectedIndex()); }

// Brings the buttons, the hidden plug-in label and the test in line with row n, where -1 means no
// selection. It does not change the selection in the list itself.
void CPgEffects::OnSelectEffetct(int n) {
  LogTrace("nEffect=%d", n);
  TestStop();
  const bool any = n >= 0;
  for (QPushButton* take : takeButtons_) take->setEnabled(any);
  test_->setEnabled(any);
  delete_->setEnabled(any);
  edit_->setEnabled(any);
  // Must follow the setEnabled calls, because it takes Edit back while a load is running: with row
  // 2 chosen during a load, Delete is on and Edit stays off until the answer comes.
  UpdateServerButtons();
  if (any) {
    const QTreeWidgetItem* item = list_->topLevelItem(n);
    usedVst_->setText(item != nullptr ? item->text(1) : QString());
    // With the test mode on, moving through the list plays the newly selected effect without
    // another click.
    if (testing_ && item != nullptr) TestStart(item->text(0).toStdString());
  } else {
    usedVst_->clear();
    testing_ = false;
    UncheckTest();
  }
}

void CPgEffects::OnBnClickedTest(bool on) {
  // Set before anything else, since the answer of an outstanding load reads it to decide whether
  // to try the current selection.
  testing_ = on;
  const std::string name = SelectedName();
  if (on && SelectedIndex() >= 0) {
    TestStart(name);
  } else {
    TestStop();
  }
}

// Looks the effect up by name in working_ and starts the chain of loads. An effect without an
// effect plug-in is refused with a message, even if it has a filter or an equalizer; the test mode
// stays on, so choosing another effect tries that one.
void CPgEffects::TestStart(const std::string& name) {
  const int found = working_->FindVoiceEffect(name);
  if (found < 0) {
    TestStop();
    return;
  }
  const VoiceEffectInfo entry = working_->voiceEffects[static_cast<size_t>(found)];
  if (entry.effect.vst.empty()) {
    const std::string text = FillResString(kStrNoEffectVst, {name});
    VcxMessageBox(WindowHandle(winId()), mb::kIconWarning, "%s", text.c_str());
    return;
  }
  // The selection made while a load is on its way is tried once that load has answered.
  if (loadRunning_) return;
  TestLoad(kVstEffect, entry, testGeneration_);
}

void CPgEffects::TestLoad(int kind, const VoiceEffectInfo& entry, unsigned generation) {
  while (kind <= kVstEqualizer && entry.Slot(kind)->vst.empty()) ++kind;
  // Past the equalizer there is nothing left to load. With effect and equalizer set but no filter,
  // the effect's answer asks for the filter, the loop moves on to the equalizer, and the answer to
  // that ends here and plays.
  if (kind > kVstEqualizer) {
    TestPlayAfterSettling(generation);
    return;
  }
  const std::string path = GetVstPath(kind, entry.Slot(kind)->vst);
  if (path.empty()) {
    // No path means no request to the server; the failure takes the same way as a failed load, and
    // the chain ends.
    TestLoaded(kind, entry, path, static_cast<uint32_t>(VST_ERR_NOT_FOUND));
    return;
  }
  loadRunning_ = true;
  UpdateServerButtons();
  // The answer comes later, so entry and path are captured as copies: Delete stays enabled during
  // a load and may remove the effect from working_ meanwhile.
  GetServer().TestVeLoadAsync(kind, path, this, [this, kind, entry, path, generation](uint32_t error) {
    // Cleared before the rest, because TestStart returns at once while it is set, and TestStop
    // would choose the calls that do not wait.
    loadRunning_ = false;
    UpdateServerButtons();
    if (generation != testGeneration_) {
      // The test stopped meanwhile: what is selected now is tried, when the test is on.
      if (testing_ && SelectedIndex() >= 0) TestStart(SelectedName());
      return;
    }
    // The next plug-in is requested after this one has loaded and received its parameters. The
    // generation is handed on unchanged, so a stop at a later step still ends the chain.
    if (TestLoaded(kind, entry, path, error)) TestLoad(kind + 1, entry, generation);
  });
}

bool CPgEffects::TestLoaded(int kind, const VoiceEffectInfo& entry, const std::string& path, uint32_t error) {
  const VstSlotInfo& slot = *entry.Slot(kind);
  if (error != 0) {
    // One failed plug-in ends the try: what loaded before goes, nothing plays.
    TestStop();
    // TestStop does not clear this; left on, the next selection would start another test although
    // the button shows off.
    testing_ = false;
    UncheckTest();
    // The full path is shown if there is one, otherwise the bare plug-in name from the slot.
    const std::string text =
        FillResString(kStrLoadError, {path.empty() ? slot.vst : path, VcxVstErrorText(static_cast<int>(error))});
    LogError("%s", text.c_str());
    VcxMessageBox(WindowHandle(winId()), mb::kIconError, "%s", text.c_str());
    return false;
  }
  GetServer().TestVeSetParams(kind, slot.params);
  return true;
}

void CPgEffects::TestPlayAfterSettling(unsigned generation) {
  // The test server plays once the plug-ins have settled, unless the test stopped meanwhile.
  QTimer::singleShot(kTestStartDelayMs, this, [this, generation] {
    // Stopping 200 ms into the delay raises the generation, so the timer still fires at 500 ms but
    // starts nothing.
    if (generation != testGeneration_) return;
    // Stays off while the test plays; TestStop restores the monitor.
    COptionsSheet::MonitorOff();
    GetServer().TestStart();
  });
}

void CPgEffects::SetSlotLabel(int slot, const std::string& name) {
  slotNames_[static_cast<size_t>(slot)]->setText(QString::fromStdString(name));
}

void CPgEffects::UncheckTest() {
  // Keeps the change from sending toggled or other signals of the button. testing_ is not touched;
  // callers that end the test mode clear it themselves.
  const QSignalBlocker quiet(test_);
  test_->setChecked(false);
}

// Slots store the effect's name and not its row, which is why renaming and deleting have to update
// them. The take buttons are disabled without a selection, so there is a name to store here.
void CPgEffects::OnTake(int slot) {
  const std::string name = SelectedName();
  SetModified(true);
  OnUnTake(slot);
  working_->effectNames[static_cast<size_t>(slot)] = name;
  SetSlotLabel(slot, name);
}

// Empties the label and the stored name together but does not mark the sheet as modified; that is
// left to the callers.
void CPgEffects::OnUnTake(int slot) {
  SetSlotLabel(slot, std::string());
  working_->effectNames[static_cast<size_t>(slot)].clear();
}

void CPgEffects::OnBnClickedListenAlways() {
  SetModified(true);
  working_->listen = kListenAlways;
}

void CPgEffects::OnBnClickedListenOnly() {
  SetModified(true);
  working_->listen = kListenOnly;
}

void CPgEffects::OnBnClickedNew() {
  VoiceEffectInfo entry;
  UncheckTest();
  TestStop();
  OnSelectEffetct(-1);
  // Has to come after TestStop and OnSelectEffetct, as both restore the monitor.
  COptionsSheet::MonitorOff();
  // The new effect enters the list when the editor returns true; otherwise entry is dropped and
  // working_ stays as it was.
  if (EffectEditor()(*this, entry, true)) {
    working_->voiceEffects.push_back(entry);
    SetModified(true);
  }
  GuiUpdateEffectList();
  sheet_.MonitorRestore();
}

void CPgEffects::OnBnClickedEdit() {
  UncheckTest();
  TestStop();
  COptionsSheet::MonitorOff();
  // Read before the editor opens, because the slots are matched against the name the effect had
  // before a rename.
  const std::string oldName = SelectedName();
  const int found = working_->FindVoiceEffect(oldName);
  if (found >= 0) {
    // The editor works on a copy, so a cancelled edit leaves the effect and its slots unchanged.
    VoiceEffectInfo copy = working_->voiceEffects[static_cast<size_t>(found)];
    if (EffectEditor()(*this, copy, false)) {
      // Slots find their voice effect without regard to case, so they follow it alike.
      for (int slot = 0; slot < 3; ++slot) {
        std::string& slotName = working_->effectNames[static_cast<size_t>(slot)];
        if (slotName.empty() || !Utf8EqualsIgnoringCase(slotName, oldName)) continue;
        // With "Robot" renamed to "Alien", a slot holding "robot" becomes "Alien" too; empty slots
        // are skipped.
        slotName = copy.name;
        SetSlotLabel(slot, copy.name);
      }
      working_->voiceEffects[static_cast<size_t>(found)] = copy;
      SetModified(true);
    }
  }
  // Runs after a cancelled edit as well, so the page comes back with no effect selected and the
  // test mode off.
  GuiUpdateEffectList();
  sheet_.MonitorRestore();
}

void CPgEffects::OnBnClickedDel() {
  const std::string question = GetResString(kStrDeleteEffect);
  // An answer of No ends it here; other answers go on to delete.
  if (VcxMessageBox(WindowHandle(winId()), mb::kYesNo | mb::kIconQuestion, "%s", question.c_str()) == mb::kIdNo) return;
  const std::string name = SelectedName();
  const int found = working_->FindVoiceEffect(name);
  if (found >= 0) {
    working_->RemoveEffect(found);
    // Slots that name it in another case point at it too.
    for (int slot = 0; slot < 3; ++slot) {
      const std::string& slotName = working_->effectNames[static_cast<size_t>(slot)];
      // The label is compared along with the stored name, so a slot that still shows the deleted
      // effect is cleared even if its entry in working_ is already empty.
      const std::string label = slotNames_[static_cast<size_t>(slot)]->text().toStdString();
      if ((!slotName.empty() && Utf8EqualsIgnoringCase(slotName, name)) ||
          (!label.empty() && Utf8EqualsIgnoringCase(label, name))) {
        OnUnTake(slot);
      }
    }
  }
  GuiUpdateEffectList();
  OnSelectEffetct(-1);
  SetModified(true);
}

void CPgEffects::ChangeMonitorLvl(int level) {
  LogTrace("%s(%d)", "CPgEffects::ChangeMonitorLvl", level);
  // Limits the level to 0 to 100 before the narrowing cast; 130 becomes 100 and -5 becomes 0.
  const uint16_t volume = static_cast<uint16_t>(std::clamp(level, 0, 100));
  sheet_.Stream().SetVolume(volume);
  // Written at once from the saved record, so that other edits on the sheet wait for Apply.
  working_->testVolVEff = volume;
  // Both records get the level: saved_ because it is the one written now, working_ so that it does
  // not keep the old value.
  saved_->testVolVEff = volume;
  saved_->SaveMonitors();
}

}  // namespace vocilex
