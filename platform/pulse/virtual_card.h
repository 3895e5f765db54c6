#pragma once
// The virtual sound card: two playback devices (null sinks) into which Vocilex writes, and
// two recording devices (remapped monitors of those sinks) from which other programs
// record. Created on demand and only when missing, so any number of calls and programs
// may ensure it.
//
//   playback "Vocilex Microphone"  sink   vocilex_microphone
//   recording "Vocilex Microphone" source vocilex_microphone_input  (of vocilex_microphone.monitor)
//   playback "Vocilex Output"      sink   vocilex_output
//   recording "Vocilex Output"     source vocilex_output_input      (of vocilex_output.monitor)

#include <cstdint>
#include <string>

namespace vocilex::pulse {

inline constexpr char kVirtualMicrophoneName[] = "Vocilex Microphone";
inline constexpr char kVirtualOutputName[] = "Vocilex Output";
inline constexpr char kVirtualMicrophoneSink[] = "vocilex_microphone";
inline constexpr char kVirtualMicrophoneSource[] = "vocilex_microphone_input";
inline constexpr char kVirtualOutputSink[] = "vocilex_output";
inline constexpr char kVirtualOutputSource[] = "vocilex_output_input";

// Creates whatever part of the card is missing. True when all four devices exist.
bool EnsureVirtualCard();

// The recording device that belongs to a virtual playback device (its paired source), or
// an empty text for any other sink.
std::string VirtualSourceOfSink(const std::string& sinkName);

// True for the server names of the card's own devices.
bool IsVirtualCardDevice(const std::string& name);

// Activity of the virtual microphone, for the on-air indicator: advances by one on every
// call while at least one running recording stream of another program reads the
// recording "Vocilex Microphone"; otherwise stays. Never fails (no server: unchanged).
uint32_t ReadVirtualMicrophoneActivity();

// Whether a program plays to the playback "Vocilex Output" (a paused stream counts: it may go on
// at any moment). True when the server cannot be asked, so that nothing is left out on a guess.
bool VirtualOutputPlayedTo();

}  // namespace vocilex::pulse
