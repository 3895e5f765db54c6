#pragma once
// Runs a long signal through a plug-in loaded by the VST test harness, block by block, the
// way a host does. Tests only.

#include "platform/vst/harness/plugin_harness.h"

#include <algorithm>
#include <vector>

namespace spectral::testing {

struct StereoOutput {
    std::vector<float> left;
    std::vector<float> right;
};

inline StereoOutput ProcessReplacing(vocilex::vsttest::PluginHarness& plugin, const std::vector<float>& input,
                                     int blockSize = 512) {
    StereoOutput result;
    std::vector<std::vector<float>> inputs(1), outputs(2);
    for (std::size_t start = 0; start < input.size(); start += blockSize) {
        const int frames = static_cast<int>(std::min<std::size_t>(blockSize, input.size() - start));
        inputs[0].assign(input.begin() + start, input.begin() + start + frames);
        outputs.assign(2, std::vector<float>(frames, 0.0f));
        plugin.processReplacing(inputs, outputs, frames);
        result.left.insert(result.left.end(), outputs[0].begin(), outputs[0].end());
        result.right.insert(result.right.end(), outputs[1].begin(), outputs[1].end());
    }
    return result;
}

// Left output only.
inline std::vector<float> ProcessMono(vocilex::vsttest::PluginHarness& plugin, const std::vector<float>& input,
                                      int blockSize = 512) {
    return ProcessReplacing(plugin, input, blockSize).left;
}

}  // namespace spectral::testing
