/*
 * Writes diagnostic lines to a CSV file that is created when first needed. EnsureOpen makes a
 * single attempt, writes the two heading rows and keeps the descriptor in fd_; later calls only
 * report whether it is open. WriteLine adds no line ending and does nothing while fd_ is negative,
 * so EnsureOpen has to come first.
 */
#include "service/pipeline/ring_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "audio/base/file_helpers.h"

namespace vocilex {

namespace {

constexpr char kHeader[] =
    "number of buffers in monitor sound card ring-buffer;number of buffers in VcxMic sound card ring-buffer;"
    "free size in monitor ring-buffer;free size in VcxMic   ring-buffer;size of data in monitor ring-buffer;"
    "size of data in VcxMic ring-buffer;recorded data size by input sound card;size of data in monitor buffer "
    "after stretch;size of data in VcxMic buffer after stretch;monitor has been stretch(+)/pressure(-)/"
    "ignored(force);VcxMic has been stretch(+)/pressure(-)/ignored(force);"
    "underruns of the monitor sound card so far;underruns of the VcxMic sound card so far;"
    "blocks not played on the monitor sound card so far (stream busy);"
    "blocks not played on the VcxMic sound card so far (stream busy)\r\n"
    "MonN;VscN;MonSzFree;VscSzFree;MonSzInQueue;VscSzInQueue;DataRecSize;MonSzAfterStretch;VscSzAfterStretch;"
    "MonStretchType;VscStretchType;MonUnderruns;VscUnderruns;MonSkipped;VscSkipped\r\n";

}  // namespace

RingLog::~RingLog() {
  if (fd_ >= 0) ::close(fd_);
}

bool RingLog::EnsureOpen() {
  if (!firstCall_) return fd_ >= 0;
  firstCall_ = false;
  for (unsigned n = 0;; ++n) {
    const std::string name = "rings_" + std::to_string(n) + ".csv";
    // O_EXCL makes the existence check and the creation one step, so a log from an earlier run is
    // never overwritten.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      fd_ = fd;
      fileName_ = name;
      WriteFileAll(fd_, kHeader, sizeof kHeader - 1);
      return true;
    }
    // Only a taken name moves on to the next number; another error, such as a read-only folder,
    // would repeat for each name.
    if (errno != EEXIST || n == UINT32_MAX) return false;
  }
}

void RingLog::WriteLine(const char* line) {
  if (fd_ >= 0) WriteFileAll(fd_, line, std::strlen(line));
}

}  // namespace vocilex
