/*
 * Scans one directory and appends the matching entries to the caller's list.
 */
#include "gui/common/list_files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <limits.h>

#include <cstring>

namespace vocilex {

int ListFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list, bool withPath) {
  // The 2 leaves room for the slash that may be added and the terminating null.
  if (folder.size() + mask.size() + 2 > PATH_MAX) return -1;
  std::string prefix = folder;
  if (prefix.empty() || (prefix.back() != '/' && prefix.back() != '\\')) prefix += '/';
  DIR* directory = ::opendir(prefix.c_str());
  if (directory == nullptr) return 0;
  bool found = false;
  while (const dirent* entry = ::readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (::fnmatch(mask.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
    list.push_back(withPath ? prefix + entry->d_name : std::string(entry->d_name));
    found = true;
  }
  ::closedir(directory);
  // With three names already held and two matches the result is 5; without a match it is 0, not 3.
  return found ? static_cast<int>(list.size()) : 0;
}

}  // namespace vocilex
