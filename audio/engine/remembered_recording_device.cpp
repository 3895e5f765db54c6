#include "audio/engine/remembered_recording_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "audio/base/file_helpers.h"
#include "platform/files/whole_file.h"

namespace vocilex {
namespace {

// Device names are short; anything longer is no name of ours.
constexpr uint64_t kMaxNameBytes = 1024;

std::string StorePath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || *runtime != '/') return {};
  return std::string(runtime) + "/vocilex-user-microphone";
}

}  // namespace

void RememberRecordingDevice(const std::string& name) {
  const std::string path = StorePath();
  if (path.empty() || name.empty() || name.size() > kMaxNameBytes || name.find('\n') != std::string::npos) return;
  // Written beside the store and renamed over it: a reader never sees half a name.
  std::string temporary = path + ".XXXXXX";
  const int file = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (file < 0) return;
  bool ok = WriteFileAll(file, name.data(), name.size());
  ok = ::close(file) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

std::string RememberedRecordingDevice() {
  const std::string path = StorePath();
  FileBytes bytes;
  if (path.empty() || !ReadFileBytes(path, kMaxNameBytes, bytes)) return {};
  std::string name(reinterpret_cast<const char*>(bytes.data.get()), bytes.size);
  if (name.find('\n') != std::string::npos || name.find('\0') != std::string::npos) return {};
  return name;
}

}  // namespace vocilex
