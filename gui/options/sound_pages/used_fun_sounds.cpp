/*
 * Converts the record's fun-sound entries to list rows and back. Loading takes the type from the
 * file's extension and then cuts it; saving appends the extension that the type stands for. The
 * removal at the end works on record entries alone, comparing whole paths with their extension.
 */
#include "gui/options/sound_pages/used_fun_sounds.h"

#include <strings.h>

#include "audio/codec/media_format.h"

namespace vocilex {

int FunSoundTypeOf(const std::string& file) {
  switch (GetMediaFormatFromPath(file)) {
    case 1: return kFunSoundWav;
    case 85: return kFunSoundMp3;
    default: return kFunSoundUnknown;
  }
}

const char* FunSoundExtension(int type) {
  if (type == kFunSoundWav) return ".wav";
  if (type == kFunSoundMp3) return ".mp3";
  return "";
}

std::string StripSoundExtension(const std::string& path) {
  // A name of four characters or fewer stays whole, so a bare ".wav" does not become empty.
  if (path.size() <= 4) return path;
  const char* tail = path.c_str() + path.size() - 4;
  if (strcasecmp(tail, ".wav") == 0 || strcasecmp(tail, ".mp3") == 0) return path.substr(0, path.size() - 4);
  return path;
}

UsedFunSound UsedRowFromFunSound(const FunSound& sound) {
  // A file of unknown type keeps its extension, so that saving gives it back unchanged.
  return {sound.name, StripSoundExtension(sound.file), FunSoundTypeOf(sound.file)};
}

std::string UsedRowFile(const UsedFunSound& row) { return row.file + FunSoundExtension(row.type); }

FunSound FunSoundFromUsedRow(const UsedFunSound& row) { return {row.name, UsedRowFile(row)}; }

std::vector<size_t> RemoveFunSoundsUsing(std::vector<FunSound>& sounds, const std::string& file) {
  std::vector<size_t> removed;
  std::vector<FunSound> kept;
  for (size_t i = 0; i < sounds.size(); ++i) {
    if (sounds[i].file == file) {
      // Indices count in the list as it was: removing "a.wav" from a.wav, b.wav, a.wav gives 0 and
      // 2.
      removed.push_back(i);
    } else {
      kept.push_back(sounds[i]);
    }
  }
  sounds = std::move(kept);
  return removed;
}

}  // namespace vocilex
