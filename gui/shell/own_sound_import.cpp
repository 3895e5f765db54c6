/*
 * Checks the source, creates the group folder, then copies; a failed step leaves through one
 * lambda that records the reason.
 */
#include "gui/shell/own_sound_import.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "audio/base/file_helpers.h"
#include "gui/common/last_error_text.h"

namespace vocilex {

bool ImportSoundIntoGroup(const std::string& source, const std::string& funFolder, const std::string& group,
                          std::string& relative) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path from(source);
  const fs::path folder = fs::path(funFolder) / group;
  const fs::path target = folder / from.filename();
  // Set before any check, so the early success return below delivers it too.
  relative = group + "\\" + from.filename().string();
  auto fail = [&](const std::error_code& code) {
    SetLastErrorText("Cannot copy \"" + source + "\": " + code.message());
    return false;
  };
  // A directory leaves error clear; without the substitute code the message would report success.
  if (!fs::is_regular_file(from, error))
    return fail(error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
  fs::create_directories(folder, error);
  if (error) return fail(error);
  // A missing target also yields false here; that error is ignored and the copy goes ahead.
  if (fs::equivalent(from, target, error)) return true;
  // The copy lands under a temporary name and is renamed over the old file once complete.
  if (!CopyFileShell(source, target.string())) return fail(std::error_code(errno, std::generic_category()));
  return true;
}

}  // namespace vocilex
