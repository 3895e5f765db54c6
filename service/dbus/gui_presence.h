#pragma once
// Whether the GUI that was on the bus when a client connected is still there. The GUI owns its
// bus name for as long as it runs; the bus takes it back when the GUI ends or crashes.
//
// Watch and StopWatching: service thread. StillPresent: any thread, never blocks (it reads
// what the bus's name-owner notifications, handled on the service thread, left behind).

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QString>
#include <atomic>
#include <mutex>

namespace vocilex {

class GuiPresence {
 public:
  GuiPresence(const QDBusConnection& connection, const QString& guiName);
  ~GuiPresence();
  GuiPresence(const GuiPresence&) = delete;
  GuiPresence& operator=(const GuiPresence&) = delete;

  // Starts watching the name's present owner; false (nothing watched) when it has none.
  bool Watch();
  // False once the owner seen by Watch has given the name up or left the bus; true while not
  // watching.
  bool StillPresent() const { return !ownerGone_.load(); }
  void StopWatching();

 private:
  void OnOwnerChanged(const QString& oldOwner, const QString& newOwner);

  QDBusConnection connection_;
  QString guiName_;
  std::mutex ownerLock_;
  QString watchedOwner_;  // unique name of the watched GUI; empty while not watching
  std::atomic<bool> ownerGone_{false};
  // Last, so that it goes first and no notification meets a half-destroyed object.
  QDBusServiceWatcher watcher_;
};

}  // namespace vocilex
