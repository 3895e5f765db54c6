// The engine thread's pass through the pipeline touches no heap: with a client connected, a
// voice effect active and switched, a background sound looping, fun sounds playing, ending and being
// started again, and the call being recorded, no block allocates. Heap use is counted on the
// engine thread only, inside the pipeline's own entry; what the in-memory wave driver allocates to queue a buffer
// (a real sound server client does not) is measured apart and left out.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/allocation_counter.h"
#include "audio/base/testing/temp_folder.h"
#include "service/pipeline/pipeline_test_support.h"
#include "service/pipeline/vcx_io_stream.h"

namespace vocilex {
namespace {

using testing::Constant;

constexpr size_t kBlock = 882;  // 20 ms at 44100 Hz
const std::string kGainPlugin = std::string(VOCILEX_BINARY_DIR) + "/audio/vst/fixtures/vst_fixture_gain.so";

// The counter of the block under way on this thread, and what the driver allocated inside it.
thread_local const testing::AllocationCounter* blockCounter = nullptr;
thread_local size_t driverAllocations = 0;

// Counts what a driver call allocates on the engine thread, so the block's count can leave it out.
template <typename Call>
wave::WaveResult ExcludedFromCount(Call call) {
  const size_t before = blockCounter != nullptr ? blockCounter->count() : 0;
  const wave::WaveResult result = call();
  if (blockCounter != nullptr) driverAllocations += blockCounter->count() - before;
  return result;
}

class ExcludingStream : public wave::WaveStream {
 public:
  ExcludingStream(wave::Direction direction, std::unique_ptr<wave::WaveStream> inner)
      : wave::WaveStream(direction, {}), inner_(std::move(inner)) {}
  wave::WaveResult AddBuffer(wave::WaveHeader* h) override {
    return ExcludedFromCount([&] { return inner_->AddBuffer(h); });
  }
  wave::WaveResult Start() override { return inner_->Start(); }
  wave::WaveResult Write(wave::WaveHeader* h) override {
    return ExcludedFromCount([&] { return inner_->Write(h); });
  }
  wave::WaveResult Reset() override { return inner_->Reset(); }
  wave::WaveResult Close() override { return inner_->Close(); }
  std::string DeviceId() const override { return inner_->DeviceId(); }

 private:
  std::unique_ptr<wave::WaveStream> inner_;
};

// The in-memory driver with its streams' queueing excluded from the count.
class ExcludingDriver : public wave::WaveDriver {
 public:
  explicit ExcludingDriver(wave::MemoryWaveDriver& inner) : inner_(inner) {}
  wave::WaveResult ListDevices(wave::Direction d, std::vector<wave::WaveDeviceInfo>& devices, int& index) override {
    return inner_.ListDevices(d, devices, index);
  }
  wave::WaveResult SetDefaultDevice(wave::Direction d, const std::string& id) override {
    return inner_.SetDefaultDevice(d, id);
  }
  wave::WaveResult Open(wave::Direction d, int device, const wave::WaveFormat& format,
                        const wave::WaveCallback& callback, std::unique_ptr<wave::WaveStream>& stream) override {
    std::unique_ptr<wave::WaveStream> opened;
    const wave::WaveResult result = inner_.Open(d, device, format, callback, opened);
    if (result == wave::kWaveOk) stream = std::make_unique<ExcludingStream>(d, std::move(opened));
    return result;
  }
  wave::WaveResult MixerOf(wave::Direction d, const std::string& deviceId, std::string& mixerId) override {
    return inner_.MixerOf(d, deviceId, mixerId);
  }
  wave::WaveResult GetMixerState(const std::string& id, wave::MixerState& state) override {
    return inner_.GetMixerState(id, state);
  }
  wave::WaveResult SetMixerVolume(const std::string& id, uint32_t volume) override {
    return inner_.SetMixerVolume(id, volume);
  }
  wave::WaveResult SelectMixerSource(const std::string& id, int index) override {
    return inner_.SelectMixerSource(id, index);
  }
  uint64_t WatchMixer(const std::string& id, std::function<void()> onChange) override {
    return inner_.WatchMixer(id, std::move(onChange));
  }
  void UnwatchMixer(uint64_t token) override { inner_.UnwatchMixer(token); }

 private:
  wave::MemoryWaveDriver& inner_;
};

class CountingPipeline : public VcxIOStream {
 public:
  void OnInputData(PaBufferInfo* buffer) override {
    testing::AllocationCounter counter;
    blockCounter = &counter;
    driverAllocations = 0;
    VcxIOStream::OnInputData(buffer);
    blockCounter = nullptr;
    const size_t own = counter.count() - driverAllocations;
    if (counting) allocations += own;
    blocks += 1;
  }
  std::atomic<bool> counting{false};
  std::atomic<size_t> allocations{0};
  std::atomic<size_t> blocks{0};
};

class RealtimePassTest : public testing::MemoryDriverTest {
 protected:
  RealtimePassTest() {
    LoadResStrings();
    testing::AddDesktopDevices(driver);
    InitDataFolders(folder.Path());
    InstallWaveDriver(&excluding);
  }

