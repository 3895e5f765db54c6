#pragma once
// The options page "Background": fills the three background-sound slots of the working record
// from the files of backsounds/, gives each slot a description, imports and deletes sound files
// and previews the selected one through the sheet's test stream. Slot changes wait for Apply;
// deleting a file updates config.ini and the service at once. GUI thread only.

#include <array>
#include <string>

#include "audio/base/error_box_owner.h"
#include "gui/options/sheet/options_page.h"
#include "gui/options/sound_pages/sound_preview.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

namespace vocilex {

class CPgBackSounds : public COptionsPage {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 108;

  explicit CPgBackSounds(COptionsSheet& sheet);

  bool OnInitDialog() override;
  void OnTestStreamEnded() override;

  // Deletes the sound file and takes it out of every slot of both records, config.ini and
  // the service. False (after the message) when the file could not be deleted.
  bool DeleteBackSound(const std::string& file);
  // Imports a sound file into the folder, asking before it replaces one of the same name.
  // False when nothing was imported because of a fault or because it is the folder's own file.
  bool ImportSound(const std::string& path);

 private:
  WindowHandle Owner() { return WindowHandle(window()->winId()); }
  void GuiUpdateSoundList();
  void OnTake(int slot);
  void OnUnTake(int slot);
  void OnDescriptionEdited(int slot, const QString& text);
  void OnTestClicked();
  void ChangeMonitorLvl(int level);
  void OnBnClickedDelete();
  void OnBnClickedImport();
  // Empties the slots of both records that hold `file`, in config.ini and the service.
  void ClearSlotsUsing(const std::string& file);
  // The selected item's file name with its extension; empty without a selection.
  std::string SelectedFile() const;

  QListWidget* list_ = nullptr;
  std::array<QLabel*, 3> slotFiles_{};
  std::array<QLineEdit*, 3> descriptions_{};
  QPushButton* test_ = nullptr;
  QSlider* level_ = nullptr;
  SoundPreview preview_;
};

}  // namespace vocilex
