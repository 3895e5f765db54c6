#pragma once
// A private bus whose policy admits every Unix user, as a carelessly configured bus would, and
// calls made on it as another user: the tests of the check that only the user's own programs
// are served. Calling as another user needs root (setpriv); the tests run as root in CI.

#include <sys/types.h>

#include <QDBusConnection>
#include <string>
#include <vector>

#include "audio/base/testing/temp_folder.h"

namespace vocilex::testing {

// The user the other-user calls run as: nobody.
inline constexpr uid_t kOtherUser = 65534;
// What a refused caller is answered.
inline constexpr char kAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";

class OpenPolicyBus {
 public:
  // Writes the bus's configuration and starts dbus-daemon; Address() is empty when it failed.
  OpenPolicyBus();
  ~OpenPolicyBus();  // ends the daemon
  OpenPolicyBus(const OpenPolicyBus&) = delete;
  OpenPolicyBus& operator=(const OpenPolicyBus&) = delete;

  const std::string& Address() const { return address_; }
  // "DBUS_SESSION_BUS_ADDRESS=<address>", for a program that is to serve on this bus.
  std::string SessionEnvironment() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }
  // A connection of the test's own user to the bus.
  QDBusConnection Connect() const;
  // Waits (generously) until `name` has an owner on the bus; false when it never got one.
  static bool WaitForOwner(const QDBusConnection& connection, const char* name);

 private:
  TempFolder folder_;
  std::string address_;
  pid_t daemon_ = 0;
};

struct SentCall {
  int exitCode = -1;
  std::string output;  // the reply or the error, as dbus-send prints it
};

// A method call made with dbus-send as `user` (uid and gid) on the bus at `address`, waiting
// for the reply; `arguments` as dbus-send writes them ("string:...", "uint16:3").
SentCall SendAsUser(uid_t user, const std::string& address, const std::string& destination, const std::string& path,
                    const std::string& interfaceAndMethod, const std::vector<std::string>& arguments = {});

// The same call without arguments made `times` times over one connection as `user`; the output
// has one line per call: "reply", or the error's name.
SentCall SendRepeatedlyAsUser(uid_t user, const std::string& address, const std::string& destination,
                              const std::string& path, const std::string& interfaceAndMethod, int times);

}  // namespace vocilex::testing
