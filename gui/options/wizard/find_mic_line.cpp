/*
 * Finds the microphone source of a recording mixer by comparing names with a short word list. The
 * overload taking a device name resolves it to a mixer, opens that for the length of the call and
 * hands it to the overload that walks the sources. Both clear channelName first, so a failed
 * search leaves no earlier answer in it.
 */
#include "gui/options/wizard/find_mic_line.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "audio/engine/port_mixer.h"
#include "audio/engine/sound_devices.h"
#include "gui/common/message_boxes.h"

namespace vocilex {
namespace {

constexpr unsigned kInputMixerErrorId = 239;
constexpr const char* kMicChannelNames[] = {"microphone", "microfon", "mic", "mikro", "micro"};

bool IsMicChannelName(const std::string& name) {
  std::string lower = name;
  // tolower needs a value in the range of unsigned char; a negative char, as UTF-8 bytes can be,
  // would be undefined.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(std::begin(kMicChannelNames), std::end(kMicChannelNames),
                     [&](const char* channel) { return lower == channel; });
}

// "analog-input-mic" names the channel "mic"; a port name without the prefix counts whole.
std::string ChannelOfPortName(const std::string& portName) {
  static const std::string kPrefix = "input-";
  // The last "input-" counts: in "analog-input-mic" it is at 7, so the channel starts at 13.
  const size_t at = portName.rfind(kPrefix);
  return at == std::string::npos ? portName : portName.substr(at + kPrefix.size());
}

}  // namespace

bool IsMicChannel(const MixerLine& source) {
  return IsMicChannelName(source.name) ||
         (!source.portName.empty() && IsMicChannelName(ChannelOfPortName(source.portName)));
}

bool FindMicLine(PortMixer& mixer, std::string& channelName) {
  LogPoint("FindMicLine", "FindMicLine");
  channelName.clear();
  std::vector<MixerLine> sources;
  mixer.GetSources(sources);
  for (const MixerLine& source : sources) {
    if (IsMicChannel(source)) {
      // The description is returned even when the port name matched, because the microphone page
      // selects the source by it.
      channelName = source.name;
      break;
    }
  }
  return !channelName.empty();
}

bool FindMicLine(const std::string& recordingDeviceName, std::string& channelName) {
  LogEnter("FindMicLine", "%s", recordingDeviceName.c_str());
  channelName.clear();
  bool found = false;
  unsigned mixerId = 0;
  if (PaGetMixerIdByName(recordingDeviceName, 1, &mixerId) == kPaSuccess) {
    PortMixer mixer;
    if (!mixer.Open(mixerId, kMixerObjectMixer)) {
      VcxMessageBox(kNoOwnerWindow, mb::kIconError, "%s", GetResString(kInputMixerErrorId).c_str());
    } else {
      found = FindMicLine(mixer, channelName);
    }
  }
  LogLeaveBool("FindMicLine", found);
  return found;
}

}  // namespace vocilex
