#pragma once
// One stored parameter value of a plug-in: what the voice-effect configuration keeps and what
// the host sets, in parameter-index order.

#include <string>

namespace vocilex {

struct VstParam {
  float value = 0.0f;  // 0..1
  std::string name;    // empty when read from the configuration or reported by automation
};

}  // namespace vocilex
