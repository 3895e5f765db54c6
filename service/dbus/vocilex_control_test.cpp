#include "service/dbus/vocilex_control.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QObject>
#include <QXmlStreamReader>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "service/dbus/bus_names.h"
#include "service/dbus/control_errors.h"
#include "service/dbus/control_introspection.h"
#include "service/dbus/testing/bus_test_support.h"

namespace vocilex {
namespace {

using testing::CallControl;
using testing::OpenBusConnection;
using testing::WaitUntil;

// Records every forwarded call as one line, e.g. "EmoticPlay 59".
class RecordingOperations : public ControlOperations {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> errors;
  std::vector<int16_t> osci;
  // Deciding the result of RecSave by a flag lets one test go through both the error reply and the
  // normal one.
  bool saveSucceeds = true;
  bool throwOnUpdate = false;
  std::thread::id callThread;

  void SrvUpdate() override {
    // Throws before recording, so a failed update leaves no line in calls.
    if (throwOnUpdate) throw std::runtime_error("reload broke");
    Add("SrvUpdate");
  }
  // Hands the texts over and leaves the list empty, so a second read shows that nothing is
  // reported twice.
  std::vector<std::string> SrvGetErrors() override { return std::exchange(errors, {}); }
  void MonitorSet(bool on) override { Add("MonitorSet " + std::to_string(on)); }
  void MonitorSetVol(unsigned v) override { Add("MonitorSetVol " + std::to_string(v)); }
  void CliStart() override {
    // Kept so that a test can compare the thread of the operation with its own.
    callThread = std::this_thread::get_id();
    Add("CliStart");
  }
  void CliClose() override { Add("CliClose"); }
  void EffectSetActive(int32_t s) override { Add("EffectSetActive " + std::to_string(s)); }
  void EffectSelect(uint32_t s, const std::string& n) override {
    // The refusal comes before the recording, so a refused selection leaves no trace in calls. The
    // other slot operations of this class accept any number, which lets extreme values through to
    // the record.
    Refuse(s);
    Add("EffectSelect " + std::to_string(s) + " " + n);
  }
  void BackSetActive(int32_t s) override { Add("BackSetActive " + std::to_string(s)); }
  void BackSelect(uint32_t s, const std::string& f) override { Add("BackSelect " + std::to_string(s) + " " + f); }
  void BackSetVolume(uint32_t s, unsigned v) override {
    Add("BackSetVolume " + std::to_string(s) + " " + std::to_string(v));
  }
  void EmoticPlay(uint32_t s) override { Add("EmoticPlay " + std::to_string(s)); }
  void EmoticStop(uint32_t s) override { Add("EmoticStop " + std::to_string(s)); }
  void EmoticSelect(uint32_t s, const std::string& p) override { Add("EmoticSelect " + std::to_string(s) + " " + p); }
  void EmoticStopAll() override { Add("EmoticStopAll"); }
  std::vector<int32_t> EmoticsStatus() override {
    std::vector<int32_t> states(kControlEmoticSlots, 0);
    // A single set slot away from the start would reveal results that are shifted or reversed.
    states[7] = 1;
    return states;
  }
  // Emptied by reading, like the error texts.
  std::vector<int16_t> OsciData() override { return std::exchange(osci, {}); }
  void RecStart() override { Add("RecStart"); }
  void RecStop() override { Add("RecStop"); }
  bool RecSave(const std::string& path) override {
    Add("RecSave " + path);
    return saveSucceeds;
  }

 private:
  void Add(std::string line) { calls.push_back(std::move(line)); }
  // The server's own refusal of a slot it does not have.
  static void Refuse(uint32_t slot) {
    // Slots 0 to 2 pass and 3 is the first one refused.
    if (slot > 2) throw ControlFailure{kControlInvalidArg, "slot " + std::to_string(slot)};
  }
};

// Gives each test a fresh object, exported on its own connection, and a separate client connection
// to call it from.
class VocilexControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = OpenBusConnection();
    client_ = OpenBusConnection();
    ASSERT_TRUE(control_.Export(service_));
  }
  void TearDown() override {
    // The object is taken off the bus while its connection is still open; its destructor then
    // finds nothing left to unregister.
    control_.Unexport();
    testing::CloseBusConnection(client_);
    testing::CloseBusConnection(service_);
  }

