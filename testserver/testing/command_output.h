#pragma once
// The output of a shell command (xdotool, import) for tests that drive an X server.

#include <string>

namespace vocilex::testing {

// Runs the command with /bin/sh and returns what it printed, without the last line break.
std::string CommandOutput(const std::string& command);

}  // namespace vocilex::testing
