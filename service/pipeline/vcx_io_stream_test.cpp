// The block pipeline on the in-memory wave driver: what reaches the virtual card and the
// monitor with and without a client, effects, sounds, oscilloscope data, recording, restarts.

#include "service/pipeline/vcx_io_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/codec/audio_file_stream.h"
#include "service/pipeline/pipeline_test_support.h"
#include "service/pipeline/ring_log.h"

namespace vocilex {

// Reaches the pipeline's locks and outputs from the tests.
class PipelineTestAccess {
 public:
  // Returns a reference to the pipeline's own mutex, so a test that holds it looks to a running
  // block just like a load in progress.
  static std::mutex& EffectLock(VcxIOStream& p) { return p.effectLock_; }
  static std::mutex& FunSoundLock(VcxIOStream& p) { return p.funSoundLock_; }
  static std::mutex& BackSoundLock(VcxIOStream& p) { return p.backSoundLock_; }
  static uint32_t RingMax(VcxIOStream& p) { return p.virtualOut_.GetRingMax(); }
  static uint32_t WorkBytes(VcxIOStream& p) { return p.workBytes_; }
};

namespace {

using testing::AsSamples;
using testing::Constant;
using A = PipelineTestAccess;

constexpr size_t kBlock = 882;  // 20 ms at 44100 Hz
const std::string kGainPlugin = std::string(VOCILEX_BINARY_DIR) + "/audio/vst/fixtures/vst_fixture_gain.so";
// Nearly silent for its first 10 ms, as a plug-in with latency starts.
const std::string kQuietStartPlugin =
    std::string(VOCILEX_BINARY_DIR) + "/audio/vst/fixtures/vst_fixture_quiet_start.so";

// The longest run of samples quieter than `below`.
size_t LongestQuietRun(const std::vector<int16_t>& samples, int below) {
  size_t longest = 0;
  size_t run = 0;
  for (int16_t sample : samples) {
    // The comparison is strict, so a sample exactly at the limit ends the run. std::abs works on
    // int here, so even -32768 has a valid magnitude.
    run = std::abs(sample) < below ? run + 1 : 0;
    // Updated on each sample, not only when a run ends, so a run that lasts to the end of the data
    // is counted too.
    longest = std::max(longest, run);
  }
  return longest;
}

// Fixture for the pipeline tests. Microphone blocks go in through the driver and the tests read
// back what the fake cards played, so sound is judged at the outputs rather than inside the
// pipeline.
class PipelineTest : public testing::MemoryDriverTest {
 protected:
  // The members are already built when this body runs, so constructing the pipeline cannot rely on
  // the strings, devices or data folders set up here. The devices have to be there before Open
  // asks for them by number.
  PipelineTest() {
    LoadResStrings();
    testing::AddDesktopDevices(driver);
    InitDataFolders(folder.Path());
  }

  // Brings up all five streams. The input must come before the virtual card and the monitor, since
  // Restart refuses those two while it is closed. A failed ASSERT leaves only this helper; the
  // calling test carries on.
  void Open() {
    ASSERT_TRUE(pipeline.StartEngine());
    pipeline.SetStreamParams(16, 44100, 20, 4, 40, 60, false, false);
    ASSERT_TRUE(pipeline.Restart(kStreamRecordingIn, testing::kOutputCaptureDevice));
    ASSERT_TRUE(pipeline.Restart(kStreamRecordingOut, testing::kOutputPlayDevice));
    ASSERT_TRUE(pipeline.Restart(kStreamInput, testing::kMicDevice));
    ASSERT_TRUE(pipeline.Restart(kStreamVirtual, testing::kVirtualMicDevice));
    ASSERT_TRUE(pipeline.Restart(kStreamMonitor, testing::kSpeakerDevice));
  }

  // The virtual card's samples for one microphone block.
  std::vector<int16_t> Block(const std::vector<int16_t>& microphone) {
    // Block returns a value, so it can use only EXPECT. After a failed feed the result may be
    // empty, which is why tests check it before indexing.
    std::vector<int16_t> played;
    EXPECT_TRUE(blocks.Feed(testing::kMicId, microphone, testing::kVirtualMicId, &played));
    return played;
  }

  // Puts the gain plug-in first in slot 0, sets its parameter and only then activates the slot, so
  // the chain is never heard with the plug-in's default gain.
  void LoadGain(float gainParameter) {
    ASSERT_EQ(pipeline.EffLoad(0, 0, kGainPlugin), VST_OK);
    pipeline.EffSetParams(0, 0, {gainParameter});
    pipeline.EffSetActive(0);
  }

