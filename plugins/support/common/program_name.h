#pragma once
// The program name a host is shown.

#include <cstdio>
#include <cstring>

#include "platform/vst/aeffect.h"

namespace plugincommon {

// The stored name, except that a program still called "Init" is shown with its number
// ("Init 3"), so that a bank of fresh programs can be told apart. At most
// kVstMaxProgNameLen bytes with the terminating zero.
inline void HostProgramName(char* out, const char* stored, VstInt32 program) {
  if (std::strcmp(stored, "Init") == 0)
    std::snprintf(out, kVstMaxProgNameLen, "%s %d", stored, program + 1);
  else
    std::snprintf(out, kVstMaxProgNameLen, "%s", stored);
}

}  // namespace plugincommon
