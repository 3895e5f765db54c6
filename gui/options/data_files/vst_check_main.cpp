// VocilexVstCheck <plug-in file>: loads the plug-in with the VST host and ends with the host's
// result number (0 = it loads as an effect with audio inputs and outputs). The GUI runs it before
// it copies a plug-in into the program folder, so that foreign code never runs in the GUI.
#include <unistd.h>

#include "audio/base/error_texts.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_host_settings.h"

int main(int argc, char** argv) {
  if (argc != 2) return vocilex::VST_ERR_LOAD;
  vocilex::VstSetShowErrorBoxes(false);
  vocilex::VcxVstEffect effect;
  const int result = effect.Load(argv[1]);
  // Ends without closing the plug-in: its shutdown code has nothing to tell the check, and a
  // fault there must not count as a fault of this program.
  _exit(result);
}