  std::string Sound(const std::string& name, const std::vector<int16_t>& samples) {
    const std::string path = folder.File(name);
    EXPECT_TRUE(testing::WriteWav(path, samples));
    return path;
  }

  ::vocilex::testing::TempFolder folder;
  // Declared after the folder and so destroyed before it: the pipeline is gone by the time the
  // folder holding its sound files goes.
  VcxIOStream pipeline;
  testing::BlockDriver blocks{driver};
};

// Effect, monitor switch and monitor volume are all set up to be heard; only clientConnected stays
// false, so that flag alone explains the result. Comparing whole vectors checks the block's length
// as well as its values.
TEST_F(PipelineTest, WithoutClientThePlainMicrophoneReachesOnlyTheVirtualCard) {
  Open();
  LoadGain(0.25f);
  pipeline.monitorOn = true;
  pipeline.SetMonitorVolume(100);
  const auto voice = Constant(kBlock, 1000);
  EXPECT_EQ(Block(voice), voice) << "no effect, no ring control without a client";
  EXPECT_EQ(blocks.PlayedBytes(testing::kSpeakerId), 0u) << "nothing monitored without a client";
  EXPECT_EQ(pipeline.OsciData().Total(), 0u);
}

TEST_F(PipelineTest, WithClientTheActiveEffectChangesTheVoiceAndIsSkippedWhileItsLockIsBusy) {
  Open();
  LoadGain(0.25f);  // output = input x 0.5
  pipeline.clientConnected = true;
  Block(Constant(kBlock, 1000));  // the fade from the dry voice into the effect
  Block(Constant(kBlock, 1000));

  auto played = Block(Constant(kBlock, 1000));
  ASSERT_FALSE(played.empty());
  // Ring control can change a block's length once a client is connected, so the middle is taken
  // from the played size, not from kBlock. 1000 x 0.5 is 500, with 1 allowed for rounding.
  EXPECT_NEAR(played[played.size() / 2], 500, 1);

  {
    // Held by the test thread for the whole Block call. If the pipeline waited for this lock, the
    // block could not finish while the guard exists.
    std::lock_guard busy(A::EffectLock(pipeline));  // a load under way on the service thread
    played = Block(Constant(kBlock, 1000));
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played[played.size() / 2], 1000) << "the block passes dry instead of waiting";
  }
  // No settling block is allowed here, unlike after activation: the middle of the first block
  // after the lock is released must already carry the effect.
  played = Block(Constant(kBlock, 1000));
  EXPECT_NEAR(played[played.size() / 2], 500, 1);

  // Minus one selects no slot. The plug-in stays loaded, but the voice passes unchanged.
  pipeline.EffSetActive(-1);
  played = Block(Constant(kBlock, 1000));
  EXPECT_EQ(played[played.size() / 2], 1000);
}

TEST_F(PipelineTest, AChainThatStartsQuietTakesOverFromTheDryVoiceWithoutAGap) {
  Open();
  pipeline.clientConnected = true;
  const auto voice = Constant(kBlock, 8000);
  // The chain heard before the quiet one is switched to (kNoSlot: the dry voice), and the
  // slot the quiet one is loaded into.
  struct Case {
    const char* what;
    int before;
    int quietSlot;
  };
  // In the last case the quiet plug-in goes to the very place the gain plug-in holds in the active
  // slot, so the change happens at EffLoad and the later EffSetActive names the slot already in
  // use.
  for (const Case& c : {Case{"from the dry voice", kNoSlot, 0}, Case{"from another slot's chain", 1, 0},
                        Case{"a new plug-in in the running chain", 0, 0}}) {
    SCOPED_TRACE(c.what);
    // One pipeline serves all the cases, so each starts by removing the plug-ins the previous one
    // left behind.
    pipeline.EffUnLoadAll();
    pipeline.EffSetActive(c.before);
    if (c.before != kNoSlot) {
      ASSERT_EQ(pipeline.EffLoad(0, c.before, kGainPlugin), VST_OK);  // the voice as it is
    }
    std::vector<int16_t> heard;
    // These blocks are collected together with those after the switch, so a quiet stretch across
    // the boundary between two blocks is seen as one run.
    for (int i = 0; i < 3; ++i) {
      const auto played = Block(voice);
      heard.insert(heard.end(), played.begin(), played.end());
    }
    ASSERT_EQ(pipeline.EffLoad(0, c.quietSlot, kQuietStartPlugin), VST_OK);
    pipeline.EffSetActive(c.quietSlot);
    for (int i = 0; i < 3; ++i) {
      const auto played = Block(voice);
      heard.insert(heard.end(), played.begin(), played.end());
    }
    // The voice is 8000 throughout, so a limit of 400 is a twentieth of it. Switching straight to
    // the quiet chain would let through about 10 ms of near silence, 441 samples; not a single one
    // is accepted.
    EXPECT_EQ(LongestQuietRun(heard, 400), 0u) << "the voice dropped out at the switch";
    // Once faded in, the chain is heard as it is, not still mixed with the dry voice.
    const auto after = Block(voice);
    // all_of is true for an empty range, so without this check a block that never arrived would
    // pass.
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t s) { return s == 8000; }));
  }
}

