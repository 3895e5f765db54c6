// popupshots <output folder>: opens, in the program's look, the wizard's playback device list
// (on a scripted sound card), the "already running" message box, the background page's import
// file dialog and the main window's effect slot menu (the real window on the program folder
// named by VOCILEX_HOME), and grabs each from the screen together with the window it belongs
// to: wizard-device-list.png, popup-message-box.png, popup-file-dialog.png,
// popup-effect-menu.png; and the box of the picture chooser's import of a file that is no
// picture: popup-picture-import.png. Run by scripts/popup-screenshots.sh on an X server of its
// own.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/config/ini_config.h"
#include "audio/engine/sound_devices.h"
#include "audio/engine/wave_driver_select.h"
#include "gui/common/dialog_look.h"
#include "gui/common/gui_seam.h"
#include "gui/common/message_boxes.h"
#include "gui/common/qt_translations.h"
#include "gui/options/data_files/data_files.h"
#include "gui/options/data_files/file_error_boxes.h"
#include "gui/options/data_files/picture_chooser.h"
#include "gui/options/sheet/options_sheet.h"
#include "gui/options/sound_pages/back_sounds_page.h"
#include "gui/options/wizard/first_start_wizard.h"
#include "gui/options/wizard/wizard_monitor_page.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "platform/wave/memory_wave_driver.h"

namespace {

using namespace vocilex;

void Settle(int ms = 400) {
  QTimer wait;
  wait.setSingleShot(true);
  wait.start(ms);
  while (wait.isActive()) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The screen around the windows, with a margin of the desktop behind them.
bool SaveScreen(QRect area, const std::string& path) {
  area.adjust(-16, -16, 16, 16);
  area = area.intersected(QGuiApplication::primaryScreen()->geometry());
  const bool saved = QGuiApplication::primaryScreen()
                         ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                         .save(QString::fromStdString(path));
  std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", path.c_str());
  return saved;
}

// Calls `open`, which runs a modal window or menu; once `find` sees it, `shoot` takes the
// picture and the window is closed, so that `open` returns.
bool WhileOpen(const std::function<void()>& open, const std::function<QWidget*()>& find,
               const std::function<bool(QWidget&)>& shoot) {
  bool shot = false;
  bool done = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* window = find();
    if (done || window == nullptr || !window->isVisible()) return;
    done = true;
    Settle();
    shot = shoot(*window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
      dialog->reject();
    } else {
      window->close();
    }
  });
  poll.start(50);
  open();
  return shot;
}

bool WizardDeviceList(const std::string& out) {
  wave::MemoryWaveDriver driver;
  wave::MixerState mixer;
  mixer.hasVolume = true;
  mixer.volume = 42000;
  driver.AddDevice(wave::Direction::Input, "USB Headset");
  for (const char* name : {"Built-in Audio Analog Stereo", "USB Headset", "HDMI / DisplayPort"}) {
    driver.AddDevice(wave::Direction::Output, name);
    driver.SetMixer(name, mixer);
  }
  for (const char* name : {kVirtualMicrophone, kVirtualOutput}) {
    driver.AddDevice(wave::Direction::Input, name);
    driver.AddDevice(wave::Direction::Output, name);
  }
  InstallWaveDriver(&driver);
  bool saved = false;
  {
    IniConfig config;
    config.input = "USB Headset";
    CVocilexWizard wizard(config, false, true);
    wizard.show();
    Settle();
    QComboBox* list = wizard.MonitorPage()->DeviceList();
    list->showPopup();
    Settle();
    saved = SaveScreen(wizard.frameGeometry().united(list->view()->window()->frameGeometry()),
                       out + "wizard-device-list.png");
    list->hidePopup();
  }
  InstallWaveDriver(nullptr);
  return saved;
}

bool MessageBoxShot(const std::string& out) {
  return WhileOpen([] { VcxInfoBox("%s", GetResString(159).c_str()); },
                   [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                   [&](QWidget& box) { return SaveScreen(box.frameGeometry(), out + "popup-message-box.png"); });
}

bool FileDialogShot(const std::string& out) {
  COptionsSheet sheet("Options", nullptr, 0);
  auto* page = new CPgBackSounds(sheet);
  sheet.AddPage(page);
  sheet.show();
  Settle();
  return WhileOpen([&] { page->findChild<QPushButton*>("import")->click(); },
                   [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                   [&](QWidget& dialog) { return SaveScreen(dialog.frameGeometry(), out + "popup-file-dialog.png"); });
}

bool EffectMenuShot(const std::string& out) {
  bool saved = false;
  StartupHooks hooks;
  hooks.wizard = [](IniConfig&) { return true; };
  hooks.runWindow = [&](CVocilexDlg& window) {
    Settle(1500);
    saved = WhileOpen([&] { emit window.Controls().effectConfigs[0]->clicked(); },
                      [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                      [&](QWidget& menu) {
                        return SaveScreen(window.frameGeometry().united(menu.frameGeometry()),
                                          out + "popup-effect-menu.png");
                      });
    window.OnExit();
  };
  RunVocilex({}, hooks);
  return saved;
}

// The chooser over the box that refuses a text file saved under a picture's name, as "Import..."
// shows it once the file dialog has given the file.
bool PictureImportBoxShot(const std::string& out) {
  QTemporaryDir folder;
  const std::string notes = folder.filePath("notes.bmp").toStdString();
  if (std::FILE* file = std::fopen(notes.c_str(), "w")) {
    std::fputs("shopping list\n", file);
    std::fclose(file);
  }
  IniConfig config;
  COpenPicDialog chooser(nullptr, &config);
  chooser.show();
  Settle();
  return WhileOpen(
      [&] {
        if (!ImportPicture(notes, ExistingFile::kReplace)) ShowLastFileError(WindowHandle(chooser.winId()));
      },
      [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
      [&](QWidget& box) {
        return SaveScreen(chooser.frameGeometry().united(box.frameGeometry()), out + "popup-picture-import.png");
      });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: popupshots <output folder>\n");
    return 2;
  }
  QApplication application(argc, argv);
  application.setApplicationName("Vocilex");
  application.setQuitOnLastWindowClosed(false);
  ApplyProgramLook();
  InstallGuiSeam(nullptr);  // boxes on the screen, as the program shows them
  const std::string out = std::string(argv[1]) + "/";
  InitDataFoldersFromExe();
  SetStringLanguage(DesktopStringLanguage());
  InstallQtTranslations(GetStringLanguage());
  LoadResStrings();
  bool ok = WizardDeviceList(out);
  ok = MessageBoxShot(out) && ok;
  ok = FileDialogShot(out) && ok;
  ok = PictureImportBoxShot(out) && ok;
  ok = EffectMenuShot(out) && ok;
  return ok ? 0 : 1;
}
