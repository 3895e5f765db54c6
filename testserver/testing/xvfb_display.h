#pragma once
// A private X server (Xvfb) for tests that need real X11 windows: started on a free display,
// $DISPLAY set for this process, stopped with the object.

#include <sys/types.h>
#include <string>

namespace vocilex::testing {

class XvfbDisplay {
 public:
  XvfbDisplay();  // empty Name() when Xvfb could not start
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  const std::string& Name() const { return name_; }  // ":N"

 private:
  pid_t pid_ = 0;
  std::string name_;
};

}  // namespace vocilex::testing
