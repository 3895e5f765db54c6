/*
 * Runs shell commands through a pipe and collects their standard output. The click helper uses
 * that twice, first to read the window's size and then to send the click.
 */
#include "testserver/testing/command_output.h"

#include <cstdio>
#include <string>

namespace vocilex::testing {

std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
  }
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

void ClickMessageBoxButton(const std::string& window) {
  const std::string size = CommandOutput("xdotool getwindowgeometry --shell " + window +
                                         " 2>/dev/null | sed -n 's/^WIDTH=//p;s/^HEIGHT=//p'");
  int width = 0, height = 0;
  if (std::sscanf(size.c_str(), "%d %d", &width, &height) != 2) return;
  // The point lies 50 pixels in from the right edge and 24 up from the bottom: a 300 by 120 box is
  // clicked at 250, 96.
  CommandOutput("xdotool mousemove --window " + window + " " + std::to_string(width - 50) + " " +
                std::to_string(height - 24) + " click 1 2>/dev/null");
}

}  // namespace vocilex::testing
