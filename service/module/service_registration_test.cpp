/*
 * Runs the three registration functions against real files in a temporary folder, with systemctl
 * replaced by a recorder, so no service of the machine is touched. The tests then read back the
 * activation file, the unit, its link and the recorded commands. In the first test each step
 * starts from what the previous one left on disk, so the order of its calls matters.
 */
#include "service/module/service_registration.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "audio/base/testing/temp_folder.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;

class ServiceRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_.programPath = "/opt/vocilex/VocilexServer";
    // Filled by position: activation file, unit file, then the link that enables the unit.
    context_.paths = RegistrationPaths{folder_.File("data/dbus-1/services/org.vocilex.Server.service"),
                                       folder_.File("config/systemd/user/vocilex-server.service"),
                                       folder_.File("config/systemd/user/default.target.wants/vocilex-server.service")};
    context_.systemdUserManager = true;
    // Joins the arguments with spaces, so {"stop", "vocilex-server.service"} is recorded as one
    // entry, and reports success for every command.
    context_.systemctl = [this](const std::vector<std::string>& arguments) {
      std::string line;
      for (const auto& a : arguments) line += (line.empty() ? "" : " ") + a;
      systemctl_.push_back(line);
      return true;
    };
  }

  // Looks at the link itself, not its target: a wants link left behind after its unit was deleted
  // still counts as existing.
  bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

  testing::TempFolder folder_;
  RegistrationContext context_;
  // In call order; cleared between steps so that an expectation sees one call's commands.
  std::vector<std::string> systemctl_;
};

TEST_F(ServiceRegistrationTest, ServiceThenRegServerThenUnregServer) {
  ASSERT_TRUE(RegisterService(context_));
  EXPECT_EQ(ReadWholeFile(context_.paths.activationFile),
            "[D-BUS Service]\nName=org.vocilex.Server\nExec='/opt/vocilex/VocilexServer'\n"
            "SystemdService=vocilex-server.service\n");
  const std::string unit = ReadWholeFile(context_.paths.unitFile);
  for (const char* line : {"Type=dbus\n", "BusName=org.vocilex.Server\n", "ExecStart=\"/opt/vocilex/VocilexServer\"\n",
                           "Restart=no\n", "WantedBy=default.target\n", "Description=Vocilex Server\n"}) {
    EXPECT_NE(unit.find(line), std::string::npos) << line << " missing from\n" << unit;
  }
  EXPECT_EQ(fs::read_symlink(context_.paths.unitWantsLink), context_.paths.unitFile);
  // With no unit installed there is nothing to stop. Enabling shows up as the link alone, not as a
  // systemctl command.
  EXPECT_EQ(systemctl_, std::vector<std::string>{"daemon-reload"});

  // RegServer after the service: the service stops and goes, the bus starts the program itself.
  systemctl_.clear();
  ASSERT_TRUE(RegisterLocalServer(context_));
  EXPECT_FALSE(Exists(context_.paths.unitFile));
  EXPECT_FALSE(Exists(context_.paths.unitWantsLink));
  EXPECT_EQ(ReadWholeFile(context_.paths.activationFile).find("SystemdService"), std::string::npos);
  // The extra parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(systemctl_, (std::vector<std::string>{"stop vocilex-server.service", "daemon-reload"}));

  // Service over an installed service: the running one stops before the unit is written anew.
  ASSERT_TRUE(RegisterService(context_));
  systemctl_.clear();
  ASSERT_TRUE(RegisterService(context_));
  // The first reload belongs to the removal, as in RegServer above, the second to the newly
  // written unit.
  EXPECT_EQ(systemctl_, (std::vector<std::string>{"stop vocilex-server.service", "daemon-reload", "daemon-reload"}));
  EXPECT_EQ(fs::read_symlink(context_.paths.unitWantsLink), context_.paths.unitFile);

  ASSERT_TRUE(UnregisterServer(context_));
  EXPECT_FALSE(Exists(context_.paths.activationFile));
  EXPECT_FALSE(Exists(context_.paths.unitFile));
  EXPECT_FALSE(Exists(context_.paths.unitWantsLink));
  // Unregistering twice is no error.
  EXPECT_TRUE(UnregisterServer(context_));
}

TEST_F(ServiceRegistrationTest, WithoutAUserManagerTheBusStartsTheProgram) {
  context_.systemdUserManager = false;
  ASSERT_TRUE(RegisterService(context_));
  EXPECT_EQ(ReadWholeFile(context_.paths.activationFile).find("SystemdService"), std::string::npos);
  // The unit is written even without a manager; only the activation file leaves it out.
  EXPECT_TRUE(Exists(context_.paths.unitFile));
  ASSERT_TRUE(UnregisterServer(context_));
  // Covers both calls above: neither registering nor removing ran systemctl.
  EXPECT_TRUE(systemctl_.empty());
}

TEST_F(ServiceRegistrationTest, ProgramPathsAreQuotedForEachReader) {
  context_.programPath = "/home/o'neil/100% $HOME/Vocilex \"x\"\\VocilexServer";
  ASSERT_TRUE(RegisterLocalServer(context_));
  // Inside single quotes only two characters change: ' becomes '"'"' (close, quoted quote, reopen)
  // and one backslash becomes two. The percent sign, dollar and double quotes stay.
  EXPECT_NE(ReadWholeFile(context_.paths.activationFile)
                .find("Exec='/home/o'\"'\"'neil/100% $HOME/Vocilex \"x\"\\\\VocilexServer'\n"),
            std::string::npos)
      << ReadWholeFile(context_.paths.activationFile);
  // systemd cannot name an executable with a quote or a backslash: nothing is written.
  ASSERT_TRUE(UnregisterServer(context_));
  // The removal above deleted the earlier activation file, so its absence below shows that this
  // call wrote none.
  EXPECT_FALSE(RegisterService(context_));
  EXPECT_FALSE(Exists(context_.paths.unitFile));
  EXPECT_FALSE(Exists(context_.paths.activationFile));

  context_.programPath = "/home/neil/100% $HOME/Vocilex\xC3\xBC/VocilexServer";
  ASSERT_TRUE(RegisterService(context_));
  // systemd expands % specifiers, so 100% must be written as 100%%; the dollar stays single and
  // the two-byte UTF-8 letter passes unchanged.
  EXPECT_NE(ReadWholeFile(context_.paths.unitFile)
                .find("ExecStart=\"/home/neil/100%% $HOME/Vocilex\xC3\xBC/VocilexServer\"\n"),
            std::string::npos)
      << ReadWholeFile(context_.paths.unitFile);

  // A line break would start a new key in either file, and neither file holds other bytes
  // than UTF-8: such paths are not registered.
  for (const char* path : {"/tmp/x\nExec=/bin/evil", "/tmp/\xFF/VocilexServer"}) {
    context_.programPath = path;
    // The files of the accepted path above are still on disk, so only the results are checked.
    EXPECT_FALSE(RegisterLocalServer(context_)) << path;
    EXPECT_FALSE(RegisterService(context_)) << path;
  }
}

TEST_F(ServiceRegistrationTest, AnUnwritableFolderFails) {
  fs::create_directories(folder_.File("data"));
  // A plain file in the folder's place blocks creation even for root, which permission bits would
  // not.
  testing::WriteWholeFile(folder_.File("data/dbus-1"), "a file where the folder belongs");
  EXPECT_FALSE(RegisterLocalServer(context_));
}

}  // namespace
}  // namespace vocilex
