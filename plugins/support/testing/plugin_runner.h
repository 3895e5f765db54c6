#pragma once
// Loading the built plug-in shared objects through the test harness and running signals
// through them block by block, the way a host does. Tests only.

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/vst/harness/plugin_harness.h"
#include "plugins/support/testing/plugin_path.h"
#include "plugins/support/testing/signal_measure.h"
#include "plugins/support/testing/temp_folder.h"

namespace plugintest {

using vocilex::vsttest::PluginHarness;

// Loads and starts (open, 44100 Hz, blockSize frames, switched on) one instance; throws
// std::runtime_error with the harness's reason when it does not load.
std::unique_ptr<PluginHarness> StartPlugin(const std::string& path, VstInt32 blockSize = 512);

// Runs a mono signal through the plug-in the system host's way (input 0, output 0), in blocks.
std::vector<float> ProcessMonoInBlocks(PluginHarness& plugin, std::span<const float> signal,
                                       std::size_t blockFrames = 512);

struct StereoOutput {
  std::vector<float> left;
  std::vector<float> right;
};

// Runs left and right (empty: silence) through processReplacing in blocks; both outputs back
// (right stays empty for a plug-in with one output).
StereoOutput ProcessStereoInBlocks(PluginHarness& plugin, std::span<const float> left,
                                   std::span<const float> right = {}, std::size_t blockFrames = 512);

// One block through both processing forms, each on its own instance: `replacing` runs
// processReplacing over outputs filled with `stale`, `accumulating` runs process over outputs
// filled with `offset`. Both outputs come back for the caller to compare.
struct BothForms {
  std::vector<std::vector<float>> replaced;
  std::vector<std::vector<float>> added;
};
BothForms RunBothProcessForms(PluginHarness& replacing, PluginHarness& accumulating,
                              std::vector<std::vector<float>> inputs, float stale, float offset);

// Each processor is a freshly loaded and started instance, set up by `setup`.
ProcessorFactory PluginFactory(const std::string& path, std::function<void(PluginHarness&)> setup);

// A copy of a plug-in under another file name in a fresh temporary folder: loading it
// gives a second module in the same process, with module-wide state of its own.
class ModuleCopy {
 public:
  explicit ModuleCopy(const std::string& path);
  std::string Path() const { return path_.string(); }

 private:
  TempFolder folder_;
  std::filesystem::path path_;
};

}  // namespace plugintest