  QDBusMessage Call(const QString& method, const QVariantList& arguments = {}) {
    // The service is addressed by its unique connection name, so no well-known name has to be
    // claimed and test processes running side by side do not collide.
    return CallControl(client_, service_.baseService(), method, arguments);
  }

  RecordingOperations server_;
  // Declared after server_ because it holds a reference to it: members are destroyed in reverse
  // order, so the control object and its queue end before the operations they call.
  CVocilexControl control_{server_};
  QDBusConnection service_{QString()};
  QDBusConnection client_{QString()};
};

// Slot numbers and volumes are the server's to check: they arrive as sent, and the server's
// refusal is an InvalidArg reply.
TEST_F(VocilexControlTest, ArgumentsReachTheServerAsSentAndItsRefusalIsAnErrorReply) {
  // The C++ type of each argument sets its D-Bus type: 2u travels as "u", while a plain 2 would
  // travel as "i" and be refused. A ushort has to be wrapped with fromValue, or it would become an
  // int. The values include negative slots and the largest 32-bit and 16-bit numbers, to show that
  // nothing is clipped on the way.
  const struct {
    const char* method;
    QVariantList arguments;
    const char* forwarded;
  } cases[] = {
      {"EffectSetActive", {-2}, "EffectSetActive -2"},
      {"EffectSelect", {2u, QStringLiteral("Robot")}, "EffectSelect 2 Robot"},
      {"BackSetActive", {-1}, "BackSetActive -1"},
      {"BackSelect", {0xFFFFFFFFu, QStringLiteral("rain.wav")}, "BackSelect 4294967295 rain.wav"},
      {"BackSetVolume", {2u, QVariant::fromValue<ushort>(65535)}, "BackSetVolume 2 65535"},
      {"MonitorSetVol", {QVariant::fromValue<ushort>(150)}, "MonitorSetVol 150"},
      {"EmoticPlay", {60u}, "EmoticPlay 60"},
      {"EmoticSelect", {59u, QStringLiteral("fun\\laugh.mp3")}, "EmoticSelect 59 fun\\laugh.mp3"},
  };
  for (const auto& c : cases) {
    // Starting from an empty record makes the comparison below prove that the call arrived exactly
    // once and nothing else did.
    server_.calls.clear();
    const QDBusMessage reply = Call(QLatin1String(c.method), c.arguments);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.method << ": " << reply.errorMessage().toStdString();
    EXPECT_EQ(server_.calls, std::vector<std::string>{c.forwarded}) << c.method;
  }
  // Slot 3 is the first one that the recording server refuses.
  const QDBusMessage refused = Call(QStringLiteral("EffectSelect"), {3u, QStringLiteral("Robot")});
  EXPECT_EQ(refused.errorName(), QStringLiteral("org.vocilex.Error.InvalidArg"));
  EXPECT_TRUE(refused.errorMessage().startsWith(QStringLiteral("0x80070057")));
}

