#pragma once
// The windows of the test server: its message boxes and the plug-in editor dialogs. Only used
// while the server has a display (Qt on xcb).
//
// Main thread; a message box asked for on another thread (a plug-in fault on the audio
// thread) is shown by the main thread while the asking thread waits.

#include "audio/base/error_box_owner.h"

namespace vocilex {

class TestEffectStream;
class VcxVstEffect;

// Message boxes of MyError and the plug-in host become Qt message boxes.
void InstallEditorMessageBoxes();
// Opens the editor dialog of host (closing the one it had) above the client's window parent.
bool ShowEditorDialog(VcxVstEffect& host, WindowHandle parent);
// Closes the editor dialogs of all three kinds.
void CloseEditorDialogs(TestEffectStream& stream);

}  // namespace vocilex
