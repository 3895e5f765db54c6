#pragma once
// End-to-end tests of VocilexServer as users meet it: registered with the private session bus,
// started by activation on the first call, fed through the private sound server. Every test
// gets a program folder of its own ($VOCILEX_HOME, passed to activated programs through the
// bus's activation environment) and stops the service it started.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/base/testing/temp_folder.h"

namespace vocilex::e2e {

inline constexpr int kRate = 44100;

// Runs the staged VocilexServer (or `program`) with arguments and the program folder; returns
// its exit code.
int RunServerProgram(const std::vector<std::string>& arguments, const std::string& home, int timeoutMs = 20000,
                     const std::vector<std::string>& extraEnvironment = {}, const std::string& program = {});

// A mono 16-bit 44100 Hz WAV file of a sine.
void WriteToneWav(const std::string& path, double frequency, double amplitude, int milliseconds);

// Plays a sine into "Test Microphone Feed" (the test microphone) while recording "Vocilex
// Microphone"; returns the recording (mono, 44100 Hz).
std::vector<int16_t> RecordVirtualMicrophoneWhilePlaying(double frequency, double amplitude, int playMs, int recordMs);
// The same from another recording source of the sound server.
std::vector<int16_t> RecordWhilePlaying(const char* source, double frequency, double amplitude, int playMs,
                                        int recordMs);

// Plays a sine into a sink of the sound server; returns once it has been heard.
void PlayTone(const char* sink, double frequency, double amplitude, int milliseconds);

// The samples of a mono 16-bit WAV file's data chunk; empty when there is none.
std::vector<int16_t> WavSamples(const std::string& wave);

// The amplitude (0..1 of full scale) of one frequency in samples[from, to).
double ToneAmplitude(const std::vector<int16_t>& samples, double frequency, size_t from, size_t to);

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes config.ini (with the service log at its most detailed) and, when given,
  // voiceeffects.ini into the program folder. Call before the first call starts the service.
  void WriteConfig(const std::string& extraConfig, const std::string& voiceEffects = {});
  // Copies a fixture plug-in into the program folder's Effects folder as <name>.so.
  void InstallEffect(const std::string& fixturePath, const std::string& name);

  // A call to org.vocilex.Server (which activates the service when it does not run).
  QDBusMessage Call(const QString& method, const QVariantList& arguments = {});
  QDBusMessage CallFrom(const QDBusConnection& connection, const QString& method,
                        const QVariantList& arguments = {});
  // Process id of the service owning org.vocilex.Server; 0 when none.
  int ServicePid();
  // Sends SIGTERM and waits for the process to end; false when it did not end in time.
  bool StopService(int timeoutMs = 10000);
  std::string Log();

  testing::TempFolder home_;
  QDBusConnection client_{QString()};
};

}  // namespace vocilex::e2e
