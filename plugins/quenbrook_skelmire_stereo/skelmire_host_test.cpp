// Quenbrook_Skelmire_Stereo in the system's own host, the way the service runs a voice effect: it sounds as it
// does when driven directly.
#include <gtest/gtest.h>

#include "plugins/support/testing/system_host_comparison.h"

namespace {

TEST(SkelmireInSystemHost, SoundsAsWhenDrivenDirectly) {
  plugintest::ExpectSoundsAsWhenDrivenDirectly("Quenbrook_Skelmire_Stereo", "Skelmire",
                                               {0.5f, 0.4f, 0.5f, 0.793f, 0.3f, 0.99f, 0.5f, 0.9f});
}

}  // namespace
