#pragma once
// Importing a sound the user dropped on the main window into a group folder of the fun sounds.

#include <string>

#include "gui/options/data_files/data_files.h"

namespace vocilex {

// Copies the file into <funFolder>/<group>/ under its own name and gives its name relative to
// funFolder as the ini files store it ("own_sounds\\name.wav"). A file that already lies there
// is kept as it is; another file of that name is replaced only once the copy is complete (a
// temporary file renamed over it). False with the last error text set when nothing could be
// copied; the old file is then untouched.
bool ImportSoundIntoGroup(const std::string& source, const std::string& funFolder, const std::string& group,
                          std::string& relative);

}  // namespace vocilex
