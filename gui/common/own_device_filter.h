#pragma once
// The GUI's device lists never offer the virtual card's own devices ("Vocilex Microphone",
// "Vocilex Output", and the older card name), so a user cannot loop the voice into itself.

#include <string>
#include <vector>

namespace vocilex {

// Removes, in place, every name containing "Vocilex" or "Rivetone" (any case); the others
// keep their order.
void RemoveOwnVirtualDevices(std::vector<std::string>& names);

// Whether one device name belongs to the virtual card (the test behind the filter).
bool IsOwnVirtualDevice(const std::string& name);

}  // namespace vocilex
