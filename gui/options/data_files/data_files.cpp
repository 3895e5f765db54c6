/*
 * Lists, imports and deletes the plug-ins, background sounds, fun sounds and pictures in the
 * program's folders, and creates and removes fun-sound groups. An import checks the name, then an
 * existing target, then the source itself, and copies last, so a refused source replaces nothing.
 * A failed import or delete goes through Fail, which leaves its text in the process-wide last
 * error; callers read it after a false result, before another failure overwrites it. An empty path
 * from a path function means that the name cannot be used.
 */
#include "gui/options/data_files/data_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QUtf8StringView>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "audio/base/error_texts.h"
#include "audio/base/file_helpers.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/codec/audio_file_stream.h"
#include "gui/common/last_error_text.h"
#include "gui/common/list_files.h"
#include "gui/options/data_files/effect_picture.h"
#include "gui/options/data_files/vst_load_check.h"

namespace vocilex {
namespace {

constexpr unsigned kStrPicture = 151;
constexpr unsigned kStrPictureExists = 152;
constexpr unsigned kStrAttributesError = 241;
constexpr unsigned kStrDeleteError = 242;
constexpr unsigned kStrIllegalVstName = 243;
constexpr unsigned kStrVstExists = 244;
constexpr unsigned kStrVstCopyError = 245;
constexpr unsigned kStrVstPlugIn = 246;
constexpr unsigned kStrBackSoundExists = 247;
constexpr unsigned kStrBackSound = 248;
constexpr unsigned kStrFunSoundExists = 249;
constexpr unsigned kStrFunSound = 251;
constexpr unsigned kStrSoundCopyError = 254;
constexpr unsigned kStrCannotDeleteFolder = 144;
constexpr unsigned kStrCannotCreateFolder = 145;
constexpr unsigned kStrUnusableFileName = 390;
constexpr unsigned kStrUnusableGroupName = 391;
constexpr unsigned kStrNoPicture = 400;
// How far "Name 2.wav", "Name 3.wav", ... go in search of a free name.
constexpr int kMaxNumberedNames = 999;

// Replaces the first printf number place ("%u" or "%d") of text with value.
std::string FillNumber(std::string text, long long value) {
  // "%u" is tried before "%d" wherever they stand, and one place at most is filled: "Error %u"
  // with 13 gives "Error 13". A text with neither comes back unchanged.
  for (const char* place : {"%u", "%d"}) {
    const size_t at = text.find(place);
    if (at != std::string::npos) return text.replace(at, 2, std::to_string(value));
  }
  return text;
}

// A string-table message with an error code, followed by the system's words for the code so
// that "disk full" or "permission denied" reads as such.
std::string CodeMessage(unsigned id, std::initializer_list<std::string> values, int code) {
  std::string text = FillNumber(FillResString(id, values), code);
  const std::string reason = Win32ErrorText(static_cast<uint32_t>(code));
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

// Returns false so that callers can store the message and leave in one statement. Success does not
// clear the text, so it means something only after a false result.
bool Fail(const std::string& message) {
  SetLastErrorText(message);
  return false;
}

// The missing-file message of the delete and import operations.
bool FailMissing(const std::string& path) { return Fail(Win32ErrorText(ENOENT) + "\nFile: \"" + path + "\""); }

// Names that end up in the ini files and in list boxes: text without control characters. The
// files keep "\\" as the separator of group folders, so a name cannot hold one.
bool IsStorableName(const std::string& name) {
  if (name.empty() || !QUtf8StringView(name).isValidUtf8()) return false;
  // The bytes are read as unsigned char: as signed values, the bytes of multi-byte UTF-8 letters
  // would be negative and fail the test for control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  }
  return true;
}

bool FailUnusableName(const std::string& name) { return Fail(FillResString(kStrUnusableFileName, {name})); }

// Compares the files themselves, not the spelling of their paths, so a link to a file counts as
// that file. A missing file gives false, which lets imports ask this before the source is checked.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// stat follows links, so a link to a regular file passes, while a folder or a dangling link does
// not.
bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether two regular files hold the same bytes; false when either cannot be read.
bool SameContent(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  // Different sizes settle the answer without reading either file.
  if (!S_ISREG(first.st_mode) || !S_ISREG(second.st_mode) || first.st_size != second.st_size) return false;
  std::ifstream one(a, std::ios::binary), two(b, std::ios::binary);
  if (!one || !two) return false;
  std::vector<char> left(1 << 16), right(1 << 16);
  for (;;) {
    one.read(left.data(), static_cast<std::streamsize>(left.size()));
    two.read(right.data(), static_cast<std::streamsize>(right.size()));
    if (one.gcount() != two.gcount()) return false;
    if (!std::equal(left.begin(), left.begin() + one.gcount(), right.begin())) return false;
    // A short read sets eof on both streams and ends the loop: 100000 bytes take reads of 65536
    // and 34464. A size of exactly 65536 needs a second read, which gets 0 bytes and sets eof. A
    // read error without eof gives false.
    if (one.gcount() == 0 || !one || !two) return one.eof() && two.eof();
  }
}

// An unknown kind gives an empty folder, which ListVstFiles answers with an empty list and
// ImportVstFile with a failure.
std::string KindFolder(int kind) {
  switch (kind) {
    case kVstEffect: return GetEffectsFolder();
    case kVstFilter: return GetFiltersFolder();
    case kVstEqualizer: return GetEqualizersFolder();
    default: return {};
  }
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i]))) {
      return false;
    }
  }
  return true;
}

