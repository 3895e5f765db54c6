#pragma once
// CVocilexTstSrvModule: the program VocilexTstSrv from its command line to its exit. It
// registers or unregisters its D-Bus activation file, ends running instances (kill mode), or
// serves /TestStream on the session bus until its last client has been gone for 5 s.
//
// Exit codes: 0 after a normal run, a successful registration or a complete kill; 1152 when
// another instance kept org.vocilex.TestServer for 600 ms; 1 when a registration failed; -1
// (255 to the shell) when there is no session bus; in kill mode the errno of a refused process.
//
// Main thread only.

#include <string>
#include <vector>

namespace vocilex {

inline constexpr int kExitOtherInstance = 1152;
inline constexpr int kExitNoBus = -1;
inline constexpr int kSingleInstanceWaitMs = 600;
inline constexpr int kKillWaitMs = 4000;

class CVocilexTstSrvModule {
 public:
  int Main(int argc, char** argv);
};

}  // namespace vocilex
