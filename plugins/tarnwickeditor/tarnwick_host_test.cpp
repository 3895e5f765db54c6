// TarnwickEditor in the system's own host, the way the service runs a voice effect: it sounds as it
// does when driven directly.
#include <gtest/gtest.h>

#include "plugins/support/testing/system_host_comparison.h"

namespace {

TEST(TarnwickInSystemHost, SoundsAsWhenDrivenDirectly) {
  plugintest::ExpectSoundsAsWhenDrivenDirectly("TarnwickEditor", "TarnwickEditor",
                                               {0.51f, 0.91f, 0.91f, 0.3f, 0.5f, 0.001f, 0.4f, 0.0f, 0.35f, 0.39f});
}

}  // namespace