TEST_F(VocilexControlTest, SoundNamesThatLeaveTheirFolderAreRefused) {
  // The names climb out or start at the root, with both kinds of separator. In the third one,
  // "group" goes one level down and the two ".." go two up, so it ends one level above the folder
  // although it starts inside.
  for (const char* name : {"../config.ini", "/etc/passwd", "group\\..\\..\\x.wav", "\\etc\\passwd"}) {
    const QDBusMessage back = Call(QStringLiteral("BackSelect"), {0u, QString::fromLatin1(name)});
    const QDBusMessage fun = Call(QStringLiteral("EmoticSelect"), {0u, QString::fromLatin1(name)});
    EXPECT_EQ(back.errorName(), QStringLiteral("org.vocilex.Error.InvalidArg")) << name;
    EXPECT_EQ(fun.errorName(), QStringLiteral("org.vocilex.Error.InvalidArg")) << name;
  }
  // None of the eight refused calls got as far as the server.
  EXPECT_TRUE(server_.calls.empty());
  // An empty background name unloads the slot and still reaches the server.
  EXPECT_EQ(Call(QStringLiteral("BackSelect"), {1u, QString()}).type(), QDBusMessage::ReplyMessage);
  // The line ends in a space because the recorder puts one before the name, which is empty here.
  EXPECT_EQ(server_.calls, std::vector<std::string>{"BackSelect 1 "});
}

// The server's operations are made for the service thread: calls must arrive on the thread the
// object lives in, never on the bus library's own thread.
TEST_F(VocilexControlTest, CallsRunOnTheThreadOfTheObject) {
  // CliStart is not one of the methods put on the queue, so it has to run where the message was
  // delivered.
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(server_.callThread, std::this_thread::get_id());
}

TEST_F(VocilexControlTest, ResultsTravelAsTypedArrays) {
  server_.errors = {"Sound device \"X\" not found", "You can change parameters in options."};
  // The two ends of the 16-bit range and zero would show a wrong sign or width in the array.
  server_.osci = {-32768, 0, 32767};

  const QDBusMessage errors = Call(QStringLiteral("SrvGetErrors"));
  // The signature is asserted first, because the conversion below would be meaningless for another
  // type.
  ASSERT_EQ(errors.signature(), QStringLiteral("as"));
  EXPECT_EQ(errors.arguments().at(0).toStringList(),
            (QStringList{QStringLiteral("Sound device \"X\" not found"),
                         QStringLiteral("You can change parameters in options.")}));
  // The first read emptied the list; the second one must still be a proper reply, with an empty
  // array.
  EXPECT_TRUE(Call(QStringLiteral("SrvGetErrors")).arguments().at(0).toStringList().isEmpty());

  const QDBusMessage states = Call(QStringLiteral("EmoticsStatus"));
  ASSERT_EQ(states.signature(), QStringLiteral("ai"));
  // Arrays of numbers arrive as a QDBusArgument still to be unpacked, unlike string lists, so they
  // need qdbus_cast.
  const QList<int> stateList = qdbus_cast<QList<int>>(states.arguments().at(0));
  ASSERT_EQ(stateList.size(), kControlEmoticSlots);
  EXPECT_EQ(stateList[7], 1);
  // The neighbouring slot is checked too, so a result with all slots set would not pass.
  EXPECT_EQ(stateList[8], 0);

  const QDBusMessage osci = Call(QStringLiteral("OsciData"));
  ASSERT_EQ(osci.signature(), QStringLiteral("an"));
  EXPECT_EQ(qdbus_cast<QList<short>>(osci.arguments().at(0)), (QList<short>{-32768, 0, 32767}));
  EXPECT_TRUE(qdbus_cast<QList<short>>(Call(QStringLiteral("OsciData")).arguments().at(0)).isEmpty());
}

