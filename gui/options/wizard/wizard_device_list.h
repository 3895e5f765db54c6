#pragma once
// The device lists of the wizard: the sound server's devices of one kind without the virtual
// card's, shown sorted in a drop-down list with the explanation that fits their number.
// GUI thread only.

#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace vocilex {

// type 1 recording, 2 playback.
std::vector<std::string> ChoosableDevices(int type);

// Whether a device of the kind is no longer there (unplugged, its server module unloaded).
bool DeviceGone(const std::string& name, int type);

// String ids of the explanation for no device, one device and several devices.
struct DeviceCountTexts {
  unsigned none, one, several;
};

// Fills the list (without selecting, without signals): enabled only when there is a choice.
void ShowDevices(QComboBox& list, QLabel& explanation, std::vector<std::string> names, const DeviceCountTexts& texts);

// The selected name; empty when nothing is selected.
std::string SelectedName(const QComboBox& list);

}  // namespace vocilex
