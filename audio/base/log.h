#pragma once
// The program's text log: one file per program in the program folder ("vcx_cli.log",
// "vcx_srv.log", "vcx_tstsrv.log"), lines of five kinds filtered by a level, appended whole under
// a lock shared by every process that logs to the same file.
//
// Settings are written by LogInit/LogSetLevel/LogStart before other threads start and only read
// afterwards. Any thread may write lines. Not for the real-time audio path: writing formats text
// and does file I/O.
//
// Every writer takes a printf format: pass outside text as an argument ("%s", text), never as
// the format.

#include <cstddef>
#include <string>

#define VOCILEX_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

namespace vocilex {

// A message and a whole line hold at most kLogLineCharacters characters (not bytes: a line of
// non-ASCII text is as long as an ASCII one); the buffers hold that many in UTF-8.
constexpr size_t kLogLineCharacters = 1023;
constexpr size_t kLogBufferSize = 4 * kLogLineCharacters + 1;

enum LogLevel : unsigned {
  kLogOff = 0,
  kLogErrors = 1,    // exceptions and errors
  kLogWarnings = 2,  // adds warnings
  kLogInfo = 3,      // adds plain lines
  kLogTrace = 4,     // adds call tracing
};

// Stores the settings and prepares the lock of the path (shared by every process that logs to
// the same path). Nothing is written and the file is not opened yet. Returns whether the lock
// could be prepared (false for an empty path).
bool LogInit(const std::string& path, bool withTime, bool withThreadId, bool toConsole, int csvMode, bool compact);
void LogSetLevel(unsigned level);
unsigned LogGetLevel();

// What every program calls at start: error-box caption "Vocilex" without owner, the log file with
// the time field and no thread id, console, CSV or compact prefixes, and the level.
void LogStart(const std::string& fileName, unsigned level);

void LogException(const char* fmt, ...) VOCILEX_PRINTF(1, 2);
void LogError(const char* fmt, ...) VOCILEX_PRINTF(1, 2);
void LogWarning(const char* fmt, ...) VOCILEX_PRINTF(1, 2);
void LogInfo(const char* fmt, ...) VOCILEX_PRINTF(1, 2);
void LogTrace(const char* fmt, ...) VOCILEX_PRINTF(1, 2);

// Call tracing; `function` is "Class::Method". The forms without a format write "Name()".
void LogPoint(const char* function);
void LogPoint(const char* function, const char* fmt, ...) VOCILEX_PRINTF(2, 3);
void LogEnter(const char* function);
void LogEnter(const char* function, const char* fmt, ...) VOCILEX_PRINTF(2, 3);
void LogLeave(const char* function);
void LogLeave(const char* function, const char* fmt, ...) VOCILEX_PRINTF(2, 3);
void LogLeaveBool(const char* function, bool value);

// Line building blocks, exposed for their exact layout.
// The time field "%d:%d:%d" (no leading zeros) padded to the width of "00:00:00 ".
size_t LogFormatTime(char* buffer, size_t size, int hours, int minutes, int seconds);
// The thread field "[%u]" padded to the width of "[00000] ".
size_t LogFormatThread(char* buffer, size_t size, unsigned threadId);
// Normal mode: pads field[0..length) with blanks to width (within size). CSV mode: ends it with
// ";" (replacing the last character when there is no room). Returns the new length.
size_t LogPadField(char* field, size_t length, size_t width, size_t size);

// Appends one line (CR LF when withLineEnd) under the lock; false when the write failed.
bool LogWriteLine(const char* text, size_t length, bool withLineEnd);

}  // namespace vocilex
