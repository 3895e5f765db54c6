// Recording from the main window against the real service: the save dialog, answered through
// the GUI seam, and the default playback device given back after the recording.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/base/my_error.h"
#include "audio/config/ini_config.h"
#include "audio/engine/sound_devices.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "gui/testing/window_on_service_test.h"
#include "service/e2e/service_fixture.h"

namespace vocilex::e2e {
namespace {

namespace fs = std::filesystem;

// A folder nobody can create files in: without write permission, and for a root test run
// (which ignores permissions) also marked immutable.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& path) : path_(path) {
    fs::create_directories(path_);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(path_.c_str(), W_OK) == 0) SetImmutable(true);
  }
  ~ReadOnlyFolder() {
    SetImmutable(false);
    fs::permissions(path_, fs::perms::owner_all);
  }
  bool Writable() const {
    const std::string probe = path_ + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }

 private:
  void SetImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }

  std::string path_;
};

std::string DefaultPlayback() {
  CSoundDevices devices(CSoundDevices::kRender);
  return devices.GetName(devices.defaultIndex);
}

// PipeWire's session manager makes a newly chosen default the server's default a moment
// after the choice was made.
bool DefaultPlaybackBecomes(const std::string& name) {
  return Eventually([&] {
    QCoreApplication::processEvents();
    return DefaultPlayback() == name;
  });
}

class RecordingTest : public WindowOnServiceTest {
 protected:
  void SetUp() override {
    WindowOnServiceTest::SetUp();
    testing::WriteWholeFile(home_.File("config.ini"),
                            "[sys]\nwizard=1\nlogLevelSrv=4\nlogLevelCli=4\n"
                            "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n[monitors]\nmonitorOn=0\n");
    seam_.answer = mb::kIdYes;
    UseProgramFolder();
  }

  // Records while a tone plays into the test microphone; the window then stops the recording
  // and offers the save dialog.
  static void RecordCall(CVocilexDlg& window) {
    window.Controls().record->SetCheck(1);
    window.OnBnClickedRecord();
    RecordVirtualMicrophoneWhilePlaying(440, 0.3, 800, 800);
    window.Controls().record->SetCheck(0);
    window.OnBnClickedRecord();
  }

  // A box showed exactly this text.
  bool Shown(const std::string& text) const {
    return std::find(seam_.texts.begin(), seam_.texts.end(), text) != seam_.texts.end();
  }

};

TEST_F(RecordingTest, AFailedSaveSaysSoAndOffersTheDialogAgainWithTheRecordingKept) {
  ReadOnlyFolder locked(home_.File("locked"));
  if (locked.Writable()) GTEST_SKIP() << "this file system lets the test write into a read-only folder";
  const std::string refused = home_.File("locked/call.wav");
  const std::string saved = home_.File("call.wav");
  seam_.fileAnswers = {refused, home_.File("call")};  // the second without extension

  RunConnected([&](CVocilexDlg& window) {
    RecordCall(window);
    EXPECT_TRUE(DefaultPlaybackBecomes("Test Speaker")) << DefaultPlayback();
  });

  EXPECT_EQ(seam_.fileDialogs, 2);
  EXPECT_TRUE(Shown("Could not save the recording to \"" + refused + "\".")) << Log();
  EXPECT_FALSE(fs::exists(refused));
  // The recording survived the refusal: the second answer holds the call.
  const std::vector<int16_t> samples = WavSamples(testing::ReadWholeFile(saved));
  ASSERT_GT(samples.size(), size_t{kRate / 2});
  EXPECT_GT(SteadyAmplitude(samples, 440), 0.05);
}

TEST_F(RecordingTest, PlaybackReturnsToTheUsersDeviceWhenTheMonitorNamesNoneOrTheCardsOwn) {
  const std::string before = DefaultPlayback();
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(IsVirtualCardDeviceName(before));
  RunConnected([&](CVocilexDlg& window) {
    for (const char* monitor : {"", "Vocilex Output", "vocilex microphone"}) {
      SCOPED_TRACE(monitor);
      window.Controls().record->SetCheck(1);
      window.OnBnClickedRecord();
      EXPECT_TRUE(DefaultPlaybackBecomes("Vocilex Output")) << DefaultPlayback();
      IniConfig config;
      config.LoadAll();
      config.monitor = monitor;
      config.SaveSoundCards();
      seam_.fileAnswers = {home_.File("discarded.wav")};
      window.Controls().record->SetCheck(0);
      window.OnBnClickedRecord();
      EXPECT_TRUE(DefaultPlaybackBecomes(before)) << DefaultPlayback();
    }
  });
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
}

}  // namespace
}  // namespace vocilex::e2e
