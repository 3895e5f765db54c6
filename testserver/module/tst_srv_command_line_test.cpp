/*
 * Checks the command line parser against a table of argument lists and the command each one must
 * give.
 */
#include "testserver/module/tst_srv_command_line.h"

#include <gtest/gtest.h>

namespace vocilex {
namespace {

// The rows with several arguments pin down precedence: kill beats an earlier /RegServer, and of
// two registration words the first one counts. "/RegServerX" shows that the whole word must match,
// not just its start.
TEST(TstSrvCommandLine, KillWinsThenTheFirstRegistrationWordElseTheServerRuns) {
  const struct {
    std::vector<std::string> arguments;
    TstSrvCommand command;
  } cases[] = {
      {{}, TstSrvCommand::kRun},
      {{"/kill"}, TstSrvCommand::kKill},
      {{"-kill"}, TstSrvCommand::kKill},
      {{"kill"}, TstSrvCommand::kKill},
      {{"/RegServer", "x-kill"}, TstSrvCommand::kKill},
      {{"/Kill"}, TstSrvCommand::kRun},  // the search is case-sensitive
      {{"-regserver"}, TstSrvCommand::kRegServer},
      {{"/UNREGSERVER"}, TstSrvCommand::kUnregServer},
      {{"/RegServerX"}, TstSrvCommand::kRun},
      {{"-Embedding", "/UnregServer", "/RegServer"}, TstSrvCommand::kUnregServer},
      {{"a/RegServer"}, TstSrvCommand::kRegServer},  // every "/" starts a word
      {{"/RegServer more"}, TstSrvCommand::kRegServer},
  };
  for (const auto& c : cases) {
    std::string line;
    // The joined arguments only label a failure, so the failing row can be recognized.
    for (const std::string& word : c.arguments) line += word + " ";
    EXPECT_EQ(ParseTstSrvCommandLine(c.arguments), c.command) << line;
  }
}

}  // namespace
}  // namespace vocilex
