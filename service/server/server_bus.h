#pragma once
// What VoiceServer needs of the session bus: owning the service's name (its existence tells
// the GUI that the service is working), watching the GUI's name (the GUI's presence while a
// client is connected), and sending the two events. The D-Bus module implements it; unit tests
// use MemoryServerBus.

#include <string>

namespace vocilex {

class ServerBus {
 public:
  enum class NameClaim {
    kAcquired,     // the name is ours now
    kHeldByOther,  // another process owns it; worth retrying
    kFailed,       // the bus refused (no connection, not allowed); retrying will not help
  };

  virtual ~ServerBus() = default;

  // Service thread. Requests the service's bus name without queueing for it.
  virtual NameClaim AcquireServerName() = 0;
  // Service thread. Gives the name up (and stops serving the control object); safe when the
  // name is not owned.
  virtual void ReleaseServerName() = 0;

  // Service thread, when a client connects. Starts watching the GUI's bus name; false when
  // the name has no owner now (the GUI is then not watched).
  virtual bool WatchGui() = 0;
  // Monitor thread, every 250 ms while watched. False once the owner that WatchGui saw has
  // given the name up or left the bus. Must not block: keep the answer up to date from the
  // bus's name-owner notifications.
  virtual bool GuiStillPresent() = 0;
  // Service or monitor thread (never both at once). Stops watching; safe when not watching.
  virtual void StopWatchingGui() = 0;

  // Event thread of VoiceServer (neither the engine thread nor the service thread): a fun
  // sound ended / oscilloscope samples were added. Must be callable from that thread.
  virtual void EmitEmoticsChanged() = 0;
  virtual void EmitOsciReady() = 0;
};

}  // namespace vocilex