TEST_F(PipelineTest, SoundsMixAtTheirVolumesAndTheMonitorVolumeScalesOnlyTheVoice) {
  Open();
  pipeline.clientConnected = true;
  pipeline.monitorOn = true;
  pipeline.SetMonitorVolume(50);
  ASSERT_EQ(pipeline.BsLoad(1, Sound("back.wav", Constant(44100, 2000))), AC_OK);
  // Taken literally, 250 would give 2000 x 2.5 = 5000; held at 100, the sound adds its plain 2000
  // to the sums below.
  pipeline.BsSetVolume(1, 250);  // more than 100 counts as 100
  pipeline.BsSetActive(1);
  ASSERT_EQ(pipeline.EmsLoad(7, Sound("fun.wav", Constant(44100, 300))), AC_OK);
  pipeline.EmsPlay(7);

  // Remembers how many bytes the speaker has played, so that PlayedOn returns only what the next
  // block adds.
  const size_t monitorBefore = blocks.PlayedBytes(testing::kSpeakerId);
  const auto played = Block(Constant(kBlock, 1000));
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played[played.size() / 2], 1000 + 2000 + 300);
  const auto monitor = blocks.PlayedOn(testing::kSpeakerId, monitorBefore);
  ASSERT_FALSE(monitor.empty());
  // The monitor volume of 50 halves the voice to 500, while both sounds keep their level: 2800
  // here against 3300 on the virtual card.
  EXPECT_EQ(monitor[monitor.size() / 2], 500 + 2000 + 300);

  // With a busy lock that sound is left out of the block; the others still play.
  {
    // The guard's scope ends before the next case, so just one sound is missing at a time: 1300
    // without the background, 3000 without the fun sound.
    std::lock_guard busy(A::BackSoundLock(pipeline));
    const auto without = Block(Constant(kBlock, 1000));
    EXPECT_EQ(without[without.size() / 2], 1000 + 300);
  }
  {
    std::lock_guard busy(A::FunSoundLock(pipeline));
    const auto without = Block(Constant(kBlock, 1000));
    EXPECT_EQ(without[without.size() / 2], 1000 + 2000);
  }

  pipeline.BsSetActive(-1);
  pipeline.EmsStop(7);
  const auto silent = Block(Constant(kBlock, 1000));
  EXPECT_EQ(silent[silent.size() / 2], 1000);
}

TEST_F(PipelineTest, AFailedLoadEmptiesTheWholeSlotAndThePreviousSoundIsGone) {
  Open();
  pipeline.clientConnected = true;
  ASSERT_EQ(pipeline.BsLoad(0, Sound("back.wav", Constant(44100, 2000))), AC_OK);
  pipeline.BsSetActive(0);
  ASSERT_EQ(pipeline.EmsLoad(2, Sound("fun.wav", Constant(44100, 300))), AC_OK);

  // The file was never written, so the load fails. Slot 0 is still the active background at this
  // point; if its old sound had survived, the block would read 3000 instead of 1000.
  EXPECT_NE(pipeline.BsLoad(0, folder.File("missing.wav")), AC_OK);
  EXPECT_NE(pipeline.EmsLoad(2, folder.File("missing.wav")), AC_OK);
  EXPECT_EQ(pipeline.BsGetFileName(0), "");
  EXPECT_EQ(pipeline.EmsGetPath(2), "");
  // Asks the emptied slot to play, so a leftover fun sound would add its 300 to the block.
  pipeline.EmsPlay(2);
  const auto played = Block(Constant(kBlock, 1000));
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played[played.size() / 2], 1000) << "neither side of either slot plays the old sound";
}

