#include "audio/engine/engine_thread_priority.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "audio/base/log.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/engine/engine_test_support.h"
#include "audio/engine/pa_stream_in.h"

namespace vocilex {
namespace {

using wave::Direction;

pid_t ThisThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Whatever this process may do here, the grant names what the thread really got.
TEST(EngineThreadPriorityTest, GrantMatchesTheThreadsScheduling) {
  std::promise<pid_t> started;
  std::promise<void> checked;
  std::thread worker([&] {
    started.set_value(ThisThread());
    checked.get_future().wait();
  });
  const pid_t thread = started.get_future().get();
  const ThreadPriorityGrant grant = RaiseEngineThreadPriority(thread);
  const int policy = sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK;
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
  checked.set_value();
  worker.join();

  const std::string description = DescribeThreadPriority(grant);
  switch (grant.kind) {
    case ThreadPriorityGrant::kRealtime:
      EXPECT_EQ(policy, SCHED_FIFO) << description;
      EXPECT_GT(grant.level, 0);
      break;
    case ThreadPriorityGrant::kNice:
      EXPECT_EQ(policy, SCHED_OTHER) << description;
      EXPECT_EQ(nice, grant.level) << description;
      EXPECT_LT(grant.level, 0);
      break;
    case ThreadPriorityGrant::kNormal:
      EXPECT_EQ(policy, SCHED_OTHER) << description;
      EXPECT_EQ(nice, 0) << description;
      break;
  }
  EXPECT_GE(getpriority(PRIO_PROCESS, 0), 0) << "only the one thread was raised, not the process";
}

class EngineAsOrdinaryUserTest : public testing::MemoryDriverTest {
 protected:
  EngineAsOrdinaryUserTest() { driver.AddDevice(Direction::Input, "Mic"); }

  // The child of the death test: drops what makes this process special, runs the engine
  // twice and exits 0 when everything worked.
  void RunEngineTwiceAsOrdinaryUser(const std::string& log) {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_RTPRIO, &none);
    setrlimit(RLIMIT_NICE, &none);
    if (geteuid() == 0) {
      const uid_t nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
          setresuid(nobody, nobody, nobody) != 0) {
        std::exit(3);
      }
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
    LogInit(log, false, false, false, 0, false);
    LogSetLevel(kLogInfo);
    testing::RecordingEngine engine;
    for (int start = 0; start < 2; ++start) {
      if (engine.StartEngine(kPaEventMode) != kPaSuccess) std::exit(4);
      PaStreamIn in;
      if (in.Open(0, 16, 44100, 20, 2, &engine) != kPaSuccess || in.Start() != kPaSuccess) std::exit(5);
      const size_t before = engine.CallCount();
      driver.LastStream(Direction::Input)->CompleteNext();
      if (!testing::Eventually([&] { return engine.CallCount() > before; })) std::exit(6);
      if (engine.StopEngine() != kPaSuccess) std::exit(7);
    }
    std::fprintf(stderr, "engine ran twice as uid %u\n", static_cast<unsigned>(geteuid()));
    std::exit(0);
  }
};

// An ordinary desktop user without RealtimeKit: RLIMIT_RTPRIO and RLIMIT_NICE are 0 and there
// is no system bus. The engine still runs, at normal priority, and says so once in the log.
TEST_F(EngineAsOrdinaryUserTest, RunsAtNormalPriorityAndLogsItOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fixed name: the death test's child runs this test again from the start.
  const std::string log = ::testing::TempDir() + "engine_priority_ordinary_user.log";
  std::remove(log.c_str());
  EXPECT_EXIT(RunEngineTwiceAsOrdinaryUser(log), ::testing::ExitedWithCode(0), "engine ran twice");
  const std::string text = vocilex::testing::ReadWholeFile(log);
  std::remove(log.c_str());
  const std::string line = "Audio engine thread priority: normal (no RealtimeKit, limits allow none)";
  const size_t first = text.find(line);
  EXPECT_NE(first, std::string::npos) << "log:\n" << text;
  EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged once, not per start:\n" << text;
}

}  // namespace
}  // namespace vocilex
