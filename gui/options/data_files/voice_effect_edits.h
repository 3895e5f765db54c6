#pragma once
// Changes to the voice-effect list that follow from file operations and renames: removing a
// plug-in file together with every use of it, and the name check of an edited voice effect.
// GUI main thread.

#include <string>

#include "audio/base/error_box_owner.h"
#include "audio/config/ini_config.h"

namespace vocilex {

// Whether the running service may be using the plug-in: one of the three voice-effect slots of
// the saved record names a voice effect whose plug-in of this kind is `name`. Plug-in names
// compare without regard to case, as the files are found that way.
bool IsVstInServiceSlot(const IniConfig& saved, int kind, const std::string& name);

// Deletes the plug-in file, then takes the plug-in out of every voice effect of both records
// (name and values emptied; for the effect kind also the slots naming such an effect) and
// writes the saved record's voice effects at once. A file that cannot be deleted changes
// nothing and shows the error (false); a file that is gone already counts as deleted, so that
// the voice effects stop naming it.
bool DeleteVstAndForget(int kind, const std::string& name, IniConfig& saved, IniConfig& working, WindowHandle owner);
// The same without the file (it was replaced): every use of the plug-in goes from both records
// and the saved record's voice effects are written at once.
void ForgetVstEverywhere(int kind, const std::string& name, IniConfig& saved, IniConfig& working);

// Whether `name` may not be given to the voice effect that was called `nameAtOpen` when its
// editor opened (empty for a new one): another voice effect has that name, ignoring case. The
// edited effect itself never counts, so a change of case only is a valid rename.
bool IsEffectNameTaken(const IniConfig& working, const std::string& name, const std::string& nameAtOpen);

}  // namespace vocilex
