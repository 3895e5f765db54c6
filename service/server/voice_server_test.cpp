// VoiceServer on the in-memory wave driver and an in-memory bus: start and stop, loading from
// the configuration files of a temporary program folder, the operations, the monitor thread.

#include "service/server/voice_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "audio/base/log.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/ini_config.h"
#include "service/pipeline/pipeline_test_support.h"
#include "service/server/memory_server_bus.h"

namespace vocilex {
namespace {

using testing::Constant;

constexpr size_t kBlock = 882;
const std::string kGainPlugin = std::string(VOCILEX_BINARY_DIR) + "/audio/vst/fixtures/vst_fixture_gain.so";

class TestVoiceServer : public VoiceServer {
 public:
  using VoiceServer::VoiceServer;
  // The derived part must not go while the monitor thread may still call into it.
  ~TestVoiceServer() override { ServerStop(); }
  std::atomic<int> endedWith{-1};
  std::atomic<int> virtualCardChecks{0};  // once at start, once per driver restart
  // Runs inside the card check, that is in the middle of a driver restart after the first.
  std::function<void()> duringRestart;
  std::atomic<uint64_t> soundServerLosses{0};
  std::atomic<bool> chatPlaying{true};  // a program plays to "Vocilex Output"
  std::atomic<uint32_t> chatQuietCloseMs{0};

 protected:
  bool EnsureVirtualCard() override {
    if (++virtualCardChecks > 1 && duringRestart) duringRestart();
    return true;
  }
  void EndProcess(int exitCode) override { endedWith = exitCode; }
  uint32_t MonitorPeriodMs() const override { return 10; }
  uint32_t NameRetryMs() const override { return 1; }
  uint64_t SoundServerLosses() const override { return soundServerLosses; }
  bool ChatProgramPlays() const override { return chatPlaying; }
  uint32_t ChatQuietCloseMs() const override { return chatQuietCloseMs; }
};

class VoiceServerTest : public testing::MemoryDriverTest {
 protected:
  VoiceServerTest() {
    LoadResStrings();
    InitDataFolders(folder.Path());
    std::filesystem::copy_file(kGainPlugin, folder.File("Effects/gain.so"));
  }
  // A test that stopped half-way must not leave the server's closing to a held reset.
  ~VoiceServerTest() override { driver.Release(); }

  void WriteConfig(const std::function<void(IniConfig&)>& edit = {}) {
    IniConfig config;
    config.input = "Test Microphone";
    config.monitor = "Test Speaker";
    config.monitorOn = true;
    if (edit) edit(config);
    ASSERT_TRUE(config.Save());
  }

  static void AddRobot(IniConfig& config, int slot) {
    VoiceEffectInfo robot;
    robot.name = "Robot";
    robot.effect.vst = "gain";
    robot.effect.params = {{0.25f, ""}};  // output = input x 0.5
    config.voiceEffects.push_back(robot);
    config.effectNames[slot] = "Robot";
  }

  std::string Sound(const std::string& relative, size_t samples, int16_t value) {
    const std::string path = folder.File(relative);
    EXPECT_TRUE(testing::WriteWav(path, Constant(samples, value)));
    return path;
  }

  ServerResult Run() {
    server = std::make_unique<TestVoiceServer>(bus);
    return server->ServerRun();
  }

  int16_t VirtualMiddle(int16_t voice) {
    std::vector<int16_t> played;
    EXPECT_TRUE(blocks.Feed(testing::kMicId, Constant(kBlock, voice), testing::kVirtualMicId, &played));
    return played.empty() ? 0 : played[played.size() / 2];
  }

  // The blocks in which the voice fades from the plain microphone into the effect just switched to.
  void FadeIntoEffect() {
    for (uint32_t ms = 0; ms < kEffectFadeMs; ms += 20) VirtualMiddle(1000);
  }