  std::string Sound(const std::string& name, size_t samples, int16_t value) {
    const std::string path = folder.File(name);
    EXPECT_TRUE(testing::WriteWav(path, Constant(samples, value)));
    return path;
  }

  ::vocilex::testing::TempFolder folder;
  ExcludingDriver excluding{driver};
  CountingPipeline pipeline;
  testing::BlockDriver blocks{driver};
};

TEST_F(RealtimePassTest, EffectsBackgroundAndFunSoundsPlayingLoopingAndEndingAllocateNothing) {
  ASSERT_TRUE(pipeline.StartEngine());
  pipeline.SetStreamParams(16, 44100, 20, 4, 40, 60, false, false);
  ASSERT_TRUE(pipeline.Restart(kStreamRecordingIn, testing::kOutputCaptureDevice));
  ASSERT_TRUE(pipeline.Restart(kStreamRecordingOut, testing::kOutputPlayDevice));
  ASSERT_TRUE(pipeline.Restart(kStreamInput, testing::kMicDevice));
  ASSERT_TRUE(pipeline.Restart(kStreamVirtual, testing::kVirtualMicDevice));
  ASSERT_TRUE(pipeline.Restart(kStreamMonitor, testing::kSpeakerDevice));

  ASSERT_EQ(pipeline.EffLoad(kVstEffect, 0, kGainPlugin), VST_OK);
  pipeline.EffSetParams(kVstEffect, 0, {0.25f});
  ASSERT_EQ(pipeline.EffLoad(kVstEffect, 1, kGainPlugin), VST_OK);
  pipeline.EffSetActive(0);
  // A background sound far shorter than a block loops several times in each one.
  ASSERT_EQ(pipeline.BsLoad(0, Sound("hum.wav", 300, 500)), AC_OK);
  pipeline.BsSetVolume(0, 60);
  pipeline.BsSetActive(0);
  ASSERT_EQ(pipeline.EmsLoad(0, Sound("pop.wav", 1500, 300)), AC_OK);     // ends in its second block
  ASSERT_EQ(pipeline.EmsLoad(1, Sound("laugh.wav", 44100, 200)), AC_OK);  // plays on
  ASSERT_EQ(pipeline.EmsLoad(59, Sound("tick.wav", 10, 100)), AC_OK);     // ends at once
  pipeline.clientConnected = true;
  pipeline.monitorOn = true;
  pipeline.SetMonitorVolume(80);

  // The first block waits for the outputs to start; it is not part of the steady state.
  ASSERT_TRUE(blocks.Feed(testing::kMicId, Constant(kBlock, 1000), testing::kVirtualMicId));
  pipeline.RecStart();
  pipeline.counting = true;
  const size_t before = pipeline.blocks;
  size_t ended = 0;
  size_t playedSamples = 0;
  size_t lastBlock = 0;
  for (int block = 0; block < 40; ++block) {
    if (block % 10 == 0) {
      for (int slot : {0, 1, 59}) pipeline.EmsPlay(slot);  // again from the start, after their end
      // The voice switches between chains and to the dry voice, each switch a fade.
      pipeline.EffSetActive(block % 30 == 0 ? kNoSlot : block / 10 % 2);
    }
    // The chat partner's sound joins the recording.
    ASSERT_TRUE(blocks.Feed(testing::kOutputCaptureId, Constant(kBlock, 4000), testing::kOutputPlayId));
    std::vector<int16_t> played;
    ASSERT_TRUE(blocks.Feed(testing::kMicId, Constant(kBlock, 1000), testing::kVirtualMicId, &played));
    ASSERT_FALSE(played.empty());
    playedSamples += played.size();
    lastBlock = played.size();
    ended += static_cast<size_t>(__builtin_popcountll(pipeline.TakeEndedFunSounds()));
  }
  pipeline.counting = false;

  EXPECT_EQ(pipeline.blocks - before, 2 * 40u);
  EXPECT_EQ(ended, 4u * 2) << "the short sounds ended after every start";
  EXPECT_GT(pipeline.OsciData().Total(), 0u);
  // What the chat partner heard, block for block; the last block may still be on its way.
  const uint32_t recorded = pipeline.RecordedSamples();
  EXPECT_LE(recorded, playedSamples);
  EXPECT_GE(recorded, playedSamples - lastBlock);
  EXPECT_EQ(pipeline.allocations, 0u) << "the engine thread allocated during the pass";
}

}  // namespace
}  // namespace vocilex