TEST_F(PipelineTest, ListenModeOnlyKeepsTheVoiceOutOfTheMonitorButNotTheSounds) {
  Open();
  pipeline.clientConnected = true;
  pipeline.monitorOn = true;
  pipeline.SetMonitorVolume(100);
  pipeline.listenMode = 1;
  ASSERT_EQ(pipeline.BsLoad(0, Sound("back.wav", Constant(44100, 700))), AC_OK);
  pipeline.BsSetActive(0);
  Block(Constant(kBlock, 1000));
  const auto monitor = blocks.PlayedOn(testing::kSpeakerId);
  ASSERT_FALSE(monitor.empty());
  // The monitor is on at full volume, so without listen mode this would be 1000 + 700 = 1700.
  EXPECT_EQ(monitor[monitor.size() / 2], 700);
}

TEST_F(PipelineTest, AFunSoundThatEndsIsSignalledOnceAndReportedStopped) {
  Open();
  pipeline.clientConnected = true;
  // 100 samples run out within the first block of 882, while the long sound in slot 4 lasts a full
  // second and has to stay out of the ended set.
  ASSERT_EQ(pipeline.EmsLoad(3, Sound("short.wav", Constant(100, 300))), AC_OK);
  ASSERT_EQ(pipeline.EmsLoad(4, Sound("long.wav", Constant(44100, 300))), AC_OK);
  EXPECT_FALSE(pipeline.EmsStatus()[3]) << "loaded fun sounds wait for EmsPlay";
  pipeline.EmsPlay(3);
  pipeline.EmsPlay(4);
  EXPECT_TRUE(pipeline.EmsStatus()[3]);

  Block(Constant(kBlock, 0));
  // The result has one bit per slot: slot 3 gives 8, and slot 4 would add 16. Taking the set also
  // clears it, as the second query below shows.
  EXPECT_EQ(pipeline.TakeEndedFunSounds(), uint64_t{1} << 3);
  ASSERT_NE(pipeline.EmoticEvent(), nullptr);
  EXPECT_TRUE(pipeline.EmoticEvent()->IsSet());
  const auto status = pipeline.EmsStatus();
  EXPECT_FALSE(status[3]);
  EXPECT_TRUE(status[4]);

  Block(Constant(kBlock, 0));
  EXPECT_EQ(pipeline.TakeEndedFunSounds(), 0u) << "an ended sound is signalled once";

  pipeline.EmsPlay(3);  // plays again from the start, and ends again
  EXPECT_TRUE(pipeline.EmsStatus()[3]);
  Block(Constant(kBlock, 0));
  EXPECT_EQ(pipeline.TakeEndedFunSounds(), uint64_t{1} << 3);
}

// The window and the monitor thread ask what plays and what is loaded several times a second.
// The engine thread only tries the slot locks and leaves the sounds out of a block when one is
// busy, so a question that took them would cost a block of the sounds now and then.
TEST_F(PipelineTest, StatusQuestionsAreAnsweredWithoutTheSlotLocksTheEngineThreadTries) {
  Open();
  const std::string laugh = Sound("laugh.wav", Constant(44100, 300));
  ASSERT_EQ(pipeline.EmsLoad(2, laugh), AC_OK);
  ASSERT_EQ(pipeline.BsLoad(1, Sound("rain.wav", Constant(44100, 200))), AC_OK);
  pipeline.EmsPlay(2);

  struct Answers {
    bool playing;
    std::string backFile;
    std::string funPath;
  };
  // unique_lock rather than lock_guard, because both locks have to be released by hand before the
  // answers are collected.
  std::unique_lock funSounds(A::FunSoundLock(pipeline));
  std::unique_lock backSounds(A::BackSoundLock(pipeline));
  // std::launch::async forces a second thread. A deferred task would not start before get(), and
  // wait_for would never report it ready.
  auto asked = std::async(std::launch::async, [&] {
    return Answers{pipeline.EmsStatus()[2], pipeline.BsGetFileName(1), pipeline.EmsGetPath(2)};
  });
  // The wait is limited and the locks are released afterwards in either case. If a question does
  // block, it can then finish, and the test fails instead of hanging in get().
  const bool answered = asked.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  funSounds.unlock();
  backSounds.unlock();
  const Answers answers = asked.get();
  EXPECT_TRUE(answered) << "a question waited for the slot locks";
  EXPECT_TRUE(answers.playing);
  // A background sound is reported by its bare file name, a fun sound by its full path.
  EXPECT_EQ(answers.backFile, "rain.wav");
  EXPECT_EQ(answers.funPath, laugh);

  pipeline.EmsStop(2);
  EXPECT_FALSE(pipeline.EmsStatus()[2]);
  pipeline.BsUnLoad(1);
  EXPECT_EQ(pipeline.BsGetFileName(1), "");
  pipeline.EmsUnLoadFrom(2);
  EXPECT_EQ(pipeline.EmsGetPath(2), "");
  pipeline.EmsPlay(2);
  EXPECT_FALSE(pipeline.EmsStatus()[2]) << "an empty slot does not play";
}

