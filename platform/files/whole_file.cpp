#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace vocilex {
namespace {

// Why the open file cannot be read as a whole: 0 when it can.
int Unreadable(int fd, uint64_t maxBytes, struct stat& status) {
  if (::fstat(fd, &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  if (static_cast<uint64_t>(status.st_size) > maxBytes) return EFBIG;
  return 0;
}

// Reads exactly size bytes; 0, or the cause. A file that ends early shrank since fstat.
int ReadExactly(int fd, uint8_t* destination, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, destination + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;
    done += static_cast<size_t>(got);
  }
  return 0;
}

}  // namespace

bool ReadFileBytes(const std::string& path, uint64_t maxBytes, FileBytes& bytes, int* error) {
  // Non-blocking: opening a FIFO must not wait for a writer before fstat can refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (error != nullptr) *error = errno;
    return false;
  }
  FileBytes content;
  int cause = Unreadable(fd, maxBytes, content.status);
  if (cause == 0) {
    content.opened = content.status;
    content.size = static_cast<size_t>(content.status.st_size);
    content.data.reset(new (std::nothrow) uint8_t[content.size == 0 ? 1 : content.size]);
    cause = content.data == nullptr ? ENOMEM : ReadExactly(fd, content.data.get(), content.size);
  }
  if (cause == 0 && ::fstat(fd, &content.status) != 0) cause = errno;
  ::close(fd);
  if (cause != 0) {
    if (error != nullptr) *error = cause;
    return false;
  }
  bytes = std::move(content);
  return true;
}

}  // namespace vocilex
