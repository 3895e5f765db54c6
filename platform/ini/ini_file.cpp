#include "platform/ini/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

#include "platform/files/whole_file.h"

namespace vocilex::ini {
namespace {

constexpr std::chrono::milliseconds kWaitBetweenReadings{25};
constexpr int kReadingsOfAShrinkingFile = 3;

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

FileStamp StampOf(const struct stat& status) {
  FileStamp stamp;
  stamp.device = status.st_dev;
  stamp.inode = status.st_ino;
  stamp.size = status.st_size;
  stamp.modifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.changedNs = static_cast<int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
  return stamp;
}

ReadReport ReadWhole(const std::string& path, std::string& text) {
  text.clear();
  ReadReport report;
  FileBytes bytes;
  int cause = 0;
  // A file that shrank while it was read (another program rewriting it in place) is read again:
  // a reading taken a moment later is whole, or at least tells the edit that it may be cut short.
  bool read = false;
  for (int attempt = 0; attempt < kReadingsOfAShrinkingFile && !read; ++attempt) {
    read = ReadFileBytes(path, kMaxIniFileBytes, bytes, &cause);
    if (!read && cause != EIO) break;
  }
  if (!read) {
    report.result = cause == ENOENT  ? ReadResult::Missing
                    : cause == EFBIG ? ReadResult::TooLarge
                                     : ReadResult::Unreadable;
    // A folder or a FIFO, and a file too large, are no failed call: they carry no errno.
    const bool failedCall = cause != EFBIG && cause != EISDIR && cause != EINVAL;
    report.error = failedCall ? cause : 0;
    return report;
  }
  text.assign(reinterpret_cast<const char*>(bytes.data.get()), bytes.size);
  report.result = ReadResult::Ok;
  // A writer that changed the file in place while it was read leaves a newer stamp behind.
  report.stamp = StampOf(bytes.opened);
  const FileStamp after = StampOf(bytes.status);
  report.settled = after == report.stamp && static_cast<int64_t>(text.size()) == after.size;
  report.lineEnded = text.empty() || text.back() == '\n';
  report.stamp = after;
  return report;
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

// The temporary file goes beside the file it replaces, so the rename stays in one file system
// and in the folder whose entry changes.
bool ReplaceAtomically(const std::string& path, const std::string& text, FileStamp& stamp) {
  const std::string target = WriteTargetOf(path);
  std::string temporary = HiddenSiblingOf(target, ".XXXXXX");
  FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return false;
  mode_t mode = 0644;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
  bool ok = ::fchmod(out.get(), mode) == 0 && WriteAll(out.get(), text) && ::fsync(out.get()) == 0;
  struct stat written {};
  ok = ::close(out.release()) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
  }
  // The rename changes the file's status time, so the stamp is taken from the new name.
  stamp = ::stat(target.c_str(), &written) == 0 ? StampOf(written) : FileStamp{};
  // Make the rename itself durable.
  FileDescriptor directory(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

std::string WriteTargetOf(const std::string& path) {
  std::string target = path;
  // As many links as the system itself follows; a longer chain (or a loop) is replaced at the
  // last link looked at, which the rename then fails or replaces as the user would expect.
  for (int hop = 0; hop < 40; ++hop) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0) break;
    std::string link(buffer, static_cast<size_t>(length));
    if (link.front() != '/') {
      const size_t slash = target.rfind('/');
      link = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
    }
    target = std::move(link);
  }
  return target;
}

ReadResult ReadIniFile(const std::string& path, IniDocument& document, ReadReport* report) {
  std::string text;
  ReadReport found = ReadWhole(path, text);
  document = IniDocument::Parse(found.result == ReadResult::Ok ? std::string_view(text) : std::string_view());
  if (report != nullptr) *report = found;
  return found.result;
}

bool EditIniFile(const std::string& path, const std::function<bool(const ReadReport&, IniDocument&)>& edit,
                 EditReport& report, const ReadingCheck& check) {
  report = {};
  FileDescriptor lock(LockExclusively(path));
  if (lock.get() < 0) {
    report.writeError = errno;
    return false;
  }
  IniDocument document;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitForAWholeReadingMs);
  for (;;) {
    ReadIniFile(path, document, &report.read);
    const ReadResult result = report.read.result;
    if (result != ReadResult::Ok && result != ReadResult::Missing) return false;  // keep what is there
    if (report.read.settled && check) report.read.settled = check(report.read, document);
    if (report.read.settled || std::chrono::steady_clock::now() >= giveUp) break;
    std::this_thread::sleep_for(kWaitBetweenReadings);
  }
  if (!edit(report.read, document)) return true;
  report.written = ReplaceAtomically(path, document.Serialize(), report.stamp);
  if (!report.written) report.writeError = errno;
  return report.written;
}

bool EditIniFile(const std::string& path, const std::function<void(IniDocument&)>& edit) {
  EditReport report;
  return EditIniFile(
      path,
      [&edit](const ReadReport&, IniDocument& document) {
        edit(document);
        return true;
      },
      report);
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
