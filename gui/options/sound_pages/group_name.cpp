#include "gui/options/sound_pages/group_name.h"

namespace vocilex {

bool IsAcceptableGroupName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    // "\\" separates groups in the stored paths and "/" on disk: either would make the name
    // reach into another folder.
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

}  // namespace vocilex
