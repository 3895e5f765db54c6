#pragma once
// The start of the program Vocilex: program folder and configuration, the log, the
// installation switches, one GUI at a time (the bus name org.vocilex.Gui), the virtual sound
// card, the default recording device, the first-start wizard, then the main window until it
// ends. Main thread; a QApplication must exist.

#include <functional>
#include <string>
#include <vector>

namespace vocilex {

class CVocilexDlg;
class IniConfig;

struct StartupHooks {
  // The first-start wizard: true when completed. Empty: the wizard asks the user.
  std::function<bool(IniConfig&)> wizard;
  // Runs the shown main window; the default waits until it ends.
  std::function<void(CVocilexDlg&)> runWindow;
};

// The arguments without the program name. Returns the process exit code: 0 after the window
// ended or an installation switch succeeded, 1 when start-up stopped early.
int RunVocilex(const std::vector<std::string>& arguments, const StartupHooks& hooks = {});

}  // namespace vocilex
