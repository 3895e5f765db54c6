#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/vst/plugin_watchdog.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_test_support.h"

namespace vocilex {
namespace {

using testing::FixturePlugin;

class VcxVstEffectProcess : public testing::VstHostTest {
 protected:
  float parameter(VcxVstEffect& host, int index) {
    AEffect* effect = host.Effect();
    return effect->getParameter(effect, index);
  }
};

TEST_F(VcxVstEffectProcess, BlockSizeGrowsAndNeverShrinks) {
  VstSetBlockSizeHint(882);
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
  EXPECT_EQ(host.BlockSize(), 2205u);
  EXPECT_EQ(parameter(host, 2), 2205.0f);
  EXPECT_EQ(parameter(host, 3), 1.0f);  // switched on at load

  std::vector<int16_t> block(3000, 100);
  host.Process(block.data(), 882 * 2);
  EXPECT_EQ(parameter(host, 2), 2205.0f);
  EXPECT_EQ(parameter(host, 7), 882.0f);
  host.Process(block.data(), 3000 * 2);
  EXPECT_EQ(parameter(host, 2), 3000.0f);
  EXPECT_EQ(parameter(host, 4), 1.0f);  // off, size, on
  EXPECT_EQ(parameter(host, 3), 2.0f);
  host.Process(block.data(), 1000 * 2);
  EXPECT_EQ(host.BlockSize(), 3000u);
}

TEST_F(VcxVstEffectProcess, WithoutAHintTheFirstBlockSwitchesThePluginOn) {
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
  EXPECT_EQ(host.BlockSize(), 0u);
  std::vector<int16_t> block(512, 100);
  host.Process(block.data(), 512 * 2);
  EXPECT_EQ(parameter(host, 2), 512.0f);
  EXPECT_EQ(parameter(host, 3), 1.0f);
}

TEST_F(VcxVstEffectProcess, SamplesPassThroughAUnityPluginUnchanged) {
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);  // gain 0.5: unity
  const std::vector<int16_t> input = {-32768, -32767, -1000, -1, 0, 1, 1000, 32766, 32767};
  for (int round = 0; round < 2; ++round) {  // input 1 is silence again in every block
    std::vector<int16_t> block = input;
    host.Process(block.data(), static_cast<uint32_t>(block.size() * 2));
    EXPECT_EQ(block, input);
  }
}

TEST_F(VcxVstEffectProcess, LoudAndNotANumberOutputIsLimited) {
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
  host.SetParams({VstParam{1.0f, {}}});  // x2
  std::vector<int16_t> block = {-32768, -20000, 20000, 32767, 100};
  host.Process(block.data(), static_cast<uint32_t>(block.size() * 2));
  EXPECT_EQ(block, (std::vector<int16_t>{-32768, -32768, 32767, 32767, 200}));

  host.SetParameter(0, std::nanf(""));
  block = {-32768, 1000, 32767};
  host.Process(block.data(), static_cast<uint32_t>(block.size() * 2));
  EXPECT_EQ(block, (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(VcxVstEffectProcess, SilentStartPassesTheDryVoiceUntilThePluginSpeaks) {
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("latency")), VST_OK);
  std::vector<float> in(1000, 0.25f);
  std::vector<float> out(1000, 0.0f);
  ASSERT_TRUE(host.ProcessFloat(in.data(), out.data(), 1000));
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_EQ(out[299], 0.25f);
  EXPECT_EQ(out[300], 0.125f);
  EXPECT_EQ(out[600], 0.0f);  // once it has spoken, its silence is its own
  EXPECT_EQ(out[699], 0.0f);
  EXPECT_EQ(out[700], 0.125f);
}

// A block skipped because the lock is busy passes dry and is no sound of the plug-in's.
TEST_F(VcxVstEffectProcess, ABusyBlockPassesDryAndKeepsTheSilentStart) {
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("latency")), VST_OK);
  std::vector<float> in(100, 0.25f);
  std::vector<float> out(100, 0.0f);
  {
    std::lock_guard<std::recursive_mutex> busy(host.lock);
    std::thread audio([&] { ASSERT_TRUE(host.ProcessFloat(in.data(), out.data(), 100)); });
    audio.join();
  }
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_EQ(parameter(host, 7), 0.0f);  // not called
  std::fill(out.begin(), out.end(), 0.0f);
  ASSERT_TRUE(host.ProcessFloat(in.data(), out.data(), 100));
  EXPECT_EQ(out[0], 0.25f);  // its leading silence is still filled
  EXPECT_EQ(out[99], 0.25f);
}

TEST_F(VcxVstEffectProcess, APluginThatCannotReplaceIsPassedBy) {
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("no_replacing")), VST_OK);
  std::vector<int16_t> block = {5, -7, 30000};
  const std::vector<int16_t> input = block;
  host.Process(block.data(), static_cast<uint32_t>(block.size() * 2));
  EXPECT_EQ(block, input);
  EXPECT_EQ(parameter(host, 7), 0.0f);  // never called
}

TEST_F(VcxVstEffectProcess, NothingHappensWithoutAPlugin) {
  VcxVstEffect host;
  std::vector<int16_t> block = {5, -7};
  host.Process(block.data(), 4);
  EXPECT_EQ(block, (std::vector<int16_t>{5, -7}));
  float in = 1.0f, out = 0.0f;
  EXPECT_FALSE(host.ProcessFloat(&in, &out, 1));
  EXPECT_EQ(host.Dispatch(effGetVendorString, 0, 0, nullptr, 0.0f), 0);
}

