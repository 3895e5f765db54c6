/*
 * Searches all arguments for the kill text before it looks at any registration word, so a kill
 * argument wins even when it comes last.
 */
#include "testserver/module/tst_srv_command_line.h"

#include <strings.h>

namespace vocilex {

TstSrvCommand ParseTstSrvCommandLine(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument.find("kill") != std::string::npos) return TstSrvCommand::kKill;
  }
  for (const std::string& argument : arguments) {
    // Every "/" or "-" starts a word that ends at a blank, a tab or the end.
    for (size_t at = argument.find_first_of("/-"); at != std::string::npos; at = argument.find_first_of("/-", at + 1)) {
      const size_t end = argument.find_first_of(" \t", at + 1);
      // The scan resumes right after the marker, not after the word: "/a/RegServer" first yields
      // "a/RegServer", which matches nothing, and then "RegServer".
      const std::string word = argument.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      if (strcasecmp(word.c_str(), "UnregServer") == 0) return TstSrvCommand::kUnregServer;
      if (strcasecmp(word.c_str(), "RegServer") == 0) return TstSrvCommand::kRegServer;
    }
  }
  return TstSrvCommand::kRun;
}

}  // namespace vocilex
