/*
 * Keeps mixer names in one process-wide list and uses a name's position as its id; names are only
 * appended, so an id stays valid once given.
 */
#include "audio/engine/mixer_registry.h"

#include <mutex>
#include <vector>

namespace vocilex {
namespace {

std::mutex registryMutex;
std::vector<std::string>& Registry() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

unsigned RegisterMixerId(const std::string& mixer) {
  std::lock_guard lock(registryMutex);
  auto& names = Registry();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == mixer) return static_cast<unsigned>(i);
  }
  names.push_back(mixer);
  return static_cast<unsigned>(names.size() - 1);
}

bool LookUpMixerId(unsigned id, std::string& mixer) {
  std::lock_guard lock(registryMutex);
  auto& names = Registry();
  if (id >= names.size()) return false;
  // Copied while the lock is held, since a later push_back may move the strings.
  mixer = names[id];
  return true;
}

}  // namespace vocilex