// A fault after loading ends the process with exit code 1 and the fault in the log.
class VcxVstEffectFault : public VcxVstEffectProcess {
 protected:
  // In the child: the program folder is the temporary folder and the current directory.
  void StartLog() {
    InitDataFolders(folder.Path());
    LogInit(folder.File("vcx_test.log"), false, false, false, 0, false);
    LogSetLevel(kLogErrors);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  }
  std::string Log() { return testing::ReadWholeFile(folder.File("vcx_test.log")); }

  // The crash record names the plug-in and advises another effect.
  // Returns the record's text.
  std::string ExpectCrashRecord(const std::string& baseName = "Vst_fixture_fault_process") {
    const std::string config = testing::ReadWholeFile(folder.File("config.ini"));
    EXPECT_NE(config.find("crash=1"), std::string::npos) << config;
    const std::string info = testing::ReadWholeFile(folder.File("exceptinfo"));
    EXPECT_EQ(info.size(), 2048u);
    std::string ascii;  // the UTF-16 text of a plain ASCII message, one byte of each unit
    for (size_t i = 0; i + 1 < info.size() && info[i] != 0; i += 2) ascii += info[i];
    EXPECT_EQ(ascii.substr(0, ascii.find("\n\n")),
              "Vocilex detected that the effect plugin \"" + baseName +
                  "\" is not working correctly.\nPlease consider using another effect");
    return ascii;
  }

  testing::TempFolder folder;
};

// A crash and an abort() in processReplacing end the process alike.
TEST_F(VcxVstEffectFault, FaultWhileProcessingEndsTheProcess) {
  const struct {
    const char* kind;
    const char* exception;
  } cases[] = {{"fault_process", "Unhandled exeption. Access violation writing location 0x0 by address 0x"},
               {"abort_process", "Unhandled exeption by address 0x"}};
  for (const auto& faulting : cases) {
    EXPECT_EXIT(
        {
          StartLog();
          VcxVstEffect host;
          if (host.Load(FixturePlugin(faulting.kind)) != VST_OK) _exit(3);
          std::vector<int16_t> block(64, 1);
          host.Process(block.data(), 128);
          _exit(4);
        },
        ::testing::ExitedWithCode(1), "")
        << faulting.kind;
    ExpectCrashRecord(std::string("Vst_fixture_") + faulting.kind);
    const std::string log = Log();
    EXPECT_NE(log.find(std::string("Exception: VcxVstEffect::EffProcessReplacing(): ") + faulting.exception),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(". Module: " + FixturePlugin(faulting.kind)), std::string::npos) << log;
  }
}

// A plug-in that never returns: the watchdog writes the crash record naming the plug-in and
// the operation, and ends the process with exit code 1 (here with short limits). The watchdog
// starts once the fixture reports its hang, so a load slowed by a busy machine or a sanitizer
// never runs into the short limits before the operation under test.
TEST_F(VcxVstEffectFault, AHangingPluginIsEndedByTheWatchdog) {
  const struct {
    const char* kind;
    const char* operation;
  } cases[] = {{"hang_open", "effOpen"}, {"hang_process", "processReplacing"}, {"hang_close", "effClose"}};
  for (const auto& hanging : cases) {
    const std::string mark = folder.File(std::string(hanging.kind) + ".hanging");
    EXPECT_EXIT(
        {
          StartLog();
          ::setenv("VST_FIXTURE_HANG_MARK", mark.c_str(), 1);
          std::thread([&mark] {
            while (::access(mark.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            StartPluginWatchdog({std::chrono::milliseconds(200), std::chrono::milliseconds(300)});
          }).detach();
          VcxVstEffect host;
          if (host.Load(FixturePlugin(hanging.kind)) != VST_OK) _exit(3);
          std::vector<int16_t> block(64, 1);
          host.Process(block.data(), 128);
          host.UnLoad();
          _exit(4);
        },
        ::testing::ExitedWithCode(1), "")
        << hanging.kind;
    const std::string text = ExpectCrashRecord(std::string("Vst_fixture_") + hanging.kind);
    EXPECT_NE(text.find(std::string("\n\nEffect operation: ") + hanging.operation + " (no answer within 1 s)"),
              std::string::npos)
        << text;
    EXPECT_NE(Log().find(std::string("did not return from ") + hanging.operation), std::string::npos) << Log();
  }
}

TEST_F(VcxVstEffectFault, FaultInTheDispatcherEndsTheProcess) {
  EXPECT_EXIT(
      {
        StartLog();
        // The test server's box comes first, kept on top of every window.
        VstSetShowErrorBoxes(true);
        SetMessageBoxPresenter([](WindowHandle, const std::string& caption, const std::string& text, unsigned flags) {
          std::fprintf(stderr, "box flags=%x caption=%s text=%s\n", flags, caption.c_str(), text.c_str());
          return mb::kIdOk;
        });
        VcxVstEffect host;
        if (host.Load(FixturePlugin("fault_process")) != VST_OK) _exit(3);
        char vendor[256] = {};
        host.Dispatch(effGetVendorString, 0, 0, vendor, 0.0f);
        _exit(4);
      },
      ::testing::ExitedWithCode(1),
      "box flags=40010 caption=Vocilex text=Vocilex detected that the effect plugin "
      "\"Vst_fixture_fault_process\" is not working correctly");
  ExpectCrashRecord();
  const std::string log = Log();
  EXPECT_NE(log.find("\n\nModule: " + FixturePlugin("fault_process") +
                     "\n\nEffect operation: 47 (effGetVendorString)\nOperation patameters: "
                     "value=0, ptr=0x"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(", opt=false"), std::string::npos) << log;
}

}  // namespace
}  // namespace vocilex
