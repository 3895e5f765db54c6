#pragma once
// The voice server's bus over QtDBus: the service's bus name, the control object it serves,
// the GUI's presence and the two signals.
//
// Threads as ServerBus says: name and watch calls on the service thread (the thread whose event
// loop serves the bus), GuiStillPresent on the monitor thread, the signals from the server's
// event thread (QtDBus queues a message sent from another thread to its own bus thread).

#include <QDBusConnection>

#include "service/dbus/gui_presence.h"
#include "service/dbus/vocilex_control.h"
#include "service/server/server_bus.h"

namespace vocilex {

class DbusServerBus : public ServerBus {
 public:
  DbusServerBus(const QDBusConnection& connection, CVocilexControl& control);

  NameClaim AcquireServerName() override;
  // Gives up the name first, then stops serving the control object.
  void ReleaseServerName() override;
  bool WatchGui() override;
  bool GuiStillPresent() override;
  void StopWatchingGui() override;
  void EmitEmoticsChanged() override;
  void EmitOsciReady() override;

 private:
  QDBusConnection connection_;
  CVocilexControl& control_;
  GuiPresence gui_;
};

}  // namespace vocilex
