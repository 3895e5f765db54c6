#pragma once
// End-to-end tests of VocilexServer as users meet it: registered with the private session bus,
// started by activation on the first call, fed through the private sound server. Every test
// gets a program folder of its own ($VOCILEX_HOME, passed to activated programs through the
// bus's activation environment) and stops the service it started.

#include <sys/types.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "audio/base/testing/eventually.h"
#include "audio/base/testing/temp_folder.h"

namespace vocilex::e2e {

using testing::Eventually;

inline constexpr int kRate = 44100;

// Runs a program with arguments and the program folder as $VOCILEX_HOME; returns its exit code
// (-1 when it did not end within timeoutMs and was killed).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& home,
               int timeoutMs = 20000, const std::vector<std::string>& extraEnvironment = {});

// Alive and not merely waiting to be reaped by the bus daemon that started it.
bool ProcessAlive(int pid);

// Starts the staged VocilexServer (or `program`) with arguments and the program folder; its pid,
// 0 on failure. A variable of extraEnvironment replaces the inherited one of its name.
pid_t StartServerProgram(const std::vector<std::string>& arguments, const std::string& home,
                         const std::vector<std::string>& extraEnvironment = {}, const std::string& program = {});
// Waits for a started program to end: its exit code, -1 when it did not exit normally, or
// kStillRunning after the time-out.
inline constexpr int kStillRunning = -2;
int WaitForExit(pid_t child, int timeoutMs);

// Runs the staged VocilexServer (or `program`) with arguments and the program folder; returns its
// exit code.
int RunServerProgram(const std::vector<std::string>& arguments, const std::string& home, int timeoutMs = 20000,
                     const std::vector<std::string>& extraEnvironment = {}, const std::string& program = {});

// A mono 16-bit 44100 Hz WAV file of a sine.
void WriteToneWav(const std::string& path, double frequency, double amplitude, int milliseconds);
// The same of sines one after another: frequency and milliseconds of each.
void WriteTonesWav(const std::string& path, const std::vector<std::pair<double, int>>& tones, double amplitude);

// Plays a sine into "Test Microphone Feed" (the test microphone) while recording "Vocilex
// Microphone"; returns the recording (mono, 44100 Hz).
std::vector<int16_t> RecordVirtualMicrophoneWhilePlaying(double frequency, double amplitude, int playMs, int recordMs);
// The same from another recording source of the sound server.
std::vector<int16_t> RecordWhilePlaying(const char* source, double frequency, double amplitude, int playMs,
                                        int recordMs);

// Records a source of the sound server for recordMs while `meanwhile` runs on this thread.
std::vector<int16_t> RecordDuring(const char* source, int recordMs, const std::function<void()>& meanwhile);

// Plays a sine into a sink of the sound server; returns once it has been heard.
void PlayTone(const char* sink, double frequency, double amplitude, int milliseconds);
// Plays a sine into a sink without a break for as long as `playing` stays true (in pieces of
// 100 ms: a multiple of 10 Hz joins them without a step).
void PlayToneWhile(const char* sink, double frequency, double amplitude, const std::atomic<bool>& playing);

// The samples of a mono 16-bit WAV file's data chunk; empty when there is none.
std::vector<int16_t> WavSamples(const std::string& wave);

// The amplitude (0..1 of full scale) of one frequency in samples[from, to).
double ToneAmplitude(const std::vector<int16_t>& samples, double frequency, size_t from, size_t to);

// A tone's level once it is steady: the loudest 100 ms of the recording.
double SteadyAmplitude(const std::vector<int16_t>& samples, double frequency);
// The level of a tone recorded from `source` while it plays into the test microphone, relative
// to what was played.
double GainTo(const char* source, double playedAmplitude);
// The gain of one mono capture of a stereo device of the sound server (its mixdown gain, which
// differs between servers).
double CaptureGain();
// The voice's gain through the service, in units of an unchanged voice, for a tone of that
// amplitude played into the test microphone: the virtual microphone's level over the test
// microphone's, both recorded the same way (the service mixes down to the microphone's level
// itself).
double VoiceGain(double playedAmplitude);

// Runs a program from PATH and waits for it; its exit code, or -1.
int RunCommand(std::vector<std::string> words, const std::vector<std::string>& extraEnvironment = {});
bool SoundServerAnswers();
// The recording side of the virtual card exists (the service creates it when it restarts).
bool VirtualMicrophoneListed();
// The tests run beside PipeWire's pulse server (scripts/with-test-servers.sh --pipewire).
bool UnderPipeWire();

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes config.ini (with the service log at its most detailed) and, when given,
  // voiceeffects.ini into the program folder. Call before the first call starts the service.
  void WriteConfig(const std::string& extraConfig, const std::string& voiceEffects = {});
  // Replaces the first occurrence of `text` in config.ini (as the GUI saves a changed setting).
  void EditConfig(const std::string& text, const std::string& replacement);
  // Sets a variable in the environment of the programs the bus starts from now on.
  void SetActivationEnvironment(const std::string& name, const std::string& value);
  // Copies a fixture plug-in into the program folder's Effects folder as <name>.so.
  void InstallEffect(const std::string& fixturePath, const std::string& name);

  // A call to org.vocilex.Server (which activates the service when it does not run).
  QDBusMessage Call(const QString& method, const QVariantList& arguments = {});
  QDBusMessage CallFrom(const QDBusConnection& connection, const QString& method, const QVariantList& arguments = {});
  // Process id of the service owning org.vocilex.Server; 0 when none.
  int ServicePid();
  // Sends SIGTERM and waits for the process to end; false when it did not end in time.
  bool StopService(int timeoutMs = 10000);
  std::string Log();

  testing::TempFolder home_;
  QDBusConnection client_{QString()};
};

}  // namespace vocilex::e2e