// The source of an import must be a readable file; anything else fails before any copy.
bool CheckSource(const std::string& source) {
  if (!IsRegularFile(source)) return FailMissing(source);
  return true;
}

}  // namespace

std::string MakePath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

// The name must be one plain path component. A null byte is refused because C file calls would end
// the path there, before the ".bmp".
std::string PicturePath(const std::string& name) {
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == ".." ||
      name.find('\0') != std::string::npos) {
    return {};
  }
  return ResolvePathCase(GetPicturesFolder(), name + ".bmp");
}

// Only "/" separates here; a backslash stays in the name, where IsStorableName refuses it. A path
// ending in "/" gives an empty name, refused as well.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileBaseName(const std::string& path) {
  std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  // A dot in first place is part of the name: ".bmp" stays whole, while "a.b.bmp" becomes "a.b".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Listing and importing both name plug-ins through this, so "reverb.so" is "Reverb" in either.
std::string PlugInNameFromPath(const std::string& path) {
  std::string name = FileBaseName(path);
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

bool VstExists(int kind, const std::string& name) { return FileExists(GetVstPath(kind, name)); }
bool BackSoundExists(const std::string& file) { return FileExists(GetBackSoundPath(file)); }
bool EmoticSoundExists(const std::string& relativePath) { return FileExists(GetEmoticSoundPath(relativePath)); }
bool PictureExists(const std::string& name) { return FileExists(PicturePath(name)); }

void ListVstFiles(int kind, std::vector<std::string>& list) {
  list.clear();
  const std::string folder = KindFolder(kind);
  if (folder.empty()) return;
  std::vector<std::string> files;
  ListFiles(folder, "*.so", files, false);
  for (const std::string& file : files) list.push_back(PlugInNameFromPath(file));
}

void ListBackSoundFiles(std::vector<std::string>& list) {
  list.clear();
  ListFiles(GetBackSoundsFolder(), "*.wav", list, false);
  // ListFiles appends, so the mp3 names follow the wav names.
  ListFiles(GetBackSoundsFolder(), "*.mp3", list, false);
}

void ListPictures(std::vector<std::string>& list) {
  std::vector<std::string> files;
  ListFiles(GetPicturesFolder(), "*.bmp", files, false);
  for (const std::string& file : files) list.push_back(FileBaseName(file));
}

// A file of mode 0444 gets 0644 before the unlink; the mask 07777 strips the file-type bits that
// st_mode also carries. Links skip this step, as chmod would change the file they point to.
bool DeleteFileChecked(const std::string& path, const std::string& what) {
  struct stat status {};
  // lstat looks at the link itself, so a link whose target is gone can still be deleted.
  if (path.empty() || ::lstat(path.c_str(), &status) != 0) return FailMissing(path);
  // A write-protected file is made writable first, as a user deleting it in a file manager
  // would be asked to allow; a link is removed as it is.
  if (!S_ISLNK(status.st_mode) && (status.st_mode & S_IWUSR) == 0 &&
      ::chmod(path.c_str(), (status.st_mode & 07777) | S_IWUSR) != 0) {
    return Fail(CodeMessage(kStrAttributesError, {path}, errno));
  }
  if (::unlink(path.c_str()) != 0) return Fail(CodeMessage(kStrDeleteError, {what, path}, errno));
  return true;
}

bool DeleteVstFile(int kind, const std::string& name) {
  const std::string path = GetVstPath(kind, name);
  // With no path to show, the message carries the name as the caller gave it.
  return path.empty() ? FailMissing(name) : DeleteFileChecked(path, GetResString(kStrVstPlugIn));
}

bool DeleteBackSoundFile(const std::string& file) {
  const std::string path = GetBackSoundPath(file);
  return path.empty() ? FailMissing(file) : DeleteFileChecked(path, GetResString(kStrBackSound));
}

bool DeleteFunSoundFile(const std::string& relativePath) {
  const std::string path = GetEmoticSoundPath(relativePath);
  return path.empty() ? FailMissing(relativePath) : DeleteFileChecked(path, GetResString(kStrFunSound));
}

bool DeletePictureFile(const std::string& name) {
  const std::string path = PicturePath(name);
  return path.empty() ? FailMissing(name) : DeleteFileChecked(path, GetResString(kStrPicture));
}

bool ImportVstFile(int kind, WindowHandle /*owner*/, const std::string& source, ExistingFile existing) {
  const std::string fileName = FileNameOf(source);
  if (!IsStorableName(fileName)) return FailUnusableName(fileName);
  // The shortest accepted name is one character and ".so".
  const std::string folder = KindFolder(kind);
  if (folder.empty() || fileName.size() < 4 || !EndsWithIgnoringCase(fileName, ".so")) {
    return Fail(FillResString(kStrIllegalVstName, {fileName}));
  }
  const std::string name = PlugInNameFromPath(fileName);
  std::string destination = folder + fileName;
  if (VstExists(kind, name)) {
    // The path found for the name is the target, not folder + fileName: a file stored under
    // another spelling is then replaced and does not get a twin with the same plug-in name.
    destination = GetVstPath(kind, name);
    // Asked before the refusal, so importing the installed file itself succeeds under either
    // setting.
    if (SameFile(source, destination)) return true;
    if (existing == ExistingFile::kRefuse) return Fail(FillResString(kStrVstExists, {name}));
  }
  if (!CheckSource(source)) return false;
  std::string loadError;
  // The load test runs on the source, so a plug-in that fails it never overwrites an installed
  // one.
  if (!TestLoadVst(source, loadError)) return Fail(loadError);
  if (!CopyFileShell(source, destination)) return Fail(CodeMessage(kStrVstCopyError, {}, errno));
  return true;
}

bool CopySoundFile(const std::string& source, const std::string& destination, ExistingFile existing) {
  if (SameFile(source, destination)) return true;
  if (existing == ExistingFile::kRefuse && FileExists(destination)) {
    return Fail(FillResString(kStrFunSoundExists, {destination}));
  }
  if (!CheckSource(source)) return false;
  // Checked before the copy, so a file the codec rejects leaves the destination as it was.
  const ACErrorNum check = CheckMediaFile(source);
  if (check != AC_OK) return Fail(AudioCodecErrorText(check) + "\nFile: \"" + source + "\"");
  if (!CopyFileShell(source, destination)) return Fail(CodeMessage(kStrSoundCopyError, {}, errno));
  return true;
}

bool ImportBackSound(const std::string& source, ExistingFile existing) {
  const std::string fileName = FileNameOf(source);
  if (!IsStorableName(fileName)) return FailUnusableName(fileName);
  std::string destination = GetBackSoundsFolder() + fileName;
  if (BackSoundExists(fileName)) {
    destination = GetBackSoundPath(fileName);
    if (SameFile(source, destination)) return true;
    if (existing == ExistingFile::kRefuse) return Fail(FillResString(kStrBackSoundExists, {fileName}));
  }
  // The refusal is settled above with a message of its own, so the copy is told to replace.
  return CopySoundFile(source, destination, ExistingFile::kReplace);
}

// The group "Bells" and "a.wav" give "Bells\a.wav"; "Bells\" gives the same, as a separator at the
// end is not doubled. An empty group leaves the file name alone.
std::string GroupSoundPath(const std::string& group, const std::string& fileName) {
  if (group.empty()) return fileName;
  const bool separated = group.back() == '\\' || group.back() == '/';
  return group + (separated ? "" : "\\") + fileName;
}

// Picks the first name that is free or already holds the same bytes. If "Bell.wav" is taken by
// another sound, "Bell 2.wav" is tried next; importing the same sound again finds its earlier copy
// and does not add a third file.
std::string KeptSoundFileName(const std::string& source, const std::string& group) {
  const std::string fileName = FileNameOf(source);
  const std::filesystem::path name(fileName);
  const std::string stem = name.stem().string(), extension = name.extension().string();
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const std::string candidate = number == 1 ? fileName : stem + " " + std::to_string(number) + extension;
    const std::string destination = GetEmoticSoundPath(GroupSoundPath(group, candidate));
    // The unnumbered name returned below then fails in ImportSoundFile for the same group, which
    // reports it.
    if (destination.empty()) break;
    if (!FileExists(destination) || SameContent(source, destination)) return candidate;
  }
  // With all 999 names taken, the plain name goes back and the import's ExistingFile setting
  // decides.
  return fileName;
}

