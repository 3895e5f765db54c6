#pragma once
// Where the build stages the plug-ins under test.

#include <string>

namespace plugintest {

// The staged plug-in, e.g. PluginPath("DELAY") -> <stage>/Effects/DELAY.so.
std::string PluginPath(const std::string& name);

}  // namespace plugintest
