#include "gui/skin/read_file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace vocilex {

bool ReadFileBytes(const std::string& path, uint64_t maxBytes, FileBytes& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= maxBytes;
  FileBytes content;
  if (ok) {
    content.size = static_cast<size_t>(info.st_size);
    content.data.reset(new (std::nothrow) uint8_t[content.size == 0 ? 1 : content.size]);
    ok = content.data != nullptr;
  }
  if (ok) {
    size_t done = 0;
    while (done < content.size) {
      const ssize_t got = ::read(fd, content.data.get() + done, content.size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    ok = done == content.size;
  }
  ::close(fd);
  if (ok) bytes = std::move(content);
  return ok;
}

}  // namespace vocilex
