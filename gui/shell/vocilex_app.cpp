#include "gui/shell/vocilex_app.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <algorithm>

#include "audio/base/file_helpers.h"
#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/config/crash_record.h"
#include "audio/config/ini_config.h"
#include "audio/config/settings_store.h"
#include "audio/config/text_language.h"
#include "audio/engine/sound_devices.h"
#include "audio/engine/virtual_sound_card.h"
#include "gui/common/help.h"
#include "gui/common/message_boxes.h"
#include "gui/common/qt_translations.h"
#include "gui/options/data_files/file_error_boxes.h"
#include "gui/options/wizard/first_start_wizard.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_server_client.h"
#include "gui/skin/main_window_skin.h"
#include "platform/ini/ini_file.h"
#include "service/dbus/bus_names.h"

namespace vocilex {
namespace {

constexpr unsigned kDriverMissingId = 157;
constexpr unsigned kInitErrorId = 158;
constexpr unsigned kAlreadyRunningId = 159;
constexpr unsigned kDefaultDeviceId = 160;
constexpr const char* kVirtualDevices[] = {"Vocilex Microphone", "Vocilex Output"};
constexpr char kGermanSkinFile[] = "./skins/german/Default.sdf";

void InitProgramFolders() {
  const std::string folder = SetCurrentDirToExeFolder();
  InitDataFolders(folder);
  PrepareCrashRecord();
}

// The first start speaks the language config.ini names, or else the desktop's, the main
// window's skin and the help included. A language that config.ini names already is the user's
// and stays; a skin and a help file that config.ini names stay as well (switching the language
// later leaves them), and so do ones other than the English defaults.
void ChooseFirstStartLanguage(IniConfig& config) {
  const std::string configured = ini::ReadText(config.configPath, "sys", "lang", "");
  const bool german = configured.empty() ? DesktopStringLanguage() == StringLanguage::German
                                         : StringLanguageOfCode(configured) == StringLanguage::German;
  if (configured.empty()) config.lang = german ? "de" : "en";
  const IniConfig defaults;
  const auto unnamed = [&](const char* key) { return ini::ReadText(config.configPath, "sys", key, "").empty(); };
  if (unnamed("helpFile") && config.helpFile == defaults.helpFile) {
    config.helpFile = german ? "vocilex_de.chm" : defaults.helpFile;
  }
  if (unnamed("skinFile") && config.skinFile == defaults.skinFile) {
    config.skinFile = german ? kGermanSkinFile : defaults.skinFile;
  }
}

// An installation switch as the only argument: true when the program must end.
bool HandleCommandLine(const std::vector<std::string>& arguments, CVocilexServer& server) {
  if (arguments.size() != 1) return false;
  std::string argument = arguments[0];
  std::transform(argument.begin(), argument.end(), argument.begin(), ::tolower);
  if (argument == "install") {
    server.Install();
  } else if (argument == "uninstall") {
    server.UnInstall();
  }
  return true;
}

enum class GuiName { kOwned, kTaken, kFailed };

// The bus name is this GUI's presence: the service watches it, a second GUI finds it taken.
GuiName AcquireGuiName() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return GuiName::kFailed;
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
      kGuiBusName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid()) return GuiName::kFailed;
  return reply.value() == QDBusConnectionInterface::ServiceRegistered ? GuiName::kOwned : GuiName::kTaken;
}

bool CheckSoundDriver() {
  LogPoint("CVocilexApp::InitInstance", "check virtual sound card driver...");
  EnsureVirtualSoundCard();
  for (const char* device : kVirtualDevices) {
    if (PaGetDevNByName(device, 2, nullptr) != 0) {
      VcxMessageBox(kNoOwnerWindow, mb::kIconError, TableText(kDriverMissingId).c_str(), device);
      return false;
    }
  }
  return true;
}

bool ShowWizard(const StartupHooks& hooks) {
  LogPoint("CVocilexApp::InitInstance", "wizard pages...");
  IniConfig config;
  config.LoadAll();
  if (config.wizard) return true;
  if (!(hooks.wizard ? hooks.wizard(config) : WizardStart(config))) return false;
  config.wizard = true;
  config.SaveSys();
  config.SaveSoundCards();
  return true;
}

int RunMainWindow(const StartupHooks& hooks) {
  LogPoint("CVocilexApp::InitInstance", "Show main dialog...");
  CVocilexDlg window(GetServer());
  QEventLoop loop;
  bool ended = false;
  QObject::connect(&window, &CVocilexDlg::finished, &loop, [&] {
    ended = true;
    loop.quit();
  });
  if (!window.OnInitDialog()) return 1;
  window.show();
  if (hooks.runWindow) {
    hooks.runWindow(window);
  } else if (!ended) {
    loop.exec();
  }
  return 0;
}

}  // namespace

int RunVocilex(const std::vector<std::string>& arguments, const StartupHooks& hooks) {
  InitProgramFolders();
  // What the settings store knew of the files belongs to an earlier run.
  SettingsStore::Instance().Forget();
  // The configuration is saved next: a file it has to leave as it is is named in the user's
  // language, config.ini's once it names one, else the desktop's, which the first start writes.
  UseConfiguredStringLanguage();
  InstallConfigFileErrorBoxes();
  {
    // Both files hold every key after the first start, even when start-up ends early.
    IniConfig config;
    config.LoadAll();
    ChooseFirstStartLanguage(config);
    config.Save();
    SetHelpFile(GetExeFolder() + config.helpFile);
    LogStart("vcx_cli.log", static_cast<unsigned>(std::max(0, config.logLevelCli)));
  }
  LogVersion("Vocilex");
  InstallQtTranslations(GetStringLanguage());
  LoadResStrings();
  CVocilexServer& server = GetServer();
  server.ReloadConfig();
  if (HandleCommandLine(arguments, server)) return 0;

  int result = 1;
  switch (AcquireGuiName()) {
    case GuiName::kFailed: VcxInfoBox("%s", TableText(kInitErrorId).c_str()); return 1;
    case GuiName::kTaken: VcxInfoBox("%s", TableText(kAlreadyRunningId).c_str()); return 1;
    case GuiName::kOwned: break;
  }
  PaLogSoundDevices();
  if (CheckSoundDriver()) {
    if (!SelectDefSndc()) VcxInfoBox("%s", TableText(kDefaultDeviceId).c_str());
    if (ShowWizard(hooks)) result = RunMainWindow(hooks);
  }
  QDBusConnection::sessionBus().interface()->unregisterService(kGuiBusName);
  return result;
}

}  // namespace vocilex
