/*
 * Filters, formats and appends the lines of the text log. A writer checks the level, formats and
 * cuts its message and passes it to ComposeAndWrite, which puts the time, thread and prefix in
 * front; LogWriteLine then opens the file if needed and writes. Settings, mutex and descriptor are
 * shared by the whole process. LogInit must run before other threads log, since composing a line
 * reads the settings without the mutex.
 */
#include "audio/base/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "audio/base/error_box_owner.h"
#include "audio/base/file_helpers.h"
#include "audio/base/text_format.h"

namespace vocilex {
namespace {

// Only the level is atomic; the other fields rely on being set before other threads log. An empty
// path means no file, and any csvMode other than 0 selects CSV.
struct LogSettings {
  std::string path;
  bool withTime = false;
  bool withThreadId = false;
  bool toConsole = false;
  int csvMode = 0;
  bool compact = false;
  std::atomic<unsigned> level{kLogOff};
};

// Built on first use, so a line logged while other static objects are being constructed finds it
// ready.
LogSettings& Settings() {
  static LogSettings settings;
  return settings;
}

// Serialises the writers inside this process; flock() on the file serialises the processes.
// (A flock is held per open file, so threads sharing the descriptor need the mutex as well.)
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

int g_file = -1;  // guarded by WriteMutex()

enum class LineKind { Exception, Error, Warning, Info, Trace, Enter, Leave };

struct Prefixes {
  const char* normal;
  const char* compact;
  const char* csv;
  unsigned level;
};

// The normal prefixes are all 11 characters wide, which lines the messages up. In CSV a plain line
// has an empty kind, so its text stays in the same column as the others.
Prefixes PrefixesOf(LineKind kind) {
  switch (kind) {
    case LineKind::Exception: return {"Exception: ", "Exception: ", "Exception;", kLogErrors};
    case LineKind::Error: return {"    Error: ", "Error: ", "Error;", kLogErrors};
    case LineKind::Warning: return {"  Warning: ", "Warning: ", "Warning;", kLogWarnings};
    case LineKind::Info: return {"           ", "", ";", kLogInfo};
    case LineKind::Trace: return {"        == ", "==", "==;", kLogTrace};
    case LineKind::Enter: return {"       --> ", "--> ", "-->;", kLogTrace};
    case LineKind::Leave: return {"       <-- ", "<-- ", "<--;", kLogTrace};
  }
  return {"", "", "", kLogTrace};
}

// Level 2 passes errors (1) and warnings (2) but not plain lines (3). Relaxed order is enough
// because the level announces no other data.
bool Enabled(LineKind kind) { return Settings().level.load(std::memory_order_relaxed) >= PrefixesOf(kind).level; }

unsigned CurrentThreadId() { return static_cast<unsigned>(::syscall(SYS_gettid)); }

// length must not exceed kLogBufferSize - 1, or room would wrap to a huge value. Longer text is
// cut to the room: at length 4090 two more bytes fit (4093 - 1 - 4090), and the last byte stays
// for the null.
void AppendText(char* line, size_t& length, const char* text, size_t textLength) {
  size_t room = kLogBufferSize - 1 - length;
  size_t take = Utf8CutLength(text, textLength, room);
  std::memcpy(line + length, text, take);
  length += take;
  line[length] = '\0';
}

void ComposeAndWrite(LineKind kind, const char* text) {
  const LogSettings& settings = Settings();
  char line[kLogBufferSize];
  size_t length = 0;
  line[0] = '\0';
  if (settings.withTime) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char field[32];
    size_t fieldLength = LogFormatTime(field, sizeof field, local.tm_hour, local.tm_min, local.tm_sec);
    AppendText(line, length, field, fieldLength);
  }
  if (settings.withThreadId) {
    char field[32];
    size_t fieldLength = LogFormatThread(field, sizeof field, CurrentThreadId());
    AppendText(line, length, field, fieldLength);
  }
  Prefixes prefixes = PrefixesOf(kind);
  // CSV wins when compact is set too.
  const char* prefix = settings.csvMode ? prefixes.csv : settings.compact ? prefixes.compact : prefixes.normal;
  AppendText(line, length, prefix, std::min<size_t>(std::strlen(prefix), 39));
  AppendText(line, length, text, std::strlen(text));
  LogWriteLine(line, length, true);
}

// Cuts a formatted text in place to the characters a message holds.
void CutToLineCharacters(char* text) { text[Utf8CharactersLength(text, std::strlen(text), kLogLineCharacters)] = '\0'; }

// The level comes first, so a suppressed line costs no formatting. The cut here bounds the message
// alone; LogWriteLine counts again with the prefix, so an error of 1100 characters shrinks to 1023
// and then to 1012 behind the 11 of its prefix.
void WriteMessage(LineKind kind, const char* fmt, va_list args) {
  if (!Enabled(kind)) return;
  char message[kLogBufferSize];
  FormatTextV(message, sizeof message, fmt, args);
  CutToLineCharacters(message);
  ComposeAndWrite(kind, message);
}

// The trace forms: "%s(): %s" / "%s()", "%s(%s)", "%s() = %s" / "%s()".
void WriteTrace(LineKind kind, const char* function, const char* fmt, va_list* args) {
  if (!Enabled(kind)) return;
  if (function == nullptr) function = "";
  char message[kLogBufferSize];
  message[0] = '\0';
  // args is a pointer because a va_list itself has no null value to mark the forms without a
  // format.
  bool hasMessage = fmt != nullptr && args != nullptr;
  if (hasMessage) {
    FormatTextV(message, sizeof message, fmt, *args);
    CutToLineCharacters(message);
  }
  char text[kLogBufferSize];
  switch (kind) {
    case LineKind::Enter: FormatText(text, sizeof text, "%s(%s)", function, message); break;
    case LineKind::Leave:
      if (hasMessage) {
        FormatText(text, sizeof text, "%s() = %s", function, message);
      } else {
        FormatText(text, sizeof text, "%s()", function);
      }
      break;
    default:
      if (hasMessage) {
        FormatText(text, sizeof text, "%s(): %s", function, message);
      } else {
        FormatText(text, sizeof text, "%s()", function);
      }
      break;
  }
  // The name and brackets may push a full message past the limit again.
  CutToLineCharacters(text);
  ComposeAndWrite(kind, text);
}

// Lazy open; a failed open leaves no file and the next line tries again. Called under the mutex.
void OpenFileIfNeeded() {
  if (g_file >= 0 || Settings().path.empty()) return;
  g_file = ::open(Settings().path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

}  // namespace

// Takes effect with the next line, which opens the file. The result tells only whether a path is
// set, not whether it can be opened. The level stays as it was.
bool LogInit(const std::string& path, bool withTime, bool withThreadId, bool toConsole, int csvMode, bool compact) {
  std::lock_guard<std::mutex> lock(WriteMutex());
  LogSettings& settings = Settings();
  // Must come before the path is replaced. The same path keeps the open file; with another, g_file
  // = -1 makes the next line open the new one.
  if (settings.path != path && g_file >= 0) {
    ::close(g_file);
    g_file = -1;
  }
  settings.path = path;
  Utf8Cut(settings.path, 4095);
  settings.withTime = withTime;
  settings.withThreadId = withThreadId;
  settings.toConsole = toConsole;
  settings.csvMode = csvMode;
  settings.compact = compact;
  return !settings.path.empty();
}

void LogSetLevel(unsigned level) { Settings().level.store(level, std::memory_order_relaxed); }

unsigned LogGetLevel() { return Settings().level.load(std::memory_order_relaxed); }

void LogStart(const std::string& fileName, unsigned level) {
  SetErrorBoxOwner(kNoOwnerWindow, "Vocilex");
  LogInit(fileName, true, false, false, 0, false);
  LogSetLevel(level);
}

size_t LogFormatTime(char* buffer, size_t size, int hours, int minutes, int seconds) {
  size_t length = FormatText(buffer, size, "%d:%d:%d", hours, minutes, seconds);
  // sizeof counts the null, so the width is 9: "9:5:3" gets four blanks and "23:59:59" one.
  return LogPadField(buffer, length, sizeof("00:00:00 ") - 1, size);
}

size_t LogFormatThread(char* buffer, size_t size, unsigned threadId) {
  size_t length = FormatText(buffer, size, "[%u]", threadId);
  return LogPadField(buffer, length, sizeof("[00000] ") - 1, size);
}

// length must be less than size, since the null goes to field[length].
size_t LogPadField(char* field, size_t length, size_t width, size_t size) {
  if (size == 0) return 0;
  if (Settings().csvMode) {
    // The separator and the null both need room: with size 8, length 6 grows to 7, while at length
    // 7 the last character is replaced.
    if (length + 2 <= size) {
      field[length++] = ';';
    } else if (length > 0) {
      field[length - 1] = ';';
    }
    field[length] = '\0';
    return length;
  }
  while (length < width && length + 1 < size) field[length++] = ' ';
  field[length] = '\0';
  return length;
}

// Does not look at the level; the callers have done that. Without a path it writes no file and
// returns true.
bool LogWriteLine(const char* text, size_t length, bool withLineEnd) {
  std::lock_guard<std::mutex> lock(WriteMutex());
  bool ok = true;
  OpenFileIfNeeded();
  // Applies both limits, 4092 bytes and then 1023 characters, so CR and LF still fit into the line
  // buffer below.
  length = Utf8CharactersLength(text, Utf8CutLength(text, length, kLogBufferSize - 1), kLogLineCharacters);
  if (g_file >= 0) {
    char line[kLogBufferSize + 2];
    std::memcpy(line, text, length);
    size_t lineLength = length;
    if (withLineEnd) {
      line[lineLength++] = '\r';
      line[lineLength++] = '\n';
    }
    // A signal can interrupt the wait for the lock; only then is it tried again.
    while (::flock(g_file, LOCK_EX) != 0 && errno == EINTR) {
    }
    // O_APPEND moves to the end for every write; one write keeps the line whole.
    ok = WriteFileAll(g_file, line, lineLength);
    ::flock(g_file, LOCK_UN);
  }
  if (Settings().toConsole) {
    // The cut text need not have a null at length, so it is written by count. The console gets LF
    // where the file gets CR LF.
    std::fwrite(text, 1, length, stdout);
    if (withLineEnd) std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  return ok;
}

// va_start works only in the variadic function itself, so each writer gets a body of its own and
// hands the started list on.
#define VOCILEX_LOG_WRITER(name, kind) \
  void name(const char* fmt, ...) {    \
    va_list args;                      \
    va_start(args, fmt);               \
    WriteMessage(kind, fmt, args);     \
    va_end(args);                      \
  }
VOCILEX_LOG_WRITER(LogException, LineKind::Exception)
VOCILEX_LOG_WRITER(LogError, LineKind::Error)
VOCILEX_LOG_WRITER(LogWarning, LineKind::Warning)
VOCILEX_LOG_WRITER(LogInfo, LineKind::Info)
VOCILEX_LOG_WRITER(LogTrace, LineKind::Trace)
#undef VOCILEX_LOG_WRITER

#define VOCILEX_TRACE_WRITER(name, kind)                                            \
  void name(const char* function) { WriteTrace(kind, function, nullptr, nullptr); } \
  void name(const char* function, const char* fmt, ...) {                           \
    va_list args;                                                                   \
    va_start(args, fmt);                                                            \
    WriteTrace(kind, function, fmt, &args);                                         \
    va_end(args);                                                                   \
  }
VOCILEX_TRACE_WRITER(LogPoint, LineKind::Trace)
VOCILEX_TRACE_WRITER(LogEnter, LineKind::Enter)
VOCILEX_TRACE_WRITER(LogLeave, LineKind::Leave)
#undef VOCILEX_TRACE_WRITER

void LogLeaveBool(const char* function, bool value) { LogLeave(function, "%s", value ? "true" : "false"); }

}  // namespace vocilex
