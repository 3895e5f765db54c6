/*
 * Builds the staged shared object's path from the plug-in's name.
 */
#include "plugins/support/testing/plugin_path.h"

namespace plugintest {

std::string PluginPath(const std::string& name) { return std::string(VOCILEX_STAGE_DIR) + "/Effects/" + name + ".so"; }

}  // namespace plugintest
