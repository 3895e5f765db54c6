#pragma once
// Mouse cursors named by a skin. GUI thread only.

#include <QCursor>
#include <optional>
#include <string>

namespace vocilex {

// A static cursor file (.cur, or any picture Qt reads) with its hot spot. An animated cursor
// (.ani, RIFF "ACON") shows its first frame, still. None for a file that cannot be read, so
// the caller keeps the standard cursor.
std::optional<QCursor> LoadSkinCursor(const std::string& path);

}  // namespace vocilex
