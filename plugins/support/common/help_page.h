// A plug-in's own page in the product's help: <program folder>/help/<page>, where the program
// folder is the one above the folder the plug-in module was loaded from. Opened in the
// desktop's browser with xdg-open, started directly (no shell). GUI thread.
#pragma once

#include <string>

namespace plugincommon {

// The page's path next to the module that holds this code; empty when it cannot be found.
std::string HelpPagePath(const char* page);
// Opens the page; false (and nothing happens) when the page or xdg-open is missing.
bool OpenHelpPage(const char* page);

}  // namespace plugincommon
