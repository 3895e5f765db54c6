#pragma once
// A test fixture holding one instance of a built plug-in, loaded through the test harness and
// started (open, 44100 Hz, 512 frames, switched on) before each test. A test whose plug-in
// does not load fails in SetUp with the harness's reason.

#include <gtest/gtest.h>

#include <string>

#include "platform/vst/harness/plugin_harness.h"

namespace plugintest {

class StartedPluginTest : public ::testing::Test {
 protected:
  explicit StartedPluginTest(const std::string& path) : plugin(path) {}

  void SetUp() override {
    ASSERT_TRUE(plugin.isLoaded()) << plugin.error();
    plugin.start();
  }

  vocilex::vsttest::PluginHarness plugin;
};

}  // namespace plugintest
