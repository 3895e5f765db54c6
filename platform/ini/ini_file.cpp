#include "platform/ini/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vocilex::ini {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

ReadResult ReadWhole(const std::string& path, std::string& text) {
  text.clear();
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return ReadResult::Unreadable;
  if (static_cast<uint64_t>(status.st_size) > kMaxIniFileBytes) return ReadResult::TooLarge;
  char buffer[16 * 1024];
  for (;;) {
    ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadResult::Unreadable;
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
    // The file may have grown since fstat.
    if (text.size() > kMaxIniFileBytes) return ReadResult::TooLarge;
  }
  return ReadResult::Ok;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// ".<name><suffix>" in the folder of path: the lock and temporary files stay hidden beside it.
std::string HiddenSiblingOf(const std::string& path, const char* suffix) {
  size_t slash = path.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + "." + path.substr(nameStart) + suffix;
}

bool ReplaceAtomically(const std::string& path, const std::string& text) {
  std::string temporary = HiddenSiblingOf(path, ".XXXXXX");
  FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return false;
  mode_t mode = 0644;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
  bool ok = ::fchmod(out.get(), mode) == 0 && WriteAll(out.get(), text) && ::fsync(out.get()) == 0;
  ok = ::close(out.release()) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
  }
  // Make the rename itself durable.
  FileDescriptor directory(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
  return true;
}

// The open lock file of path, locked; -1 on failure. Closing it releases the lock.
int LockExclusively(const std::string& path) {
  int lock = ::open(LockPathFor(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) return -1;
  while (::flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(lock);
      return -1;
    }
  }
  return lock;
}

}  // namespace

std::string LockPathFor(const std::string& path) { return HiddenSiblingOf(path, ".lock"); }

ReadResult ReadIniFile(const std::string& path, IniDocument& document) {
  std::string text;
  ReadResult result = ReadWhole(path, text);
  document = IniDocument::Parse(result == ReadResult::Ok ? std::string_view(text) : std::string_view());
  return result;
}

bool EditIniFile(const std::string& path, const std::function<void(IniDocument&)>& edit) {
  FileDescriptor lock(LockExclusively(path));
  if (lock.get() < 0) return false;
  IniDocument document;
  ReadResult result = ReadIniFile(path, document);
  if (result != ReadResult::Ok && result != ReadResult::Missing) return false;  // keep what is there
  edit(document);
  return ReplaceAtomically(path, document.Serialize());
}

bool WriteIniFile(const std::string& path, const IniDocument& document) {
  FileDescriptor lock(LockExclusively(path));
  if (lock.get() < 0) return false;
  return ReplaceAtomically(path, document.Serialize());
}

std::string ReadText(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view defaultText) {
  IniDocument document;
  ReadIniFile(path, document);
  auto value = document.Get(section, key);
  return value ? *value : std::string(defaultText);
}

bool WriteText(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
  return EditIniFile(path, [&](IniDocument& document) { document.Set(section, key, value); });
}

bool DeleteSection(const std::string& path, std::string_view section) {
  return EditIniFile(path, [&](IniDocument& document) { document.DeleteSection(section); });
}

}  // namespace vocilex::ini
