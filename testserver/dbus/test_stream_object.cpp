#include "testserver/dbus/test_stream_object.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QList>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "audio/base/log.h"
#include "service/dbus/control_errors.h"
#include "service/dbus/introspection_element.h"
#include "testserver/dbus/client_lifetime.h"
#include "testserver/dbus/test_stream.h"
#include "testserver/dbus/test_stream_introspection.h"
#include "testserver/dbus/test_stream_names.h"

namespace vocilex {

namespace {

struct Call {
  const QDBusMessage& message;
  CTestStream& stream;

  unsigned Kind() const { return message.arguments().at(0).toUInt(); }
  QDBusMessage Ok() const { return message.createReply(); }
  QDBusMessage Ok(const QVariant& out) const { return message.createReply(out); }
};

struct Method {
  const char* name;
  const char* signature;  // of the in arguments
  QDBusMessage (*run)(const Call&);
};

// In the interface's order. Kill is answered by the object itself.
constexpr Method kMethods[] = {
    {"StreamInit", "",
     [](const Call& c) {
       c.stream.StreamInit();
       return c.Ok();
     }},
    {"StreamRelease", "",
     [](const Call& c) {
       c.stream.StreamRelease();
       return c.Ok();
     }},
    {"IsOpen", "", [](const Call& c) { return c.Ok(); }},
    {"VeLoad", "qs",
     [](const Call& c) {
       const std::string path = c.message.arguments().at(1).toString().toStdString();
       return c.Ok(QVariant::fromValue(c.stream.VeLoad(c.Kind(), path)));
     }},
    {"VeUnLoad", "q",
     [](const Call& c) {
       c.stream.VeUnLoad(c.Kind());
       return c.Ok();
     }},
    {"Start", "",
     [](const Call& c) {
       c.stream.Start();
       return c.Ok();
     }},
    {"Stop", "",
     [](const Call& c) {
       c.stream.Stop();
       return c.Ok();
     }},
    {"VeSetParams", "qad",
     [](const Call& c) {
       const QList<double> values = qdbus_cast<QList<double>>(c.message.arguments().at(1));
       c.stream.VeSetParams(c.Kind(), std::vector<double>(values.begin(), values.end()));
       return c.Ok();
     }},
    {"VeGetParams", "q",
     [](const Call& c) {
       const std::vector<double> values = c.stream.VeGetParams(c.Kind());
       return c.Ok(QVariant::fromValue(QList<double>(values.begin(), values.end())));
     }},
    {"VeShowConfig", "qu",
     [](const Call& c) {
       c.stream.VeShowConfig(c.Kind(), c.message.arguments().at(1).toUInt());
       return c.Ok();
     }},
    {"VeCfgHWND", "q",
     [](const Call& c) { return c.Ok(QVariant::fromValue(static_cast<uint>(c.stream.VeCfgHWND(c.Kind())))); }},
    {"VeIsChanged", "q", [](const Call& c) { return c.Ok(QVariant::fromValue(c.stream.VeIsChanged(c.Kind()))); }},
};

const Method* MethodNamed(const QString& name) {
  const auto method = std::find_if(std::begin(kMethods), std::end(kMethods),
                                   [&](const Method& m) { return name == QLatin1String(m.name); });
  return method != std::end(kMethods) ? method : nullptr;
}

}  // namespace

TestStreamObject::TestStreamObject(CTestStream& stream, ClientLifetime& lifetime, std::function<void()> onKill)
    : stream_(stream), lifetime_(lifetime), onKill_(std::move(onKill)), connection_(QString()) {}

TestStreamObject::~TestStreamObject() { Unexport(); }

bool TestStreamObject::Export(const QDBusConnection& connection) {
  Unexport();
  connection_ = connection;
  exported_ = connection_.registerVirtualObject(QLatin1String(kTestStreamObjectPath), this);
  if (!exported_) LogError("TestStreamObject::Export: the object path %s is taken", kTestStreamObjectPath);
  return exported_;
}

void TestStreamObject::Unexport() {
  if (!exported_) return;
  connection_.unregisterObject(QLatin1String(kTestStreamObjectPath));
  exported_ = false;
}

QString TestStreamObject::introspect(const QString& path) const {
  if (path != QLatin1String(kTestStreamObjectPath)) return {};
  static const QString text = IntrospectionInterfaceElement(TestStreamIntrospectionDocument());
  return text;
}

bool TestStreamObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  // VeLoad runs any shared object as this user: another user's calls are refused before they
  // count as a client.
  if (!callers_.Admits(message, connection)) {
    Answer(connection, message, OwnUserCallers::Refusal(message));
    return true;
  }
  if (!message.interface().isEmpty() && message.interface() != QLatin1String(kTestStreamInterface)) return false;
  const QString member = message.member();
  const Method* method = MethodNamed(member);
  if (method == nullptr && member != QLatin1String("Kill")) {
    // A call without an interface may be meant for the standard ones the bus library serves.
    if (message.interface().isEmpty()) return false;
    Answer(connection, message,
           message.createErrorReply(QDBusError::UnknownMethod,
                                    QStringLiteral("No such method \"%1\" with signature \"%2\" in interface %3")
                                        .arg(member, message.signature(), QLatin1String(kTestStreamInterface))));
    return true;
  }
  const QString signature = method != nullptr ? QLatin1String(method->signature) : QString();
  if (message.signature() != signature) {
    Answer(
        connection, message,
        message.createErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("%1 takes the arguments \"%2\", not \"%3\"").arg(member, signature, message.signature())));
    return true;
  }
  if (method == nullptr) {
    // Kill: every client is cut off: the object and the name go, and the server ends.
    Answer(connection, message, message.createReply());
    LogInfo("TestStreamObject: Kill");
    lifetime_.ReleaseAll();
    if (onKill_) QTimer::singleShot(0, onKill_);
    return true;
  }
  // A caller counts from its first call's arrival: a call that runs long (a box the user
  // leaves open) keeps the server alive.
  lifetime_.NoteCaller(message.service());
  if (queueing_ && member != QLatin1String("IsOpen")) {
    waiting_.push_back(message);
    return true;
  }
  Run(connection, message);
  return true;
}

void TestStreamObject::Run(const QDBusConnection& connection, const QDBusMessage& message) {
  const Method& method = *MethodNamed(message.member());
  // While a plug-in loads, a box about its fault may be up, whose event loop brings the next
  // calls. They wait and are answered in order once the load has returned, so none meets a
  // plug-in slot in the middle of its load (IsOpen is answered at once).
  const bool load = message.member() == QLatin1String("VeLoad");
  const bool first = load && !queueing_;
  if (first) queueing_ = true;
  Answer(connection, message, GuardedCallReply(message, "CTestStream", [&] {
           return method.run(Call{message, stream_});
         }));
  if (!first) return;
  while (!waiting_.isEmpty()) {
    const QDBusMessage next = waiting_.takeFirst();
    Run(connection, next);
  }
  queueing_ = false;
}

void TestStreamObject::Answer(const QDBusConnection& connection, const QDBusMessage& call, const QDBusMessage& reply) {
  if (call.isReplyRequired()) connection.send(reply);
}

}  // namespace vocilex
