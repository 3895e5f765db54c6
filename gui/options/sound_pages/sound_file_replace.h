#pragma once
// Replacing a sound in a data folder with another file of the same name. The old file stays
// until the new one is completely there: a failed copy (unreadable source, full disk, read-only
// folder) leaves it untouched. GUI thread only.

#include <string>

namespace vocilex {

// True when both paths name one existing file (also through links or another spelling).
bool IsSameFile(const std::string& first, const std::string& second);

// Checks that the source opens as a sound file, then copies it over the destination through a
// temporary file in the destination's folder. False with the last error text set on failure.
bool ReplaceSoundFile(const std::string& source, const std::string& destination);

}  // namespace vocilex