  ::vocilex::testing::TempFolder folder;
  MemoryServerBus bus;
  testing::BlockDriver blocks{driver};
  std::unique_ptr<TestVoiceServer> server;
};

TEST_F(VoiceServerTest, StartLoadsEverythingAndTheClientBringsTheEffectAndSounds) {
  testing::AddDesktopDevices(driver);
  Sound("backsounds/rain.wav", 44100, 2000);
  Sound("emoticsounds/laugh.wav", 44100, 300);
  WriteConfig([&](IniConfig& config) {
    AddRobot(config, 0);
    config.activeEffect = 0;
    config.backSounds[0] = {"rain.wav", "Rain", 50};
    config.activeBackSound = 0;
    config.funSounds = {{"Laugh", "laugh.wav"}};
  });
  ASSERT_EQ(Run(), kServerOk);
  EXPECT_TRUE(bus.nameOwned);
  EXPECT_TRUE(server->MonitorThreadRunning());
  EXPECT_EQ(server->SrvGetErrors(), std::vector<std::string>());
  EXPECT_EQ(server->EffGetPath(kVstEffect, 0), folder.File("Effects/gain.so"));
  EXPECT_EQ(server->BsGetFileName(0), "rain.wav");
  EXPECT_EQ(server->EmsGetPath(0), folder.File("emoticsounds/laugh.wav"));
  EXPECT_EQ(server->GetStreamDevice(kStreamInput), testing::kMicDevice);
  EXPECT_EQ(server->GetStreamDevice(kStreamVirtual), testing::kVirtualMicDevice);
  EXPECT_EQ(server->GetStreamDevice(kStreamMonitor), kPaNoDevice) << "no client: nothing to play on the monitor";

  EXPECT_EQ(VirtualMiddle(1000), 1000) << "no client: the plain microphone";
  server->CliStart();
  EXPECT_EQ(server->GetStreamDevice(kStreamMonitor), testing::kSpeakerDevice);
  FadeIntoEffect();
  ASSERT_EQ(server->EmoticPlay(0), kServerOk);
  EXPECT_NEAR(VirtualMiddle(1000), 500 + 1000 + 300, 1) << "effect, background at 50 %, fun sound";
  for (int block = 0; block < 5; ++block) VirtualMiddle(1000);  // a tenth of a second: one picture
  EXPECT_TRUE(testing::Eventually([&] { return bus.osciReady == 1; })) << "the event reaches the bus";
  for (int block = 0; block < 10; ++block) VirtualMiddle(1000);
  EXPECT_EQ(bus.osciReady, 1) << "nobody fetched the picture: no further signal";
  EXPECT_FALSE(server->OsciData().empty());
  EXPECT_TRUE(server->OsciData().empty()) << "taken once";
  VirtualMiddle(1000);
  EXPECT_TRUE(testing::Eventually([&] { return bus.osciReady == 2; })) << "a fetch asks for the next signal";

  // An empty background-sound choice empties the slot; which slot plays stays as it was.
  ASSERT_EQ(server->BackSelect(0, ""), kServerOk);
  EXPECT_EQ(server->BsGetFileName(0), "");
  EXPECT_EQ(server->BsGetActive(), 0);

  // Selecting for a slot that is not active changes nothing; -1 empties every slot.
  ASSERT_EQ(server->EffectSelect(1, "Robot"), kServerOk);
  EXPECT_EQ(server->EffGetPath(kVstEffect, 1), "");
  ASSERT_EQ(server->EffectSetActive(-1), kServerOk);
  EXPECT_EQ(server->EffGetActive(), kNoSlot);
  EXPECT_EQ(server->EffGetPath(kVstEffect, 0), "");

  // The name goes first, while everything still runs: no client reaches a half-stopped service.
  bool runningAtRelease = false;
  bus.onRelease = [&] {
    runningAtRelease = server->MonitorThreadRunning() && server->GetStreamHandle(kStreamInput) != nullptr;
  };
  server->ServerStop();
  bus.onRelease = nullptr;
  EXPECT_TRUE(runningAtRelease);
  EXPECT_FALSE(bus.nameOwned);
  EXPECT_FALSE(server->MonitorThreadRunning());
  EXPECT_EQ(server->GetStreamHandle(kStreamInput), nullptr);
}

TEST_F(VoiceServerTest, SelectingAnotherEffectForTheActiveSlotLeavesNothingOfThePreviousOne) {
  testing::AddDesktopDevices(driver);
  std::filesystem::copy_file(kGainPlugin, folder.File("Filters/softener.so"));
  WriteConfig([&](IniConfig& config) {
    AddRobot(config, 0);
    config.voiceEffects[0].filter.vst = "softener";
    VoiceEffectInfo plain;
    plain.name = "Plain Robot";
    plain.effect.vst = "gain";
    config.voiceEffects.push_back(plain);
    config.activeEffect = 0;
  });
  ASSERT_EQ(Run(), kServerOk);
  EXPECT_EQ(server->EffGetPath(kVstFilter, 0), folder.File("Filters/softener.so"));
  EXPECT_THROW(TestVoiceServer second(bus), std::logic_error) << "one server per process";

  ASSERT_EQ(server->EffectSelect(0, "Plain Robot"), kServerOk);
  EXPECT_EQ(server->EffGetPath(kVstEffect, 0), folder.File("Effects/gain.so")) << "kept: same plug-in";
  EXPECT_EQ(server->EffGetPath(kVstFilter, 0), "") << "the new effect has no filter";
}

// A "Plain" voice effect has no effect-kind plug-in: selected on the active slot, it is what
// plays, not the previous effect.
TEST_F(VoiceServerTest, SelectingAPlainVoiceOnTheActiveSlotUnloadsThePreviousEffect) {
  testing::AddDesktopDevices(driver);
  WriteConfig([&](IniConfig& config) {
    AddRobot(config, 0);
    VoiceEffectInfo plain;
    plain.name = "Plain";
    config.voiceEffects.push_back(plain);
    config.activeEffect = 0;
  });
  ASSERT_EQ(Run(), kServerOk);
  server->CliStart();
  FadeIntoEffect();
  EXPECT_NEAR(VirtualMiddle(1000), 500, 1);
  ASSERT_EQ(server->EffectSelect(0, "Plain"), kServerOk);
  EXPECT_EQ(server->EffGetPath(kVstEffect, 0), "");
  EXPECT_EQ(VirtualMiddle(1000), 1000);
}

// Without a configured microphone (every fresh install) the voice comes from the recording
// device the user had as the default; an orderly stop gives it back to the chat programs.
TEST_F(VoiceServerTest, WithoutAConfiguredMicrophoneTheUsersDefaultIsRecordedAndComesBackAtTheStop) {
  testing::AddDesktopDevices(driver);
  driver.AddDevice(wave::Direction::Input, "Vocilex Microphone", "vmic_in");  // recording 2
  const auto defaultInput = [&] {
    std::vector<wave::WaveDeviceInfo> devices;
    int index = -1;
    driver.ListDevices(wave::Direction::Input, devices, index);
    return index;
  };
  struct Case {
    const char* what;
    bool crashRecorded;
  } cases[] = {{"orderly stop", false}, {"stop after a crash record", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver.SetDefaultIndex(wave::Direction::Input, testing::kMicDevice);
    WriteConfig([](IniConfig& config) { config.input.clear(); });
    ASSERT_EQ(Run(), kServerOk);
    EXPECT_EQ(defaultInput(), 2) << "the virtual microphone is the default";
    EXPECT_EQ(server->GetStreamDevice(kStreamInput), testing::kMicDevice);
    server->SrvUpdate();
    EXPECT_EQ(server->GetStreamDevice(kStreamInput), testing::kMicDevice) << "still known after the switch";
    EXPECT_EQ(VirtualMiddle(1000), 1000);
    EXPECT_TRUE(server->SrvGetErrors().empty());
    if (c.crashRecorded) {
      IniConfig config;
      ASSERT_TRUE(config.SetCrashFlag());
    }
    server->ServerStop();
    EXPECT_EQ(defaultInput(), c.crashRecorded ? 2 : testing::kMicDevice);
    server.reset();
  }

  // The default is a monitor (outside the lists) and nothing was the user's before: said so.
  driver.SetDefaultIndex(wave::Direction::Input, -1);
  ASSERT_EQ(Run(), kServerOk);
  EXPECT_EQ(server->GetStreamHandle(kStreamInput), nullptr);
  EXPECT_EQ(server->SrvGetErrors().front(), GetResString(300));
}

TEST_F(VoiceServerTest, AReloadReopensTheStreamsOnlyWhenADeviceChangedAndThenInTheirOrder) {
  testing::AddDesktopDevices(driver);
  WriteConfig();
  ASSERT_EQ(Run(), kServerOk);
  const auto liveDevices = [&](wave::Direction direction) {
    std::vector<std::string> ids;
    for (wave::MemoryWaveStream* stream : driver.Streams(direction)) {
      if (!stream->Closed()) ids.push_back(stream->DeviceId());
    }
    return ids;
  };
  using Ids = std::vector<std::string>;
  EXPECT_EQ(liveDevices(wave::Direction::Input), (Ids{testing::kOutputCaptureId, testing::kMicId}));
  EXPECT_EQ(liveDevices(wave::Direction::Output), (Ids{testing::kSpeakerId, testing::kVirtualMicId}));
  VirtualMiddle(1000);
  const size_t played = blocks.PlayedBytes(testing::kVirtualMicId);
  ASSERT_GT(played, 0u);

  // Other stream settings alone keep the running streams: the voice is not interrupted.
  WriteConfig([](IniConfig& config) {
    config.buffSizeMs = 40;
    config.ringMinMs = 100;
  });
  server->SrvUpdate();
  EXPECT_EQ(blocks.PlayedBytes(testing::kVirtualMicId), played) << "the same stream, still open";

  // Another monitor device: every stream again, the chat partner now on the new monitor.
  WriteConfig([](IniConfig& config) { config.monitor = "Vocilex Output"; });
  server->SrvUpdate();
  EXPECT_EQ(liveDevices(wave::Direction::Input), (Ids{testing::kOutputCaptureId, testing::kMicId}));
  EXPECT_EQ(liveDevices(wave::Direction::Output), (Ids{testing::kOutputPlayId, testing::kVirtualMicId}));
  EXPECT_EQ(blocks.PlayedBytes(testing::kVirtualMicId), 0u) << "a new virtual stream";
  EXPECT_EQ(VirtualMiddle(1000), 1000);
}

TEST_F(VoiceServerTest, StartFailures) {
  struct Case {
    const char* what;
    bool virtualCard;
    int heldByOther;
    bool refused;
    ServerResult result;
    int attempts;
  } cases[] = {
      {"no virtual card", false, 0, false, kServerNoVirtualCard, 0},
      {"name held for a while", true, 5, false, kServerOk, 6},
      {"name held too long", true, 1000, false, kServerNameTimeout, 40},
      {"bus refuses the name", true, 0, true, kServerNameFailed, 1},
  };
  WriteConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wave::MemoryWaveDriver caseDriver;
    InstallWaveDriver(&caseDriver);
    testing::AddDesktopDevices(caseDriver, c.virtualCard);
    MemoryServerBus caseBus;
    caseBus.otherOwnerClaimsLeft = c.heldByOther;
    caseBus.refuseName = c.refused;
    {
      TestVoiceServer caseServer(caseBus);
      EXPECT_EQ(caseServer.ServerRun(), c.result);
      EXPECT_EQ(caseServer.GetStreamHandle(kStreamInput) != nullptr, c.virtualCard);
    }
    InstallWaveDriver(&driver);
    EXPECT_EQ(caseBus.claimAttempts, c.attempts);
    EXPECT_FALSE(caseBus.nameOwned);
  }
}

TEST_F(VoiceServerTest, LoadingErrorsAreListedOnceAndHandedOverOnce) {
  testing::AddDesktopDevices(driver);
  WriteConfig([&](IniConfig& config) {
    config.input = "USB Headset";
    VoiceEffectInfo broken;
    broken.name = "Broken";
    broken.effect.vst = "missing";
    config.voiceEffects.push_back(broken);
    config.effectNames = {"Broken", "Unknown", ""};
    config.activeEffect = 0;
    config.backSounds[0] = {"none.wav", "Nothing", 100};
    config.backSounds[1] = {"gone.mp3", "Gone", 100};
  });
  ASSERT_EQ(Run(), kServerOk) << "loading problems never fail the start";
  server->SrvUpdate();  // the same problems again
  ASSERT_EQ(server->EffectSetActive(1), kServerOk);
  const std::vector<std::string> expected = {
      "Sound device \"USB Headset\" not found",
      "Plug-in \"missing\" could not be loaded.\n",
      GetResString(165) + "\n1. Nothing\n2. Gone\n",
      "Effect \"Unknown\" could not be loaded.\n",
      GetResString(135),
  };
  EXPECT_EQ(server->SrvGetErrors(), expected);
  EXPECT_TRUE(server->SrvGetErrors().empty());
  EXPECT_EQ(server->GetStreamHandle(kStreamVirtual), nullptr) << "no input, no virtual stream";
}

TEST_F(VoiceServerTest, NamesThatLeaveTheirFolderLoadNothing) {
  testing::AddDesktopDevices(driver);
  Sound("secret.wav", 100, 1);
  std::filesystem::copy_file(kGainPlugin, folder.File("gain.so"));
  WriteConfig([&](IniConfig& config) {
    VoiceEffectInfo sneaky;
    sneaky.name = "Sneaky";
    sneaky.effect.vst = "../gain";
    config.voiceEffects.push_back(sneaky);
    config.effectNames[0] = "Sneaky";
    config.activeEffect = 0;
    config.backSounds[0] = {"../secret.wav", "Secret", 100};
    config.funSounds = {{"Up", "..\\secret.wav"}, {"Absolute", folder.File("secret.wav")}};
  });
  ASSERT_EQ(Run(), kServerOk);
  EXPECT_EQ(server->EffGetPath(kVstEffect, 0), "");
  EXPECT_EQ(server->BsGetFileName(0), "");
  EXPECT_EQ(server->EmsGetPath(0), "");
  EXPECT_EQ(server->EmsGetPath(1), "");

  EXPECT_EQ(server->BackSelect(1, "../secret.wav"), kServerOk);
  EXPECT_EQ(server->EmoticSelect(2, "../../secret.wav"), kServerOk);
  EXPECT_EQ(server->BsGetFileName(1), "");
  EXPECT_EQ(server->EmsGetPath(2), "");
  EXPECT_FALSE(server->SrvGetErrors().empty());
}

TEST_F(VoiceServerTest, CallersSlotsAreCheckedAndVolumesClamped) {
  testing::AddDesktopDevices(driver);
  WriteConfig([](IniConfig& config) { config.monitorVol = 300; });
  ASSERT_EQ(Run(), kServerOk);
  EXPECT_EQ(server->monitorVolume, 100) << "from the configuration";

  const std::function<ServerResult()> outOfRange[] = {
      [&] { return server->EffectSetActive(3); },     [&] { return server->EffectSetActive(-2); },
      [&] { return server->EffectSelect(3, "x"); },   [&] { return server->BackSetActive(3); },
      [&] { return server->BackSetActive(-2); },      [&] { return server->BackSelect(3, "a.wav"); },
      [&] { return server->BackSetVolume(3, 10); },   [&] { return server->EmoticPlay(60); },
      [&] { return server->EmoticStop(60); },         [&] { return server->EmoticSelect(60, "a.wav"); },
      [&] { return server->EmoticPlay(UINT32_MAX); },
  };
  for (size_t i = 0; i < std::size(outOfRange); ++i) EXPECT_EQ(outOfRange[i](), kServerInvalidArg) << i;
  EXPECT_EQ(server->BackSetVolume(2, 250), kServerOk);
  EXPECT_EQ(server->BackSetActive(-1), kServerOk);
  EXPECT_EQ(server->EmoticStop(59), kServerOk);
  server->MonitorSetVol(150);
  EXPECT_EQ(server->monitorVolume, 100);
  EXPECT_EQ(server->EmoticsStatus().size(), 60u);
  EXPECT_EQ(server->RecSave(folder.File("no/such/folder.wav")), kServerRecSaveFailed);
}

// The file found may differ in case from the configured name: a reload must not take that for
// another sound (it would restart the sound at every update).
TEST_F(VoiceServerTest, ABackgroundSoundNamedInAnotherCaseIsNotReloaded) {
  testing::AddDesktopDevices(driver);
  Sound("backsounds/ok.wav", 44100, 2000);
  WriteConfig([](IniConfig& config) {
    config.backSounds[0] = {"OK.wav", "Okay", 100};
    config.activeBackSound = 0;
  });
  ASSERT_EQ(Run(), kServerOk);
  ASSERT_EQ(server->BsGetFileName(0), "ok.wav");
  server->CliStart();
  ASSERT_EQ(VirtualMiddle(0), 2000);
  // Another file under the same name: only a reload would play it.
  const std::string louder = Sound("louder.wav", 44100, 4000);
  std::filesystem::rename(louder, folder.File("backsounds/ok.wav"));
  server->SrvUpdate();
  EXPECT_EQ(VirtualMiddle(0), 2000);
  WriteConfig([](IniConfig& config) {
    config.backSounds[0] = {"ok.wav", "Okay", 100};
    config.activeBackSound = 0;
  });
  server->SrvUpdate();
  EXPECT_EQ(VirtualMiddle(0), 4000) << "another configured name is another sound";
}

TEST_F(VoiceServerTest, MoreFunSoundsThanSlotsAndZeroStreamValues) {
  testing::AddDesktopDevices(driver);
  Sound("emoticsounds/pop.wav", 100, 1);
  WriteConfig([](IniConfig& config) {
    for (int i = 0; i < 62; ++i) config.funSounds.push_back({"Pop " + std::to_string(i), "pop.wav"});
    config.buffSizeMs = 0;
    config.buffsN = 0;
    config.ringMinMs = 0;
    config.ringMaxMs = 0;
  });
  ASSERT_EQ(Run(), kServerOk);
  EXPECT_EQ(server->EmsGetPath(59), folder.File("emoticsounds/pop.wav"));
  EXPECT_EQ(VirtualMiddle(1000), 1000) << "the default stream settings took over";
  EXPECT_TRUE(server->SrvGetErrors().empty());
}

TEST_F(VoiceServerTest, TheGuiLeavingEndsTheClientStateAndItsFunSounds) {
  testing::AddDesktopDevices(driver);
  Sound("emoticsounds/laugh.wav", 44100 * 5, 300);
  WriteConfig([](IniConfig& config) {
    config.funSounds = {{"Laugh", "laugh.wav"}};
    AddRobot(config, 0);
    config.activeEffect = 0;
  });
  ASSERT_EQ(Run(), kServerOk);

  server->CliStart();  // no GUI on the bus: connected until CliClose
  EXPECT_FALSE(server->ClientWatched());
  EXPECT_TRUE(server->clientConnected);

  bus.guiPresent = true;
  server->CliStart();
  EXPECT_TRUE(server->ClientWatched());
  FadeIntoEffect();
  server->EmoticPlay(0);
  EXPECT_EQ(server->EmoticsStatus()[0], 1);
  EXPECT_NEAR(VirtualMiddle(1000), 500 + 300, 1) << "the effect and the fun sound while the GUI is there";
  bus.guiPresent = false;  // the GUI's process ended without CliClose
  EXPECT_TRUE(testing::Eventually([&] { return !server->clientConnected; }));
  EXPECT_EQ(server->EmoticsStatus()[0], 0);
  EXPECT_FALSE(bus.watching);
  EXPECT_EQ(VirtualMiddle(1000), 1000) << "the plain microphone: no effect, no fun sound";
}

// Nothing is played on the monitor without a client, so its playback is open only while one is
// connected; it follows the client through a reload and a driver restart.
TEST_F(VoiceServerTest, TheMonitorPlaybackIsOpenOnlyWhileAClientIsConnected) {
  testing::AddDesktopDevices(driver);
  WriteConfig([](IniConfig& config) { config.monitorVol = 100; });
  ASSERT_EQ(Run(), kServerOk);
  const auto speakerStreams = [&] {
    int open = 0;
    for (wave::MemoryWaveStream* stream : driver.Streams(wave::Direction::Output)) {
      if (!stream->Closed() && stream->DeviceId() == testing::kSpeakerId) ++open;
    }
    return open;
  };
  EXPECT_EQ(speakerStreams(), 1) << "the chat partner's only";

  server->CliStart();
  ASSERT_EQ(speakerStreams(), 2);
  std::vector<int16_t> heard;
  ASSERT_TRUE(blocks.Feed(testing::kMicId, Constant(kBlock, 1000), testing::kSpeakerId, &heard));
  EXPECT_EQ(heard[heard.size() / 2], 1000) << "monitoring on: the voice on the monitor";
  server->SrvUpdate();
  EXPECT_EQ(speakerStreams(), 2) << "a reload with the same devices keeps it";

  testing::StreamOn(driver, wave::Direction::Output, testing::kVirtualMicId)->Vanish();
  ASSERT_TRUE(testing::StreamOn(driver, wave::Direction::Input, testing::kMicId)
                  ->CompleteNext(Constant(kBlock, 1000).data(), kBlock * 2));
  ASSERT_TRUE(testing::Eventually([&] { return server->virtualCardChecks == 2 && !server->restartPending; }));
  server->EmoticsStatus();  // the restart has ended (it holds the operation lock)
  EXPECT_EQ(speakerStreams(), 2) << "reopened after a driver restart while the client is there";

  server->CliClose();
  EXPECT_EQ(speakerStreams(), 1);
  EXPECT_EQ(server->GetStreamDevice(kStreamMonitor), kPaNoDevice);
  EXPECT_EQ(VirtualMiddle(1000), 1000) << "the voice still flows";
}

// A chat program starts and stops playing to "Vocilex Output" again and again during a call:
// the chat streams open and close while the engine thread is busy with the chat partner's and
// the microphone's blocks. Opening them must not pull buffers from under it.
TEST_F(VoiceServerTest, TheChatStreamsOpenAndCloseWhileTheCallFlows) {
  testing::AddDesktopDevices(driver);
  WriteConfig();
  ASSERT_EQ(Run(), kServerOk);
  server->CliStart();
  const auto chatCaptures = [&] { return driver.OpenStreamsOn(wave::Direction::Input, testing::kOutputCaptureId); };
  ASSERT_TRUE(testing::Eventually([&] { return chatCaptures() == 1; }));

  // Closing the capture resets it, and a sound server's reset takes its time:
  // the voice goes on meanwhile.
  driver.Hold(wave::HeldCall::Reset, wave::Direction::Input, testing::kOutputCaptureId);
  server->chatPlaying = false;
  ASSERT_TRUE(driver.WaitUntilHeld());
  const int16_t voiceDuringReset = VirtualMiddle(1000);
  driver.Release();
  EXPECT_EQ(voiceDuringReset, 1000) << "the voice waited for the chat capture's reset";
  ASSERT_TRUE(testing::Eventually([&] { return chatCaptures() == 0; }));
  server->chatPlaying = true;

  std::atomic<bool> flowing{true};
  std::thread soundCard([&] {
    const std::vector<int16_t> partner = Constant(kBlock, 700);
    const std::vector<int16_t> voice = Constant(kBlock, 1000);
    while (flowing) {
      // A whole ring of the partner's blocks at once: the engine thread is kept busy with them.
      for (int i = 0; i < 10; ++i) {
        driver.CompleteNextOn(wave::Direction::Input, testing::kOutputCaptureId, partner.data(), kBlock * 2);
      }
      driver.CompleteNextOn(wave::Direction::Input, testing::kMicId, voice.data(), kBlock * 2);
      while (driver.CompleteNextOn(wave::Direction::Output, testing::kSpeakerId) +
                 driver.CompleteNextOn(wave::Direction::Output, testing::kVirtualMicId) >
             0) {
      }
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 100; ++round) {
    server->chatPlaying = false;
    ASSERT_TRUE(testing::Eventually([&] { return chatCaptures() == 0; })) << round;
    server->chatPlaying = true;
    ASSERT_TRUE(testing::Eventually([&] { return chatCaptures() == 1; })) << round;
  }
  flowing = false;
  soundCard.join();
  // The playback is ready before the capture delivers, and the capture has stopped before the
  // playback closes: no block of the chat partner meets a playback being opened or closed.
  EXPECT_EQ(server->SkippedBlocks(kStreamRecordingOut), 0u);
  EXPECT_EQ(server->SkippedBlocks(kStreamVirtual), 0u);

  // The flow left the partner's queue long, or its ring full with the last blocks the engine
  // thread took after the sound card stopped: the devices play what they have, and ring control
  // may drop a block before the queue settles.
  const auto partnerHeard = [&] {
    blocks.PlayAll();
    std::vector<int16_t> heard;
    return blocks.Feed(testing::kOutputCaptureId, Constant(kBlock, 700), testing::kSpeakerId, &heard) &&
           !heard.empty() && heard[heard.size() / 2] == 700;
  };
  EXPECT_TRUE(testing::Eventually(partnerHeard, std::chrono::seconds(30))) << "the chat partner on the monitor device";
  EXPECT_EQ(VirtualMiddle(1000), 1000) << "the voice";
}

// With monitoring off the voice is not played on the monitor device, so its playback is closed
// unless a sound is to be heard there; switched on again, the voice is heard with the next block.
TEST_F(VoiceServerTest, MonitoringOffClosesTheMonitorPlaybackWhileNoSoundPlaysThere) {
  testing::AddDesktopDevices(driver);
  Sound("emoticsounds/pop.wav", 4410, 300);
  Sound("backsounds/rain.wav", 4410, 200);
  WriteConfig([](IniConfig& config) {
    config.monitorVol = 100;
    config.funSounds = {{"Pop", "pop.wav"}};
    config.backSounds[0] = {"rain.wav", "Rain", 100};
  });
  ASSERT_EQ(Run(), kServerOk);
  server->CliStart();
  const auto speakerStreams = [&] { return driver.OpenStreamsOn(wave::Direction::Output, testing::kSpeakerId); };
  const auto monitorMiddle = [&](int16_t voice) {
    std::vector<int16_t> heard;
    EXPECT_TRUE(blocks.Feed(testing::kMicId, Constant(kBlock, voice), testing::kSpeakerId, &heard));
    return heard.empty() ? 0 : heard[heard.size() / 2];
  };
  ASSERT_EQ(speakerStreams(), 2u) << "the chat partner's and the monitor's";

  server->MonitorSet(false);
  EXPECT_EQ(speakerStreams(), 1u) << "the chat partner's only";

  // A fun sound is heard on the monitor whether monitoring is on or not, from its first block.
  ASSERT_EQ(server->EmoticPlay(0), kServerOk);
  EXPECT_EQ(speakerStreams(), 2u);
  EXPECT_EQ(monitorMiddle(1000), 300) << "the sound without the voice";
  // Played to its end through the virtual microphone: the monitor's playback may close under a
  // block fed to it once the sound has ended.
  for (int block = 0; block < 20 && server->EmoticsStatus()[0] != 0; ++block) VirtualMiddle(1000);
  EXPECT_TRUE(testing::Eventually([&] { return speakerStreams() == 1; })) << "closed once the sound ended";

  // So is the active background sound.
  ASSERT_EQ(server->BackSetActive(0), kServerOk);
  EXPECT_EQ(speakerStreams(), 2u);
  EXPECT_EQ(monitorMiddle(1000), 200);
  ASSERT_EQ(server->BackSetActive(kNoSlot), kServerOk);
  EXPECT_EQ(speakerStreams(), 1u);

  server->MonitorSet(true);
  EXPECT_EQ(speakerStreams(), 2u);
  EXPECT_EQ(monitorMiddle(1000), 1000) << "the voice, with the first block after switching on";
}

// With monitoring off the monitor playback is open only while a sound plays there. A sound
// mixed to its end still has its last blocks queued: they are heard before the playback closes.
TEST_F(VoiceServerTest, WithMonitoringOffAFunSoundIsHeardToItsEndBeforeTheMonitorCloses) {
  testing::AddDesktopDevices(driver);
  std::vector<int16_t> twoTones = Constant(4410, 300);
  twoTones.resize(8820, 600);
  ASSERT_TRUE(testing::WriteWav(folder.File("emoticsounds/beep.wav"), twoTones));
  WriteConfig([](IniConfig& config) {
    config.monitorOn = false;
    config.monitorVol = 100;
    config.funSounds = {{"Beep", "beep.wav"}};
  });
  server = std::make_unique<TestVoiceServer>(bus);
  server->chatPlaying = false;  // the monitor device plays the monitor only
  ASSERT_EQ(server->ServerRun(), kServerOk);
  bus.guiPresent = true;  // makes every monitor pass visible
  server->CliStart();
  const auto passesFrom = [&](int count) {
    const int from = bus.presenceChecks;
    return testing::Eventually([&] { return bus.presenceChecks >= from + count; });
  };
  const auto speakerStreams = [&] { return driver.OpenStreamsOn(wave::Direction::Output, testing::kSpeakerId); };

  for (int play = 0; play < 3; ++play) {
    SCOPED_TRACE(play);
    ASSERT_EQ(server->EmoticPlay(0), kServerOk);
    ASSERT_EQ(speakerStreams(), 1u);
    wave::MemoryWaveStream* monitor = testing::StreamOn(driver, wave::Direction::Output, testing::kSpeakerId);
    auto* microphone = testing::StreamOn(driver, wave::Direction::Input, testing::kMicId);
    auto* virtualMic = testing::StreamOn(driver, wave::Direction::Output, testing::kVirtualMicId);
    const size_t before = monitor->Played().size();
    // One microphone block; the headphones play as blocks come, a block behind: one stays queued.
    const auto speak = [&] {
      ASSERT_EQ(speakerStreams(), 1u) << "the monitor playback closed under the sound";
      ASSERT_TRUE(microphone->CompleteNext(Constant(kBlock, 1000).data(), kBlock * 2));
      ASSERT_TRUE(testing::Eventually([&] { return virtualMic->QueuedCount() > 0; }));
      while (virtualMic->CompleteNext()) {
      }
      while (monitor->QueuedCount() > 1) monitor->CompleteNext();
    };
    for (int block = 0; block < 30 && server->EmoticsStatus()[0] != 0; ++block) ASSERT_NO_FATAL_FAILURE(speak());
    ASSERT_EQ(server->EmoticsStatus()[0], 0) << "the sound has ended on one side";
    // The two sides run out in different blocks; the voice goes on, and so does the monitor's
    // side of the sound.
    ASSERT_TRUE(passesFrom(2));
    for (int block = 0; block < 5 && server->FunSoundOnMonitor(); ++block) ASSERT_NO_FATAL_FAILURE(speak());
    ASSERT_FALSE(server->FunSoundOnMonitor());
    ASSERT_TRUE(passesFrom(2));
    ASSERT_EQ(speakerStreams(), 1u) << "closed with the sound's end still queued";
    blocks.PlayAll();
    const std::vector<int16_t> heard = testing::AsSamples(monitor->Played(), before);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 300), 4410);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 600), 4410) << "the second tone to its end";
    EXPECT_TRUE(testing::Eventually([&] { return speakerStreams() == 0; })) << "closed once played";
  }
}

