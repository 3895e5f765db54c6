/*
 * Tests a device name for either card name by case-blind search, and uses that test to filter
 * lists.
 */
#include "gui/common/own_device_filter.h"

#include <algorithm>
#include <cctype>

namespace vocilex {
namespace {

bool ContainsNoCase(const std::string& haystack, const std::string& needle) {
  // The unsigned char parameters keep bytes above 0x7F from reaching tolower as negative values,
  // which it does not accept.
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
  return it != haystack.end();
}

}  // namespace

bool IsOwnVirtualDevice(const std::string& name) {
  return ContainsNoCase(name, "Vocilex") || ContainsNoCase(name, "Rivetone");
}

void RemoveOwnVirtualDevices(std::vector<std::string>& names) {
  names.erase(std::remove_if(names.begin(), names.end(), IsOwnVirtualDevice), names.end());
}

}  // namespace vocilex
