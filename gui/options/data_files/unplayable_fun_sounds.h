#pragma once
// Fun sounds past the slots the list may fill. Another program may add sounds while this one
// adds its own, and the merged list keeps them all; the sounds past the limit are kept in
// config.ini but cannot play until the user makes room, so the user is told which they are.

#include <string>
#include <vector>

#include "audio/base/error_box_owner.h"
#include "audio/config/ini_config.h"

namespace vocilex {

// The sounds of the list from position `limit` on, one "name (file)" per line; empty when all fit.
std::string UnplayableFunSounds(const std::vector<FunSound>& sounds, int limit);

// Shows a box over `owner` naming those sounds; nothing when all fit. Whether a box was shown.
bool TellUnplayableFunSounds(WindowHandle owner, const std::vector<FunSound>& sounds, int limit);

}  // namespace vocilex
