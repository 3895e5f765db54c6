/*
 * Finds the program folder, keeps a process-wide table of the data folders below it, and turns
 * stored names into full paths. GetExeFolder feeds InitDataFolders, which fills the table; the
 * folder accessors copy entries out and fill it first if that has not happened. The path builders
 * check a name before they join it to a folder through ResolvePathCase, which takes each
 * component's spelling from the disk. The check has to come first, since ResolvePathCase passes
 * ".." through like any other component.
 */
#include "audio/base/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

namespace vocilex {
namespace {

// The mutex guards every other member. The strings are replaced together under one lock, so a
// reader cannot see folders of two different bases mixed.
struct DataFolders {
  std::mutex mutex;
  std::string base;
  std::string effects;
  std::string filters;
  std::string equalizers;
  std::string backsounds;
  std::string emoticsounds;
  std::string pictures;
  bool initialised = false;
};

// A function-local static is built on first use, so the table also works when called during the
// construction of other globals.
DataFolders& Folders() {
  static DataFolders folders;
  return folders;
}

// Folds only A to Z, whatever the locale; other bytes, such as those of UTF-8 umlauts, must match
// exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Empty pieces are dropped: "sub//up.bmp" gives "sub" and "up.bmp". A leading "/" vanishes the
// same way, so a caller that cares about absolute paths must test for it before splitting.
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) components.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return components;
}

std::string FolderEntry(std::string DataFolders::*entry) {
  // This runs before the lock is taken because both calls lock the same non-recursive mutex. If
  // the program folder is unknown, the table stays unfilled and the result is an empty string.
  if (!DataFoldersInitialised()) InitDataFoldersFromExe();
  DataFolders& folders = Folders();
  std::lock_guard<std::mutex> lock(folders.mutex);
  return folders.*entry;
}

}  // namespace

std::string GetModulePath() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

