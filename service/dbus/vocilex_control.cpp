/*
 * Serves the control interface by looking calls up in a table of names, signatures and handlers.
 * handleMessage checks the caller and the interface on the event loop, then runs Dispatch at once
 * or, for the methods that read sound files, puts it on a queue. Dispatch validates the call step
 * by step and runs the handler, which calls the server and builds the reply. Signals go out
 * through the connection kept by Export and are dropped while nothing is exported. Queued calls
 * use this object and the server, so they must be finished before either goes away.
 */
#include "service/dbus/vocilex_control.h"

#include <limits.h>

#include <QDBusMessage>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "audio/base/log.h"
#include "audio/base/paths.h"
#include "service/dbus/bus_names.h"
#include "service/dbus/control_errors.h"
#include "service/dbus/control_introspection.h"
#include "service/dbus/introspection_element.h"

namespace vocilex {
namespace {

// What a table handler works with: the message and the server, both borrowed for the length of one
// call. The accessors check neither count nor type of the arguments; they rely on Dispatch having
// compared the signature first, so a handler may read just the positions its own signature
// declares.
struct Call {
  const QDBusMessage& message;
  ControlOperations& server;

  int Int(int i) const { return message.arguments().at(i).toInt(); }
  unsigned UInt(int i) const { return message.arguments().at(i).toUInt(); }
  bool Bool(int i) const { return message.arguments().at(i).toBool(); }
  std::string Text(int i) const { return message.arguments().at(i).toString().toStdString(); }
  QDBusMessage Ok() const { return message.createReply(); }
  QDBusMessage Ok(const QVariant& out) const { return message.createReply(out); }
};

// A sound name must stay inside its data folder; empty passes (it means "none" or fails to load
// with the server's own error).
std::string CheckedSoundName(const std::string& name) {
  if (!name.empty() && !IsContainedRelativeName(ToSystemPath(name))) {
    throw ControlFailure{kControlInvalidArg, "sound name \"" + name + "\" leaves its folder"};
  }
  return name;
}

// A row of the dispatch table. The signature string decides which calls reach run, so the two must
// change together: a handler that reads argument 1 needs at least two types in its signature.
struct Method {
  const char* name;
  const char* signature;  // of the in arguments
  std::function<QDBusMessage(const Call&)> run;
};

// Every text argument is a name (of a voice effect or a sound file) but RecSave's, which is a
// path: nothing longer than the file system allows for either can name anything.
constexpr qsizetype kMaxNameBytes = NAME_MAX;
constexpr qsizetype kMaxPathBytes = PATH_MAX;

// The refusal of a call whose text argument is longer than any name or path can be; empty
// when every text fits.
QString OversizedText(const QDBusMessage& message, const Method& method) {
  const qsizetype limit = std::string_view(method.name) == "RecSave" ? kMaxPathBytes : kMaxNameBytes;
  const QVariantList arguments = message.arguments();
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    // Other argument types in the table have a fixed size and need no limit.
    if (arguments[i].typeId() != QMetaType::QString) continue;
    // With a limit of 255 bytes, 85 units can take at most 255 and pass unencoded; 86 could take
    // 258, so they are encoded and counted; 256 units are refused without encoding.
    const QString text = arguments[i].toString();
    // UTF-8 takes at most three bytes per UTF-16 unit: only a near miss needs the encoding.
    if (text.size() > limit || (text.size() * 3 > limit && text.toUtf8().size() > limit)) {
      // The argument number in the message counts from 0, so the name in EffectSelect is argument
      // 1.
      return QStringLiteral("%1: argument %2 is longer than %3 bytes")
          .arg(QLatin1String(method.name))
          .arg(i)
          .arg(limit);
    }
  }
  return {};
}

// The dispatch table: one entry per method of resources/dbus/org.vocilex.IVocilexControl.xml,
// with its name and in-signature, forwarded to the operation of the same name.
const std::vector<Method>& Methods() {
  // Built once on first use and never changed, so pointers to its rows stay valid for the life of
  // the process. IsOpen does not touch the server: getting a reply at all is its answer.
  static const std::vector<Method> methods = {
      {"IsOpen", "", [](const Call& c) { return c.Ok(); }},
      {"SrvUpdate", "",
       [](const Call& c) {
         c.server.SrvUpdate();
         return c.Ok();
       }},
      {"SrvGetErrors", "",
       [](const Call& c) {
         QStringList texts;
         for (const std::string& text : c.server.SrvGetErrors()) texts << QString::fromStdString(text);
         // A QStringList travels as the D-Bus type "as"; an empty one still gives a reply with an
         // empty array.
         return c.Ok(QVariant::fromValue(texts));
       }},
      {"MonitorSet", "b",
       [](const Call& c) {
         c.server.MonitorSet(c.Bool(0));
         return c.Ok();
       }},
      {"MonitorSetVol", "q",
       [](const Call& c) {
         // The argument arrives as a 16-bit value and is widened, so the server may see anything
         // from 0 to 65535 and has to check the range itself.
         c.server.MonitorSetVol(c.UInt(0));
         return c.Ok();
       }},
      {"CliStart", "",
       [](const Call& c) {
         c.server.CliStart();
         return c.Ok();
       }},
      {"CliClose", "",
       [](const Call& c) {
         c.server.CliClose();
         return c.Ok();
       }},
      {"EffectSetActive", "i",
       [](const Call& c) {
         c.server.EffectSetActive(c.Int(0));
         return c.Ok();
       }},
      {"EffectSelect", "us",
       [](const Call& c) {
         c.server.EffectSelect(c.UInt(0), c.Text(1));
         return c.Ok();
       }},
      {"BackSetActive", "i",
       [](const Call& c) {
         c.server.BackSetActive(c.Int(0));
         return c.Ok();
       }},
      {"BackSelect", "us",
       [](const Call& c) {
         // The name is checked while the arguments are evaluated, so a refused one throws before
         // the server is called and the slot stays as it was.
         c.server.BackSelect(c.UInt(0), CheckedSoundName(c.Text(1)));
         return c.Ok();
       }},
      {"BackSetVolume", "uq",
       [](const Call& c) {
         c.server.BackSetVolume(c.UInt(0), c.UInt(1));
         return c.Ok();
       }},
      {"EmoticPlay", "u",
       [](const Call& c) {
         c.server.EmoticPlay(c.UInt(0));
         return c.Ok();
       }},
      {"EmoticStop", "u",
       [](const Call& c) {
         c.server.EmoticStop(c.UInt(0));
         return c.Ok();
       }},
      {"EmoticSelect", "us",
       [](const Call& c) {
         c.server.EmoticSelect(c.UInt(0), CheckedSoundName(c.Text(1)));
         return c.Ok();
       }},
      {"EmoticStopAll", "",
       [](const Call& c) {
         c.server.EmoticStopAll();
         return c.Ok();
       }},
      {"EmoticsStatus", "",
       [](const Call& c) {
         const std::vector<int32_t> states = c.server.EmoticsStatus();
         // The states are copied into a QList because QtDBus has a built-in mapping from
         // QList<int> to "ai", but none for a std::vector.
         return c.Ok(QVariant::fromValue(QList<int>(states.begin(), states.end())));
       }},
      {"OsciData", "",
       [](const Call& c) {
         const std::vector<int16_t> samples = c.server.OsciData();
         // QList<short> is what maps to "an"; another element type would change the signature that
         // clients see.
         return c.Ok(QVariant::fromValue(QList<short>(samples.begin(), samples.end())));
       }},
      {"RecStart", "",
       [](const Call& c) {
         c.server.RecStart();
         return c.Ok();
       }},
      {"RecStop", "",
       [](const Call& c) {
         c.server.RecStop();
         return c.Ok();
       }},
      {"RecSave", "s",
       [](const Call& c) {
         // The interface has no result for this method, so a false from the server is turned into
         // an error reply by throwing.
         if (!c.server.RecSave(c.Text(0))) throw ControlFailure{kControlFailed, "the recording could not be saved"};
         return c.Ok();
       }},
  };
  return methods;
}

// The calls that may read sound files: a large background takes seconds to read, and the
// other calls (hot keys, Stop all, the window's polls) must be answered meanwhile. They run on
// the control object's call queue, one after another, and reply when their sounds are in.
bool ReadsSoundFiles(const Method& method) {
  const std::string_view name = method.name;
  return name == "SrvUpdate" || name == "BackSelect" || name == "EmoticSelect";
}

// Finds the row by exact, case-sensitive name, or returns null. The pointer refers to the static
// table and may be kept.
const Method* FindMethod(const QString& member) {
  const auto& methods = Methods();
  const auto method =
      std::find_if(methods.begin(), methods.end(), [&](const Method& m) { return member == QLatin1String(m.name); });
  return method == methods.end() ? nullptr : &*method;
}

}  // namespace

