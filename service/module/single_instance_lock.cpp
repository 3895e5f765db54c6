#include "service/module/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "audio/base/log.h"

namespace vocilex {

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

SingleInstanceLock::Result SingleInstanceLock::Take(const std::string& path) {
  if (fd_ >= 0) return Result::kTaken;
  // No link is followed and the file must be the user's own: in a shared folder such as /tmp
  // another user could otherwise hold or redirect it.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || status.st_uid != ::getuid() || !S_ISREG(status.st_mode)) {
    LogError("Cannot open the lock file %s (error %d)", path.c_str(), fd < 0 ? errno : 0);
    if (fd >= 0) ::close(fd);
    return Result::kFailed;
  }
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Result::kHeldByOther;
    LogError("Cannot lock %s (error %d)", path.c_str(), error);
    return Result::kFailed;
  }
  fd_ = fd;
  return Result::kTaken;
}

std::string SingleInstanceLock::DefaultPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/vocilex-server.lock";
  return "/tmp/vocilex-server-" + std::to_string(::getuid()) + ".lock";
}

}  // namespace vocilex
