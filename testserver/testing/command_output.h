#pragma once
// The output of a shell command (xdotool, import) for tests that drive an X server.

#include <string>

namespace vocilex::testing {

// Runs the command with /bin/sh and returns what it printed, without the last line break.
std::string CommandOutput(const std::string& command);

// Clicks the button at the bottom right of a message box (its only or default button). A click
// reaches the box without the keyboard focus, which a box does not always have at once.
void ClickMessageBoxButton(const std::string& window);

}  // namespace vocilex::testing
