#pragma once
// Another program rewriting a file in place, as a plain script or editor does: the file is cut
// to nothing and written through the same inode, and the writer stops half-way until Finish.
// Whatever it writes after another program replaced the file goes to the file it opened.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vocilex::testing {

class InPlaceWriter {
 public:
  // Writes `text` up to the first `pauseBefore` (all of it when absent), then pauses.
  InPlaceWriter(const std::string& path, const std::string& text, const std::string& pauseBefore)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
        rest_(text.substr(std::min(text.find(pauseBefore), text.size()))) {
    if (fd_ < 0) std::abort();
    WriteAll(text.substr(0, text.size() - rest_.size()));
  }
  // Writes the first `pauseAt` bytes of `text`, then pauses.
  InPlaceWriter(const std::string& path, const std::string& text, size_t pauseAt)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
        rest_(text.substr(std::min(pauseAt, text.size()))) {
    if (fd_ < 0) std::abort();
    WriteAll(text.substr(0, text.size() - rest_.size()));
  }
  ~InPlaceWriter() { Finish(); }
  InPlaceWriter(const InPlaceWriter&) = delete;
  InPlaceWriter& operator=(const InPlaceWriter&) = delete;

  void Finish() {
    if (fd_ < 0) return;
    WriteAll(rest_);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  void WriteAll(const std::string& text) const {
    for (size_t done = 0; done < text.size();) {
      const ssize_t written = ::write(fd_, text.data() + done, text.size() - done);
      if (written <= 0) std::abort();
      done += static_cast<size_t>(written);
    }
  }

  int fd_;
  std::string rest_;
};

}  // namespace vocilex::testing
