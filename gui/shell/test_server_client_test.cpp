// The service client's effect-test-server calls against the real VocilexTstSrv, started by
// activation on the private session bus and playing through the private sound server.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "gui/common/gui_seam.h"
#include "gui/shell/vocilex_server_client.h"
#include "service/dbus/bus_names.h"
#include "service/e2e/service_fixture.h"

namespace vocilex {
namespace {

constexpr WindowHandle kOwner = 1;

// Takes the place of real message boxes: each text is kept for the test to inspect and the box is
// answered with 1 at once, so no test waits for a user.
class BoxSeam : public GuiSeam {
 public:
  int ShowMessageBox(WindowHandle, const std::string&, const std::string& text, unsigned) override {
    texts.push_back(text);
    return 1;
  }
  bool OpenUrl(const QUrl&) override { return true; }
  std::vector<std::string> texts;
};

std::string TestServerProgram() { return std::string(VOCILEX_STAGE_DIR) + "/VocilexTstSrv"; }
std::string Lurvane() { return std::string(VOCILEX_STAGE_DIR) + "/Effects/Lurvane.so"; }

// Asks the bus which process owns the test server's name. Without an owner the reply is invalid
// and 0 comes back, which EndTestServer takes as nothing to kill.
int TestServerPid() {
  const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(QLatin1String(kTestServerBusName));
  return pid.isValid() ? static_cast<int>(pid.value()) : 0;
}

void EndTestServer() {
  if (const int pid = TestServerPid(); pid > 0) {
    ::kill(pid, SIGKILL);
    // kill() only sends the signal, so the process itself is watched until it is gone.
    EXPECT_TRUE(e2e::Eventually([pid] { return !e2e::ProcessAlive(pid); }, std::chrono::seconds(10)));
  }
}

class TestServerClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VOCILEX_HOME", home_.Path().c_str(), 1);
    LoadResStrings();
    WriteDevices("Test Microphone");
    InstallGuiSeam(&seam_);
  }
  // The object is closed while its server can still answer, then the server is killed, and only
  // after that is its registration removed.
  void TearDown() override {
    client_.TestCloseObject();
    EndTestServer();
    if (registered_) {
      EXPECT_EQ(e2e::RunProgram(TestServerProgram(), {"/UnregServer"}, home_.Path()), 0);
    }
    InstallGuiSeam(nullptr);
    unsetenv("VOCILEX_HOME");
  }
  // A failed registration leaves this helper before registered_ is set, and TearDown then skips
  // the unregistering.
  void Register() {
    ASSERT_EQ(e2e::RunProgram(TestServerProgram(), {"/RegServer"}, home_.Path()), 0);
    registered_ = true;
  }
  void WriteDevices(const std::string& input) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // server can read it. A second call replaces the whole content.
    std::ofstream(home_.File("config.ini")) << "[soundcards]\ninput=" << input << "\nmonitor=Test Speaker\n";
  }

  testing::TempFolder home_;
  BoxSeam seam_;
  CVocilexServer client_;
  bool registered_ = false;
};

TEST_F(TestServerClientTest, WithoutTestServerLoadAnswersOneSilentlyAndOwnedCreationSaysWhy) {
  // TestVeLoad hands no owner window to TestReloadObject, so the failed start yields the code 1
  // and no box.
  EXPECT_EQ(client_.TestVeLoad(0, Lurvane()), 1u);
  EXPECT_TRUE(seam_.texts.empty());
  EXPECT_FALSE(client_.TestVeUnLoad(0));

  EXPECT_FALSE(client_.TestReloadObject(kOwner));
  ASSERT_EQ(seam_.texts.size(), 1u);
  EXPECT_NE(seam_.texts[0].find("Object: TestStream"), std::string::npos) << seam_.texts[0];
  EXPECT_FALSE(client_.HasTestObject());
}

TEST_F(TestServerClientTest, LoadsSetsReadsAndUnloadsPlugIns) {
  Register();
  ASSERT_TRUE(client_.TestReloadObject(kOwner));
  EXPECT_EQ(client_.TestVeLoad(0, Lurvane()), 0u);
  // The missing file is expected to give 2, which keeps it apart from the 1 that comes back when
  // there is no server.
  EXPECT_EQ(client_.TestVeLoad(1, home_.File("Missing.so")), 2u);
  client_.TestStart();

  std::vector<VstParam> params;
  client_.TestVeGetParams(0, params);
  ASSERT_GE(params.size(), 2u);
  // 0.25 and 0.75 are exact in binary, so the way from float to double and back cannot alter them.
  params[0].value = 0.25f;
  params[1].value = 0.75f;
  client_.TestVeSetParams(0, params);
  std::vector<VstParam> read;
  client_.TestVeGetParams(0, read);
  ASSERT_EQ(read.size(), params.size());
  EXPECT_FLOAT_EQ(read[0].value, 0.25f);
  EXPECT_FLOAT_EQ(read[1].value, 0.75f);
  EXPECT_EQ(client_.TestVeCfgHWND(0), 0u);  // no editor open

  client_.TestStop();
  EXPECT_TRUE(client_.TestVeUnLoadAll());
  client_.TestVeGetParams(0, read);
  EXPECT_TRUE(read.empty());

  client_.TestCloseObject();
  EXPECT_FALSE(client_.HasTestObject());
  // One entry is enough to tell a list left alone (size 1) from one that was cleared (size 0).
  read = {VstParam{0.5f, {}}};
  client_.TestVeGetParams(0, read);  // no object: the list stays as it was
  EXPECT_EQ(read.size(), 1u);
  EXPECT_TRUE(seam_.texts.empty());
}

TEST_F(TestServerClientTest, DeadServerIsDroppedAndANewOneMade) {
  Register();
  ASSERT_TRUE(client_.TestReloadObject(kNoOwnerWindow));
  ASSERT_EQ(client_.TestVeLoad(0, Lurvane()), 0u);
  const QString firstName = client_.TestObjectName();
  const int firstPid = TestServerPid();
  ASSERT_GT(firstPid, 0);
  ::kill(firstPid, SIGKILL);

  // Calls that do not remake the object fail quietly and leave the caller's data alone.
  std::vector<VstParam> params = {VstParam{0.5f, {}}};
  client_.TestVeGetParams(0, params);
  EXPECT_EQ(params.size(), 1u);

  // The first call that may remake it waits for the dead one and starts a fresh server.
  EXPECT_EQ(client_.TestVeLoad(0, Lurvane()), 0u);
  // A bus does not give out the same unique name twice, so a different name proves a new
  // connection.
  EXPECT_NE(client_.TestObjectName(), firstName);
  EXPECT_NE(TestServerPid(), firstPid);
  EXPECT_TRUE(seam_.texts.empty());
}

TEST_F(TestServerClientTest, StreamThatCannotOpenIsReportedAndTheObjectKept) {
  Register();
  // Written before TestReloadObject starts the server, so the stream is opened with a microphone
  // that does not exist.
  WriteDevices("No Such Microphone");
  EXPECT_FALSE(client_.TestReloadObject(kOwner));
  ASSERT_EQ(seam_.texts.size(), 1u);
  // The server's explanation of the failure, without the code it puts before it.
  EXPECT_EQ(seam_.texts[0], "Error opening test stream : the test stream could not be opened");
  EXPECT_TRUE(client_.HasTestObject());
}

}  // namespace
}  // namespace vocilex
