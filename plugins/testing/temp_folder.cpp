/*
 * Makes a uniquely named directory under the system's temporary path and deletes it with its
 * contents on destruction.
 */
#include "plugins/testing/temp_folder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace plugintest {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "plugintest-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace plugintest
