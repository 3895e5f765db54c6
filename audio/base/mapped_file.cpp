#include "audio/base/mapped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "audio/base/error_texts.h"
#include "audio/base/log.h"

namespace vocilex {

namespace {

// Reads exactly size bytes from the start of the file; the error number, 0 when all arrived.
// A file that ends early (it was truncated while we read) is an I/O error.
int ReadExactly(int file, uint8_t* destination, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(file, destination + done, size - done, static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return EIO;
    done += static_cast<size_t>(got);
  }
  return 0;
}

}  // namespace

bool MappedFile::Open(const std::string& path) {
  LogEnter("MappedFile::Open", "%s", path.c_str());
  Close();
  bool ok = false;
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    LogPoint("MappedFile::Open", "Error of open file: %s", LastWin32ErrorText().c_str());
  } else {
    struct stat status {};
    int code = 0;
    if (::fstat(file, &status) != 0) {
      code = errno;
    } else if (!S_ISREG(status.st_mode)) {
      code = EINVAL;
    } else if (status.st_size == 0) {
      code = EINVAL;  // nothing to read
    } else if (static_cast<uint64_t>(status.st_size) > UINT32_MAX) {
      code = EFBIG;  // the size would not fit the 32-bit size the decoders read
    }
    if (code != 0) {
      LogError("Create file mapping error: %u (\"%s\"). File: %s ", static_cast<unsigned>(code),
               Win32ErrorText(static_cast<uint32_t>(code)).c_str(), path.c_str());
    } else {
      const size_t size = static_cast<size_t>(status.st_size);
      std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
      code = bytes ? ReadExactly(file, bytes.get(), size) : ENOMEM;
      if (code != 0) {
        LogError("Map view of file error: %u (\"%s\"). File: %s ", static_cast<unsigned>(code),
                 Win32ErrorText(static_cast<uint32_t>(code)).c_str(), path.c_str());
      } else {
        bytes_ = std::move(bytes);
        view_ = bytes_.get();
        size_ = static_cast<uint32_t>(size);
        path_ = path;
        ok = true;
      }
    }
    ::close(file);
  }
  if (!ok) Close();
  LogLeaveBool("MappedFile::Open", ok);
  return ok;
}

void MappedFile::Close() {
  bytes_.reset();
  view_ = nullptr;
  size_ = 0;
  path_.clear();
}

}  // namespace vocilex
