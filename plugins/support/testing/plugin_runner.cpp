/*
 * Loads plug-ins and pushes signals through them in blocks. StartPlugin hands its caller a started
 * instance; the block runners only borrow one by reference, so the plug-in's state carries over
 * between blocks and between calls. PluginFactory joins both steps into the processors that the
 * gain measurements use.
 */
#include "plugins/support/testing/plugin_runner.h"

#include <algorithm>
#include <stdexcept>

namespace plugintest {

std::unique_ptr<PluginHarness> StartPlugin(const std::string& path, VstInt32 blockSize) {
  auto plugin = std::make_unique<PluginHarness>(path);
  if (!plugin->isLoaded()) throw std::runtime_error(plugin->error());
  plugin->start(44100.0f, blockSize);
  return plugin;
}

std::vector<float> ProcessMonoInBlocks(PluginHarness& plugin, std::span<const float> signal, std::size_t blockFrames) {
  std::vector<float> out;
  out.reserve(signal.size());
  for (std::size_t start = 0; start < signal.size(); start += blockFrames) {
    // The last block may be shorter: 1200 frames run as 512, 512 and 176. blockFrames must be
    // above 0, or start would not advance.
    const std::size_t frames = std::min(blockFrames, signal.size() - start);
    const auto block = signal.subspan(start, frames);
    const std::vector<float> processed = plugin.processMono({block.begin(), block.end()});
    out.insert(out.end(), processed.begin(), processed.end());
  }
  return out;
}

StereoOutput ProcessStereoInBlocks(PluginHarness& plugin, std::span<const float> left, std::span<const float> right,
                                   std::size_t blockFrames) {
  StereoOutput result;
  for (std::size_t start = 0; start < left.size(); start += blockFrames) {
    const std::size_t frames = std::min(blockFrames, left.size() - start);
    std::vector<std::vector<float>> inputs(right.empty() ? 1 : 2);
    inputs[0].assign(left.begin() + start, left.begin() + start + frames);
    // The length of left drives the loop, so a right that is given must be at least as long.
    if (!right.empty()) inputs[1].assign(right.begin() + start, right.begin() + start + frames);
    std::vector<std::vector<float>> outputs(2, std::vector<float>(frames, 0.0f));
    plugin.processReplacing(inputs, outputs, static_cast<VstInt32>(frames));
    result.left.insert(result.left.end(), outputs[0].begin(), outputs[0].end());
    if (outputs.size() > 1) result.right.insert(result.right.end(), outputs[1].begin(), outputs[1].end());
  }
  return result;
}

BothForms RunBothProcessForms(PluginHarness& replacing, PluginHarness& accumulating,
                              std::vector<std::vector<float>> inputs, float stale, float offset) {
  const std::size_t frames = inputs.empty() ? 0 : inputs[0].size();
  BothForms result{std::vector<std::vector<float>>(2, std::vector<float>(frames, stale)),
                   std::vector<std::vector<float>>(2, std::vector<float>(frames, offset))};
  // The second instance gets its own copy, so nothing the first run does to its inputs can reach
  // it.
  std::vector<std::vector<float>> accumulatingInputs = inputs;
  replacing.processReplacing(inputs, result.replaced, static_cast<VstInt32>(frames));
  accumulating.process(accumulatingInputs, result.added, static_cast<VstInt32>(frames));
  return result;
}

ProcessorFactory PluginFactory(const std::string& path, std::function<void(PluginHarness&)> setup) {
  return [path, setup] {
    // Shared, because std::function needs a copyable callable; the instance lives until the last
    // copy of the processor is gone.
    std::shared_ptr<PluginHarness> plugin = StartPlugin(path);
    setup(*plugin);
    return [plugin](std::span<const float> in, std::span<float> out) {
      const std::vector<float> processed = ProcessMonoInBlocks(*plugin, in);
      std::copy(processed.begin(), processed.end(), out.begin());
    };
  };
}

// folder_ is declared before path_, so the folder exists when the path is built from it. A failed
// copy throws out of the constructor.
ModuleCopy::ModuleCopy(const std::string& path)
    : path_(folder_.path() / ("copy-" + std::filesystem::path(path).filename().string())) {
  std::filesystem::copy_file(path, path_);
}

}  // namespace plugintest
