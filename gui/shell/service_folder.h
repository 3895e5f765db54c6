#pragma once
// Which program folder a running voice service works on. The bus tells the process that owns
// the service's name; the process tells its folder the way every program of ours chooses it
// (GetExeFolder): $VOCILEX_HOME when it is set and not empty, else the folder of its program file.

#include <sys/types.h>

#include <QDBusConnection>
#include <QString>
#include <optional>
#include <string>

namespace vocilex {

// The program folder of a process of this user, with a trailing '/'; nothing when it cannot be
// read (the process has ended, or belongs to someone else).
std::optional<std::string> ProgramFolderOfProcess(pid_t pid);

// True when the process that owns `busName` works on another program folder than `folder`.
// False when that cannot be told: a service whose folder is unknown is taken for this folder's.
bool BusOwnerWorksElsewhere(const QDBusConnection& bus, const QString& busName, const std::string& folder);

}  // namespace vocilex