TEST_F(PipelineTest, AFunSoundWhoseSidesRunOutInDifferentBlocksIsSignalledOnceAndThenReportedEnded) {
  // Without a monitor stream only the virtual side's blocks are lengthened by ring control,
  // so that side runs out blocks before the monitor side.
  ASSERT_TRUE(pipeline.StartEngine());
  pipeline.SetStreamParams(16, 44100, 20, 4, 40, 60, false, false);
  ASSERT_TRUE(pipeline.Restart(kStreamInput, testing::kMicDevice));
  ASSERT_TRUE(pipeline.Restart(kStreamVirtual, testing::kVirtualMicDevice));
  pipeline.clientConnected = true;
  // 882 x 6 - 100 is 5192 samples. A side taking plain blocks runs out in the sixth; a side whose
  // blocks average at least 1039 samples is done by the fifth. Eight blocks leave room for both
  // ends.
  ASSERT_EQ(pipeline.EmsLoad(0, Sound("pop.wav", Constant(kBlock * 6 - 100, 300))), AC_OK);
  pipeline.EmsPlay(0);
  int signals = 0;
  size_t virtualSamples = 0;
  for (int block = 0; block < 8; ++block) {
    virtualSamples += Block(Constant(kBlock, 0)).size();
    // Asked after each block, so a second signal for the same sound, raised when the other side
    // runs out, would be counted as well.
    if (pipeline.TakeEndedFunSounds() != 0) {
      ++signals;
      // The window fetches the states on the signal, and no second signal comes: the sound
      // must already count as ended.
      EXPECT_FALSE(pipeline.EmsStatus()[0]) << "block " << block;
    }
  }
  // Guards the test's own premise: if the virtual side had received just 8 x 882 = 7056 samples,
  // the two sides would not have drifted apart.
  ASSERT_GT(virtualSamples, 8 * kBlock) << "the virtual side was not lengthened; the case shows nothing";
  EXPECT_FALSE(pipeline.EmsStatus()[0]);
  EXPECT_EQ(signals, 1);
}

TEST_F(PipelineTest, OscilloscopeGetsWhatTheChatPartnerHears) {
  Open();
  pipeline.clientConnected = true;
  const auto played = Block(Constant(kBlock, 1234));
  // Total and Get count bytes, two for each 16-bit sample. The size comes from what was played,
  // because ring control may have changed the block's length.
  ASSERT_EQ(pipeline.OsciData().Total(), played.size() * 2);
  std::vector<int16_t> osci(played.size());
  pipeline.OsciData().Get(osci.data(), static_cast<uint32_t>(osci.size() * 2));
  EXPECT_EQ(osci, played);
}

TEST_F(PipelineTest, TheOscilloscopeSignalComesOncePerFetchAndPerTenthOfASecond) {
  Open();
  pipeline.clientConnected = true;
  wave::WaveEvent* signal = pipeline.OsciEvent();
  ASSERT_NE(signal, nullptr);
  // Blocks fed, and whether the signal is set after each; the fetch (RequestOsciSignal) comes
  // before the blocks of a row.
  struct Row {
    const char* what;
    bool fetch;
    std::vector<bool> setAfterBlock;
  };
  // Five plain blocks make 5 x 882 = 4410 samples, a tenth of a second. The rows depend on their
  // order: the seven unfetched blocks of the second row are what lets the third signal after a
  // single block, and that signal starts the count for the fourth.
  const Row rows[] = {
      {"the first picture, once a tenth of a second is collected", false, {false, false, false, false, true}},
      {"nobody fetched: no further signal", false, {false, false, false, false, false, false, false}},
      {"a late fetch: the collected data is signalled at once", true, {true}},
      {"a prompt fetch waits for the next tenth of a second", true, {false, false, false, false, true}},
  };
  size_t played = 0;
  for (const Row& row : rows) {
    if (row.fetch) pipeline.RequestOsciSignal();
    for (size_t block = 0; block < row.setAfterBlock.size(); ++block) {
      played += Block(Constant(kBlock, 1234)).size();
      EXPECT_EQ(signal->IsSet(), row.setAfterBlock[block]) << row.what << ", block " << block;
      // Cleared after each block, so IsSet tells about that block alone and not about an earlier
      // signal.
      signal->Reset();
    }
  }
  EXPECT_EQ(pipeline.OsciData().Total(), played * 2) << "every block is kept for the picture";
}

