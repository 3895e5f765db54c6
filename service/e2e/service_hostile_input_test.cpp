// The service under what a hostile or careless environment hands it: files changed under it,
// oversized bus messages, impossible stored values. The voice must go on and the service must
// stay in reach.

#include <unistd.h>

#include <QDBusMessage>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/dbus/bus_names.h"
#include "service/e2e/service_fixture.h"

namespace vocilex::e2e {
namespace {

using namespace std::chrono_literals;

bool VoiceHeard() {
  return Eventually([] { return VoiceGain(0.3) > 0.6; }, 20s);
}

// What the service's ring log (config.ini [sys] logRings=1) tells of the virtual microphone's
// playback, one line per block, after the first `skipped` blocks: how many blocks there were
// and how many of them ring control lengthened, shortened or dropped.
struct RingControlCount {
  size_t blocks = 0;
  size_t changed = 0;
};

RingControlCount CountVirtualRingControl(const std::string& ringLog, size_t skipped) {
  std::ifstream file(ringLog);
  RingControlCount count;
  std::string line;
  for (size_t number = 0; std::getline(file, line); ++number) {
    if (number < 2 + skipped) continue;  // the two header lines, then the start
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
    if (fields.size() < 11) continue;
    ++count.blocks;
    if (!fields[10].empty()) ++count.changed;  // "+", "-" or "force"
  }
  return count;
}

TEST_F(ServiceTest, ASoundFileTruncatedWhileItPlaysLeavesTheServiceAndTheVoiceRunning) {
  const std::string rain = home_.File("backsounds/Rain.wav");
  WriteToneWav(rain, 880, 0.3, 60000);
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("BackSelect"), {0u, QStringLiteral("Rain.wav")}).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("BackSetActive"), {0}).type(), QDBusMessage::ReplyMessage);
  const int pid = ServicePid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::truncate(rain.c_str(), 100), 0);

  // Mixing reaches the lost part of the file within the first seconds.
  EXPECT_TRUE(VoiceHeard()) << Log();
  EXPECT_TRUE(ProcessAlive(pid)) << Log();
  EXPECT_EQ(ServicePid(), pid);
  // The sound read before the change plays on.
  const std::vector<int16_t> recorded = RecordVirtualMicrophoneWhilePlaying(440, 0.3, 1500, 1700);
  EXPECT_GT(SteadyAmplitude(recorded, 880), 0.1 * CaptureGain());
}

TEST_F(ServiceTest, StoredParameterValuesAboveOneArePassedAndNoNumberOrAbsurdOnesStillLetTheVoiceThrough) {
  InstallEffect(VST_GAIN_FIXTURE, "Gain");
  // The gain fixture multiplies by twice its parameter and loads at 0.5 (unchanged voice).
  WriteConfig("[effects]\neff_0=NoNumber\n",
              "[sys]\nnumEffects=6\n"
              "[veff_0]\nname=NoNumber\n[veff_0_effect]\nvst=Gain\nnumParams=1\nparam_0=nan\n"
              "[veff_1]\nname=Two\n[veff_1_effect]\nvst=Gain\nnumParams=1\nparam_0=2\n"
              "[veff_2]\nname=Huge\n[veff_2_effect]\nvst=Gain\nnumParams=1\nparam_0=1e30\n"
              "[veff_3]\nname=Junk\n[veff_3_effect]\nvst=Gain\nnumParams=1\nparam_0=junk\n"
              "[veff_4]\nname=Empty\n[veff_4_effect]\nvst=Gain\nnumParams=1\nparam_0=\n"
              "[veff_5]\nname=Comma\n[veff_5_effect]\nvst=Gain\nnumParams=1\nparam_0=0,5\n");
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("EffectSetActive"), {0}).type(), QDBusMessage::ReplyMessage);
  EXPECT_NEAR(VoiceGain(0.2), 1.0, 0.2) << Log();
  // Activated again, the effect is still listed once.
  ASSERT_EQ(Call(QStringLiteral("EffectSetActive"), {0}).type(), QDBusMessage::ReplyMessage);

  // A value above 1 is the plug-in's own business: it gets it as stored.
  ASSERT_EQ(Call(QStringLiteral("EffectSelect"), {0u, QStringLiteral("Two")}).type(), QDBusMessage::ReplyMessage);
  EXPECT_NEAR(VoiceGain(0.1), 4.0, 0.8) << Log();

  // Far beyond any range, like a value that is no number: the plug-in keeps the value it loaded
  // with (an unchanged voice), not the bound (a gain of 131072 at full scale).
  ASSERT_EQ(Call(QStringLiteral("EffectSelect"), {0u, QStringLiteral("Huge")}).type(), QDBusMessage::ReplyMessage);
  EXPECT_NEAR(VoiceGain(0.2), 1.0, 0.2) << Log();

  // Text that is no number reads as 0, as a missing value does; the user is told all the same.
  for (const QString& name : {QStringLiteral("Junk"), QStringLiteral("Empty"), QStringLiteral("Comma")}) {
    ASSERT_EQ(Call(QStringLiteral("EffectSelect"), {0u, name}).type(), QDBusMessage::ReplyMessage);
  }
  EXPECT_LT(VoiceGain(0.2), 0.2) << "\"0,5\" is read as 0, not as 0.5";

  const QStringList errors = Call(QStringLiteral("SrvGetErrors")).arguments().value(0).toStringList();
  const std::string all = errors.join(QLatin1Char('|')).toStdString();
  for (const char* name : {"NoNumber", "Huge", "Junk", "Empty", "Comma"}) {
    EXPECT_EQ(errors.filter(QStringLiteral("\"%1\"").arg(QLatin1String(name))).size(), 1) << name << ": " << all;
  }
  EXPECT_TRUE(errors.filter(QStringLiteral("\"Two\"")).isEmpty()) << all;
}