// Hands out names and signatures without the handlers, so that the table can be compared with the
// introspection document.
std::vector<ControlMethod> ControlMethods() {
  std::vector<ControlMethod> methods;
  for (const Method& method : Methods()) methods.push_back({method.name, method.signature});
  return methods;
}

// An empty connection name stands for "not connected"; Export puts the real connection in its
// place.
CVocilexControl::CVocilexControl(ControlOperations& server) : server_(server), connection_(QString()) {}

// Queued calls are finished first, while the object is still whole; their replies use the
// connection captured with each call.
CVocilexControl::~CVocilexControl() {
  FinishQueuedCalls();
  Unexport();
}

void CVocilexControl::FinishQueuedCalls() { fileCalls_.Finish(); }

bool CVocilexControl::Export(const QDBusConnection& connection) {
  // Exporting again first gives up the earlier registration, which would otherwise stay on the old
  // connection once connection_ is overwritten.
  Unexport();
  connection_ = connection;
  exported_ = connection_.registerVirtualObject(QLatin1String(kControlObjectPath), this);
  if (!exported_) LogError("CVocilexControl::Export: the object path %s is taken", kControlObjectPath);
  return exported_;
}

void CVocilexControl::Unexport() {
  // Makes repeated calls harmless, such as an explicit Unexport followed by the destructor's.
  if (!exported_) return;
  connection_.unregisterObject(QLatin1String(kControlObjectPath));
  exported_ = false;
}

