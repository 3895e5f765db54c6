#pragma once
// "Edit Voice Effect": the dialog in which the user builds one voice effect from an effect, a
// filter and an equalizer plug-in. While it is open the chosen plug-ins run live in the effect
// test server, which also shows their editor windows; the dialog keeps those stacked along its
// right edge. OK copies the name, the plug-in names and the plug-ins' current parameter values
// into the entry. The dialog also imports plug-ins into the kind folders and deletes them (a
// plug-in that the running service uses cannot be deleted).
//
// GUI thread only. Plug-in code never runs in this process: loading, playing and the editor
// windows all happen in the test server.

#include <QDialog>
#include <QImage>
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "audio/base/error_box_owner.h"
#include "audio/config/ini_config.h"
#include "audio/config/voice_effect_info.h"

class QCheckBox;
class QDBusServiceWatcher;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace vocilex {

class CVocilexServer;

// Runs the dialog modally over `parent` (the voice effects page) for `entry`, the caller's copy
// of a voice effect (a new, empty one when isNew). True on OK: the entry then holds the result.
// The picture goes into the entry as soon as it is chosen, even when the dialog is cancelled.
// savedCfg is the saved record, workingCfg the options sheet's working one: deleting a plug-in
// takes it out of both and saves the saved record at once.
bool EditVoiceEffect(QWidget* parent, bool isNew, VoiceEffectInfo& entry, IniConfig& savedCfg, IniConfig& workingCfg);

class CEditEffect : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 137;
  static constexpr int kKinds = 3;  // effect, filter, equalizer

  CEditEffect(QWidget* parent, bool isNew, VoiceEffectInfo* entry, IniConfig* savedCfg, IniConfig* workingCfg,
              CVocilexServer& server);
  ~CEditEffect() override;

  // Stacks the plug-in editor windows along the dialog's right edge: effect, filter, equalizer.
  void ArrangeEditors();

  // The controls of one plug-in kind; useBox is null for the effect kind, which is always on.
  struct KindControls {
    QListWidget* list = nullptr;
    QPushButton* use = nullptr;
    QPushButton* import = nullptr;
    QPushButton* remove = nullptr;
    QLabel* inUse = nullptr;
    QCheckBox* useBox = nullptr;
  };
  const KindControls& Kind(int kind) const { return kinds_[static_cast<size_t>(kind)]; }
  QLineEdit* NameEdit() const { return name_; }
  QLabel* PicturePreview() const { return preview_; }
  QPushButton* OkButton() const { return ok_; }
  // The dialog has loaded the entry's plug-ins and started the live test.
  bool Started() const { return started_; }
  // A plug-in load is on its way to the test server or waits for it.
  bool LoadPending() const { return loadRunning_ || !loads_.empty(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void accept() override;
  void done(int result) override;

 private:
  void BuildControls();
  QWidget* BuildKindGroup(int kind);
  void OnInitDialog();
  void FinishOpening();
  void UpdateVstList(int kind);
  void UpdateControls();
  // Loads the kind's plug-in into the live test (an empty name only unloads it), with the
  // stored values when given, and opens its editor. Loads run one after the other without
  // blocking the dialog: the test server may hold a load open while it shows a box about the
  // plug-in's fault. The plug-in shows as used once it has loaded.
  void ConfigEffect(int kind, const std::string& name, const std::vector<VstParam>* values);
  void RunNextLoad();
  struct LoadRequest;
  void OnLoaded(const LoadRequest& request, const std::string& path, uint32_t error);
  void OnUse(int kind);
  void OnUseBox(int kind);
  void OnImport(int kind);
  bool VstImport(int kind, const std::string& path);
  void OnDelete(int kind);
  bool VstDelete(int kind, const std::string& name);
  // Whether one of the running service's effect slots uses the plug-in (then says so).
  bool IsInServiceUse(int kind, const std::string& name);
  // The live test lets go of the plug-in when it plays there.
  void ReleaseFromLiveTest(int kind, const std::string& name);
  void OnSetPicture();
  void UpdatePicPreview();
  void OnTestServerGone();
  void RestartLiveTest();
  void StopLiveTest();
  void ScheduleArrange();
  bool KindEnabled(int kind) const;
  std::string InUseName(int kind) const;
  WindowHandle OwnerHandle();

  VoiceEffectInfo* entry_;
  IniConfig* savedCfg_;
  IniConfig* workingCfg_;
  CVocilexServer& server_;
  bool isNew_;
  std::string nameAtOpen_;
  QImage previewImage_;
  bool started_ = false;
  bool opening_ = false;
  bool stopped_ = false;
  bool askingRestart_ = false;
  // The opening waits for the entry's plug-ins before it starts the live test.
  bool finishAfterLoads_ = false;

  struct LoadRequest {
    int kind;
    std::string name;
    bool withValues;
    std::vector<VstParam> values;
  };
  std::deque<LoadRequest> loads_;
  bool loadRunning_ = false;

  QLineEdit* name_ = nullptr;
  QLabel* nameTooLong_ = nullptr;
  QLabel* preview_ = nullptr;
  QPushButton* setPicture_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::array<KindControls, kKinds> kinds_{};
  QDBusServiceWatcher* testServerWatcher_ = nullptr;
  QTimer* arrangeTimer_ = nullptr;
  QWidget* sheetWindow_ = nullptr;
};

}  // namespace vocilex