TEST_F(VocilexControlTest, FailuresBecomeErrorReplies) {
  // The server returns false without throwing; the error reply is made by the table's handler.
  server_.saveSucceeds = false;
  const QDBusMessage save = Call(QStringLiteral("RecSave"), {QStringLiteral("/no/such/folder/rec.wav")});
  EXPECT_EQ(save.errorName(), QStringLiteral("org.vocilex.Error.Failed"));
  EXPECT_TRUE(save.errorMessage().startsWith(QStringLiteral("0xFFFFFFFF")));
  server_.saveSucceeds = true;
  EXPECT_EQ(Call(QStringLiteral("RecSave"), {QStringLiteral("/tmp/rec.wav")}).type(), QDBusMessage::ReplyMessage);

  // SrvUpdate runs on the call queue, so this also shows that an exception thrown there comes back
  // as a reply and does not end the process.
  server_.throwOnUpdate = true;
  const QDBusMessage update = Call(QStringLiteral("SrvUpdate"));
  EXPECT_EQ(update.errorName(), QStringLiteral("org.vocilex.Error.Unexpected"));

  // Wrong argument types and unknown members never reach the server.
  server_.calls.clear();
  // The text "1" could be converted to a number, but the signature "s" differs from "u", and that
  // alone refuses it.
  EXPECT_EQ(Call(QStringLiteral("EmoticPlay"), {QStringLiteral("1")}).errorName(),
            QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
  // 70 would fit in 16 bits, but it is sent as "u" where "q" is declared.
  EXPECT_EQ(Call(QStringLiteral("MonitorSetVol"), {70u}).errorName(),
            QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
  // The helper names the control interface in the call, so the unknown member is answered by
  // Dispatch itself and not left to the library.
  EXPECT_EQ(Call(QStringLiteral("FormatDisk")).errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
  EXPECT_TRUE(server_.calls.empty());
}

// The introspection document is what clients are built from: every method it declares is in
// the dispatch table with the same in-signature (and no other), and answers with the declared
// out-signature.
TEST_F(VocilexControlTest, TheDispatchTableMatchesTheIntrospectionDocument) {
  struct Declared {
    QString in, out;
  };
  std::map<QString, Declared> declared;
  QXmlStreamReader xml(QString::fromUtf8(ControlIntrospectionDocument()));
  // The method that the following arg elements belong to; empty while the reader is inside a
  // signal.
  QString method;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("method")) {
      method = xml.attributes().value(QLatin1String("name")).toString();
      // Checked before the entry is created on the next line; a second declaration would otherwise
      // add its types to the first.
      EXPECT_FALSE(declared.count(method)) << method.toStdString() << " declared twice";
      declared[method];
    } else if (xml.name() == QLatin1String("arg") && !method.isEmpty()) {
      // An argument without a direction counts as an input, as D-Bus defines for methods. Types
      // are joined in document order, so inputs "u" and "s" give "us".
      const bool out = xml.attributes().value(QLatin1String("direction")) == QLatin1String("out");
      (out ? declared[method].out : declared[method].in) += xml.attributes().value(QLatin1String("type"));
    } else if (xml.name() == QLatin1String("signal")) {
      // Without this, the arguments of a signal would be added to the method declared before it.
      method.clear();
    }
  }
  // The loop also ends on malformed XML, so the error is checked before the partial result is
  // used.
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  // The fixed number catches a method that disappears from the document and the table at the same
  // time, which comparing the two would not show.
  ASSERT_EQ(declared.size(), 21u);

  const std::vector<ControlMethod> table = ControlMethods();
  // Equal sizes, together with the lookup of each table entry below, show that neither side has a
  // method the other lacks, as long as the table has no duplicate names.
  EXPECT_EQ(table.size(), declared.size());
  for (const ControlMethod& entry : table) {
    const QString name = QString::fromStdString(entry.name);
    ASSERT_TRUE(declared.count(name)) << entry.name << " is not in the interface";
    EXPECT_EQ(QString::fromStdString(entry.signature), declared[name].in) << entry.name;
  }
  for (const auto& [name, signature] : declared) {
    QVariantList arguments;
    // Builds the simplest argument of each declared type. These values are accepted by the code
    // under test: slot 0 exists, an empty sound name is allowed, and saving succeeds by default,
    // so each method should give a normal reply.
    for (const QChar type : signature.in) {
      switch (type.toLatin1()) {
        case 'b': arguments << false; break;
        case 'i': arguments << 0; break;
        case 'u': arguments << 0u; break;
        case 'q': arguments << QVariant::fromValue<ushort>(0); break;
        case 's': arguments << QString(); break;
        // A method with a new argument type needs a case here, or the call below is made with too
        // few arguments.
        default: ADD_FAILURE() << "type " << type.toLatin1() << " of " << name.toStdString();
      }
    }
    const QDBusMessage reply = Call(name, arguments);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << name.toStdString() << ": " << reply.errorMessage().toStdString();
    // For a method without results both sides are empty, so a value returned by mistake would be
    // noticed.
    EXPECT_EQ(reply.signature(), signature.out) << name.toStdString();
  }
}

TEST_F(VocilexControlTest, IntrospectionDescribesTheInterface) {
  // The call goes to the standard interface, so handleMessage declines it and the library builds
  // the answer from the text that introspect returns.
  QDBusMessage call = QDBusMessage::createMethodCall(service_.baseService(), QLatin1String(kControlObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                     QStringLiteral("Introspect"));
  const QDBusMessage reply = client_.call(call, QDBus::BlockWithGui, 5000);
  // value(0) gives an empty variant when the reply has no arguments, so a failed call shows up in
  // the checks below and not as an index error.
  const QString xml = reply.arguments().value(0).toString();
  EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"org.vocilex.IVocilexControl\">"))) << xml.toStdString();
  for (const char* text :
       {"name=\"RecSave\"", "name=\"nVolune\" type=\"q\"", "name=\"pvData\" type=\"an\"",
        "<signal name=\"EmoticsChanged\"/>", "<signal name=\"OsciReady\"/>", "<signal name=\"Stopping\"/>"}) {
    // The texts are matched literally. The signal entries end in "/>", so they also show that the
    // signals are declared without arguments.
    EXPECT_TRUE(xml.contains(QLatin1String(text))) << text;
  }
}

