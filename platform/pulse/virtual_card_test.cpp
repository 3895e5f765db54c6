// Runs against the private sound server of scripts/with-test-servers.sh.
#include "platform/pulse/virtual_card.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/pulse/pulse_devices.h"

// Checks the card on a live sound server, through the same calls the programs use. One test
// ensures the card twice and counts the listed devices; the other starts a separate recorder
// process and watches the activity counter move, then settle. Each test ensures the card itself,
// so they can run in any order.
extern char** environ;

namespace vocilex::pulse {
namespace {

// Counts instead of stopping at the first match, so a device made twice shows as 2. Without a
// match, description is left untouched.
int Count(const std::vector<PulseDevice>& devices, const std::string& name, std::string* description = nullptr) {
  int n = 0;
  for (const PulseDevice& d : devices) {
    if (d.name == name) {
      ++n;
      if (description) *description = d.description;
    }
  }
  return n;
}

TEST(VirtualCard, IsCreatedOnceWithItsDescriptions) {
  ASSERT_TRUE(EnsureVirtualCard());
  ASSERT_TRUE(EnsureVirtualCard());  // a second call adds nothing
  std::vector<PulseDevice> sinks, sources;
  ASSERT_TRUE(ListPulseSinks(sinks));
  ASSERT_TRUE(ListPulseSources(sources));
  struct Expected {
    const std::vector<PulseDevice>* list;
    const char* name;
    const char* description;
  } cases[] = {
      {&sinks, kVirtualMicrophoneSink, "Vocilex Microphone"},
      {&sinks, kVirtualOutputSink, "Vocilex Output"},
      {&sources, kVirtualMicrophoneSource, "Vocilex Microphone"},
      {&sources, kVirtualOutputSource, "Vocilex Output"},
  };
  for (const Expected& e : cases) {
    std::string description;
    EXPECT_EQ(Count(*e.list, e.name, &description), 1) << e.name;
    EXPECT_EQ(description, e.description) << e.name;
  }
}

TEST(VirtualCard, ActivityAdvancesOnlyWhileAnotherProgramRecordsTheVirtualMicrophone) {
  ASSERT_TRUE(EnsureVirtualCard());
  const uint32_t idle = ReadVirtualMicrophoneActivity();
  EXPECT_EQ(ReadVirtualMicrophoneActivity(), idle);

  // The recorder must be another process: streams carrying this process's own id are ignored.
  pid_t recorder;
  const char* argv[] = {"parec", "-d", kVirtualMicrophoneSource, "--raw", "/dev/null", nullptr};
  ASSERT_EQ(posix_spawnp(&recorder, "parec", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  uint32_t last = idle;
  bool advanced = false;
  // Polls for up to about 5 s (100 x 50 ms), as the recorder needs time to connect.
  for (int i = 0; i < 100 && !advanced; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    last = ReadVirtualMicrophoneActivity();
    advanced = last != idle;
  }
  EXPECT_TRUE(advanced);
  EXPECT_GT(ReadVirtualMicrophoneActivity(), last) << "every read advances while recording";
  kill(recorder, SIGTERM);
  waitpid(recorder, nullptr, 0);

  // Unequal start values force a first pass. The counter never returns to idle, so two successive
  // reads are compared: 8 then 9 while recording, 9 and 9 afterwards.
  uint32_t a = 0, b = 1;
  for (int i = 0; i < 100 && a != b; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    a = ReadVirtualMicrophoneActivity();
    b = ReadVirtualMicrophoneActivity();
  }
  EXPECT_EQ(a, b) << "stays once the recorder is gone";
}

}  // namespace
}  // namespace vocilex::pulse
