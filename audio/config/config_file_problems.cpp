/*
 * Remembers which configuration files are in trouble and passes each new trouble to one installed
 * reporter. Reads and edits are noted here; a failure is compared with the one recorded for that
 * path, and a success clears it. Reporter and record are shared by the process under one mutex.
 */
#include "audio/config/config_file_problems.h"

#include <map>
#include <mutex>
#include <utility>

namespace vocilex {
namespace {

struct Problems {
  std::mutex mutex;
  ConfigFileReporter reporter;
  std::map<std::string, ConfigFileProblem> open;  // by path: troubles already reported
};

Problems& State() {
  static Problems problems;
  return problems;
}

// A missing file counts as whole, since no content was lost in reading it.
bool IsWhole(ini::ReadResult result) { return result == ini::ReadResult::Ok || result == ini::ReadResult::Missing; }

void Report(const ConfigFileReport& report) {
  ConfigFileReporter reporter;
  {
    Problems& state = State();
    std::lock_guard lock(state.mutex);
    auto found = state.open.find(report.path);
    // Only the same trouble stays quiet; a file that changes from unreadable to not written is
    // reported again.
    if (found != state.open.end() && found->second == report.problem) return;
    state.open[report.path] = report.problem;
    reporter = state.reporter;
  }
  // Outside the lock: the reporter may show a box and run an event loop meanwhile.
  if (reporter) reporter(report);
}

// A whole reading proves nothing about writing, so it clears only an unreadable file; a successful
// write clears either trouble.
void Forget(const std::string& path, bool onlyUnreadable) {
  Problems& state = State();
  std::lock_guard lock(state.mutex);
  auto found = state.open.find(path);
  if (found == state.open.end()) return;
  if (!onlyUnreadable || found->second == ConfigFileProblem::kUnreadable) state.open.erase(found);
}

}  // namespace

void SetConfigFileReporter(ConfigFileReporter reporter) {
  Problems& state = State();
  std::lock_guard lock(state.mutex);
  state.reporter = std::move(reporter);
  state.open.clear();
}

void NoteConfigFileRead(const std::string& path, const ini::ReadReport& read) {
  if (IsWhole(read.result)) {
    Forget(path, true);
    return;
  }
  Report({path, ConfigFileProblem::kUnreadable, read.result, read.error});
}

// An edit that neither wrote nor failed to write matches no branch, so a recorded trouble stays.
void NoteConfigFileEdit(const std::string& path, const ini::EditReport& edit) {
  if (!IsWhole(edit.read.result)) {
    Report({path, ConfigFileProblem::kUnreadable, edit.read.result, edit.read.error});
  } else if (edit.written) {
    Forget(path, false);
  } else if (edit.writeError != 0) {
    Report({path, ConfigFileProblem::kNotWritten, edit.read.result, edit.writeError});
  }
}

}  // namespace vocilex