// Counts the control object's signals as a client sees them.
class SignalCounter : public QObject {
  Q_OBJECT
 public:
  // The counts are changed by the slots while the event loop turns on the test's thread, so they
  // need no lock.
  int emotics = 0;
  int osci = 0;
 public slots:
  void OnEmotics() { ++emotics; }
  void OnOsci() { ++osci; }
};

TEST_F(VocilexControlTest, SignalsReachSubscribedClients) {
  SignalCounter counter;
  const QString service = service_.baseService();
  // The subscription names the service, path and interface, so signals from other tests on the
  // same bus are not counted.
  ASSERT_TRUE(client_.connect(service, QLatin1String(kControlObjectPath), QLatin1String(kControlInterface),
                              QStringLiteral("EmoticsChanged"), &counter, SLOT(OnEmotics())));
  ASSERT_TRUE(client_.connect(service, QLatin1String(kControlObjectPath), QLatin1String(kControlInterface),
                              QStringLiteral("OsciReady"), &counter, SLOT(OnOsci())));
  Call(QStringLiteral("IsOpen"));  // the match rules are in place once a round trip has passed

  // One signal of the first kind and two of the second, so that swapped names would give the wrong
  // counts.
  control_.EmitEmoticsChanged();
  control_.EmitOsciReady();
  control_.EmitOsciReady();
  // Delivery is asynchronous, so the test turns the event loop until both counts match.
  EXPECT_TRUE(WaitUntil([&] { return counter.emotics == 1 && counter.osci == 2; }));

  // Once unexported the object neither answers nor signals.
  control_.Unexport();
  control_.EmitEmoticsChanged();
  // The connection itself is still open, so the call is answered at once with an error for the
  // missing object and does not wait for its timeout.
  EXPECT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ErrorMessage);
  // The condition never holds, so this turns the event loop for the full 100 ms. A signal sent by
  // mistake gets time to arrive before the count is checked.
  WaitUntil([] { return false; }, 100);
  EXPECT_EQ(counter.emotics, 1);
}

}  // namespace
}  // namespace vocilex

#include "vocilex_control_test.moc"