TEST_F(PipelineTest, DigitalSilenceWakesNobodyAndASoundAfterItKeepsItsPlaceInThePicture) {
  Open();
  pipeline.clientConnected = true;
  wave::WaveEvent* signal = pipeline.OsciEvent();
  ASSERT_NE(signal, nullptr);
  std::vector<int16_t> played;
  // Feeds blocks of one value; whether the signal came.
  auto feed = [&](int16_t value, int blocks) {
    bool signalled = false;
    for (int i = 0; i < blocks; ++i) {
      const std::vector<int16_t> block = Block(Constant(kBlock, value));
      played.insert(played.end(), block.begin(), block.end());
      // The event is reset for each block, so the result has to be accumulated. It is true if at
      // least one block raised the signal.
      signalled = signalled || signal->IsSet();
      signal->Reset();
    }
    return signalled;
  };
  // Getting the data also removes it, so each picture holds only what has come in since the
  // previous one.
  auto picture = [&] {
    std::vector<int16_t> samples(pipeline.OsciData().Total() / 2);
    pipeline.OsciData().Get(samples.data(), static_cast<uint32_t>(samples.size() * 2));
    return samples;
  };
  // Two tenths of a second of silence, fetched as the window does: no signal, nothing kept.
  EXPECT_FALSE(feed(0, 10));
  EXPECT_EQ(pipeline.OsciData().Total(), 0u);
  // A tenth of a second that turns to sound after two silent blocks is signalled whole.
  played.clear();
  // The ten silent blocks before this are not expected in the picture. A tenth of a second that is
  // silent throughout is dropped, but these two blocks share theirs with sound and have to stay in
  // front of it.
  EXPECT_FALSE(feed(0, 2));
  EXPECT_TRUE(feed(1234, 3));
  EXPECT_EQ(picture(), played);
  // Silence right after a sound goes into the picture with it, up to the next signal.
  played.clear();
  pipeline.RequestOsciSignal();
  const bool signalled = feed(1234, 1);
  // feed stands on the left on purpose: with signalled first, a true value would skip the call and
  // the four silent blocks would never be fed. The signal may come at either feed, as lengthened
  // blocks can fill the tenth of a second early.
  EXPECT_TRUE(feed(0, 4) || signalled);
  EXPECT_EQ(picture(), played);
}

TEST_F(PipelineTest, RecordingMixesTheVoiceWithTheChatProgramsSound) {
  Open();
  pipeline.RecStart();
  // The chat partner: captured from "Vocilex Output" and passed on to the user's device.
  ASSERT_TRUE(blocks.Feed(testing::kOutputCaptureId, Constant(kBlock, 4000), testing::kOutputPlayId));
  Block(Constant(kBlock, 1000));
  // One block long, not two: the partner's sound is mixed under the voice rather than appended to
  // it.
  EXPECT_EQ(pipeline.RecordedSamples(), kBlock);

  const std::string wav = folder.File("call.wav");
  ASSERT_TRUE(pipeline.RecSave(wav));
  EXPECT_EQ(pipeline.RecordedSamples(), 0u);
  AudioFileStream saved;
  ASSERT_EQ(saved.OpenMediaFile(wav), AC_OK);
  // MixInto adds to what the buffer already holds, so it starts at zero and the samples read are
  // the file's own: 1000 + 4000 = 5000.
  std::vector<int16_t> samples(kBlock, 0);
  saved.MixInto(samples.data(), samples.size());
  EXPECT_EQ(samples.front(), 5000);
  EXPECT_EQ(samples.back(), 5000);
}

