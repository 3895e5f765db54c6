#pragma once
// The program folder and the data folders beside the programs, and the path builders over them.
//
// The program folder is $VOCILEX_HOME when that is set, else the folder of the program file.
// The table is filled at start on the main thread (SetCurrentDirToExeFolder, InitDataFolders)
// and only read afterwards; the functions are safe from any thread.
//
// Names that come from the configuration files are untrusted: the builders refuse names that
// would leave their folder (absolute paths, ".." components; plug-in names with a folder) and
// return an empty path for them.

#include <string>

namespace vocilex {

// Plug-in kinds, numbered alike everywhere.
enum VstKind : int { kVstEffect = 0, kVstFilter = 1, kVstEqualizer = 2 };

// The program folder with a trailing "/"; empty when it cannot be found.
// The program folder by the rule every program of ours follows: VOCILEX_HOME when it is set
// and not empty, else the folder of the executable; with a trailing '/', empty when unknown.
std::string ProgramFolderFor(const char* home, const std::string& executable);
std::string GetExeFolder();
// Makes the program folder the current directory and returns it.
std::string SetCurrentDirToExeFolder();
// The full path of the running program file; empty when it cannot be read.
std::string GetModulePath();

// Stores base (a "/" is appended unless it ends in one), forms the data folders and creates
// them (errors ignored). An empty base does nothing.
void InitDataFolders(const std::string& base);
void InitDataFoldersFromExe();
bool DataFoldersInitialised();

// Folder accessors; each ends in "/". They initialise from the program folder when needed.
std::string GetBaseFolder();
std::string GetEffectsFolder();
std::string GetFiltersFolder();
std::string GetEqualizersFolder();
std::string GetBackSoundsFolder();
std::string GetEmoticSoundsFolder();
std::string GetPicturesFolder();

std::string GetConfigIniPath();
std::string GetVoiceEffectsIniPath();
// The kind's folder + name + ".so" (no folder for an unknown kind); empty for a name that is
// not a plain file name.
std::string GetVstPath(int kind, const std::string& name);
// backsounds/ + file name; emoticsounds/ + relative name (which may carry a group folder,
// stored with "\\" separators). Empty for a name that would leave the folder or is too long.
std::string GetBackSoundPath(const std::string& fileName);
std::string GetEmoticSoundPath(const std::string& relativeName);

// Relative names stored in the ini files use "\\" between folders; the file system uses "/".
std::string ToSystemPath(const std::string& storedName);
// True for a relative name that stays inside its folder: not absolute, no ".." component, and
// at least one component other than "." (which is allowed: "./up.bmp" names "up.bmp").
bool IsContainedRelativeName(const std::string& relativeName);

// folder + relative, each component of relative matched without regard to (ASCII) case when
// the exact spelling does not exist; components without a match are kept as given, and "."
// components are left out. Costs time in proportion to the name's length; empty for a name
// longer than the system's path limit (PATH_MAX).
std::string ResolvePathCase(const std::string& folder, const std::string& relative);

}  // namespace vocilex
