#include "audio/config/crash_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "audio/base/file_helpers.h"
#include "audio/base/paths.h"
#include "audio/config/ini_config.h"
#include "platform/ini/ini_file.h"

namespace vocilex {
namespace {

constexpr const char* kCrashInfoFile = "exceptinfo";
// Written whole beside "exceptinfo", then renamed over it: a full disk or a failed write
// leaves the previous record (or none), never a cut one.
constexpr const char* kCrashInfoTemporary = ".exceptinfo.crash";

// Space held from the start for the record: freed on the fault path just before it writes,
// so that a data folder filled up meanwhile still takes the record and the flag.
constexpr off_t kReserveBaseBytes = 128 * 1024;

// Everything the writer touches, reserved before any fault.
struct CrashWriterState {
  bool prepared = false;
  char configPath[PATH_MAX];
  char lockPath[PATH_MAX];
  char temporaryPath[PATH_MAX];
  int reserve[2] = {-1, -1};  // unnamed files in the config folder and the current folder
  char in[ini::kMaxIniFileBytes + 1];
  char out[ini::kMaxIniFileBytes + 64];
  uint8_t info[kCrashInfoBytes];
};

CrashWriterState g_crash;

// One writer at a time: two threads that fault together would otherwise share the buffers
// above and could write a mixed config.ini. A spin lock, because it must work after a fault.
std::atomic_flag g_writerBusy = ATOMIC_FLAG_INIT;

class WriterTurn {
 public:
  WriterTurn() {
    while (g_writerBusy.test_and_set(std::memory_order_acquire)) {
      timespec pause{0, 1'000'000};
      ::nanosleep(&pause, nullptr);
    }
  }
  ~WriterTurn() { g_writerBusy.clear(std::memory_order_release); }
  WriterTurn(const WriterTurn&) = delete;
  WriterTurn& operator=(const WriterTurn&) = delete;
};

bool CopyPath(char (&target)[PATH_MAX], const std::string& path) {
  if (path.size() >= PATH_MAX) return false;
  std::memcpy(target, path.c_str(), path.size() + 1);
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const char* text, size_t length, const char* word) {
  size_t wordLength = std::strlen(word);
  if (length != wordLength) return false;
  for (size_t i = 0; i < length; ++i) {
    if (Lower(text[i]) != word[i]) return false;
  }
  return true;
}

void Trim(const char*& begin, const char*& end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
}

// The same rules as the ini layer: a header is "[name]" after blanks; a key line has a
// non-empty name before "=".
bool HeaderNameOf(const char* begin, const char* end, const char*& nameBegin, const char*& nameEnd) {
  Trim(begin, end);
  if (begin == end || *begin != '[') return false;
  nameBegin = begin + 1;
  nameEnd = nameBegin;
  while (nameEnd < end && *nameEnd != ']') ++nameEnd;
  Trim(nameBegin, nameEnd);
  return true;
}

bool KeyNameOf(const char* begin, const char* end, const char*& keyBegin, const char*& keyEnd) {
  const char* equals = static_cast<const char*>(std::memchr(begin, '=', static_cast<size_t>(end - begin)));
  if (equals == nullptr) return false;
  keyBegin = begin;
  keyEnd = equals;
  Trim(keyBegin, keyEnd);
  return keyBegin != keyEnd;
}

struct Writer {
  char* out;
  size_t capacity;
  size_t length = 0;
  bool overflow = false;
  void Put(const char* text, size_t count) {
    if (overflow || count > capacity - length) {
      overflow = true;
      return;
    }
    std::memcpy(out + length, text, count);
    length += count;
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
};

// [sys] crash=1 with plain system calls, under the same lock and with the same atomic
// replacement as every other writer of config.ini. A config.ini that is too large to rewrite
// keeps its content and loses the flag.
void WriteCrashFlagRaw() {
  int lock = ::open(g_crash.lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock >= 0) {
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  size_t inLength = 0;
  mode_t mode = 0644;
  bool readable = true;
  int config = ::open(g_crash.configPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (config >= 0) {
    struct stat status {};
    if (::fstat(config, &status) == 0) mode = status.st_mode & 07777;
    for (;;) {
      ssize_t got = ::read(config, g_crash.in + inLength, sizeof g_crash.in - inLength);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        readable = got == 0;
        break;
      }
      inLength += static_cast<size_t>(got);
      if (inLength == sizeof g_crash.in) {
        readable = false;  // larger than any configuration file
        break;
      }
    }
    ::close(config);
  } else if (errno != ENOENT) {
    readable = false;
  }
  if (readable) {
    size_t outLength = SetCrashFlagInText(g_crash.in, inLength, g_crash.out, sizeof g_crash.out);
    if (outLength != SIZE_MAX) {
      int temporary = ::open(g_crash.temporaryPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
      if (temporary >= 0) {
        bool ok = WriteFileAll(temporary, g_crash.out, outLength) && ::fsync(temporary) == 0;
        ok = ::close(temporary) == 0 && ok;
        if (!ok || ::rename(g_crash.temporaryPath, g_crash.configPath) != 0) ::unlink(g_crash.temporaryPath);
      }
    }
  }
  if (lock >= 0) ::close(lock);
}

// An unnamed file of `bytes` allocated bytes in `folder`; -1 when none could be made.
int ReserveSpace(const std::string& folder, off_t bytes) {
  int file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (file < 0) {  // a file system without unnamed files
    std::string name = folder + "/.crash-reserve-XXXXXX";
    file = ::mkostemp(name.data(), O_CLOEXEC);
    if (file < 0) return -1;
    ::unlink(name.c_str());
  }
  if (::posix_fallocate(file, 0, bytes) != 0) {
    ::close(file);
    return -1;
  }
  return file;
}

void ReleaseReserve() {
  for (int& file : g_crash.reserve) {
    if (file < 0) continue;
    [[maybe_unused]] const int freed = ::ftruncate(file, 0);
    ::close(file);
    file = -1;
  }
}

// The UTF-16 text into "exceptinfo", whole or not at all.
bool WriteCrashInfoRaw() {
  int file = ::open(kCrashInfoTemporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return false;
  bool ok = WriteFileAll(file, g_crash.info, sizeof g_crash.info) && ::fsync(file) == 0;
  ok = ::close(file) == 0 && ok;
  if (ok && ::rename(kCrashInfoTemporary, kCrashInfoFile) == 0) return true;
  ::unlink(kCrashInfoTemporary);
  return false;
}

// One code point from UTF-8; invalid or cut sequences yield U+FFFD and consume one byte.
uint32_t NextCodePoint(const unsigned char*& text) {
  unsigned char lead = *text++;
  if (lead < 0x80) return lead;
  int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t code = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (text[i] & 0x3F);
  }
  static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFD;
  text += extra;
  return code;
}

void AppendUtf8(std::string& text, uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

size_t SetCrashFlagInText(const char* in, size_t inLength, char* out, size_t outCapacity) {
  const char* end = in + inLength;
  const char* start = in;
  if (inLength >= 3 && std::memcmp(in, "\xEF\xBB\xBF", 3) == 0) start += 3;
  bool inSys = false;
  bool sysSeen = false;
  const char* insertAt = nullptr;  // behind the last key line of [sys]
  bool insertNeedsLineEnd = false;
  for (const char* line = start; line < end;) {
    const char* newline = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    const char* lineEnd = newline != nullptr ? newline : end;
    const char* next = newline != nullptr ? newline + 1 : end;
    const char* contentEnd = lineEnd > line && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
    const char* nameBegin = nullptr;
    const char* nameEnd = nullptr;
    if (HeaderNameOf(line, contentEnd, nameBegin, nameEnd)) {
      if (inSys) break;  // the first [sys] has ended
      if (!sysSeen && EqualsIgnoringCase(nameBegin, static_cast<size_t>(nameEnd - nameBegin), "sys")) {
        inSys = sysSeen = true;
        insertAt = next;
        insertNeedsLineEnd = newline == nullptr;
      }
    } else if (inSys && KeyNameOf(line, contentEnd, nameBegin, nameEnd)) {
      if (EqualsIgnoringCase(nameBegin, static_cast<size_t>(nameEnd - nameBegin), "crash")) {
        // Replace the value, keeping the key's spelling and the line end.
        Writer writer{out, outCapacity};
        writer.Put(in, static_cast<size_t>(nameEnd - in));
        writer.Put("=1");
        writer.Put(contentEnd, static_cast<size_t>(end - contentEnd));
        return writer.overflow ? SIZE_MAX : writer.length;
      }
      insertAt = next;
      insertNeedsLineEnd = newline == nullptr;
    }
    line = next;
  }
  Writer writer{out, outCapacity};
  if (sysSeen) {
    writer.Put(in, static_cast<size_t>(insertAt - in));
    if (insertNeedsLineEnd) writer.Put("\n");
    writer.Put("crash=1\n");
    writer.Put(insertAt, static_cast<size_t>(end - insertAt));
  } else {
    writer.Put(in, inLength);
    if (inLength > 0 && in[inLength - 1] != '\n') writer.Put("\n");
    writer.Put("[sys]\ncrash=1\n");
  }
  return writer.overflow ? SIZE_MAX : writer.length;
}

size_t Utf8ToUtf16Le(const char* text, uint8_t* out, size_t outBytes, size_t maxUnits) {
  std::memset(out, 0, outBytes);
  if (maxUnits > outBytes / 2) maxUnits = outBytes / 2;
  size_t units = 0;
  const auto* next = reinterpret_cast<const unsigned char*>(text);
  while (*next != 0) {
    uint32_t code = NextCodePoint(next);
    if (code >= 0x10000) {
      if (units + 2 > maxUnits) break;
      code -= 0x10000;
      uint16_t high = static_cast<uint16_t>(0xD800 | (code >> 10));
      uint16_t low = static_cast<uint16_t>(0xDC00 | (code & 0x3FF));
      out[2 * units] = static_cast<uint8_t>(high);
      out[2 * units + 1] = static_cast<uint8_t>(high >> 8);
      out[2 * units + 2] = static_cast<uint8_t>(low);
      out[2 * units + 3] = static_cast<uint8_t>(low >> 8);
      units += 2;
    } else {
      if (units + 1 > maxUnits) break;
      out[2 * units] = static_cast<uint8_t>(code);
      out[2 * units + 1] = static_cast<uint8_t>(code >> 8);
      units += 1;
    }
  }
  return units;
}

void PrepareCrashRecord() {
  std::string config = GetConfigIniPath();
  size_t slash = config.rfind('/');
  std::string temporary = config.substr(0, slash + 1) + ".config.ini.crash";
  g_crash.prepared = CopyPath(g_crash.configPath, config) && CopyPath(g_crash.lockPath, ini::LockPathFor(config)) &&
                     CopyPath(g_crash.temporaryPath, temporary);

  // Room for a config.ini of today's size rewritten in full, and for "exceptinfo".
  ReleaseReserve();
  struct stat status {};
  const off_t configBytes = ::stat(config.c_str(), &status) == 0 ? status.st_size : 0;
  const off_t bytes = std::min<off_t>(kReserveBaseBytes + configBytes, ini::kMaxIniFileBytes + kReserveBaseBytes);
  const std::string configFolder = config.substr(0, slash == std::string::npos ? 0 : slash);
  g_crash.reserve[0] = ReserveSpace(configFolder.empty() ? "." : configFolder, bytes);
  struct stat configFolderStatus {};
  struct stat currentStatus {};
  if (::stat(configFolder.empty() ? "." : configFolder.c_str(), &configFolderStatus) != 0 ||
      ::stat(".", &currentStatus) != 0 || configFolderStatus.st_dev != currentStatus.st_dev)
    g_crash.reserve[1] = ReserveSpace(".", kReserveBaseBytes);
}

void WriteCrashInfoAndExit(const char* text) {
  // The turn is never given back on the path that ends the process: a second faulting thread
  // waits here until the process is gone.
  WriterTurn turn;
  if (!g_crash.prepared) PrepareCrashRecord();
  ReleaseReserve();
  // The text first: once the flag is set, the record it points to is complete. The flag is
  // set even when the text could not be written, so the effect is still switched off.
  if (text != nullptr) {
    Utf8ToUtf16Le(text, g_crash.info, sizeof g_crash.info, kCrashTextUnits);
    WriteCrashInfoRaw();
  }
  if (g_crash.prepared) WriteCrashFlagRaw();
  if (text == nullptr) return;
  ::_exit(1);
}

CrashRecord ReadCrashRecord() {
  CrashRecord record;
  record.crashed = IniConfig().IsCrashFlagSet();
  if (!record.crashed) return record;
  int file = ::open(kCrashInfoFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return record;
  uint8_t bytes[kCrashInfoBytes] = {};
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t count = ::read(file, bytes + got, sizeof bytes - got);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    got += static_cast<size_t>(count);
  }
  ::close(file);
  for (size_t unit = 0; unit < kCrashTextUnits; ++unit) {
    uint32_t code = bytes[2 * unit] | (bytes[2 * unit + 1] << 8);
    if (code == 0) break;
    if (code >= 0xD800 && code <= 0xDBFF && unit + 1 < kCrashTextUnits) {
      uint32_t low = bytes[2 * unit + 2] | (bytes[2 * unit + 3] << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++unit;
      } else {
        code = 0xFFFD;
      }
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    AppendUtf8(record.text, code);
  }
  return record;
}

void ClearCrashRecord() {
  IniConfig().ClearCrashFlag();
  ::unlink(kCrashInfoFile);
}

}  // namespace vocilex
