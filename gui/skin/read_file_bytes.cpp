/*
 * Reads a regular file whole into a new buffer. Kind and size are checked on the open descriptor,
 * so the checks apply to the very file that is read. One errno value, cause, runs through
 * checking, allocating and reading; the descriptor is closed whatever it holds, and the caller's
 * bytes are replaced only when it is 0.
 */
#include "gui/skin/read_file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace vocilex {
namespace {

// Why the open file cannot be read as a whole: 0 when it can.
int Unreadable(int fd, uint64_t maxBytes, struct stat& info) {
  if (::fstat(fd, &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  if (static_cast<uint64_t>(info.st_size) > maxBytes) return EFBIG;
  return 0;
}

}  // namespace

bool ReadFileBytes(const std::string& path, uint64_t maxBytes, FileBytes& bytes, int* error) {
  // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before its kind can be
  // refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (error != nullptr) *error = errno;
    return false;
  }
  struct stat info {};
  int cause = Unreadable(fd, maxBytes, info);
  FileBytes content;
  if (cause == 0) {
    content.size = static_cast<size_t>(info.st_size);
    // An empty file still gets one byte, so a null pointer can only mean that the allocation
    // failed.
    content.data.reset(new (std::nothrow) uint8_t[content.size == 0 ? 1 : content.size]);
    if (content.data == nullptr) cause = ENOMEM;
  }
  if (cause == 0) {
    size_t done = 0;
    while (done < content.size) {
      // A read may deliver less than asked, so the loop continues from done until the size is
      // reached.
      const ssize_t got = ::read(fd, content.data.get() + done, content.size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) cause = errno;
      // An early end of file leaves cause at 0; the length check after the loop turns it into EIO.
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    // A file that shrank while it was read.
    if (cause == 0 && done != content.size) cause = EIO;
  }
  ::close(fd);
  if (cause != 0) {
    if (error != nullptr) *error = cause;
    return false;
  }
  bytes = std::move(content);
  return true;
}

}  // namespace vocilex