TEST_F(PipelineTest, AFailedSaveKeepsTheRecordingAndAnEmptyPathDiscardsIt) {
  Open();
  pipeline.RecStart();
  Block(Constant(kBlock, 5000));
  EXPECT_FALSE(pipeline.RecSave(folder.File("missing-folder/call.wav")));
  // The failed save keeps all 882 samples, so RecSave can be called again with another path.
  EXPECT_EQ(pipeline.RecordedSamples(), kBlock) << "the user can still save it elsewhere";
  EXPECT_FALSE(pipeline.recording) << "saving ends the recording";

  // Discarding also returns false, so the return value alone does not tell it from a failed save;
  // the sample count does.
  EXPECT_FALSE(pipeline.RecSave(""));
  EXPECT_EQ(pipeline.RecordedSamples(), 0u);
}

TEST_F(PipelineTest, QuietStartOfARecordingIsSkippedUpToTheThreshold) {
  Open();
  pipeline.SetRecMinVol(10);  // threshold 3270
  struct Case {
    int16_t lead;
    uint32_t kept;
  } cases[] = {{3270, 1}, {-3270, 1}, {3271, kBlock}, {-3271, kBlock}};
  // The threshold is 10 x 327 = 3270 and a sample has to exceed it in magnitude. A lead of 3270 is
  // skipped up to the loud last sample, leaving 1; a lead of 3271 starts the recording at once and
  // keeps all 882.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lead);
    auto samples = Constant(kBlock, c.lead);
    samples.back() = 10000;
    pipeline.RecStart();
    Block(samples);
    EXPECT_EQ(pipeline.RecordedSamples(), c.kept);
    // Discards the recording. RecStart continues an existing one, so without this the counts would
    // add up from case to case.
    pipeline.RecSave("");
  }

  pipeline.RecStart();
  Block(Constant(kBlock, 100));
  EXPECT_EQ(pipeline.RecordedSamples(), 0u) << "a silent block keeps the skipping on";
  Block(Constant(kBlock, 100));
  EXPECT_EQ(pipeline.RecordedSamples(), 0u);
  Block(Constant(kBlock, 9000));
  pipeline.RecStop();
  pipeline.RecStart();  // continues the same recording; quiet samples skipped again
  Block(Constant(kBlock, 100));
  // Only the block of 9000 was kept. The quiet one after the restart adds nothing, and the earlier
  // samples survive stopping and starting.
  EXPECT_EQ(pipeline.RecordedSamples(), kBlock);
}

TEST_F(PipelineTest, AVanishedOutputStopsTheInputAndMarksTheRestart) {
  Open();
  testing::StreamOn(driver, wave::Direction::Output, testing::kVirtualMicId)->Vanish();
  auto* microphone = testing::StreamOn(driver, wave::Direction::Input, testing::kMicId);
  // Feeds the microphone directly, because Block would wait for sound from the output that has
  // just vanished. The temporary vector lives until the end of the statement, which covers the
  // call.
  ASSERT_TRUE(microphone->CompleteNext(Constant(kBlock, 1000).data(), kBlock * 2));
  // The pipeline reacts on its own thread, so both results are polled for rather than read once.
  EXPECT_TRUE(testing::Eventually([&] { return pipeline.restartPending.load(); }));
  EXPECT_TRUE(testing::Eventually([&] { return !microphone->Recording(); })) << "no more blocks arrive";
}

TEST_F(PipelineTest, StreamSetUp) {
  EXPECT_FALSE(pipeline.Restart(kStreamMonitor, testing::kSpeakerDevice)) << "the input must be open first";
  ASSERT_TRUE(pipeline.StartEngine());
  pipeline.SetStreamParams(16, 44100, 20, 4, 80, 60, false, false);
  // (20 + 80) ms at 44100 Hz is 4410 samples. The maximum of 60 ms is below the minimum of 80 and
  // so does not set the limit.
  EXPECT_EQ(A::RingMax(pipeline), 4410u) << "a minimum above the maximum: buffer length + minimum";
  EXPECT_EQ(A::WorkBytes(pipeline), 2u * 2 * 3528);
  EXPECT_FALSE(pipeline.Restart(kStreamVirtual, testing::kVirtualMicDevice));
  EXPECT_FALSE(pipeline.Restart(kStreamInput, 9)) << "no such device";
  // A failed open leaves no device recorded, so the number 9 must not show up here.
  EXPECT_EQ(pipeline.GetStreamDevice(kStreamInput), kPaNoDevice);
  ASSERT_TRUE(pipeline.Restart(kStreamInput, testing::kMicDevice));
  EXPECT_EQ(pipeline.GetStreamDevice(kStreamInput), testing::kMicDevice);
  EXPECT_NE(pipeline.GetStreamHandle(kStreamInput), nullptr);
  EXPECT_EQ(pipeline.GetStreamDevice(kStreamRecordingIn), kPaNoDevice) << "only types 0..2 are reported";
  pipeline.CloseAll();
  EXPECT_EQ(pipeline.GetStreamHandle(kStreamInput), nullptr);
}