// Values the service cannot run give working ones. A ring minimum above the ring maximum
// leaves ring control no length to keep (it would change nearly every block for good): the
// default pair is used, and the voice's queue stays steady.
TEST_F(ServiceTest, ImpossibleStreamSettingsGiveWorkingOnesAndASteadyQueue) {
  const char* rows[] = {
      "[stream]\nbuffSizeMs=0\nbuffsN=65535\n",
      "[stream]\nringMinMs=65535\nringMaxMs=0\n",
      "[stream]\nringMinMs=200\nringMaxMs=100\n",
  };
  const std::string ringLog = home_.File("rings_0.csv");
  for (const char* row : rows) {
    WriteConfig(row);
    EditConfig("[sys]\n", "[sys]\nlogRings=1\n");
    std::filesystem::remove(ringLog);
    // Ring control works while a client is connected.
    ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(VoiceHeard()) << row << Log();
    EXPECT_NE(Log().find("cannot be run;"), std::string::npos) << row;
    RecordVirtualMicrophoneWhilePlaying(440, 0.3, 2000, 2000);
    // A queue kept between its limits leaves most blocks alone (on a loaded machine about one
    // in five is changed); a minimum above the maximum changes nearly every one.
    const RingControlCount count = CountVirtualRingControl(ringLog, 50);
    EXPECT_GT(count.blocks, 50u) << row;
    EXPECT_LT(count.changed, count.blocks / 2) << row << " of " << count.blocks;
    ASSERT_TRUE(StopService());
  }
}

// Lengths and counts written as no whole number of 0 or more take their defaults, and the log
// names them as the user wrote them: a sign would otherwise wrap to a length of a second.
TEST_F(ServiceTest, StreamValuesThatAreNoWholeNumberTakeTheirDefaultsNamedAsWritten) {
  WriteConfig("[stream]\nbuffSizeMs=-20\nbuffsN=junk\nringMinMs=-40\nringMaxMs=6e1\n");
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(VoiceHeard()) << Log();
  const std::string log = Log();
  for (const char* written : {"buffSizeMs=-20 ", "buffsN=junk ", "ringMinMs=-40 ", "ringMaxMs=6e1 "}) {
    EXPECT_NE(log.find(std::string("[stream] ") + written + "is no whole number"), std::string::npos) << written;
  }
  EXPECT_EQ(log.find("cannot be run"), std::string::npos) << "only the defaults are used";
}

// Blocks and counts inside the working ranges that hold less than PulseAudio waits for before it
// plays a stream: the playback never started and the virtual microphone stayed silent. The
// count is raised and the error list says so; PipeWire plays them as they are.
TEST_F(ServiceTest, StreamBuffersTooSmallForTheSoundServerAreRaisedAndTheVoiceIsHeard) {
  const std::pair<int, int> pairs[] = {{5, 2}, {8, 2}, {5, 3}, {6, 2}};
  for (const auto& [size, count] : pairs) {
    const std::string row = "buffSizeMs=" + std::to_string(size) + " with buffsN=" + std::to_string(count);
    WriteConfig("[stream]\nbuffSizeMs=" + std::to_string(size) + "\nbuffsN=" + std::to_string(count) + "\n");
    ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(VoiceHeard()) << row;
    const QStringList errors = Call(QStringLiteral("SrvGetErrors")).arguments().value(0).toStringList();
    const std::string all = errors.join(QLatin1Char('|')).toStdString();
    if (UnderPipeWire()) {
      EXPECT_TRUE(errors.isEmpty()) << all;
    } else {
      EXPECT_NE(all.find(row + " cannot carry the voice"), std::string::npos) << all;
    }
    ASSERT_TRUE(StopService());
  }
}

}  // namespace
}  // namespace vocilex::e2e
