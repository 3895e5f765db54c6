// Bravulon in the system's own host, the way the service runs a voice effect: it sounds as it
// does when driven directly.
#include <gtest/gtest.h>

#include "plugins/support/testing/system_host_comparison.h"

namespace {

TEST(BravulonInSystemHost, SoundsAsWhenDrivenDirectly) {
  plugintest::ExpectSoundsAsWhenDrivenDirectly("Bravulon", "Bravulon", {0.67f, 0.5f, 0.3f, 0.0f, 1.0f, 0.0f});
}

}  // namespace
