#pragma once
// The first-start wizard: chooses the recording device the microphone is on, its microphone
// channel and the playback device for monitoring. A page whose answer is already known (the
// only device, with its microphone channel found) is left out; with nothing to ask the
// wizard completes without showing itself. GUI thread only.

#include <QWizard>
#include <functional>

namespace vocilex {

class CPgWzInput;
class CPgWzMonitor;
class IniConfig;

class CVocilexWizard : public QWizard {
  Q_OBJECT

 public:
  CVocilexWizard(IniConfig& config, bool showInput, bool showPlayback, QWidget* parent = nullptr);
  ~CVocilexWizard() override;

  // The pages shown; nullptr for a page left out.
  CPgWzInput* InputPage() const { return input_; }
  CPgWzMonitor* MonitorPage() const { return monitor_; }
  int PageCount() const { return (input_ ? 1 : 0) + (monitor_ ? 1 : 0); }

 private:
  void OnCurrentPageChanged(int id);
  void ShowHelp();

  CPgWzInput* input_ = nullptr;
  CPgWzMonitor* monitor_ = nullptr;
  int currentId_ = -1;
};

// Runs a wizard until it ends and returns QDialog's result; the program runs it modally,
// tests drive it themselves.
using WizardRunner = std::function<int(CVocilexWizard&)>;

// Runs the wizard on the record: false when no sound device exists (after a message) or the
// user cancelled. The record is changed either way; the caller saves it only on true.
bool WizardStart(IniConfig& config, const WizardRunner& run = {});

// Builds and runs the wizard with the pages asked for; false when the user cancelled.
bool ShowWizard(IniConfig& config, bool showInput, bool showPlayback, const WizardRunner& run = {});

}  // namespace vocilex
