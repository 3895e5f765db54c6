#pragma once
// CVocilexService: the program VocilexServer from its command line to its exit. It carries out
// a registration switch, or runs the service: start everything, serve the control object on
// the session bus until SIGTERM, stop everything.
//
// Service thread (the program's main thread) only.

#include <memory>
#include <string>
#include <vector>

#include "service/module/single_instance_lock.h"

namespace vocilex {

class CVocilexControl;
class DbusServerBus;
class VoiceServer;
class VoiceServerControl;

class CVocilexService {
 public:
  CVocilexService();
  ~CVocilexService();

  // The program's exit code: 0 when the switch or the run succeeded, 1 when a switch failed;
  // a failed start exits with the low byte of the failure code that the log names.
  int Main(int argc, char** argv);

 private:
  int Run(int argc, char** argv);
  // Starts the voice server; 0 or the failure code of the start (the run then ends).
  uint32_t PreMessageLoop();
  // Gives up the name and stops serving first, then stops (after a successful start) and
  // deletes the voice server.
  void PostMessageLoop(bool started);

  SingleInstanceLock instanceLock_;  // held until the process ends
  std::unique_ptr<VoiceServerControl> operations_;
  std::unique_ptr<CVocilexControl> control_;
  std::unique_ptr<DbusServerBus> bus_;
  std::unique_ptr<VoiceServer> server_;
};

}  // namespace vocilex