bool ImportSoundFile(const std::string& source, const std::string& group, ExistingFile existing) {
  return ImportSoundFile(source, group, FileNameOf(source), existing);
}

bool ImportSoundFile(const std::string& source, const std::string& group, const std::string& fileName,
                     ExistingFile existing) {
  if (!IsStorableName(fileName)) return FailUnusableName(fileName);
  const std::string relative = GroupSoundPath(group, fileName);
  const std::string destination = GetEmoticSoundPath(relative);
  if (destination.empty()) return FailUnusableName(relative);
  if (FileExists(destination)) {
    if (SameFile(source, destination)) return true;
    if (existing == ExistingFile::kRefuse) return Fail(FillResString(kStrFunSoundExists, {relative}));
  }
  const std::string folder = destination.substr(0, destination.rfind('/'));
  // Only this group's folder is made on demand, and finding it there already is the normal case.
  // Any other group must exist before a sound goes in.
  if (group == kOwnSoundsGroup && ::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    return Fail(CodeMessage(kStrSoundCopyError, {}, errno));
  }
  struct stat status {};
  // Also catches a plain file standing where the folder should be, which mkdir reports as EEXIST
  // too.
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return FailMissing(folder);
  return CopySoundFile(source, destination, ExistingFile::kReplace);
}

