/*
 * Starts a dbus-daemon with a configuration that admits all users, and runs command-line clients
 * on it under another uid. The constructor writes the configuration, starts the daemon through the
 * shell and reads its address and process id from the output; the destructor uses that id to stop
 * it. The two send functions build a shell command around setpriv and return its exit code and its
 * output. A caller should look at Address() first, as a failed start is shown there and not by an
 * exception.
 */
#include "service/dbus/testing/open_policy_bus.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <array>
#include <cstdio>
#include <fstream>

#include "service/dbus/testing/bus_test_support.h"

namespace vocilex::testing {

namespace {

// Quoted for /bin/sh; none of our words holds a single quote.
std::string Quoted(const std::string& word) { return "'" + word + "'"; }

// Runs a shell command and collects its standard output until the pipe closes. The exit code is -1
// when the command did not exit normally, for example when a signal ended it; if the pipe cannot
// be opened, exitCode keeps the value the caller gave it.
std::string Output(const std::string& command, int& exitCode) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 512> chunk{};
  while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) output += chunk.data();
  const int status = ::pclose(pipe);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

}  // namespace

OpenPolicyBus::OpenPolicyBus() {
  // An abstract socket: reachable from every user without a folder they could enter.
  const std::string socket = "vocilex-open-bus-" + std::to_string(::getpid()) + "-" +
                             std::to_string(reinterpret_cast<uintptr_t>(this));
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the daemon is started to read it.
  std::ofstream(folder_.File("bus.conf"))
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>session</type>\n"
         "  <listen>unix:abstract="
      << socket
      << "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow user=\"*\"/>\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
  int exitCode = -1;
  const std::string printed =
      Output("dbus-daemon --fork --print-address=1 --print-pid=1 --config-file=" + Quoted(folder_.File("bus.conf")),
             exitCode);
  const size_t lineEnd = printed.find('\n');
  // Returning here leaves the address empty and daemon_ at 0, so the destructor has nothing to
  // stop.
  if (exitCode != 0 || lineEnd == std::string::npos) return;
  address_ = printed.substr(0, lineEnd);
  // The address comes on the first line and the process id on the second: for
  // "unix:abstract=x,guid=y\n4321\n" the address is the text before the newline and daemon_
  // becomes 4321.
  daemon_ = static_cast<pid_t>(std::atoi(printed.c_str() + lineEnd + 1));
}

OpenPolicyBus::~OpenPolicyBus() {
  // The test for a positive id matters: kill with 0 would signal the test's whole process group.
  if (daemon_ > 0) ::kill(daemon_, SIGTERM);
}

QDBusConnection OpenPolicyBus::Connect() const {
  // The object's own address in the name keeps the connections of two live buses apart; calling
  // Connect twice on one object yields the same underlying connection while it is open.
  return QDBusConnection::connectToBus(QString::fromStdString(address_),
                                       QStringLiteral("open-policy-bus-%1").arg(reinterpret_cast<quintptr>(this)));
}

bool OpenPolicyBus::WaitForOwner(const QDBusConnection& connection, const char* name) {
  // The connection is tested first because interface() gives a null pointer when there is no bus
  // behind it.
  return connection.isConnected() &&
         WaitUntil([&] { return connection.interface()->isServiceRegistered(QLatin1String(name)).value(); }, 20000);
}

SentCall SendAsUser(uid_t user, const std::string& address, const std::string& destination, const std::string& path,
                    const std::string& interfaceAndMethod, const std::vector<std::string>& arguments) {
  const std::string id = std::to_string(user);
  std::string command = "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups dbus-send --bus=" +
                        Quoted(address) + " --print-reply --reply-timeout=20000 --dest=" + Quoted(destination) + " " +
                        Quoted(path) + " " + Quoted(interfaceAndMethod);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  SentCall call;
  // Errors go to the standard error stream, so it is merged into the pipe; otherwise the name of a
  // refusal would be missing from the output.
  call.output = Output(command + " 2>&1", call.exitCode);
  return call;
}

// One helper process makes all the calls, so they come from the same unique bus name and the later
// ones can meet a remembered verdict. SendAsUser starts a new process, and with it a new name,
// each time.
SentCall SendRepeatedlyAsUser(uid_t user, const std::string& address, const std::string& destination,
                              const std::string& path, const std::string& interfaceAndMethod, int times) {
  const std::string id = std::to_string(user);
  const std::string command = "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups " +
                              Quoted(REPEATED_BUS_CALLER) + " " + Quoted(address) + " " + Quoted(destination) + " " +
                              Quoted(path) + " " + Quoted(interfaceAndMethod) + " " + std::to_string(times);
  SentCall call;
  call.output = Output(command + " 2>&1", call.exitCode);
  return call;
}

}  // namespace vocilex::testing
