#pragma once
// Tries a plug-in's shared object in a child process before the host loads it.
//
// A fault in a library's own constructors happens inside the dynamic loader, which holds its
// lock while they run. Caught by the fault guard, the loader would stay locked: every later
// dlopen or dlsym on another thread would wait for ever. So the library is first loaded in a
// short-lived child; only when that child survives does the host load it itself.

#include <string>

#include "platform/faultguard/fault_guard.h"

namespace vocilex {

struct LoadProbeResult {
  bool faulted = false;   // the child faulted or died of a signal while loading the library
  int signal = 0;         // which signal
  bool hasFault = false;  // the child's fault guard caught it: `fault` describes it
  FaultRecord fault;
};

// Forks, loads path (RTLD_NOW | RTLD_LOCAL) in the child under the fault guard and waits for
// it, at most timeoutMs. A child that cannot be started or that does not finish in time counts
// as not faulted: the host then finds out by loading the library itself. Controlling thread
// only.
LoadProbeResult ProbeLibraryLoad(const std::string& path, int timeoutMs = 5000);

}  // namespace vocilex
