#pragma once
// The options page "Fun Sounds": the sound files of emoticsounds/ as a tree of groups (folders,
// any depth) and the fun sounds in use, one row per fun-sound slot of the main window. The user
// takes sounds into the used list, renames and removes them, previews them through the sheet's
// test stream, creates and deletes groups and imports and deletes sound files. The used list is
// the working record's fun sounds, saved by Apply; deleting a file also takes it out of
// config.ini and the service at once. GUI thread only.

#include <string>

#include "audio/base/error_box_owner.h"
#include "gui/options/sheet/options_page.h"
#include "gui/options/sound_pages/sound_preview.h"
#include "gui/options/sound_pages/used_fun_sounds.h"

class QPushButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

namespace vocilex {

class CPgEmotics : public COptionsPage {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 134;

  // maxFunSounds: how many fun sounds the main window's list holds (-1 = no limit).
  CPgEmotics(COptionsSheet& sheet, int maxFunSounds);

  bool OnInitDialog() override;
  void OnTestStreamEnded() override;

  // Rebuilds the working record's fun sounds from the used rows.
  virtual void SaveUsedList();

  // Deletes the file (relative to emoticsounds/, extension included) and every use of it.
  // False (after the message) when the file could not be deleted.
  bool DeleteSoundFile(const std::string& relativeFile);
  // Imports a sound file into the group ("" or "A\\B"), asking before it replaces one of the
  // same name. False when nothing was imported.
  bool ImportFunSound(const std::string& source, const std::string& group, const std::string& fileName);
  // Ends the label edit of a new group: creates its folder, or drops the item.
  void OnGroupLabelEdited(QTreeWidgetItem* item, const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WindowHandle Owner() { return WindowHandle(window()->winId()); }
  // Adds the groups and sounds below folder to parent; whether a sound was found.
  bool FillGroupTree(const std::string& folder, QTreeWidgetItem* parent);
  void RefillGroupTree();
  // The texts of the item and its groups joined with "\\" (a sound without extension).
  std::string GetItemPath(const QTreeWidgetItem* item) const;
  void ChangeMonitorLvl(int value);
  void OnTestClicked();
  void OnUsedLabelEdited(int row, const QString& text);
  void OnUsedSelectionChanged();
  void OnDeleteUsed();
  void OnTakeSound();
  void OnTreeSelChanged();
  void OnNewGroup();
  void OnDeleteAvailable();
  void OnImport();
  // Everything DeleteSoundFile does after the file itself is gone.
  void ForgetSoundFile(const std::string& relativeFile);
  void SetUsedRow(int row, const UsedFunSound& sound);
  UsedFunSound UsedRow(int row) const;
  int SelectedUsedRow() const;
  QTreeWidgetItem* SelectedSoundItem() const;

  QTreeWidget* used_ = nullptr;
  QTreeWidget* available_ = nullptr;
  QPushButton* deleteUsed_ = nullptr;
  QPushButton* test_ = nullptr;
  QPushButton* take_ = nullptr;
  QSlider* level_ = nullptr;
  // The new group whose name is being edited, if any.
  QTreeWidgetItem* newGroup_ = nullptr;
  SoundPreview preview_;
  int maxFunSounds_;
  bool fillingUsed_ = false;
};

}  // namespace vocilex
