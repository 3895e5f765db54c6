#pragma once
// "Voice Effects", the first options page: the defined voice effects of the working record,
// the three voice-effect slots of the main window and its hot keys, new/edit/delete through the
// effect editor, a live try of the selected effect through the effect test server, and when the
// user hears their own voice while on air.
//
// Everything goes into the working record and is saved by Apply, except the hidden test level,
// which is written at once. GUI thread only.

#include <array>
#include <functional>
#include <string>

#include "audio/config/voice_effect_info.h"
#include "gui/options/sheet/options_page.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTreeWidget;

namespace vocilex {

class CPgEffects;

// Runs the effect editor on `entry` (an empty one when isNew) over the page's sheet records;
// true after OK, with the entry as the user left it. The effect editor dialog unless another
// one is set (tests); nullptr restores the dialog.
using EffectEditorFunction = std::function<bool(CPgEffects& page, VoiceEffectInfo& entry, bool isNew)>;
void SetEffectEditor(EffectEditorFunction editor);

class CPgEffects : public COptionsPage {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 107;

  explicit CPgEffects(COptionsSheet& sheet);
  ~CPgEffects() override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;

  COptionsSheet& OptionsSheet() { return sheet_; }

  // The commands, as the controls trigger them (public for tests and the screenshot).
  void OnTake(int slot);
  void OnBnClickedTest(bool on);
  void OnBnClickedNew();
  void OnBnClickedEdit();
  void OnBnClickedDel();
  void OnBnClickedListenAlways();
  void OnBnClickedListenOnly();
  void ChangeMonitorLvl(int level);

  // Controls, for tests.
  QTreeWidget* List() const { return list_; }
  QLabel* SlotLabel(int slot) const { return slotNames_[static_cast<size_t>(slot)]; }
  QPushButton* TakeButton(int slot) const { return takeButtons_[static_cast<size_t>(slot)]; }
  QPushButton* NewButton() const { return new_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* TestBox() const { return test_; }
  QRadioButton* ListenAlways() const { return listenAlways_; }
  QRadioButton* ListenOnly() const { return listenOnly_; }
  QLabel* UsedVst() const { return usedVst_; }
  bool Testing() const { return testing_; }
  // A plug-in of the tried effect is on its way into the test server.
  bool LoadPending() const { return loadRunning_; }

 private:
  void BuildControls();
  void GuiUpdateEffectList();
  void OnListSelectionChanged();
  void OnSelectEffetct(int n);
  int SelectedIndex() const;
  std::string SelectedName() const;
  void TestStart(const std::string& name);
  // Loads the entry's plug-ins one after the other from `kind` on without blocking the page:
  // the test server may hold a load open while it shows a box about the plug-in's fault. The
  // test plays once all have loaded; the first failure ends it.
  void TestLoad(int kind, const VoiceEffectInfo& entry, unsigned generation);
  // Takes the answer of one load; false after a failure, which it has shown.
  bool TestLoaded(int kind, const VoiceEffectInfo& entry, const std::string& path, uint32_t error);
  void TestPlayAfterSettling(unsigned generation);
  void TestStop();
  void UpdateServerButtons();
  void OnUnTake(int slot);
  void SetSlotLabel(int slot, const std::string& name);
  void UncheckTest();

  bool testing_ = false;
  // Counts test stops, so that a test start still waiting for its plug-ins is dropped.
  unsigned testGeneration_ = 0;
  bool loadRunning_ = false;

  std::array<QLabel*, 3> slotNames_{};
  std::array<QPushButton*, 3> takeButtons_{};
  QTreeWidget* list_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* test_ = nullptr;  // a push-like check box
  QRadioButton* listenAlways_ = nullptr;
  QRadioButton* listenOnly_ = nullptr;
  QSlider* testLevel_ = nullptr;
  QLabel* usedVst_ = nullptr;
};

}  // namespace vocilex
