/*
 * Sets up the devices of a record, asking only for what cannot be settled without the user.
 * WizardStart lists the devices, writes sole ones straight into the record and passes the open
 * questions to ShowWizard, which builds the dialog and turns its result into a bool. The dialog
 * tells its pages when they become active and when they are left, since the microphone page
 * records only in between.
 */
#include "gui/options/wizard/first_start_wizard.h"

#include <QKeySequence>
#include <QShortcut>
#include <string>
#include <vector>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "audio/config/ini_config.h"
#include "gui/common/message_boxes.h"
#include "gui/options/wizard/find_mic_line.h"
#include "gui/options/wizard/wizard_device_list.h"
#include "gui/options/wizard/wizard_input_page.h"
#include "gui/options/wizard/wizard_look.h"
#include "gui/options/wizard/wizard_monitor_page.h"

namespace vocilex {
namespace {

constexpr unsigned kWizardTitleId = 238;
constexpr unsigned kNoDevicesId = 240;
constexpr unsigned kWizardWidth = 560;
constexpr unsigned kWizardHeight = 420;

}  // namespace

CVocilexWizard::CVocilexWizard(IniConfig& config, bool showInput, bool showPlayback, QWidget* parent)
    : QWizard(parent) {
  setWindowTitle(QString::fromStdString(GetResString(kWizardTitleId)));
  setWizardStyle(QWizard::ModernStyle);
  setOptions(QWizard::NoBackButtonOnStartPage | QWizard::HaveHelpButton);
  ApplyWizardLook(*this);
  resize(kWizardWidth, kWizardHeight);
  if (showInput) {
    input_ = new CPgWzInput(config, this);
    addPage(input_);
  }
  if (showPlayback) {
    monitor_ = new CPgWzMonitor(config, this);
    addPage(monitor_);
  }
  connect(this, &QWizard::currentIdChanged, this, [this](int id) { OnCurrentPageChanged(id); });
  connect(this, &QWizard::helpRequested, this, [this] { ShowHelp(); });
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [this] { ShowHelp(); });
}

CVocilexWizard::~CVocilexWizard() {
  // The pages stop their sound before any widget goes.
  if (input_) input_->OnLeave();
  // Child pages are destroyed later, by the QWizard base, so both pointers are still valid here.
  if (monitor_) monitor_->OnWizardBack();
}

// The signal brings only the new id, so currentId_ keeps the old one; -1 means no page. The page
// left is told first, before the page entered starts.
void CVocilexWizard::OnCurrentPageChanged(int id) {
  QWizardPage* left = currentId_ == -1 ? nullptr : page(currentId_);
  QWizardPage* entered = id == -1 ? nullptr : page(id);
  currentId_ = id;
  // Next and Finish pass through validatePage; Back and closing arrive here.
  if (left == monitor_ && monitor_) monitor_->OnWizardBack();
  if (left == input_ && input_) input_->OnLeave();
  // With the microphone page left out, input_ is null and equals a null page, so the second test
  // prevents a call through it.
  if (entered == input_ && input_) input_->OnSetActive();
  if (entered == monitor_ && monitor_) monitor_->OnSetActive();
}

void CVocilexWizard::ShowHelp() {
  QWizardPage* active = currentPage();
  if (active == input_ && input_) input_->ShowHelp();
  if (active == monitor_ && monitor_) monitor_->ShowHelp();
}

bool ShowWizard(IniConfig& config, bool showInput, bool showPlayback, const WizardRunner& run) {
  LogEnter("ShowWizard", "showIn=%d, showMon=%d", showInput ? 1 : 0, showPlayback ? 1 : 0);
  bool result = true;
  if (showInput || showPlayback) {
    CVocilexWizard wizard(config, showInput, showPlayback);
    const int answer = run ? run(wizard) : wizard.exec();
    // Only Rejected means cancelled, so a runner may return any other value for success.
    result = answer != QDialog::Rejected;
  }
  LogLeaveBool("ShowWizard", result);
  return result;
}

bool WizardStart(IniConfig& config, const WizardRunner& run) {
  LogPoint("WizardStart", "Soundcard enuminate...");
  // The virtual card's own devices are no choice: a desktop with one microphone and one
  // headset has exactly one of each here.
  const std::vector<std::string> recording = ChoosableDevices(1);
  const std::vector<std::string> playback = ChoosableDevices(2);
  // Either kind missing ends the setup before the record has been touched.
  if (recording.empty() || playback.empty()) {
    VcxMessageBox(kNoOwnerWindow, mb::kIconError, "%s", GetResString(kNoDevicesId).c_str());
    return false;
  }
  LogPoint("WizardStart", "Page define...");
  bool showInput = true, showPlayback = true;
  // A sole device is stored at once, but its page is dropped only when a microphone channel turns
  // up too. One microphone with a "Mic" source and two headsets leave just the playback page.
  if (recording.size() == 1) {
    config.input = recording.front();
    std::string channel;
    if (FindMicLine(config.input, channel)) {
      config.mixInSrc = channel;
      showInput = false;
    }
  }
  if (playback.size() == 1) {
    config.monitor = playback.front();
    showPlayback = false;
  }
  return ShowWizard(config, showInput, showPlayback, run);
}

}  // namespace vocilex