// A block an output cannot play because it is being opened, reset or closed is counted, and
// the count reaches the log as a warning from the monitor thread (the engine thread writes no
// file).
TEST_F(VoiceServerTest, ABlockAnOutputCouldNotPlayIsCountedAndLogged) {
  const std::string log = folder.File("server.log");
  LogInit(log, false, false, false, 0, false);
  LogSetLevel(kLogWarnings);
  struct LogOff {
    ~LogOff() {
      LogSetLevel(kLogOff);
      LogInit("", false, false, false, 0, false);
    }
  } logOff;
  testing::AddDesktopDevices(driver);
  WriteConfig();  // monitoring on
  server = std::make_unique<TestVoiceServer>(bus);
  server->chatPlaying = false;
  ASSERT_EQ(server->ServerRun(), kServerOk);
  server->CliStart();
  ASSERT_EQ(VirtualMiddle(1000), 1000);

  // Switching monitoring off closes the monitor playback; its reset takes its time.
  driver.Hold(wave::HeldCall::Reset, wave::Direction::Output, testing::kSpeakerId);
  std::thread switching([&] { server->MonitorSet(false); });
  ASSERT_TRUE(driver.WaitUntilHeld());
  const int16_t voice = VirtualMiddle(1000);
  driver.Release();
  switching.join();
  EXPECT_EQ(voice, 1000) << "the voice goes on while the monitor closes";
  EXPECT_EQ(server->SkippedBlocks(kStreamMonitor), 1u);
  EXPECT_EQ(server->SkippedBlocks(kStreamVirtual), 0u);
  EXPECT_TRUE(testing::Eventually([&] {
    return testing::ReadWholeFile(log).find("The monitor output did not play 1 block(s)") != std::string::npos;
  }));
}

