#pragma once
// The rows of the fun-sounds page's "Used:" list and the record entries they stand for. A row
// shows the fun sound's text and its file below emoticsounds/ without the extension; the sound
// type says which extension goes back on. Plain values, any thread.

#include <string>
#include <vector>

#include "audio/config/ini_config.h"

namespace vocilex {

// Types of the tree items and used rows.
enum FunSoundType : int {
  kFunSoundUnknown = -1,  // a used file that is neither ".wav" nor ".mp3"
  kFunSoundGroup = 0,     // a group folder (tree only)
  kFunSoundWav = 1,
  kFunSoundMp3 = 2,
};

struct UsedFunSound {
  std::string name;  // column 0, the text shown in the main window
  std::string file;  // column 1: the relative path, extension cut for known types
  int type = kFunSoundUnknown;
};

// The type of a file by its extension (case-blind).
int FunSoundTypeOf(const std::string& file);
// ".wav" for WAV, ".mp3" for MP3, nothing for the rest.
const char* FunSoundExtension(int type);
// Cuts a trailing ".wav" or ".mp3" (any case) from a name longer than the extension.
std::string StripSoundExtension(const std::string& path);

// The row for a record entry, and the record entry a row saves back as.
UsedFunSound UsedRowFromFunSound(const FunSound& sound);
FunSound FunSoundFromUsedRow(const UsedFunSound& row);
// The row's file with the extension of its type: what the record stores.
std::string UsedRowFile(const UsedFunSound& row);

// Removes every entry whose file equals `file` exactly and gives the indices they had, in
// ascending order.
std::vector<size_t> RemoveFunSoundsUsing(std::vector<FunSound>& sounds, const std::string& file);

}  // namespace vocilex
