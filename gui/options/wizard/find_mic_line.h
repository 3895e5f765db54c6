#pragma once
// The search for the microphone channel among the sources of a recording device's mixer.
// A source is the microphone when its whole name, ignoring case, is one of "microphone",
// "microfon", "mic", "mikro" or "micro" (so "Microphone" and "MIC" are, "Front Microphone" and
// "Mikrofon" are not). The sound server names its sources twice: a description the user sees
// ("Microphone") and a port name ("analog-input-mic"); either may carry the word, and the
// port name counts by the part after its "input-" prefix.
// GUI thread only.

#include <string>

namespace vocilex {

class PortMixer;
struct MixerLine;

// Whether the source is a microphone channel by its description or its port name.
bool IsMicChannel(const MixerLine& source);

// Searches the sources of an open recording mixer in its order; the first microphone channel
// wins and its description goes into channelName. False (channelName empty) when none is.
bool FindMicLine(PortMixer& mixer, std::string& channelName);

// Opens the recording mixer of the named device and searches it. A device without a mixer
// is no error; a mixer that cannot be opened is reported in a message box (string 239).
bool FindMicLine(const std::string& recordingDeviceName, std::string& channelName);

}  // namespace vocilex
