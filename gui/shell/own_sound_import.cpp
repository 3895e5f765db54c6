#include "gui/shell/own_sound_import.h"

#include <unistd.h>
#include <filesystem>
#include <system_error>

#include "gui/common/last_error_text.h"

namespace vocilex {

bool ImportSoundIntoGroup(const std::string& source, const std::string& funFolder, const std::string& group,
                          std::string& relative) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path from(source);
  const fs::path folder = fs::path(funFolder) / group;
  const fs::path target = folder / from.filename();
  relative = group + "\\" + from.filename().string();
  auto fail = [&](const std::error_code& code) {
    SetLastErrorText("Cannot copy \"" + source + "\": " + code.message());
    return false;
  };
  if (!fs::is_regular_file(from, error))
    return fail(error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
  fs::create_directories(folder, error);
  if (error) return fail(error);
  if (fs::equivalent(from, target, error)) return true;
  const fs::path temporary = folder / (from.filename().string() + ".import-" + std::to_string(getpid()));
  fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return fail(error);
  }
  return true;
}

}  // namespace vocilex
