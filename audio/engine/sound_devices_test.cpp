/*
 * Runs the device functions against an in-memory wave driver, where each test sets up the lists
 * and the default and then reads the default back from the driver. The cases cover name lookup,
 * the switch to the virtual microphone, the way back to the user's device, and defaults that are
 * not in the list. A last test, which needs no driver, checks the texts of the error numbers.
 */
#include "audio/engine/sound_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/engine/engine_test_support.h"
#include "audio/engine/pa_stream.h"

namespace vocilex {
namespace {

using wave::Direction;

// Devices are added in the order given, so in a fresh driver a device's place in the braces is its
// index and its device number. A default of -1 stands for one outside the list.
class SoundDevicesTest : public testing::MemoryDriverTest {
 protected:
  void Outputs(std::initializer_list<const char*> names, int defaultIndex) {
    for (const char* name : names) driver.AddDevice(Direction::Output, name);
    driver.SetDefaultIndex(Direction::Output, defaultIndex);
  }
  void Inputs(std::initializer_list<const char*> names, int defaultIndex) {
    for (const char* name : names) driver.AddDevice(Direction::Input, name);
    driver.SetDefaultIndex(Direction::Input, defaultIndex);
  }
  // Asks the driver directly, so the checks do not depend on the `CSoundDevices` code under test.
  int Default(Direction direction) {
    std::vector<wave::WaveDeviceInfo> devices;
    int def = -1;
    driver.ListDevices(direction, devices, def);
    return def;
  }
};

TEST_F(SoundDevicesTest, LooksUpDevicesByPartOfTheirName) {
  Inputs({"Headset", "Microphone (USB Audio)"}, 0);
  Outputs({"Speakers"}, 0);
  // 99 is no device number in this test, which makes it visible that a lookup overwrites it, with
  // the number on success and with `kPaNoDevice` on failure.
  int device = 99;
  EXPECT_EQ(PaGetDevNByName("Microphone", 1, &device), kPaSuccess);
  EXPECT_EQ(device, 1);
  struct Case {
    const char* name;
    int type;
    int error;
  } failures[] = {{"", 1, kPaDeviceNotFound},
                  {"microphone", 1, kPaDeviceNotFound},
                  {"Microphone", 2, kPaDeviceNotFound},
                  {"Microphone", 3, kPaInvalidParam}};
  // The failing cases are an empty name, a wrong letter case, a name that exists only among the
  // recording devices, and an unknown type.
  for (const Case& c : failures) {
    device = 99;
    EXPECT_EQ(PaGetDevNByName(c.name, c.type, &device), c.error) << c.name << " " << c.type;
    EXPECT_EQ(device, kPaNoDevice);
  }
  // The old entry must vanish, since the list is filled anew and not appended to.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(PaGetSoundDevList(names, 1), kPaSuccess);
  EXPECT_EQ(names, (std::vector<std::string>{"Headset", "Microphone (USB Audio)"}));
  EXPECT_EQ(PaGetSoundDevList(names, 0), kPaInvalidParam);
}

TEST_F(SoundDevicesTest, ListAnswersOutsideItsRangeWithNeutralValues) {
  Inputs({"Vocilex Output", "Vocilex Microphone"}, 1);
  CSoundDevices devices(CSoundDevices::kCapture);
  EXPECT_EQ(devices.GetCount(), 2);
  EXPECT_EQ(devices.defaultIndex, 1);
  // Both names contain the text, and the first in the list wins.
  EXPECT_EQ(devices.FindByName("Vocilex"), 0);
  EXPECT_EQ(devices.FindByName("vocilex"), -1);
  EXPECT_EQ(devices.GetName(2), "");
  EXPECT_EQ(devices.GetDevId(-1), -1);
  EXPECT_FALSE(devices.SetDefault(5));
}

TEST_F(SoundDevicesTest, VirtualMicrophoneBecomesTheDefaultRecordingDevice) {
  Inputs({"Headset", "Vocilex Microphone", "Vocilex Output"}, 0);
  Outputs({"Speakers", "Vocilex Microphone", "Vocilex Output"}, 0);
  int previous = -1;
  ASSERT_TRUE(SetDefaultDevice(CSoundDevices::kCapture, "Vocilex Microphone", &previous));
  EXPECT_EQ(Default(Direction::Input), 1);
  // The number of "Headset", which was the default before the switch.
  EXPECT_EQ(previous, 0);
  const int calls = driver.SetDefaultCalls();
  EXPECT_TRUE(SetDefaultDevice(CSoundDevices::kCapture, "Vocilex Microphone", nullptr));
  EXPECT_EQ(driver.SetDefaultCalls(), calls) << "already the default: nothing to switch";
  EXPECT_FALSE(SetDefaultDevice(CSoundDevices::kCapture, "No Such Device", nullptr));
  // From here on the driver refuses switches, so a device that is listed still gives false.
  driver.FailSetDefault(wave::kWaveError);
  EXPECT_FALSE(SetDefaultDevice(CSoundDevices::kCapture, "Headset", nullptr));
}

TEST_F(SoundDevicesTest, SelectDefSndcAlsoMovesPlaybackOffTheVirtualCard) {
  Inputs({"Headset", "Vocilex Microphone"}, 0);
  Outputs({"Vocilex Microphone", "Speakers"}, 0);
  EXPECT_TRUE(SelectDefSndc());
  // Recording goes to the virtual microphone at 1. Playback, which stood on the virtual card at 0,
  // goes to "Speakers", also at 1 but in the other list.
  EXPECT_EQ(Default(Direction::Input), 1);
  EXPECT_EQ(Default(Direction::Output), 1);
}

// The sound server's default may be a device outside the lists (a monitor) or none at all.
TEST_F(SoundDevicesTest, ADefaultOutsideTheListIsSwitchedAndNamesNoUserDevice) {
  Inputs({"Headset", "Vocilex Microphone"}, -1);
  EXPECT_EQ(RealDefaultDeviceName(CSoundDevices::kCapture), "");
  EXPECT_TRUE(SelectDefSndc());
  EXPECT_EQ(Default(Direction::Input), 1);
  int previous = 7;
  // The microphone is already the default here, so no switch is needed and `previous` changes from
  // 7 to its own number, 1.
  EXPECT_TRUE(SetDefaultDevice(CSoundDevices::kCapture, "Vocilex Microphone", &previous));
  driver.SetDefaultIndex(Direction::Input, -1);
  EXPECT_FALSE(SetDefaultDevice(CSoundDevices::kCapture, "Vocilex Microphone", &previous))
      << "switched, but there is no previous device to report";
  // The failed call wrote nothing: this is still the 1 from the call before.
  EXPECT_EQ(previous, 1);
}

TEST_F(SoundDevicesTest, TheUsersPreviousDefaultComesBackOnlyWhileTheVirtualMicrophoneIsTheDefault) {
  Inputs({"Vocilex Microphone", "Webcam", "Headset"}, 2);
  EXPECT_EQ(RealDefaultDeviceName(CSoundDevices::kCapture), "Headset");
  driver.SetDefaultIndex(Direction::Input, 0);
  EXPECT_EQ(RealDefaultDeviceName(CSoundDevices::kCapture), "");
  // "Headset" is found by its full name at index 2, although "Webcam" at 1 would be the fallback.
  RestoreDefaultRecordingDevice("Headset");
  EXPECT_EQ(Default(Direction::Input), 2);
  driver.SetDefaultIndex(Direction::Input, 1);
  // "Webcam" is now the default, so the function returns before it looks for "Headset".
  RestoreDefaultRecordingDevice("Headset");
  EXPECT_EQ(Default(Direction::Input), 1) << "the user's own choice stays";
  driver.SetDefaultIndex(Direction::Input, 0);
  RestoreDefaultRecordingDevice("Gone");
  // "Gone" matches no device, so the choice falls to "Webcam", the first one after the virtual
  // microphone.
  EXPECT_EQ(Default(Direction::Input), 1) << "the first device that is not the card's";
}

// A program started after the switch (the service after the window, a restarted service) sees
// only the virtual microphone as the default and must still find the user's own microphone.
TEST_F(SoundDevicesTest, TheMicrophoneBeforeTheSwitchIsKnownToProgramsStartedAfterIt) {
  Inputs({"Headset", "USB Mic", "Vocilex Microphone"}, 1);
  ASSERT_TRUE(SelectDefSndc());
  ASSERT_EQ(Default(Direction::Input), 2);
  // "USB Mic" is not the first real device, so this answer can come only from the stored name and
  // not from the fallback.
  EXPECT_EQ(RecordingDeviceBeforeVirtualMicrophone(), "USB Mic");
  // The default is now the virtual microphone, so this call has no user device to pass on; the
  // name stored by the first call must survive that.
  EXPECT_TRUE(SelectDefSndc());
  EXPECT_EQ(RecordingDeviceBeforeVirtualMicrophone(), "USB Mic") << "a second switch keeps the user's device";

  // What is stored is only a hint: a device that is gone, a name of the card or no name at all
  // yields the first device that is not the card's.
  const std::string store = runtime_.File("vocilex-user-microphone");
  // Every entry must lead to "Headset", the first real device. The text with two lines must not be
  // taken for "USB Mic", its first line.
  for (const char* stored : {"Webcam", "Vocilex Microphone", "", "USB Mic\nHeadset"}) {
    testing::WriteWholeFile(store, stored);
    EXPECT_EQ(RecordingDeviceBeforeVirtualMicrophone(), "Headset") << stored;
  }
  ::unsetenv("XDG_RUNTIME_DIR");
  // The switch itself succeeds even when the name cannot be kept.
  EXPECT_TRUE(SelectDefSndc());
  EXPECT_EQ(RecordingDeviceBeforeVirtualMicrophone(), "Headset") << "nothing remembered without a runtime folder";
  driver.SetDefaultIndex(Direction::Input, -1);
  EXPECT_EQ(RecordingDeviceBeforeVirtualMicrophone(), "") << "a monitor is the default: no switch of ours";
}

TEST_F(SoundDevicesTest, DefaultMovesToTheFirstDeviceThatIsNotTheVirtualCards) {
  // Each row is used for playback and for recording alike, as both directions follow the same
  // rule.
  struct Case {
    std::initializer_list<const char*> devices;
    int defaultIndex;
    int expected;
  } cases[] = {
      {{"Vocilex Microphone"}, 0, 0},  // nothing else to choose
      {{"Vocilex Microphone", "Speakers", "Headset"}, 0, 1},
      {{"Speakers", "Headset", "Vocilex Microphone"}, 2, 0},
      {{"Vocilex Output", "Vocilex Microphone", "Speakers"}, 1, 2},  // not the card's other device
      {{"Vocilex Microphone", "Vocilex Output"}, 0, 0},
      {{"Speakers", "Vocilex Microphone"}, 0, 0},  // already elsewhere
  };
  for (const Case& c : cases) {
    // A new driver for each row keeps the devices of earlier rows out of the list.
    wave::MemoryWaveDriver fresh;
    InstallWaveDriver(&fresh);
    for (const char* name : c.devices) {
      fresh.AddDevice(Direction::Output, name);
      fresh.AddDevice(Direction::Input, name);
    }
    fresh.SetDefaultIndex(Direction::Output, c.defaultIndex);
    fresh.SetDefaultIndex(Direction::Input, c.defaultIndex);
    // This call handles the playback default and the next one the recording default. In the row
    // with one device the first stops at the device count, the second because no real device is
    // found.
    _ResetRenderVocilex();
    RestoreDefaultRecordingDevice();
    std::vector<wave::WaveDeviceInfo> list;
    int output = -1, input = -1;
    fresh.ListDevices(Direction::Output, list, output);
    fresh.ListDevices(Direction::Input, list, input);
    EXPECT_EQ(output, c.expected) << *c.devices.begin() << " default " << c.defaultIndex;
    EXPECT_EQ(input, c.expected) << *c.devices.begin() << " default " << c.defaultIndex;
    // Puts the fixture's driver back before `fresh` goes out of scope, so that the installed
    // driver is not a destroyed one.
    InstallWaveDriver(&driver);
  }
}

TEST(PaErrorText, NumbersWithoutTextOfTheirOwnAreUndefined) {
  LoadResStrings();
  const char* const texts[] = {"Success",
                               "Error creating I/O thread",
                               "Time-out expired",
                               "Error opening stream",
                               "Insufficient memory",
                               "Error creating I/O buffers",
                               "I/O stream not found",
                               "Error starting stream",
                               "Error stopping stream",
                               "No free output buffers available",
                               "I/O Error"};
  // The position in `texts` is the error number.
  for (int error = 0; error <= 10; ++error) EXPECT_EQ(PaErrorText(error), texts[error]) << error;
  EXPECT_EQ(PaErrorText(12), "Incorrect parameter");
  EXPECT_EQ(PaErrorText(14), "Device not found");
  // 11 and 13 lie between numbers that have a text, so gaps must be handled as well as numbers
  // past either end.
  for (int error : {11, 13, 15, 99, -1}) EXPECT_EQ(PaErrorText(error), "Undefined error") << error;
}

}  // namespace
}  // namespace vocilex
