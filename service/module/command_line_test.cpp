/*
 * Checks the switch parser against a table of argument lists, covering letter case, both prefixes,
 * near misses and order.
 */
#include "service/module/command_line.h"

#include <gtest/gtest.h>

namespace vocilex {
namespace {

TEST(ServiceCommandLineTest, SwitchesAfterSlashOrDashInAnyCase) {
  const struct {
    std::vector<std::string> arguments;
    ServiceCommand expected;
  } cases[] = {
      {{}, ServiceCommand::kRun},
      {{"/service"}, ServiceCommand::kService},
      {{"-Service"}, ServiceCommand::kService},
      {{"/SERVICE"}, ServiceCommand::kService},
      {{"-regserver"}, ServiceCommand::kRegServer},
      {{"/UnRegServer"}, ServiceCommand::kUnregServer},
      {{"service"}, ServiceCommand::kRun},    // no switch without "/" or "-"
      {{"/services"}, ServiceCommand::kRun},  // whole words only
      {{"/", "-", "/unknown"}, ServiceCommand::kRun},
      {{"/x", "/regserver", "/service"}, ServiceCommand::kRegServer},  // the first switch wins
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
  for (const auto& c : cases) {
    // The joined arguments identify the failing row; the empty list gives an empty label.
    std::string label;
    for (const auto& a : c.arguments) label += a + " ";
    EXPECT_EQ(ParseServiceCommandLine(c.arguments), c.expected) << label;
  }
}

}  // namespace
}  // namespace vocilex
