#pragma once
// Raises one thread (the audio engine's) above normal threads, the way desktop audio programs
// do: real-time scheduling when the process may take it itself, else through RealtimeKit on
// the system bus (within its limits), else the best nice value the resource limits allow.
// Called from another thread of the same process (it does D-Bus I/O and may wait for the
// bus); the thread is named by its kernel thread id.

#include <sys/types.h>

#include <string>

namespace vocilex {

struct ThreadPriorityGrant {
  enum Kind { kNormal, kNice, kRealtime };
  Kind kind = kNormal;
  int level = 0;         // real-time priority, or nice value
  const char* via = "";  // how it was obtained
};

ThreadPriorityGrant RaiseEngineThreadPriority(pid_t threadId);

// "real-time (SCHED_FIFO 10, RealtimeKit)", "nice -5 (setpriority)", "normal (nothing allowed)".
std::string DescribeThreadPriority(const ThreadPriorityGrant& grant);

}  // namespace vocilex