TEST_F(VoiceServerTest, TheMicrophoneFollowsTheVirtualMicrophonesRecordingVolume) {
  testing::AddDesktopDevices(driver);
  driver.SetMixer(testing::kMicId, {"Test Microphone", {"Microphone", "Line In"}, 0, true, 10000});
  driver.SetMixer(testing::kVirtualMicId, {"Vocilex Microphone", {}, -1, true, 10000});
  WriteConfig([](IniConfig& config) { config.mixInSrc = "Line In"; });
  ASSERT_EQ(Run(), kServerOk);
  EXPECT_EQ(driver.Mixer(testing::kMicId).selected, 1) << "the configured recording source";

  driver.SetMixer(testing::kVirtualMicId, {"Vocilex Microphone", {}, -1, true, 40000});  // a chat program's change
  EXPECT_TRUE(testing::Eventually([&] { return driver.Mixer(testing::kMicId).volume == 40000; }));

  // While neither mixer changes, the monitor passes leave them unread (each read is a listing
  // of every device on the sound server). A watched GUI makes every pass visible.
  bus.guiPresent = true;
  server->CliStart();
  const auto passesFrom = [&](int count) {
    const int from = bus.presenceChecks;
    return testing::Eventually([&] { return bus.presenceChecks >= from + count; });
  };
  ASSERT_TRUE(passesFrom(2));
  const int reads = driver.MixerReads();
  ASSERT_TRUE(passesFrom(3));
  EXPECT_EQ(driver.MixerReads(), reads);
  driver.SetMixer(testing::kVirtualMicId, {"Vocilex Microphone", {}, -1, true, 20000});
  EXPECT_TRUE(testing::Eventually([&] { return driver.Mixer(testing::kMicId).volume == 20000; }));
}

