#pragma once
// The second half of kill mode: ending the other running instances of this program. Only
// processes of the same user whose executable is exactly this program's file (/proc/<pid>/exe)
// are ended, with SIGKILL; a command line that merely mentions the name is never matched.

#include <sys/types.h>
#include <string>
#include <vector>

namespace vocilex {

// The ids of the other processes of this user running the executable at programPath.
std::vector<pid_t> OtherInstances(const std::string& programPath);

// Ends them; 0 when every one was ended (or there was none), else the errno of the first
// refusal (the walk stops there).
int EndOtherInstances(const std::string& programPath);

}  // namespace vocilex
