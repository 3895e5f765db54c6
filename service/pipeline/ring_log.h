#pragma once
// The ring log: one CSV line per block with the queue state of the monitor and virtual
// outputs, for diagnosing ring control. The file "rings_%u.csv" in the current folder gets the
// first number not yet taken; it is created on the first line of the process run and stays
// open. A file that cannot be created leaves the log silent for the rest of the run.
//
// Engine thread only (diagnosis: it formats text and writes to a file).

#include <cstdio>
#include <string>

namespace vocilex {

class RingLog {
 public:
  RingLog() = default;
  ~RingLog();
  RingLog(const RingLog&) = delete;
  RingLog& operator=(const RingLog&) = delete;

  // Engine thread. Not real-time safe: creates the file on the first call (allocates, opens,
  // writes); false when the log is (or became) closed.
  bool EnsureOpen();
  // Engine thread. Not real-time safe: writes the line to the file.
  void WriteLine(const char* line);
  const std::string& FileName() const { return fileName_; }

 private:
  bool firstCall_ = true;
  int fd_ = -1;
  std::string fileName_;
};

}  // namespace vocilex
