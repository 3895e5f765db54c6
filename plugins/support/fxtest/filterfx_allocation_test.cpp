// Processing must never allocate: each plug-in runs blocks in both processing forms, with
// parameters moving between blocks, while every heap allocation of the thread is counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/base/testing/allocation_counter.h"
#include "plugins/support/testing/plugin_runner.h"

namespace plugintest {
namespace {

class FilterFxAllocation : public testing::TestWithParam<const char*> {};

TEST_P(FilterFxAllocation, ProcessingNeverAllocates) {
  constexpr int kFrames = 512;
  auto plugin = StartPlugin(PluginPath(GetParam()));
  AEffect* effect = plugin->effect();
  std::vector<std::vector<float>> inputs(2, Noise(kFrames, 3, 0.8));
  std::vector<std::vector<float>> outputs(2, std::vector<float>(kFrames, 0.0f));
  float* in[] = {inputs[0].data(), inputs[1].data()};
  float* out[] = {outputs[0].data(), outputs[1].data()};
  effect->processReplacing(effect, in, out, kFrames);  // first call outside the count

  vocilex::testing::AllocationCounter count;
  for (int block = 0; block < 50; ++block) {
    for (VstInt32 i = 0; i < effect->numParams; ++i)
      effect->setParameter(effect, i, static_cast<float>((block * 7 + i * 3) % 11) / 10.0f);
    if (block % 2 == 0)
      effect->processReplacing(effect, in, out, kFrames);
    else
      effect->process(effect, in, out, kFrames);
  }
  EXPECT_EQ(count.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllPlugins, FilterFxAllocation,
                         testing::Values("TarnwickEditor", "DELAY", "Quenbrook_Skelmire_Stereo", "Bravulon"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace plugintest
