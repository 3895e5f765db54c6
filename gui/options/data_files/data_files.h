#pragma once
// The user's own data files in the data folders beside the programs: plug-ins (Effects/,
// Filters/, Equalizers/), background sounds (backsounds/), fun sounds (emoticsounds/ and its
// group folders) and pictures (pictures/). Listing, path building, existence, import and delete.
//
// Every import and delete returns false on failure and leaves its message as the last error
// text (gui/common/last_error_text.h); the caller shows it with ShowLastFileError. Nothing here
// shows a box or throws.
//
// Imports never remove a file before its replacement is complete: the copy goes to a temporary
// file in the destination folder that is then renamed over the old one, so a failed copy keeps
// the user's file. A source that already is the destination file is left alone (success).
//
// GUI main thread.

#include <string>
#include <vector>

#include "audio/base/error_box_owner.h"

namespace vocilex {

// The fun-sound group that sounds dropped on the main window go to.
inline constexpr char kOwnSoundsGroup[] = "own_sounds";

// What an import does when the destination exists already.
enum class ExistingFile {
  kRefuse,   // fail with the "already exists" message
  kReplace,  // replace it once the copy is complete (the caller has asked the user)
};

// Paths and names.
// folder + name, with a "/" between them unless the folder ends in "/" or "\\".
std::string MakePath(const std::string& folder, const std::string& name);
// pictures/<name>.bmp (the extension matched without regard to case); empty for an empty name or
// one that is not a plain file name.
std::string PicturePath(const std::string& name);
// Of a path of this system, where "/" is the only separator ("\\" is part of a name; a name
// stored in the ini files goes through ToSystemPath first):
// the file name without folder and extension ("a/b/c.wav" -> "c").
std::string FileBaseName(const std::string& path);
// The file name with its extension, without the folder.
std::string FileNameOf(const std::string& path);
// The name a plug-in is shown with: the file name, cut before its last dot (unless that dot is
// the first character), first character upper-cased ("/x/robot.so" -> "Robot").
std::string PlugInNameFromPath(const std::string& path);

// Existence.
bool VstExists(int kind, const std::string& name);
bool BackSoundExists(const std::string& file);
bool EmoticSoundExists(const std::string& relativePath);
bool PictureExists(const std::string& name);

// Lists, in the order the file system gives them; a missing folder gives nothing.
// Empties the list, then every "*.so" of the kind folder as its plug-in name.
void ListVstFiles(int kind, std::vector<std::string>& list);
// Empties the list, then every "*.wav" of backsounds/, then every "*.mp3", with extensions.
void ListBackSoundFiles(std::vector<std::string>& list);
// Appends every "*.bmp" of pictures/ without extension.
void ListPictures(std::vector<std::string>& list);

// Deleting: true on success, else false with the last error text set. `what` names the kind
// of file in the message.
bool DeleteFileChecked(const std::string& path, const std::string& what);
bool DeleteVstFile(int kind, const std::string& name);
bool DeleteBackSoundFile(const std::string& file);
bool DeleteFunSoundFile(const std::string& relativePath);
bool DeletePictureFile(const std::string& name);

// Importing: true on success (or when the source already is the destination), else false with
// the last error text set and the destination folder as it was.
// A plug-in is copied only when it loads as a VST 2 effect with audio inputs and outputs
// (TestLoadVst, in a child process).
bool ImportVstFile(int kind, WindowHandle owner, const std::string& source,
                   ExistingFile existing = ExistingFile::kRefuse);
bool ImportBackSound(const std::string& source, ExistingFile existing = ExistingFile::kRefuse);
// Into the group folder of emoticsounds/ (the group as stored, "\\" between folders; empty for
// the top folder). The group "own_sounds" is created when missing; other groups must exist.
bool ImportSoundFile(const std::string& source, const std::string& group,
                     ExistingFile existing = ExistingFile::kRefuse);
// The same, kept under another file name (with its extension) in the group.
bool ImportSoundFile(const std::string& source, const std::string& group, const std::string& fileName,
                     ExistingFile existing);
// The file name under which the source is kept in the group without taking another sound's
// place: its own name, unless a file of that name there holds something else; then the first
// of "Name 2.wav", "Name 3.wav", ... that is free or already holds the same bytes.
std::string KeptSoundFileName(const std::string& source, const std::string& group);
// The group (as stored, "\\" between folders; empty for the top folder) and a file name in it,
// as config.ini stores a fun sound's file.
std::string GroupSoundPath(const std::string& group, const std::string& fileName);
// Stored as pictures/<base name>.bmp whatever the case of the source's extension.
bool ImportPicture(const std::string& source, ExistingFile existing = ExistingFile::kRefuse);
// The checked copy of the sound imports: the source must open as a sound file.
bool CopySoundFile(const std::string& source, const std::string& destination,
                   ExistingFile existing = ExistingFile::kRefuse);

// Fun-sound groups (folders below emoticsounds/). The name must be one plain folder name:
// not empty, not "." or "..", without "/", "\\" or control characters, valid UTF-8.
bool IsValidGroupName(const std::string& name);
// Creates parentGroup\name (parentGroup as stored, empty for the top folder).
bool CreateFunSoundGroup(const std::string& parentGroup, const std::string& name);
// Removes an empty group folder.
bool DeleteFunSoundGroup(const std::string& group);

}  // namespace vocilex
