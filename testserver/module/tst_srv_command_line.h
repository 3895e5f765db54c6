#pragma once
// The command line of VocilexTstSrv:
//   an argument containing "kill" (case-sensitive; "/kill" and "-kill" included): kill mode;
//   otherwise the first word after a "/" or "-" that is "UnregServer" or "RegServer" (any case);
//   otherwise the server runs.
// The program's own path is not searched: a folder name with "kill" in it does not turn every
// start into kill mode.

#include <string>
#include <vector>

namespace vocilex {

enum class TstSrvCommand { kRun, kKill, kRegServer, kUnregServer };

// arguments: the command line without the program's path.
TstSrvCommand ParseTstSrvCommandLine(const std::vector<std::string>& arguments);

}  // namespace vocilex
