/*
 * Lets the file system decide whether two paths lead to one file; an error, such as a missing
 * file, counts as "not the same" and does not throw.
 */
#include "gui/options/sound_pages/same_file.h"

#include <filesystem>
#include <system_error>

namespace vocilex {

bool IsSameFile(const std::string& first, const std::string& second) {
  std::error_code error;
  return std::filesystem::equivalent(first, second, error) && !error;
}

}  // namespace vocilex
