/*
 * Asks the user for files by running a desktop dialog program as a child process and reading the
 * chosen paths from its standard output. A request is turned into a command line, the child is run
 * to its end, and its exit status and output are then written back into the same request. zenity
 * is tried first, and kdialog only when zenity could not be started. The call blocks until the
 * dialog closes. Paths the selector allocates stay its own: they last until a later answer of the
 * same kind replaces them or the selector is destroyed.
 */
#include "platform/editor/file_selector.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Passed on to the child, so the dialog finds the variables of the user's desktop session.
extern char** environ;

namespace fileselector {

// True means the program ran and its output was read, whatever its exit status; false means it
// could not be started, and leaves output empty and exitStatus at -1.
bool RunAndRead(const std::vector<std::string>& arguments, int& exitStatus, std::string& output) {
  exitStatus = -1;
  output.clear();
  if (arguments.empty()) return false;
  int pipeEnds[2];
  // Close-on-exec keeps the pipe out of other children the process may start. The copy that dup2
  // makes on standard output does not carry the flag, so the dialog keeps that one.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  // The pointers borrow from arguments, which outlives the spawn. No shell is involved, so spaces
  // and quotes in a title or path arrive unchanged.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Must happen before reading: while this process holds the write end, read would never see the
  // end of the output.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got > 0) {
      // Past 1 MiB the output is still read but dropped, so the child never blocks on a full pipe.
      if (output.size() < (1u << 20)) output.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  close(pipeEnds[0]);
  int status = 0;
  // Reaps the child only after the pipe is drained. Waiting first could hang on a child whose
  // output fills the pipe.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

}  // namespace fileselector

namespace {

// An extension may fill its field with no closing zero, hence the bound of 8. For example wav and
// WAV give "*.wav *.WAV".
std::string Patterns(const VstFileType& type) {
  std::string patterns;
  for (const char* extension : {type.unixType, type.dosType}) {
    const std::string text(extension, strnlen(extension, 8));
    if (text.empty()) continue;
    if (!patterns.empty()) patterns += ' ';
    patterns += "*." + text;
  }
  return patterns;
}

std::string Title(const VstFileSelect& select) {
  return std::string(select.title, strnlen(select.title, sizeof select.title));
}

}  // namespace

CFileSelector::CFileSelector(AudioEffect* effect) : effect_(effect) {}

// allocatedList_ holds the same pointers as allocatedPaths_, so its strings are freed once,
// through allocatedPaths_, and then the array alone.
CFileSelector::~CFileSelector() {
  delete[] allocatedPath_;
  for (char* path : allocatedPaths_) delete[] path;
  delete[] allocatedList_;
}

std::vector<std::string> CFileSelector::zenityArguments(const VstFileSelect& select) {
  std::vector<std::string> arguments{"zenity", "--file-selection"};
  const std::string title = Title(select);
  if (!title.empty()) arguments.push_back("--title=" + title);
  if (select.command == kVstFileSave) {
    arguments.push_back("--save");
    arguments.push_back("--confirm-overwrite");
  }
  if (select.command == kVstDirectorySelect) arguments.push_back("--directory");
  if (select.command == kVstMultipleFilesLoad) {
    arguments.push_back("--multiple");
    // takeAnswer splits the output at newlines, so the separator has to be one.
    arguments.push_back("--separator=\n");
  }
  if (select.initialPath != nullptr && *select.initialPath != 0) {
    arguments.push_back(std::string("--filename=") + select.initialPath);
  }
  for (VstInt32 i = 0; select.fileTypes != nullptr && i < select.nbFileTypes; ++i) {
    const std::string patterns = Patterns(select.fileTypes[i]);
    if (patterns.empty()) continue;
    const VstFileType& type = select.fileTypes[i];
    // A type named Wave with the extension wav becomes "--file-filter=Wave | *.wav".
    arguments.push_back("--file-filter=" + std::string(type.name, strnlen(type.name, 128)) + " | " + patterns);
  }
  return arguments;
}

std::vector<std::string> CFileSelector::kdialogArguments(const VstFileSelect& select) {
  std::vector<std::string> arguments{"kdialog"};
  switch (select.command) {
    case kVstFileSave: arguments.push_back("--getsavefilename"); break;
    case kVstDirectorySelect: arguments.push_back("--getexistingdirectory"); break;
    case kVstMultipleFilesLoad:
      arguments.push_back("--getopenfilename");
      arguments.push_back("--multiple");
      arguments.push_back("--separate-output");
      break;
    default: arguments.push_back("--getopenfilename"); break;
  }
  // The start folder and the filter are told apart by position, so a "." holds the first place
  // when no path is given.
  arguments.push_back(select.initialPath != nullptr && *select.initialPath != 0 ? select.initialPath : ".");
  std::string filter;
  for (VstInt32 i = 0; select.fileTypes != nullptr && i < select.nbFileTypes; ++i) {
    const std::string patterns = Patterns(select.fileTypes[i]);
    if (patterns.empty()) continue;
    if (!filter.empty()) filter += '\n';
    const VstFileType& type = select.fileTypes[i];
    // Here the patterns come first, with one type per line, such as "*.wav|Wave".
    filter += patterns + '|' + std::string(type.name, strnlen(type.name, 128));
  }
  if (select.command != kVstDirectorySelect && !filter.empty()) arguments.push_back(filter);
  const std::string title = Title(select);
  if (!title.empty()) {
    arguments.push_back("--title");
    arguments.push_back(title);
  }
  return arguments;
}

// Answers 1 when select was filled in, otherwise 0. Empty lines are skipped, and a last line
// without a newline still counts.
long CFileSelector::takeAnswer(int exitStatus, const std::string& output, VstFileSelect* select) {
  if (select == nullptr || exitStatus != 0) return 0;  // cancelled or failed
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (end > start) paths.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  if (paths.empty()) return 0;
  if (select->command == kVstMultipleFilesLoad) {
    // Frees the previous multiple answer, so pointers handed out with it end here.
    for (char* path : allocatedPaths_) delete[] path;
    allocatedPaths_.clear();
    delete[] allocatedList_;
    allocatedList_ = new char*[paths.size()];
    for (std::size_t i = 0; i < paths.size(); ++i) {
      char* copy = new char[paths[i].size() + 1];
      std::memcpy(copy, paths[i].c_str(), paths[i].size() + 1);
      allocatedPaths_.push_back(copy);
      allocatedList_[i] = copy;
    }
    select->returnMultiplePaths = allocatedList_;
    select->nbReturnPath = static_cast<VstInt32>(paths.size());
    return 1;
  }
  const std::string& path = paths.front();
  if (select->returnPath == nullptr) {
    delete[] allocatedPath_;
    allocatedPath_ = new char[path.size() + 1];
    select->returnPath = allocatedPath_;
    // The size counts the closing zero: "/a.wav" needs 7.
    select->sizeReturnPath = static_cast<VstInt32>(path.size() + 1);
  } else if (select->sizeReturnPath <= 0 || path.size() + 1 > static_cast<std::size_t>(select->sizeReturnPath)) {
    return 0;  // a shortened path would name another file
  }
  std::memcpy(select->returnPath, path.c_str(), path.size() + 1);
  select->nbReturnPath = 1;
  return 1;
}

long CFileSelector::run(VstFileSelect* select) {
  if (select == nullptr) return 0;
  (void)effect_;  // the dialog needs nothing of the effect; kept for the kit's signature
  int status = -1;
  std::string output;
  // A cancelled dialog also returns true here, with a nonzero status, so cancelling zenity does
  // not bring up kdialog.
  if (fileselector::RunAndRead(zenityArguments(*select), status, output)) {
    return takeAnswer(status, output, select);
  }
  if (fileselector::RunAndRead(kdialogArguments(*select), status, output)) {
    return takeAnswer(status, output, select);
  }
  return 0;
}
