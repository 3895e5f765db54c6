#pragma once
// Test support for a plug-in in the system's own host, VcxVstEffect: a fixture, and the check
// that, set through SetParams and run on a 16-bit block of voice, the plug-in sounds exactly as
// when driven directly through the test harness (same settings, the host's sample conversion),
// within one 16-bit step.

#include <gtest/gtest.h>

#include <vector>

#include "audio/vst/vcx_vst_effect.h"

namespace plugintest {

// A fixture with the system's host, its texts loaded as the service loads them.
class InSystemHost : public testing::Test {
 protected:
  InSystemHost();
  vocilex::VcxVstEffect host;
};

// Fails the calling test where the two differ, or where the effect leaves most of the voice as
// it was. displayName: the effect's name, or the file's when it gives none.
void ExpectSoundsAsWhenDrivenDirectly(const char* plugin, const char* displayName,
                                      const std::vector<float>& parameters);

}  // namespace plugintest
