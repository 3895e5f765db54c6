#pragma once
// A plug-in in the system's own host: loaded by VcxVstEffect, set through SetParams and run on
// a 16-bit block of voice, it must sound exactly as it does when driven directly through the
// test harness (same settings, the host's sample conversion), within one 16-bit step.

#include <vector>

namespace plugintest {

// Fails the calling test where the two differ, or where the effect leaves most of the voice as
// it was. displayName: the effect's name, or the file's when it gives none.
void ExpectSoundsAsWhenDrivenDirectly(const char* plugin, const char* displayName,
                                      const std::vector<float>& parameters);

}  // namespace plugintest
