/*
 * Loads a sound file whole into a shared read-only buffer, or logs the cause and reports one error
 * code. A separate check judges the size from the file's status alone, without reading.
 */
#include "audio/codec/sound_file_bytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "audio/base/log.h"

namespace vocilex {

ACErrorNum ReadSoundFile(std::string_view path, SoundFileBytes& bytes) {
  const std::string pathText(path);
  auto content = std::make_shared<FileBytes>();
  int cause = 0;
  // An empty file reads without an error, so it gets a cause of its own to join the failures
  // below.
  if (ReadFileBytes(pathText, kMaxSoundFileBytes, *content, &cause) && content->size == 0) cause = ENODATA;
  if (cause != 0) {
    if (cause == EFBIG) {
      LogError("Sound file larger than %u MiB, not read. File: %s ", static_cast<unsigned>(kMaxSoundFileBytes >> 20),
               pathText.c_str());
    } else {
      LogError("Sound file not read: %u (\"%s\"). File: %s ", static_cast<unsigned>(cause),
               Win32ErrorText(static_cast<uint32_t>(cause)).c_str(), pathText.c_str());
    }
    // Earlier bytes of the caller are released, so a failure cannot pass for the previous sound.
    bytes.reset();
    return AC_ERR_OPEN;
  }
  bytes = std::move(content);
  return AC_OK;
}

bool SoundFileTooLarge(std::string_view path) {
  struct stat status {};
  return ::stat(std::string(path).c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         static_cast<uint64_t>(status.st_size) > kMaxSoundFileBytes;
}

}  // namespace vocilex