std::string ProgramFolderFor(const char* home, const std::string& executable) {
  std::string folder;
  if (home != nullptr && *home != '\0') {
    folder = home;
  } else {
    folder = executable;
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return {};
    // Keeps the slash itself: "/opt/voc/player" becomes "/opt/voc/".
    folder.resize(slash + 1);
  }
  // Calling back() is valid here: home is not empty, and the other branch kept at least the slash.
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string GetExeFolder() { return ProgramFolderFor(std::getenv("VOCILEX_HOME"), GetModulePath()); }

std::string SetCurrentDirToExeFolder() {
  std::string folder = GetExeFolder();
  // A folder that cannot be entered leaves the current directory; relative names then fail visibly.
  if (!folder.empty()) (void)::chdir(folder.c_str());
  return folder;
}

void InitDataFolders(const std::string& base) {
  if (base.empty()) return;
  DataFolders& folders = Folders();
  std::lock_guard<std::mutex> lock(folders.mutex);
  folders.base = base;
  if (folders.base.back() != '/') folders.base += '/';
  folders.effects = folders.base + "Effects/";
  folders.filters = folders.base + "Filters/";
  folders.equalizers = folders.base + "Equalizers/";
  folders.backsounds = folders.base + "backsounds/";
  folders.emoticsounds = folders.base + "emoticsounds/";
  folders.pictures = folders.base + "pictures/";
  // mkdir makes one level only, so base itself must already exist for these folders to appear.
  for (const std::string* folder : {&folders.effects, &folders.filters, &folders.equalizers, &folders.backsounds,
                                    &folders.emoticsounds, &folders.pictures}) {
    ::mkdir(folder->c_str(), 0755);  // an existing folder is kept; failures show up later
  }
  // Set even when a mkdir failed, so the accessors do not try again on each call. A later call
  // with another base still replaces the whole table.
  folders.initialised = true;
}

void InitDataFoldersFromExe() { InitDataFolders(GetExeFolder()); }

bool DataFoldersInitialised() {
  DataFolders& folders = Folders();
  std::lock_guard<std::mutex> lock(folders.mutex);
  return folders.initialised;
}

std::string GetBaseFolder() { return FolderEntry(&DataFolders::base); }
std::string GetEffectsFolder() { return FolderEntry(&DataFolders::effects); }
std::string GetFiltersFolder() { return FolderEntry(&DataFolders::filters); }
std::string GetEqualizersFolder() { return FolderEntry(&DataFolders::equalizers); }
std::string GetBackSoundsFolder() { return FolderEntry(&DataFolders::backsounds); }
std::string GetEmoticSoundsFolder() { return FolderEntry(&DataFolders::emoticsounds); }
std::string GetPicturesFolder() { return FolderEntry(&DataFolders::pictures); }

std::string GetConfigIniPath() { return GetBaseFolder() + "config.ini"; }
std::string GetVoiceEffectsIniPath() { return GetBaseFolder() + "voiceeffects.ini"; }

std::string ToSystemPath(const std::string& storedName) {
  std::string path = storedName;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

bool IsContainedRelativeName(const std::string& relativeName) {
  // The leading slash must be tested here, because SplitComponents would turn "/etc/passwd" into
  // two ordinary components.
  if (relativeName.empty() || relativeName.front() == '/') return false;
  // System calls stop at the first zero byte, so the name opened would differ from the name
  // checked.
  if (relativeName.find('\0') != std::string::npos) return false;
  // "." names the folder it stands in, so it is harmless anywhere; a name made of nothing else
  // names no file.
  bool namesAFile = false;
  for (const std::string& component : SplitComponents(relativeName)) {
    // Refused wherever it stands, even in "sub/../up.bmp", which would end up inside the folder
    // again; nothing is normalised.
    if (component == "..") return false;
    if (component != ".") namesAFile = true;
  }
  return namesAFile;
}

std::string ResolvePathCase(const std::string& folder, const std::string& relative) {
  // A name the system could not open anyway is refused before any work on it.
  if (folder.size() + 1 + relative.size() >= PATH_MAX) return {};
  std::string resolved = folder;
  if (!resolved.empty() && resolved.back() != '/') resolved += '/';
  std::vector<std::string> components;
  for (std::string& component : SplitComponents(relative)) {
    if (component != ".") components.push_back(std::move(component));
  }
  // The walk holds the folder reached so far open and looks up one component at a time in it,
  // so each step costs its own component, not the whole name again. Once a component names no
  // folder, the rest cannot exist and is kept as given.
  int at = ::open(resolved.empty() ? "." : resolved.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; i < components.size(); ++i) {
    std::string component = components[i];
    struct stat status {};
    // The exact spelling wins and saves the listing. Links are not followed, so a link whose
    // target is gone still counts as an existing name.
    if (at >= 0 && ::fstatat(at, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // A descriptor opened with O_PATH cannot be read as a directory, so the same folder is
      // opened again through "." for listing.
      const int listing = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      // On success fdopendir takes over the descriptor and closedir closes it; only when it fails
      // is listing closed by hand.
      if (DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        while (const dirent* entry = ::readdir(dir)) {
          // With several spellings that differ only in case, the first one in directory order is
          // taken.
          if (EqualsIgnoringCase(entry->d_name, component)) {
            component = entry->d_name;
            break;
          }
        }
        ::closedir(dir);
      } else if (listing >= 0) {
        ::close(listing);
      }
    }
    resolved += component;
    // The last component is never opened as a folder, since it normally names a file.
    if (i + 1 < components.size()) {
      resolved += '/';
      if (at >= 0) {
        const int next = ::openat(at, component.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        // When the component is a file or missing, next is -1; the remaining rounds then skip the
        // lookup and only append.
        at = next;
      }
    }
  }
  if (at >= 0) ::close(at);
  return resolved;
}

std::string GetVstPath(int kind, const std::string& name) {
  // Tested before any folder is chosen, so an unknown kind refuses the same names as the known
  // ones.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == ".." ||
      name.find('\0') != std::string::npos) {
    return {};
  }
  std::string folder;
  switch (kind) {
    case kVstEffect: folder = GetEffectsFolder(); break;
    case kVstFilter: folder = GetFiltersFolder(); break;
    case kVstEqualizer: folder = GetEqualizersFolder(); break;
    default: return name + ".so";
  }
  return ResolvePathCase(folder, name + ".so");
}

std::string GetBackSoundPath(const std::string& fileName) {
  // Converted before the check, so that "..\\..\\x.wav" is split at its separators and its ".."
  // components are seen.
  std::string relative = ToSystemPath(fileName);
  if (!IsContainedRelativeName(relative)) return {};
  return ResolvePathCase(GetBackSoundsFolder(), relative);
}

std::string GetEmoticSoundPath(const std::string& relativeName) {
  std::string relative = ToSystemPath(relativeName);
  if (!IsContainedRelativeName(relative)) return {};
  return ResolvePathCase(GetEmoticSoundsFolder(), relative);
}

}  // namespace vocilex
