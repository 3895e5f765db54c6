/*
 * Checks the parser from whole command lines written as one string, which split cuts into words.
 * One test reads a full chain back field by field, one shows that help beats any error, and a
 * table pairs each wrong line with a piece of the message it must give.
 */
#include "tools/vsthost/command_line.h"

#include <gtest/gtest.h>

namespace vocilex::vsthost {
namespace {

// Cuts at blanks only, with no quoting, so a value here cannot contain a blank. Runs of blanks
// yield no empty words.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    size_t blank = text.find(' ', start);
    if (blank == std::string::npos) blank = text.size();
    if (blank > start) words.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  return words;
}

// The plug-in in the middle has no --params and must stay empty, which shows that values go to the
// plug-in before them and not by count. The fractions used are exact in binary, so they can be
// compared with ==.
TEST(VsthostCommandLine, AChainWithItsParameters) {
  std::string error;
  const auto options = ParseCommandLine(split("--signal noise --seconds 2.5 --block 512 --plugin a.so --params 0.5,1,0 "
                                              "--plugin b.so --plugin c.so --params 0.25 --output out.wav"),
                                        error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->signal, SignalKind::kNoise);
  EXPECT_EQ(options->seconds, 2.5);
  EXPECT_EQ(options->blockFrames, 512u);
  ASSERT_EQ(options->plugins.size(), 3u);
  EXPECT_EQ(options->plugins[0].params, (std::vector<float>{0.5f, 1.0f, 0.0f}));
  EXPECT_TRUE(options->plugins[1].params.empty());
  EXPECT_EQ(options->plugins[2].params, (std::vector<float>{0.25f}));
  EXPECT_EQ(options->output, "out.wav");
}

// Two of these lines would fail without the early search for help: "--signal sine --help" for a
// missing value, "--volume 3 -h" for an unknown option.
TEST(VsthostCommandLine, HelpWinsOverEverythingElse) {
  for (const char* arguments : {"--help", "-h", "--signal sine --help", "--volume 3 -h"}) {
    std::string error;
    const auto options = ParseCommandLine(split(arguments), error);
    ASSERT_TRUE(options) << arguments << " -> " << error;
    EXPECT_TRUE(options->help) << arguments;
  }
}

TEST(VsthostCommandLine, WrongCommandLines) {
  // error is a fragment that must occur in the message, so the rest of the wording may change.
  // Each line should have one fault only, as the parser reports just the first it meets.
  const struct {
    const char* arguments;
    const char* error;
  } cases[] = {
      {"--plugin a.so --output o.wav", "either --input or --signal"},
      {"--input i.wav --signal sine --plugin a.so --output o.wav", "either --input or --signal"},
      {"--signal sine --output o.wav", "at least one --plugin"},
      {"--signal sine --plugin a.so", "give --output"},
      {"--signal square --plugin a.so --output o.wav", "unknown signal square"},
      {"--signal sine --params 1 --plugin a.so --output o.wav", "after the --plugin"},
      {"--signal sine --plugin a.so --params 1,x --output o.wav", "numbers separated by commas"},
      {"--signal sine --plugin a.so --params nan --output o.wav", "numbers separated by commas"},
      {"--signal sine --seconds -1 --plugin a.so --output o.wav", "at least 0"},
      {"--signal sine --block 0 --plugin a.so --output o.wav", "whole number of frames"},
      {"--signal sine --plugin a --plugin b --plugin c --plugin d --output o.wav", "at most three"},
      {"--signal sine --plugin a.so --output", "--output needs a value"},
      {"--volume 3 --signal sine --plugin a.so --output o.wav", "unknown option --volume"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(split(c.arguments), error)) << c.arguments;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.arguments << " -> " << error;
  }
}

}  // namespace
}  // namespace vocilex::vsthost