TEST_F(VoiceServerTest, ALostDeviceRestartsTheStreamsAndTheVoiceFlowsAgain) {
  testing::AddDesktopDevices(driver);
  Sound("emoticsounds/short.wav", 100, 300);
  WriteConfig([](IniConfig& config) { config.funSounds = {{"Short", "short.wav"}}; });
  ASSERT_EQ(Run(), kServerOk);
  auto* lost = testing::StreamOn(driver, wave::Direction::Output, testing::kVirtualMicId);
  lost->Vanish();
  auto* microphone = testing::StreamOn(driver, wave::Direction::Input, testing::kMicId);
  ASSERT_TRUE(microphone->CompleteNext(Constant(kBlock, 1000).data(), kBlock * 2));
  ASSERT_TRUE(testing::Eventually([&] { return server->virtualCardChecks == 2; }));
  // The sounds load after the streams: once they are back, the whole reload is done.
  EXPECT_TRUE(testing::Eventually([&] { return server->EmsGetPath(0) == folder.File("emoticsounds/short.wav"); }));
  EXPECT_FALSE(server->restartPending);
  EXPECT_EQ(server->endedWith, -1);
  EXPECT_EQ(VirtualMiddle(1000), 1000);

  // A fun sound's end reaches the bus from the event thread.
  server->CliStart();
  server->EmoticPlay(0);
  VirtualMiddle(0);
  EXPECT_TRUE(testing::Eventually([&] { return bus.emoticsChanged == 1; }));
}

