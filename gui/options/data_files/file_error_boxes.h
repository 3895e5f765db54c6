#pragma once
// The two error boxes of the data-file operations and the service calls.

#include <cstdint>
#include <string>

#include "audio/base/error_box_owner.h"

namespace vocilex {

// Shows the last file-operation error (when there is one) in an error box owned by the window,
// and logs it. Callers call it right after an import or delete returned false.
void ShowLastFileError(WindowHandle owner);

// From now on a configuration file that is left as it was (unreadable, or its new version could
// not be written) is named in the error box of ShowLastFileError, once per trouble. Reads the
// string table directly, so it works before the string cache is loaded.
void InstallConfigFileErrorBoxes();

// "<text>\nError code: 0x<code> (\"<system text of the code>\")" in an error box; for a failed
// call to the service or the test server.
void ShowComError(const std::string& text, uint32_t code, WindowHandle owner);

}  // namespace vocilex
