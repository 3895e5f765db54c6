#pragma once
// Restarts the voice service: stopped and, once it has stopped, started again. With the
// systemd user unit installed the unit is restarted; otherwise the running service gets
// SIGTERM and the bus starts it again by activation. A service that does not run is only
// started.
//
// Runs on a worker thread with a bus connection of its own; touches no widget.

#include <atomic>
#include <string>

namespace vocilex {

// How long the restart waits for the service to stop, and for systemctl.
inline constexpr int kServiceStopTimeoutMs = 10000;

// Empty on success, else the text to show. `cancel` ends the waits early (the owner is
// closing); a cancelled restart reports nothing.
std::string RestartVoiceService(const std::atomic<bool>& cancel);

}  // namespace vocilex
