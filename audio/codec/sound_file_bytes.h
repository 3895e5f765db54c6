#pragma once
// A sound file read whole into memory, once, and shared by every stream that plays it: the two
// sides of a sound slot decode the same bytes, each at its own position.

#include <cstdint>
#include <memory>
#include <string_view>

#include "audio/base/error_texts.h"
#include "platform/files/whole_file.h"

namespace vocilex {

using SoundFileBytes = std::shared_ptr<const FileBytes>;

// The largest sound file that is played: 256 MiB, 25 minutes of 48 kHz 24-bit stereo or 50
// minutes of CD audio. A sound plays from memory, whole, so a larger file would take that much
// of the user's memory for one background; it is refused instead.
inline constexpr uint64_t kMaxSoundFileBytes = uint64_t{256} << 20;

// Reads the file. AC_ERR_OPEN, logged with its cause, for a file that is missing, empty, larger
// than kMaxSoundFileBytes, no regular file or cannot be read whole. Not real-time safe.
ACErrorNum ReadSoundFile(std::string_view path, SoundFileBytes& bytes);

// Whether the file is refused for its size alone: a regular file larger than kMaxSoundFileBytes.
bool SoundFileTooLarge(std::string_view path);

}  // namespace vocilex
