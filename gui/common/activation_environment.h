#pragma once
// The programs the bus starts for the GUI (the voice service, the effect test server) see
// nothing of the GUI's environment but the bus's activation environment, which every program
// on the bus shares. Before each start the GUI puts its own values there, so that a service
// started from this GUI reads this program folder's files even when the GUI of another program
// folder on the same bus started one before. Blocks for at most one bus call.

#include <QDBusConnection>

namespace vocilex {

// Puts the program folder ($VOCILEX_HOME for the started program) and, when the GUI shows its
// windows on X11, the display and its authority file into the bus's activation environment.
// A failure is logged: the start then goes on with what the bus has.
void ShareActivationEnvironment(const QDBusConnection& bus);

}  // namespace vocilex