void CVocilexControl::EmitEmoticsChanged() { EmitSignal("EmoticsChanged"); }
void CVocilexControl::EmitOsciReady() { EmitSignal("OsciReady"); }
void CVocilexControl::EmitStopping() { EmitSignal("Stopping"); }

void CVocilexControl::EmitSignal(const char* name) {
  // A signal raised before Export or after Unexport is dropped, not kept for later.
  if (!exported_) return;
  connection_.send(QDBusMessage::createSignal(QLatin1String(kControlObjectPath), QLatin1String(kControlInterface),
                                              QLatin1String(name)));
}

QString CVocilexControl::introspect(const QString& path) const {
  if (path != QLatin1String(kControlObjectPath)) return {};
  // The element is cut out on the first request and reused afterwards. Other paths get an empty
  // answer above.
  static const QString text = IntrospectionInterfaceElement(ControlIntrospectionDocument());
  return text;
}

// The return value tells Qt whether the call has been dealt with: true means that it was answered
// here, will be answered from the queue, or wants no reply; false passes it on to the library's
// own handling of standard interfaces and unknown members.
bool CVocilexControl::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  // The caller is checked before the interface, so calls from another user to the standard
  // interfaces that arrive here are refused as well.
  if (!callers_.Admits(message, connection)) {
    // A caller that asked for no reply gets none, but the call still counts as handled, so that it
    // does not go on to the library.
    if (message.isReplyRequired()) connection.send(OwnUserCallers::Refusal(message));
    return true;
  }
  // D-Bus allows a call to leave out the interface, so an empty one is accepted and the member
  // name decides.
  if (!message.interface().isEmpty() && message.interface() != QLatin1String(kControlInterface)) return false;
  if (const Method* method = FindMethod(message.member()); method != nullptr && ReadsSoundFiles(*method)) {
    // The message and the connection are captured by value because the references end when this
    // method returns, which may be long before the queue gets to the call. The caller check has
    // already run on the event loop, so the queue's thread does not touch callers_.
    fileCalls_.Queue([this, message, connection] {
      const QDBusMessage reply = Dispatch(message);
      if (message.isReplyRequired()) connection.send(reply);
    });
    return true;
  }
  QDBusMessage reply = Dispatch(message);
  // An invalid message is how Dispatch says that the call is not for this interface; it must not
  // be sent.
  if (reply.type() == QDBusMessage::InvalidMessage) return false;
  if (message.isReplyRequired()) connection.send(reply);
  return true;
}

// Checks run in a fixed order: name, signature, text lengths, then the handler. The handler's
// unchecked argument access depends on the signature test coming before it.
QDBusMessage CVocilexControl::Dispatch(const QDBusMessage& message) {
  const QString member = message.member();
  const Method* method = FindMethod(member);
  if (method == nullptr) {
    // A call without an interface may be meant for the standard ones the bus library serves.
    if (message.interface().isEmpty()) return {};
    return message.createErrorReply(QDBusError::UnknownMethod,
                                    QStringLiteral("No such method \"%1\" with signature \"%2\" in interface %3")
                                        .arg(member, message.signature(), QLatin1String(kControlInterface)));
  }
  // The signatures must be equal, with no conversion: MonitorSetVol takes "q", so a call that
  // sends 70 as "u" is refused even though the value would fit.
  if (message.signature() != QLatin1String(method->signature)) {
    return message.createErrorReply(QDBusError::InvalidArgs,
                                    QStringLiteral("%1 takes the arguments \"%2\", not \"%3\"")
                                        .arg(member, QLatin1String(method->signature), message.signature()));
  }
  if (const QString refused = OversizedText(message, *method); !refused.isEmpty()) {
    return message.createErrorReply(QDBusError::InvalidArgs, refused);
  }
  // The handler runs inside a guard that answers exceptions with error replies, so a refusal by
  // the server or by CheckedSoundName reaches the client as a reply to this same message.
  return GuardedCallReply(message, "CVocilexControl", [&] { return method->run(Call{message, server_}); });
}

}  // namespace vocilex
