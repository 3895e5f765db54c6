#pragma once
// Watchdog over calls into plug-in code. A plug-in that never returns (a dead lock, an endless
// loop) cannot be caught like a fault: the watchdog thread notices the call still running past
// its limit, writes the crash record naming the plug-in and the operation (as a fault would)
// and ends the process with exit code 1, so that the GUI switches the effect off and the next
// call starts a clean service.
//
// Limits: a call on the audio engine thread (processReplacing) 2 s, for then the voice has
// stopped; any other call (loading, effOpen, effClose, the dispatcher) 10 s.
//
// Calls are marked with WatchedPluginCall. Marks nest per thread: the outer mark's start time
// counts and the innermost operation is named (a load that hangs in effOpen is reported as
// effOpen, 10 s after the load began). Marking neither allocates nor locks (real-time safe);
// without a running watchdog the marks cost two clock reads and nothing watches them.

#include <chrono>

namespace vocilex {

struct PluginWatchLimits {
  std::chrono::milliseconds engineCall{2000};
  std::chrono::milliseconds otherCall{10000};
};

class WatchedPluginCall {
 public:
  enum Thread { kEngineThread, kOtherThread };
  // plugin: the plug-in's base name; operation: what is called ("effOpen", ...). Both are
  // copied (cut to a few dozen characters).
  WatchedPluginCall(Thread thread, const char* plugin, const char* operation);
  ~WatchedPluginCall();
  WatchedPluginCall(const WatchedPluginCall&) = delete;
  WatchedPluginCall& operator=(const WatchedPluginCall&) = delete;

 private:
  int slot_ = -1;
  bool outer_ = false;
  char previousOperation_[48] = {};
};

// Starts the watchdog thread (once per process; later calls change nothing). Call after
// PrepareCrashRecord.
void StartPluginWatchdog(PluginWatchLimits limits = {});

}  // namespace vocilex
