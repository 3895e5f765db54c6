// Test helper: makes the same method call several times over one bus connection, as a client
// that stays connected does, and prints one line per call: "reply", or the error's name.
// Run as another user (setpriv) by the tests of the caller check, whose answers are kept per
// connection.
//
//   repeated_bus_caller <address> <destination> <path> <interface.method> <times>

#include <dbus/dbus.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s address destination path interface.method times\n", argv[0]);
    return 2;
  }
  const std::string interfaceAndMethod = argv[4];
  const size_t dot = interfaceAndMethod.rfind('.');
  if (dot == std::string::npos) return 2;
  const std::string interface = interfaceAndMethod.substr(0, dot);
  const std::string method = interfaceAndMethod.substr(dot + 1);
  const int times = std::atoi(argv[5]);

  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_connection_open_private(argv[1], &error);
  if (connection == nullptr || !dbus_bus_register(connection, &error)) {
    std::printf("no connection: %s\n", error.message ? error.message : "");
    return 1;
  }
  for (int i = 0; i < times; ++i) {
    DBusMessage* call = dbus_message_new_method_call(argv[2], argv[3], interface.c_str(), method.c_str());
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, 20000, &error);
    dbus_message_unref(call);
    if (reply != nullptr) {
      std::printf("reply\n");
      dbus_message_unref(reply);
    } else {
      std::printf("%s\n", error.name);
      dbus_error_free(&error);
    }
  }
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
  return 0;
}
