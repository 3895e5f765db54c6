#pragma once
// Checks a skin for the main window the way a skin author needs: every section the window reads
// is there, and every picture and shape it names loads and fits its control. GUI thread only.

#include <string>
#include <vector>

namespace vocilex {

// One line per problem ("[ERadio1] bitmap_up: up.bmp is 10 x 10, the control 216 x 76"); empty
// for a sound skin.
std::vector<std::string> AuditMainWindowSkin(const std::string& skinFile);

}  // namespace vocilex
