// No heap allocation while the phase-vocoder plug-ins process, across changes of FFT size,
// overlaps and window, and across programs. The built shared objects are loaded through the
// VST test harness; allocations of the processing thread are counted (FFTW and the C++ runtime included).
#include "audio/base/testing/allocation_counter.h"
#include "platform/vst/harness/plugin_harness.h"
#include "plugins/support/testing/plugin_path.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cmath>
#include <vector>

namespace {

using vocilex::testing::AllocationCounter;
using vocilex::vsttest::PluginHarness;

constexpr int kBlock = 512;

// Runs blocks through the effect's own entry points with buffers made beforehand, counting the
// allocations made inside them (setParameter included).
class Processor {
 public:
  explicit Processor(const char* name) : plugin_(plugintest::PluginPath(name)) {
    plugin_.start(44100.0f, kBlock);
    for (int i = 0; i < kBlock; ++i) input_[i] = static_cast<float>(0.3 * std::sin(0.05 * i));
  }
  bool Loaded() const { return plugin_.isLoaded(); }
  AEffect* Effect() { return plugin_.effect(); }

  // Sets the values, then processes `blocks` blocks both ways; returns the allocations seen.
  std::size_t Run(const std::vector<std::pair<int, float>>& values, int blocks) {
    AEffect* effect = plugin_.effect();
    float* inputs[] = {input_};
    float* outputs[] = {left_, right_};
    AllocationCounter scope;
    for (auto [index, value] : values) effect->setParameter(effect, index, value);
    for (int b = 0; b < blocks; ++b) {
      effect->processReplacing(effect, inputs, outputs, kBlock);
      effect->process(effect, inputs, outputs, kBlock);
    }
    return scope.count();
  }

 private:
  PluginHarness plugin_;
  float input_[kBlock] = {};
  float left_[kBlock] = {};
  float right_[kBlock] = {};
};

// Shared objects must reach the counting allocator, not glibc's directly.
TEST(RealtimeAllocation, CounterSeesAllocationsOfLoadedPlugins) {
  for (const char* symbol : {"malloc", "calloc", "realloc", "posix_memalign", "memalign", "aligned_alloc"}) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, symbol), dlsym(RTLD_NEXT, symbol)) << symbol << " is not interposed";
  }
  AllocationCounter scope;
  Processor processor("Lurvane");  // allocates its frames and plans its FFTs
  EXPECT_GT(scope.count(), 10u);
}

TEST(RealtimeAllocation, SpectralShiftersNeverAllocateWhileProcessing) {
  enum { kOverlaps, kFftSize, kWinType, kGate, kBlur, kPitch };
  for (const char* name : {"Lurvane", "Tazmol"}) {
    Processor processor(name);
    ASSERT_TRUE(processor.Loaded()) << name;
    EXPECT_EQ(processor.Run({}, 4), 0u) << name << " at its defaults";
    for (int step = 0; step <= 10; ++step) {
      const float v = step / 10.0f;
      // Frame lengths 256..8192, one to eight frames, every window, with gate, blur and
      // pitch moving too; enough blocks for each setting to process whole frames.
      const std::vector<std::pair<int, float>> values = {{kFftSize, v},  {kOverlaps, 1.0f - v}, {kWinType, v},
                                                         {kGate, v / 4}, {kBlur, v / 2},        {kPitch, v}};
      EXPECT_EQ(processor.Run(values, 20), 0u) << name << " step " << step;
    }
    EXPECT_EQ(processor.Run({{kFftSize, NAN}, {kOverlaps, 99.0f}}, 4), 0u) << name << " with damaged values";
    processor.Effect()->dispatcher(processor.Effect(), effMainsChanged, 0, 0, nullptr, 0.0f);
    processor.Effect()->dispatcher(processor.Effect(), effMainsChanged, 0, 1, nullptr, 0.0f);
    EXPECT_EQ(processor.Run({}, 4), 0u) << name << " after a pause";
  }
}

TEST(RealtimeAllocation, FerroluneNeverAllocatesWhileProcessing) {
  Processor processor("Ferrolune");
  ASSERT_TRUE(processor.Loaded());
  for (int program = 0; program < 5; ++program) {
    processor.Effect()->dispatcher(processor.Effect(), effSetProgram, 0, program, nullptr, 0.0f);
    EXPECT_EQ(processor.Run({}, 30), 0u) << "program " << program;
  }
}

}  // namespace