bool ImportPicture(const std::string& source, ExistingFile existing) {
  const std::string name = FileBaseName(source);
  if (!IsStorableName(name)) return FailUnusableName(FileNameOf(source));
  const std::string destination = PicturePath(name);
  // Catches what IsStorableName lets through: "..bmp" has the base name ".", which gives no path.
  if (destination.empty()) return FailUnusableName(FileNameOf(source));
  if (FileExists(destination)) {
    if (SameFile(source, destination)) return true;
    if (existing == ExistingFile::kRefuse) return Fail(FillResString(kStrPictureExists, {name}));
  }
  if (!CheckSource(source)) return false;
  // Only a picture the program can draw is kept; anything else would sit in the list without a
  // picture, and a huge one would be decoded at every start.
  QImage picture;
  std::string why;
  if (!ReadEffectPicture(source, picture, &why)) return Fail(FillResString(kStrNoPicture, {FileNameOf(source), why}));
  if (!CopyFileShell(source, destination)) {
    // Saved first, because building the message may change errno.
    const int code = errno;
    return Fail("Error: " + std::to_string(code) + "\nReason: " + Win32ErrorText(static_cast<uint32_t>(code)));
  }
  return true;
}

bool IsValidGroupName(const std::string& name) {
  // IsStorableName lets "/" pass, so it is tested here; "." and ".." would name folders that
  // already exist.
  return IsStorableName(name) && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool CreateFunSoundGroup(const std::string& parentGroup, const std::string& name) {
  if (!IsValidGroupName(name)) return Fail(FillResString(kStrUnusableGroupName, {name}));
  const std::string parent = parentGroup.empty() ? GetEmoticSoundsFolder() : GetEmoticSoundPath(parentGroup);
  if (parent.empty()) return Fail(FillResString(kStrUnusableGroupName, {parentGroup}));
  const std::string folder = MakePath(parent, name);
  // Makes one level only, so the parent must exist. An existing folder is a failure here, unlike
  // in ImportSoundFile.
  if (::mkdir(folder.c_str(), 0755) != 0) {
    return Fail(GetResString(kStrCannotCreateFolder) + ": \"" + folder + "\"\n" +
                Win32ErrorText(static_cast<uint32_t>(errno)));
  }
  return true;
}

bool DeleteFunSoundGroup(const std::string& group) {
  const std::string folder = GetEmoticSoundPath(group);
  if (folder.empty()) return FailMissing(group);
  // rmdir removes only an empty folder, so a group that still holds sounds or subgroups stays and
  // the call fails.
  if (::rmdir(folder.c_str()) != 0) {
    return Fail(GetResString(kStrCannotDeleteFolder) + ": \"" + folder + "\"\n" +
                Win32ErrorText(static_cast<uint32_t>(errno)));
  }
  return true;
}

}  // namespace vocilex