// The whole sound server goes away: the microphone just stops delivering, no write fails; the
// lost connection marks the restart. It waits while nothing is listed, tries again as devices
// come back, and the voice flows once the microphone is there too.
TEST_F(VoiceServerTest, ASoundServerThatWentAwayIsWaitedForAndTheVoiceFlowsOnceItsDevicesAreBack) {
  testing::AddDesktopDevices(driver);
  WriteConfig();
  ASSERT_EQ(Run(), kServerOk);
  ASSERT_EQ(VirtualMiddle(1000), 1000);

  for (const char* id : {testing::kMicId, testing::kOutputCaptureId}) driver.RemoveDevice(wave::Direction::Input, id);
  for (const char* id : {testing::kSpeakerId, testing::kVirtualMicId, testing::kOutputPlayId}) {
    driver.RemoveDevice(wave::Direction::Output, id);
  }
  server->soundServerLosses = 1;
  ASSERT_TRUE(testing::Eventually([&] { return server->restartPending.load(); }));
  ASSERT_TRUE(testing::Eventually([&] { return server->GetStreamHandle(kStreamInput) == nullptr; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server->virtualCardChecks, 1) << "nothing is loaded while the sound server lists nothing";
  EXPECT_EQ(server->SrvGetErrors(), std::vector<std::string>()) << "no device is reported missing meanwhile";

  // Back, but without the microphone yet: the attempt leaves the restart pending.
  driver.AddDevice(wave::Direction::Input, "Vocilex Output", testing::kOutputCaptureId);
  driver.AddDevice(wave::Direction::Output, "Test Speaker", testing::kSpeakerId);
  driver.AddDevice(wave::Direction::Output, "Vocilex Microphone", testing::kVirtualMicId);
  driver.AddDevice(wave::Direction::Output, "Vocilex Output", testing::kOutputPlayId);
  ASSERT_TRUE(testing::Eventually([&] { return server->virtualCardChecks == 2; }));
  server->EmoticsStatus();  // waits for the attempt to end (it holds the operation lock)
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server->virtualCardChecks, 2) << "no further attempt while the devices stay the same";
  EXPECT_TRUE(server->restartPending);

  driver.AddDevice(wave::Direction::Input, "Test Microphone", testing::kMicId);
  ASSERT_TRUE(testing::Eventually([&] { return server->virtualCardChecks == 3; }));
  server->EmoticsStatus();
  EXPECT_FALSE(server->restartPending);
  EXPECT_EQ(server->endedWith, -1);
  EXPECT_EQ(VirtualMiddle(1000), 1000);
}

// Blocks are dropped while a restart is pending, so a reload that opens the streams by itself
// (the user picked another microphone) must end the wait instead of leaving the voice muted.
TEST_F(VoiceServerTest, AReloadThatOpensTheStreamsEndsARestartWaitingForDevices) {
  testing::AddDesktopDevices(driver);
  WriteConfig();
  ASSERT_EQ(Run(), kServerOk);
  driver.RemoveDevice(wave::Direction::Input, testing::kMicId);
  server->soundServerLosses = 1;
  ASSERT_TRUE(testing::Eventually([&] { return server->virtualCardChecks == 2; }));
  server->EmoticsStatus();
  ASSERT_TRUE(server->restartPending) << "the microphone is missing";

  WriteConfig([](IniConfig& config) { config.input = "Vocilex Output"; });
  server->SrvUpdate();
  ASSERT_TRUE(testing::Eventually([&] { return !server->restartPending; }));
  EXPECT_EQ(server->virtualCardChecks, 2) << "no further restart";
  std::vector<int16_t> played;
  ASSERT_TRUE(blocks.Feed(testing::kOutputCaptureId, Constant(kBlock, 1000), testing::kVirtualMicId, &played));
  EXPECT_EQ(played[played.size() / 2], 1000);
}

TEST_F(VoiceServerTest, OperationsWaitForADriverRestartUnderWay) {
  testing::AddDesktopDevices(driver);
  Sound("emoticsounds/laugh.wav", 44100, 300);
  WriteConfig([](IniConfig& config) { config.funSounds = {{"Laugh", "laugh.wav"}}; });
  ASSERT_EQ(Run(), kServerOk);
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server->duringRestart = [&] {
    entered.set_value();
    released.wait_for(std::chrono::seconds(5));
  };
  testing::StreamOn(driver, wave::Direction::Output, testing::kVirtualMicId)->Vanish();
  ASSERT_TRUE(testing::StreamOn(driver, wave::Direction::Input, testing::kMicId)
                  ->CompleteNext(Constant(kBlock, 1000).data(), kBlock * 2));
  ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);

  // The restart has unloaded every slot and holds the operation lock until it has reloaded.
  std::future<ServerResult> operations[] = {
      std::async(std::launch::async, [&] { return server->EmoticPlay(0); }),
      std::async(std::launch::async, [&] { return server->BackSetVolume(0, 40); }),
      std::async(std::launch::async,
                 [&] { return server->EmoticsStatus().size() == 60 ? kServerOk : kServerInvalidArg; }),
  };
  for (auto& operation : operations) {
    EXPECT_EQ(operation.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  }
  release.set_value();
  for (auto& operation : operations) EXPECT_EQ(operation.get(), kServerOk);
  EXPECT_EQ(server->EmoticsStatus()[0], 1) << "started after the reload, not lost in it";
  server->duringRestart = nullptr;
}

}  // namespace
}  // namespace vocilex
