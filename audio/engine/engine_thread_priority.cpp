#include "audio/engine/engine_thread_priority.h"

#include <dbus/dbus.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

namespace vocilex {
namespace {

// The wanted levels: a low real-time priority (the sound server's own threads sit above
// it), and the nice value a sound server's clients usually get.
constexpr int kWantedRealtimePriority = 10;
constexpr int kWantedNice = -10;
constexpr int kBusTimeoutMs = 1000;

constexpr const char* kRtkitName = "org.freedesktop.RealtimeKit1";
constexpr const char* kRtkitPath = "/org/freedesktop/RealtimeKit1";

bool SetRealtime(pid_t thread, int priority) {
  sched_param param{};
  param.sched_priority = priority;
  // Children of the process (a plug-in may start programs) must not inherit it.
  return sched_setscheduler(thread, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

// The lowest nice value RLIMIT_NICE lets an unprivileged process set (20 - limit).
int LowestNiceAllowed() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NICE, &limit) != 0) return 0;
  const rlim_t ceiling = limit.rlim_cur == RLIM_INFINITY ? 40 : std::min<rlim_t>(limit.rlim_cur, 40);
  return 20 - static_cast<int>(ceiling);
}

// One private connection to the system bus for the few calls to RealtimeKit; closed again
// when done. A missing bus (no system bus on this machine) is simply "not available".
class RealtimeKit {
 public:
  RealtimeKit() {
    DBusError error;
    dbus_error_init(&error);
    bus_ = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    dbus_error_free(&error);
    if (bus_) dbus_connection_set_exit_on_disconnect(bus_, FALSE);
  }
  ~RealtimeKit() {
    if (!bus_) return;
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
  }
  RealtimeKit(const RealtimeKit&) = delete;
  RealtimeKit& operator=(const RealtimeKit&) = delete;

  bool Available() const { return bus_ != nullptr; }

  // An integer property ("MaxRealtimePriority", "MinNiceLevel", "RTTimeUSecMax").
  bool Property(const char* name, int64_t& value) {
    DBusMessage* call = dbus_message_new_method_call(kRtkitName, kRtkitPath, "org.freedesktop.DBus.Properties", "Get");
    if (!call) return false;
    const char* interface = kRtkitName;
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* reply = Send(call);
    if (!reply) return false;
    bool found = false;
    DBusMessageIter top, variant;
    if (dbus_message_iter_init(reply, &top) && dbus_message_iter_get_arg_type(&top) == DBUS_TYPE_VARIANT) {
      dbus_message_iter_recurse(&top, &variant);
      const int type = dbus_message_iter_get_arg_type(&variant);
      if (type == DBUS_TYPE_INT32) {
        dbus_int32_t number;
        dbus_message_iter_get_basic(&variant, &number);
        value = number;
        found = true;
      } else if (type == DBUS_TYPE_INT64) {
        dbus_int64_t number;
        dbus_message_iter_get_basic(&variant, &number);
        value = number;
        found = true;
      }
    }
    dbus_message_unref(reply);
    return found;
  }

  bool MakeThreadRealtime(pid_t thread, uint32_t priority) {
    return Call("MakeThreadRealtime", thread, DBUS_TYPE_UINT32, &priority);
  }

  bool MakeThreadHighPriority(pid_t thread, int32_t nice) {
    return Call("MakeThreadHighPriority", thread, DBUS_TYPE_INT32, &nice);
  }

 private:
  bool Call(const char* method, pid_t thread, int levelType, const void* level) {
    DBusMessage* call = dbus_message_new_method_call(kRtkitName, kRtkitPath, kRtkitName, method);
    if (!call) return false;
    const dbus_uint64_t id = static_cast<dbus_uint64_t>(thread);
    dbus_message_append_args(call, DBUS_TYPE_UINT64, &id, levelType, level, DBUS_TYPE_INVALID);
    DBusMessage* reply = Send(call);
    if (!reply) return false;
    dbus_message_unref(reply);
    return true;
  }

  // Sends and waits for the answer; nullptr on an error answer or time-out.
  DBusMessage* Send(DBusMessage* call) {
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus_, call, kBusTimeoutMs, &error);
    dbus_message_unref(call);
    dbus_error_free(&error);
    return reply;
  }

  DBusConnection* bus_ = nullptr;
};

// RealtimeKit grants real-time scheduling only to a process whose RLIMIT_RTTIME is within
// its maximum (a thread that spins without sleeping is then stopped by the kernel).
bool LimitRealtimeCpu(int64_t maxMicroseconds) {
  if (maxMicroseconds <= 0) return false;
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
  const rlim_t wanted = static_cast<rlim_t>(maxMicroseconds);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= wanted && limit.rlim_cur <= wanted) return true;
  limit.rlim_max = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

}  // namespace

ThreadPriorityGrant RaiseEngineThreadPriority(pid_t threadId) {
  if (SetRealtime(threadId, kWantedRealtimePriority)) {
    return {ThreadPriorityGrant::kRealtime, kWantedRealtimePriority, "sched_setscheduler"};
  }
  const int allowedNice = std::max(kWantedNice, LowestNiceAllowed());
  RealtimeKit rtkit;
  if (rtkit.Available()) {
    int64_t maxPriority = 0, rttime = 0;
    if (rtkit.Property("MaxRealtimePriority", maxPriority) && maxPriority > 0 &&
        rtkit.Property("RTTimeUSecMax", rttime) && LimitRealtimeCpu(rttime)) {
      const auto priority = static_cast<uint32_t>(std::min<int64_t>(kWantedRealtimePriority, maxPriority));
      if (rtkit.MakeThreadRealtime(threadId, priority)) {
        return {ThreadPriorityGrant::kRealtime, static_cast<int>(priority), "RealtimeKit"};
      }
    }
  }
  if (allowedNice < 0 && setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), allowedNice) == 0) {
    return {ThreadPriorityGrant::kNice, allowedNice, "setpriority"};
  }
  if (rtkit.Available()) {
    int64_t minNice = 0;
    if (rtkit.Property("MinNiceLevel", minNice) && minNice < 0) {
      const auto nice = static_cast<int32_t>(std::max<int64_t>(kWantedNice, minNice));
      if (rtkit.MakeThreadHighPriority(threadId, nice)) return {ThreadPriorityGrant::kNice, nice, "RealtimeKit"};
    }
  }
  return {ThreadPriorityGrant::kNormal, 0,
          rtkit.Available() ? "RealtimeKit refused" : "no RealtimeKit, limits allow none"};
}

std::string DescribeThreadPriority(const ThreadPriorityGrant& grant) {
  switch (grant.kind) {
    case ThreadPriorityGrant::kRealtime:
      return "real-time (SCHED_FIFO " + std::to_string(grant.level) + ", " + grant.via + ")";
    case ThreadPriorityGrant::kNice: return "nice " + std::to_string(grant.level) + " (" + grant.via + ")";
    case ThreadPriorityGrant::kNormal: break;
  }
  return std::string("normal (") + grant.via + ")";
}

}  // namespace vocilex
