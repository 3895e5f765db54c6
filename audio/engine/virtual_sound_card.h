#pragma once
// The virtual sound card as the programs see it: its devices "Vocilex Microphone" and
// "Vocilex Output", made on the sound server when missing (the GUI's start check, the
// service's start and its stream restarts call this), and the activity counter behind the
// on-air indicator. With a test driver installed (InstallWaveDriver) the card is whatever
// that driver lists, and the counter stays 0.

#include <cstdint>
#include <functional>

namespace vocilex {

// True when all four devices of the card exist afterwards. Main thread; may take up to a
// few seconds when the sound server does not answer.
bool EnsureVirtualSoundCard();

// Advances on every call while another program records "Vocilex Microphone".
uint32_t ReadVirtualCardActivity();

// Whether a program plays to "Vocilex Output". Always true with a test driver.
bool VirtualOutputPlayedTo();
// Calls onChange (on the sound server connection's thread; it must not wait for the server)
// when a program's playback appears or goes anywhere. 0: nothing watched (a test driver, or no
// server). Unwatching waits for a call under way.
uint64_t WatchPlaybackStreams(std::function<void()> onChange);
void UnwatchPlaybackStreams(uint64_t token);

}  // namespace vocilex
