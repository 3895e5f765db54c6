/*
 * Loads effect plug-ins for tests and runs mono signals through them. PluginFactory wraps
 * StartPlugin and ProcessMonoInBlocks into the processor form that the measuring helpers take,
 * while ModuleCopy gives a test its own temporary copy of a module file.
 */
#include "plugins/fxtest/plugin_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace fxtest {

std::string PluginPath(const std::string& name) {
  return std::string(VOCILEX_STAGE_DIR) + "/Effects/" + name + ".so";
}

std::unique_ptr<PluginHarness> StartPlugin(const std::string& path) {
  auto plugin = std::make_unique<PluginHarness>(path);
  if (!plugin->isLoaded()) throw std::runtime_error(plugin->error());
  plugin->start();
  return plugin;
}

// The last block is cut to what remains: 1000 frames in blocks of 512 give 512 and 488.
// blockFrames must be above 0, or start would never advance.
std::vector<float> ProcessMonoInBlocks(PluginHarness& plugin, std::span<const float> signal,
                                       std::size_t blockFrames) {
  std::vector<float> out;
  out.reserve(signal.size());
  for (std::size_t start = 0; start < signal.size(); start += blockFrames) {
    const std::size_t frames = std::min(blockFrames, signal.size() - start);
    const std::vector<float> block(signal.begin() + static_cast<std::ptrdiff_t>(start),
                                   signal.begin() + static_cast<std::ptrdiff_t>(start + frames));
    const std::vector<float> processed = plugin.processMono(block);
    out.insert(out.end(), processed.begin(), processed.end());
  }
  return out;
}

ProcessorFactory PluginFactory(const std::string& path,
                               std::function<void(PluginHarness&)> setup) {
  // Path and setup are captured by value, so the factory can outlive the caller's arguments.
  return [path, setup] {
    // std::function needs a copyable callable, so the plug-in is held by a shared_ptr; copies of
    // one processor share its state, while each factory call starts a new plug-in.
    std::shared_ptr<PluginHarness> plugin = StartPlugin(path);
    setup(*plugin);
    return [plugin](std::span<const float> in, std::span<float> out) {
      const std::vector<float> processed = ProcessMonoInBlocks(*plugin, in);
      std::copy(processed.begin(), processed.end(), out.begin());
    };
  };
}

ModuleCopy::ModuleCopy(const std::string& path) {
  std::string pattern = (std::filesystem::temp_directory_path() / "fxtest-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  folder_ = pattern;
  path_ = folder_ / ("copy-" + std::filesystem::path(path).filename().string());
  std::filesystem::copy_file(path, path_);
}

ModuleCopy::~ModuleCopy() {
  // The error_code overload reports failures without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace fxtest
