#pragma once
// Helpers for tests that drive the built plug-in shared objects through the test harness.

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/vst/harness/plugin_harness.h"
#include "plugins/fxtest/measure.h"

namespace fxtest {

using vocilex::vsttest::PluginHarness;

// The staged plug-in, e.g. PluginPath("DELAY") -> <stage>/Effects/DELAY.so.
std::string PluginPath(const std::string& name);

// Loads and starts (open, 44100 Hz, 512 frames, switched on) one instance.
std::unique_ptr<PluginHarness> StartPlugin(const std::string& path);

// Runs a mono signal through the plug-in the system host's way, in blocks.
std::vector<float> ProcessMonoInBlocks(PluginHarness& plugin, std::span<const float> signal,
                                       std::size_t blockFrames = 512);

// Each processor is a freshly loaded and started instance, set up by `setup`.
ProcessorFactory PluginFactory(const std::string& path,
                               std::function<void(PluginHarness&)> setup);

// A copy of a plug-in under another file name in a fresh temporary folder: loading it
// gives a second module in the same process, with module-wide state of its own.
class ModuleCopy {
 public:
  explicit ModuleCopy(const std::string& path);
  ~ModuleCopy();
  ModuleCopy(const ModuleCopy&) = delete;
  ModuleCopy& operator=(const ModuleCopy&) = delete;
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

}  // namespace fxtest
