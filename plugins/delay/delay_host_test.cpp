// DELAY in the system's own host, the way the service runs a voice effect: it sounds as it
// does when driven directly.
#include <gtest/gtest.h>

#include "plugins/support/testing/system_host_comparison.h"

namespace {

TEST(DelayInSystemHost, SoundsAsWhenDrivenDirectly) {
  plugintest::ExpectSoundsAsWhenDrivenDirectly("DELAY", "DELAY", {0.5f, 0.3f, 0.6f});
}

}  // namespace
