// The desktop's file dialog for an editor: zenity, else kdialog, started directly (no shell,
// so nothing in a title, path or filter can become a command). run answers 1 when the user
// chose a file (its path in select->returnPath) and 0 when neither program exists, the user
// cancelled or the answer does not fit. GUI thread; blocks until the dialog closes.
#pragma once

#include <string>
#include <vector>

#include "platform/vst/aeffect.h"

class AudioEffect;

class CFileSelector {
 public:
  explicit CFileSelector(AudioEffect* effect);
  ~CFileSelector();  // frees the paths it allocated for a caller that gave no buffer
  CFileSelector(const CFileSelector&) = delete;
  CFileSelector& operator=(const CFileSelector&) = delete;

  long run(VstFileSelect* select);

  // The programs' command lines for a request, without running them.
  static std::vector<std::string> zenityArguments(const VstFileSelect& select);
  static std::vector<std::string> kdialogArguments(const VstFileSelect& select);
  // Turns a dialog's exit status and output into the answer: the chosen paths (one per line,
  // the last newline dropped) into select, 1 on success.
  long takeAnswer(int exitStatus, const std::string& output, VstFileSelect* select);

 private:
  AudioEffect* effect_;
  char* allocatedPath_ = nullptr;
  std::vector<char*> allocatedPaths_;
  char** allocatedList_ = nullptr;
};

namespace fileselector {

// Runs program (looked up on PATH) with arguments and collects what it writes to stdout.
// False when it cannot be started; exitStatus is its exit code, or -1 when it did not exit.
bool RunAndRead(const std::vector<std::string>& arguments, int& exitStatus, std::string& output);

}  // namespace fileselector
