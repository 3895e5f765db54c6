/*
 * Lists the sounds from the limit on and, when there are any, warns about them in one box.
 */
#include "gui/options/data_files/unplayable_fun_sounds.h"

#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "gui/common/message_boxes.h"

namespace vocilex {
namespace {

constexpr unsigned kStrSlotsFull = 215;

}  // namespace

std::string UnplayableFunSounds(const std::vector<FunSound>& sounds, int limit) {
  std::string names;
  // With limit 3 and five sounds, positions 3 and 4 are listed. A negative limit starts at the end
  // and lists none; the check comes before the cast, which would turn it into a huge number.
  for (size_t i = limit < 0 ? sounds.size() : static_cast<size_t>(limit); i < sounds.size(); ++i) {
    names += sounds[i].name + " (" + sounds[i].file + ")\n";
  }
  return names;
}

bool TellUnplayableFunSounds(WindowHandle owner, const std::vector<FunSound>& sounds, int limit) {
  const std::string names = UnplayableFunSounds(sounds, limit);
  if (names.empty()) return false;
  VcxMessageBox(owner, mb::kIconWarning, "%s\n\nThese fun sounds are kept but cannot play:\n\n%s",
                GetResString(kStrSlotsFull).c_str(), names.c_str());
  return true;
}

}  // namespace vocilex
