#include "audio/base/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "audio/base/error_texts.h"
#include "audio/base/log.h"

namespace vocilex {

bool MappedFile::Open(const std::string& path) {
  LogEnter("MappedFile::Open", "%s", path.c_str());
  Close();
  bool ok = false;
  file_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file_ < 0) {
    LogPoint("MappedFile::Open", "Error of open file: %s", LastWin32ErrorText().c_str());
  } else {
    struct stat status {};
    int code = 0;
    if (::fstat(file_, &status) != 0) {
      code = errno;
    } else if (!S_ISREG(status.st_mode)) {
      code = EINVAL;
    } else if (status.st_size == 0) {
      code = EINVAL;  // nothing to map
    } else if (static_cast<uint64_t>(status.st_size) > UINT32_MAX) {
      code = EFBIG;  // the size would not fit the 32-bit size the decoders read
    }
    if (code != 0) {
      LogError("Create file mapping error: %u (\"%s\"). File: %s ", static_cast<unsigned>(code),
               Win32ErrorText(static_cast<uint32_t>(code)).c_str(), path.c_str());
    } else {
      void* view = ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, file_, 0);
      if (view == MAP_FAILED) {
        code = errno;
        LogError("Map view of file error: %u (\"%s\"). File: %s ", static_cast<unsigned>(code),
                 Win32ErrorText(static_cast<uint32_t>(code)).c_str(), path.c_str());
      } else {
        view_ = static_cast<const uint8_t*>(view);
        size_ = static_cast<uint32_t>(status.st_size);
        path_ = path;
        ok = true;
      }
    }
  }
  if (!ok) Close();
  LogLeaveBool("MappedFile::Open", ok);
  return ok;
}

void MappedFile::Close() {
  if (view_ != nullptr) ::munmap(const_cast<uint8_t*>(view_), size_);
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  view_ = nullptr;
  size_ = 0;
  path_.clear();
}

}  // namespace vocilex
