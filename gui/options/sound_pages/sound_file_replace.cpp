/*
 * Replaces a sound in two steps: the source is checked as a media file first, and only then copied
 * over the destination. Either failure stores a text through SetLastErrorText and returns false,
 * so the caller can fetch the reason from there.
 */
#include "gui/options/sound_pages/sound_file_replace.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "audio/base/error_texts.h"
#include "audio/base/file_helpers.h"
#include "audio/base/string_cache.h"
#include "audio/base/text_format.h"
#include "audio/codec/audio_file_stream.h"
#include "gui/common/last_error_text.h"

namespace vocilex {

namespace {
constexpr unsigned kErrorCopyingSoundId = 254;  // "Error copying sound. Error code: %u"
constexpr size_t kMessageTextBytes = 4000;
}

bool IsSameFile(const std::string& first, const std::string& second) {
  std::error_code error;
  return std::filesystem::equivalent(first, second, error) && !error;
}

bool ReplaceSoundFile(const std::string& source, const std::string& destination) {
  // Checked before anything is written, so a file that is no usable sound never reaches the
  // destination.
  const ACErrorNum check = CheckMediaFile(source);
  if (check != AC_OK) {
    SetLastErrorText(AudioCodecErrorText(check));
    return false;
  }
  // CopyFileShell writes a temporary file beside the destination and renames it over it.
  if (!CopyFileShell(source, destination)) {
    // errno is saved first because the string lookup and formatting below may overwrite it.
    const unsigned code = static_cast<unsigned>(errno);
    SetLastErrorText(FormatString(kMessageTextBytes, GetResString(kErrorCopyingSoundId).c_str(), code));
    return false;
  }
  return true;
}

}  // namespace vocilex
