#pragma once
// The "Shortcut Keys" page: the 17 actions that can have a global hot key, with the key each
// has. The user selects an action, presses Change and then the keys; Escape cancels, Remove
// clears the key. The keys live in the working record until Apply; the main window grabs them.

#include <cstdint>
#include <string>

#include "audio/base/hot_key_text.h"
#include "gui/options/sheet/options_page.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vocilex {

class CPgShortcuts : public COptionsPage {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 106;

  enum CaptureState : uint32_t { kNoAction = 0, kActionSelected = 1, kCapturing = 2 };

  explicit CPgShortcuts(COptionsSheet& sheet);
  ~CPgShortcuts() override;

  bool OnInitDialog() override;
  // The action list takes the keyboard focus.
  bool OnSetActive() override;
  bool OnKillActive() override;
  void ShowHelp() override;

  // For tests and screenshots.
  QTreeWidget* ActionList() const { return list_; }
  QPushButton* ChangeButton() const { return change_; }
  QPushButton* RemoveButton() const { return remove_; }
  QLabel* PressKeysHint() const { return hint_; }
  CaptureState State() const { return captureState_; }
  // The key text shown in a row.
  std::string KeyText(int row) const;

  // The row texts of the actions, in action order.
  static QString ActionText(int action);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillActionList();
  void AddAction(const QString& text, int index);
  void SetCaptureState(CaptureState state);
  void SelectAction(int row);
  bool IsKeyTextUsed(const std::string& text) const;
  void SetKeyText(int row, const std::string& text);
  void FitKeyColumn();
  void OnActionChanged();
  void OnChangeKey();
  void OnRemoveKey();
  // A key event during a capture; true when it is consumed.
  bool OnCaptureKey(const QKeyEvent& event, bool pressed);

  QTreeWidget* list_;
  QPushButton* change_;
  QLabel* hint_;
  QPushButton* remove_;
  CaptureState captureState_ = kNoAction;
  int selectedRow_ = -1;
  std::string savedText_;
  uint32_t lastKey_ = 0;
  // The keys the row shows during a capture, as they are stored once released.
  HotKey pressedKey_;
  bool filtering_ = false;
};

}  // namespace vocilex
