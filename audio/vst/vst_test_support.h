#pragma once
// Shared by the host's tests: where the fixture plug-ins are, and the process-wide settings
// put back after each test.

#include <gtest/gtest.h>

#include <string>

#include "audio/base/string_cache.h"
#include "audio/vst/vst_host_settings.h"

namespace vocilex::testing {

inline std::string FixturePlugin(const std::string& kind) {
  return std::string(VST_FIXTURE_DIR) + "/vst_fixture_" + kind + ".so";
}

class VstHostTest : public ::testing::Test {
 protected:
  VstHostTest() { LoadResStrings(); }
  ~VstHostTest() override {
    VstSetBlockSizeHint(0);
    VstSetShowErrorBoxes(false);
  }
};

}  // namespace vocilex::testing
