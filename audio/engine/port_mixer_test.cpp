/*
 * Checks PortMixer against an in-memory driver with three recording devices: one with ports and a
 * volume, one with neither, and one with a volume alone. The tests open the mixer by id or on an
 * open stream, call it, and then look at the driver's own state, so a refused call that still
 * changes something shows up. Two tests open the mixer again while it is open, which must drop
 * what the earlier opening left.
 */
#include "audio/engine/port_mixer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "audio/base/string_cache.h"
#include "audio/engine/engine_test_support.h"
#include "audio/engine/pa_stream_in.h"
#include "audio/engine/sound_devices.h"

namespace vocilex {
namespace {

using wave::Direction;

class PortMixerTest : public testing::MemoryDriverTest {
 protected:
  PortMixerTest() {
    LoadResStrings();
    driver.AddDevice(Direction::Input, "Card", "card");
    driver.AddDevice(Direction::Input, "Bare", "bare");
    driver.AddDevice(Direction::Input, "Plain", "plain");
    // After the port list come the selected port (-1 for none), whether there is a volume, and its
    // value: Card starts on Line In, index 1, at 30000.
    driver.SetMixer("card", {"Card", {"Microphone", "Line In", "Mic"}, 1, true, 30000});
    driver.SetMixer("bare", {"Bare", {}, -1, false, 0});
    driver.SetMixer("plain", {"Plain", {}, -1, true, 1000});
  }
  unsigned MixerId(const char* name) {
    unsigned id = 999;
    EXPECT_EQ(PaGetMixerIdByName(name, 1, &id), kPaSuccess);
    return id;
  }
  PortMixer mixer;
};

TEST_F(PortMixerTest, SourcesAreThePortsAndSelectingIsExactAndBounded) {
  ASSERT_TRUE(mixer.Open(MixerId("Card"), kMixerObjectMixer));
  std::vector<MixerLine> lines;
  mixer.GetSources(lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].name, "Mic");
  EXPECT_TRUE(mixer.HasSources());
  EXPECT_EQ(mixer.GetSelectedSource(), 1);

  EXPECT_FALSE(mixer.SelectSource(3)) << "index equal to the count";
  EXPECT_FALSE(mixer.SelectSourceByName("microphone")) << "names compare case-sensitively";
  EXPECT_EQ(driver.Mixer("card").selected, 1);
  // Matching only the start of a name would stop at "Microphone", index 0, so landing on 2 shows
  // that whole names are compared.
  EXPECT_TRUE(mixer.SelectSourceByName("Mic"));
  EXPECT_EQ(driver.Mixer("card").selected, 2);
  std::string name;
  mixer.GetSelectedSourceName(name);
  EXPECT_EQ(name, "Mic");

  uint32_t volume = 0;
  ASSERT_TRUE(mixer.GetRecVolume(volume));
  EXPECT_EQ(volume, 30000u);
  EXPECT_TRUE(mixer.SetRecVolume(40000));
  EXPECT_EQ(driver.Mixer("card").volume, 40000u);

  // A selector with nothing selected: there is no separate recording volume to fall back on.
  driver.SetMixer("card", {"Card", {"Microphone", "Line In", "Mic"}, -1, true, 30000});
  ASSERT_TRUE(mixer.Open(MixerId("Card"), kMixerObjectMixer));
  EXPECT_FALSE(mixer.GetRecVolume(volume));
  EXPECT_FALSE(mixer.SetRecVolume(1000));
  // Card has a volume of its own, yet the refused write must not reach it.
  EXPECT_EQ(driver.Mixer("card").volume, 30000u);
  mixer.GetSelectedSourceName(name);
  EXPECT_EQ(name, "No sources");
}

TEST_F(PortMixerTest, DeviceWithoutSelectorOrVolume) {
  ASSERT_TRUE(mixer.Open(MixerId("Bare"), kMixerObjectMixer));
  std::vector<MixerLine> lines;
  mixer.GetSources(lines);
  // A device without sources still gives one entry, a placeholder whose ids of -1 name no control.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "No sources");
  EXPECT_EQ(lines[0].lineId, -1);
  EXPECT_EQ(lines[0].volumeId, -1);
  uint32_t volume;
  EXPECT_FALSE(mixer.GetRecVolume(volume));
  EXPECT_FALSE(mixer.SetRecVolume(1));
  EXPECT_TRUE(mixer.IsEmpty());
}

TEST_F(PortMixerTest, DeviceWithOnlyItsOwnVolume) {
  ASSERT_TRUE(mixer.Open(MixerId("Plain"), kMixerObjectMixer));
  std::vector<MixerLine> lines;
  mixer.GetSources(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "Plain");
  EXPECT_TRUE(mixer.SetRecVolume(65535));
  EXPECT_EQ(driver.Mixer("plain").volume, 65535u);
  EXPECT_FALSE(mixer.HasSources());
}

TEST_F(PortMixerTest, OpensOnAStreamReopensCleanlyAndReportsChanges) {
  PortAudio engine;
  ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  PaStreamIn in;
  ASSERT_EQ(in.Open(0, 16, 44100, 20, 2, &engine), kPaSuccess);
  EXPECT_FALSE(mixer.Open(in.GetHandle(), kMixerObjectWaveOut)) << "the flag must match the stream";
  std::atomic<int> changes{0};
  // The callback refers to changes, a local, while the mixer belongs to the fixture and outlives
  // it, so the watch must end within this test.
  ASSERT_TRUE(mixer.Open(in.GetHandle(), kMixerObjectWaveIn, [&] { ++changes; }));
  EXPECT_EQ(mixer.GetSelectedSource(), 1);
  EXPECT_TRUE(mixer.SetRecVolume(100));
  EXPECT_EQ(changes.load(), 1);

  ASSERT_TRUE(mixer.Open(MixerId("Bare"), kMixerObjectMixer));  // closes the first
  EXPECT_FALSE(mixer.HasSources());
  driver.SetMixer("card", {"Card", {"Mic"}, 0, true, 5});
  EXPECT_EQ(changes.load(), 1) << "the first mixer's watch ended with it";
  // A failed Open must not leave the mixer on Bare, where it was until now.
  EXPECT_FALSE(mixer.Open(12345u, kMixerObjectMixer)) << "unknown mixer id";
  EXPECT_FALSE(mixer.IsOpen());
}

}  // namespace
}  // namespace vocilex