// No stream is opened: loading and selecting slots does not need a running engine. Calls without a
// result are checked through a getter where there is one; for the rest it is enough that they
// return.
TEST_F(PipelineTest, SlotNumbersOutsideTheSlotsTouchNothing) {
  const std::string sound = Sound("s.wav", Constant(100, 1));
  EXPECT_NE(pipeline.BsLoad(3, sound), AC_OK);
  EXPECT_NE(pipeline.BsLoad(-1, sound), AC_OK);
  EXPECT_NE(pipeline.EmsLoad(60, sound), AC_OK);
  EXPECT_NE(pipeline.EffLoad(0, 3, kGainPlugin), VST_OK);
  EXPECT_NE(pipeline.EffLoad(3, 0, kGainPlugin), VST_OK);
  pipeline.BsSetActive(3);
  EXPECT_EQ(pipeline.BsGetActive(), kNoSlot);
  pipeline.EffSetActive(5);
  EXPECT_EQ(pipeline.EffGetActive(), kNoSlot);
  pipeline.EmsPlay(60);
  pipeline.EmsStop(-1);
  pipeline.BsSetVolume(9, 50);
  EXPECT_EQ(pipeline.EmsGetPath(60), "");
}

TEST_F(PipelineTest, TheRingLogHasOneLinePerBlockWithTheBlocksSizes) {
  const auto previous = std::filesystem::current_path();
  // The log is created under a relative name in the current folder, so the test moves to its own
  // folder before logging starts and back once the file is read.
  std::filesystem::current_path(folder.Path());
  ASSERT_TRUE(pipeline.StartEngine());
  // The first of the two flags turns the ring log on; the other tests pass false.
  pipeline.SetStreamParams(16, 44100, 20, 4, 40, 60, true, false);
  ASSERT_TRUE(pipeline.Restart(kStreamInput, testing::kMicDevice));
  ASSERT_TRUE(pipeline.Restart(kStreamVirtual, testing::kVirtualMicDevice));
  Block(Constant(kBlock, 1000));
  Block(Constant(kBlock, 1000));
  // Read while the pipeline is still running, so finished lines have to reach the file without
  // waiting for it to be closed.
  const std::string text = testing::ReadWholeFile("rings_0.csv");
  std::filesystem::current_path(previous);

  std::vector<std::string> lines;
  // Cuts the text at each CR LF. A last piece without a line end is not collected, so a
  // half-written line would show up as a missing one.
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 4u) << "two header lines, then one line per block";
  EXPECT_EQ(lines[1].rfind("MonN;VscN;", 0), 0u);
  // Without a client: no ring control, so both outputs get the block as it was recorded; no
  // underrun and no skipped block so far on either.
  const std::string sizes = ";1764;1764;1764;;;0;0;0;0";
  for (int i : {2, 3}) {
    // 14 separators make 15 fields. The last nine are compared exactly, 1764 being 882 samples of
    // two bytes; of the first six only the number is checked.
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ';'), 14) << lines[i];
    EXPECT_EQ(lines[i].substr(lines[i].size() - sizes.size()), sizes) << lines[i];
  }
}

TEST(RingLogTest, TakesTheFirstFreeNumberAndWritesTheHeader) {
  testing::TempFolder folder;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  // Occupies number 0, so the log has to move on to number 1 instead of writing over an earlier
  // run.
  testing::WriteWholeFile("rings_0.csv", "older run");
  {
    // The inner scope destroys the log before the file is read, so whatever it still held back has
    // been written.
    RingLog log;
    ASSERT_TRUE(log.EnsureOpen());
    EXPECT_EQ(log.FileName(), "rings_1.csv");
    log.WriteLine("1;2\r\n");
  }
  const std::string text = testing::ReadWholeFile("rings_1.csv");
  std::filesystem::current_path(previous);
  EXPECT_EQ(text.rfind("number of buffers in monitor sound card ring-buffer;", 0), 0u);
  EXPECT_NE(text.find("\r\nMonN;VscN;"), std::string::npos);
  // The text ends with exactly the five characters passed in: WriteLine adds no line end, the
  // caller has to supply it.
  EXPECT_EQ(text.substr(text.size() - 5), "1;2\r\n");
}

}  // namespace
}  // namespace vocilex
