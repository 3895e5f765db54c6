/*
 * Tests the sound functions directly, then the built vsthost program through the shell. Plug-in
 * results are judged by the gain fixture, whose output must be its input times a known factor, so
 * expectScaled can check every sample. The program tests read the files that vsthost wrote and
 * look at its exit codes.
 */
#include "tools/vsthost/offline_host.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>

#include "audio/base/testing/temp_folder.h"

namespace vocilex::vsthost {
namespace {

using vocilex::testing::TempFolder;

// The root mean square as a fraction of full scale; an empty vector gives 0 instead of a division
// by zero.
double rms(const std::vector<int16_t>& samples) {
  double sum = 0.0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
}

// Every output sample is the input scaled by gain, within the truncation of the conversions:
// up to one step per plug-in, each earlier step scaled by the gains after it.
void expectScaled(const std::vector<int16_t>& in, const std::vector<int16_t>& out, double gain,
                  double tolerance = 1.5) {
  // The sizes are compared first because the loop indexes out by the length of in. A failed ASSERT
  // leaves only this helper, and the calling test goes on.
  ASSERT_EQ(in.size(), out.size());
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i] * gain, tolerance) << "sample " << i;
}

// A sine's RMS is its peak divided by the square root of 2, here about 0.354. The noise is
// generated twice and must match exactly, which holds only while the seed is fixed.
TEST(OfflineHost, GeneratedSignals) {
  const auto sine = GenerateSignal(SignalKind::kSine, 1000.0, 0.5, 1.0);
  EXPECT_EQ(sine.size(), 44100u);
  EXPECT_NEAR(rms(sine), 0.5 / std::sqrt(2.0), 0.01);
  const auto impulse = GenerateSignal(SignalKind::kImpulse, 0.0, 1.0, 0.01);
  EXPECT_EQ(impulse[0], 32767);
  EXPECT_EQ(rms(std::vector<int16_t>(impulse.begin() + 1, impulse.end())), 0.0);
  EXPECT_EQ(GenerateSignal(SignalKind::kNoise, 0, 0.5, 0.1), GenerateSignal(SignalKind::kNoise, 0, 0.5, 0.1));
}

TEST(OfflineHost, OnePluginAndAChainOfThree) {
  // A peak of 0.25 leaves room for the doubling below without reaching full scale.
  const auto input = GenerateSignal(SignalKind::kSine, 440.0, 0.25, 0.3);
  std::vector<int16_t> samples = input;
  ASSERT_EQ(RunThroughPlugins({{VST_GAIN_FIXTURE, {1.0f}}}, samples), "");  // x2
  expectScaled(input, samples, 2.0);

  samples = input;
  const ChainPlugin half{VST_GAIN_FIXTURE, {0.25f}};  // x0.5
  // Blocks of 1000 do not divide the 13230 samples, so the short last block is covered too. Three
  // halvings give 0.125, and the truncation can add up to 0.25 + 0.5 + 1 = 1.75 steps, hence the
  // wider tolerance of 2.5.
  ASSERT_EQ(RunThroughPlugins({half, half, half}, samples, 1000), "");
  expectScaled(input, samples, 0.125, 2.5);
}

// The first plug-in loads and the second does not, so unchanged samples show that processing waits
// for the whole chain. Four plug-ins are refused by the length check before any is loaded.
TEST(OfflineHost, FailuresLeaveTheSoundAlone) {
  const auto input = GenerateSignal(SignalKind::kSine, 440.0, 0.25, 0.1);
  std::vector<int16_t> samples = input;
  const std::string error = RunThroughPlugins({{VST_GAIN_FIXTURE, {}}, {"/nonexistent/Robot.so", {}}}, samples);
  EXPECT_NE(error.find("/nonexistent/Robot.so: VST plug-in could not be found"), std::string::npos) << error;
  EXPECT_EQ(samples, input);
  const ChainPlugin gain{VST_GAIN_FIXTURE, {}};
  EXPECT_NE(RunThroughPlugins({gain, gain, gain, gain}, samples), "");
  EXPECT_EQ(samples, input);
}

// Both directions use 16-bit samples in the engine's format, so the file must give back exactly
// the same values.
TEST(OfflineHost, WavFilesRoundTrip) {
  TempFolder folder;
  const auto input = GenerateSignal(SignalKind::kNoise, 0.0, 0.8, 0.2);
  ASSERT_EQ(WriteWavFile(folder.File("noise.wav"), input), "");
  std::vector<int16_t> back;
  ASSERT_EQ(ReadSoundFile(folder.File("noise.wav"), back), "");
  EXPECT_EQ(back, input);
  EXPECT_NE(ReadSoundFile(folder.File("missing.wav"), back), "");
}

// Returns the exit code, or -1 if the shell did not exit normally, which matches no code expected
// below. The arguments go to the shell as they are, so callers put quotes around their paths.
int runProgram(const TempFolder& folder, const std::string& arguments) {
  // The program folder and the current directory are the temporary folder, so that a crash
  // record lands there.
  const std::string command = "cd '" + folder.Path() + "' && VOCILEX_HOME='" + folder.Path() +
                              "' '" VSTHOST_PROGRAM "' " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The steps build on each other: the first run's out.wav is the input of the second.
TEST(VsthostProgram, ExitCodes) {
  TempFolder folder;
  const std::string gain = std::string("--plugin '") + VST_GAIN_FIXTURE + "'";
  const std::string out = "--output '" + folder.File("out.wav") + "'";
  EXPECT_EQ(runProgram(folder, "--signal sine --seconds 0.2 " + gain + " --params 1 " + out), 0);
  std::vector<int16_t> written;
  ASSERT_EQ(ReadSoundFile(folder.File("out.wav"), written), "");
  // The command names neither frequency nor amplitude, so 440 and 0.5 here must match the defaults
  // in Options. Doubling a peak of 0.5 just fits into 16 bits.
  expectScaled(GenerateSignal(SignalKind::kSine, 440.0, 0.5, 0.2), written, 2.0);

  // --seconds limits an input file too.
  ASSERT_EQ(runProgram(folder, "--input '" + folder.File("out.wav") + "' --seconds 0.1 " + gain + " --params 0.5 " +
                                   "--output '" + folder.File("short.wav") + "'"),
            0);
  std::vector<int16_t> shortened;
  ASSERT_EQ(ReadSoundFile(folder.File("short.wav"), shortened), "");
  // The input lasts 0.2 seconds, so only the --seconds limit can have halved it.
  EXPECT_EQ(shortened.size(), SamplesFor(0.1));

  EXPECT_EQ(runProgram(folder, "--help"), 0);
  EXPECT_EQ(runProgram(folder, "--signal sine " + gain), 2);  // no output
  EXPECT_EQ(runProgram(folder, "--signal sine --plugin /nonexistent.so " + out), 3);
  EXPECT_EQ(runProgram(folder, "--input '" + folder.File("missing.wav") + "' " + gain + " " + out), 3);
  // The faulting plug-in ends the process that hosts it, so it is run in a child and never loaded
  // into this test. The record it leaves is found in the temporary folder.
  EXPECT_EQ(runProgram(folder, std::string("--signal sine --plugin '") + VST_FAULT_FIXTURE + "' " + out), 1);
  EXPECT_EQ(vocilex::testing::ReadWholeFile(folder.File("exceptinfo")).size(), 2048u);
}

}  // namespace
}  // namespace vocilex::vsthost
