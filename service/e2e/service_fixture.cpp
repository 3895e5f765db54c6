/*
 * Starts the server program, drives it over D-Bus and measures what its virtual microphone
 * delivers. Child processes are spawned with a built environment and polled until they end. Audio
 * checks play a generated sine through PulseAudio's simple API, record at the same time, and turn
 * the recording into one number with a single-frequency filter. The gain helpers stack on that
 * filter: ToneAmplitude feeds SteadyAmplitude, then GainTo, then VoiceGain. The test class shares
 * one program folder and one bus connection between its methods, and its configuration has to be
 * written before the first bus call activates the service.
 */
#include "service/e2e/service_fixture.h"

#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QVariantMap>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace vocilex::e2e {
namespace {

using namespace std::chrono_literals;

std::string ServerProgram() { return std::string(VOCILEX_STAGE_DIR) + "/VocilexServer"; }

// Writes the lowest byte first, whatever the host's own order: 44100 (0xAC44) in 4 bytes becomes
// 44 AC 00 00.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The phase starts at zero, and amplitude is a share of full scale that must stay within 0..1 to
// fit 16 bits: 0.3 peaks at about 9830.
std::vector<int16_t> Sine(double frequency, double amplitude, int milliseconds) {
  // Widened before multiplying because a minute of sound, 44100 * 60000, exceeds a 32-bit int.
  std::vector<int16_t> samples(static_cast<size_t>(kRate) * milliseconds / 1000);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(std::lround(32767.0 * amplitude * std::sin(2 * M_PI * frequency * i / kRate)));
  }
  return samples;
}

// Opens a mono 16-bit stream on the default sound server. The result is null on failure; otherwise
// the caller frees it with pa_simple_free.
pa_simple* OpenSimple(pa_stream_direction_t direction, const char* device) {
  const pa_sample_spec spec = {PA_SAMPLE_S16LE, kRate, 1};
  pa_buffer_attr attributes;
  // All bits set makes each field (uint32_t)-1, which PulseAudio takes as "choose the default";
  // only the fragment size below is then set by hand.
  std::memset(&attributes, 0xFF, sizeof attributes);
  attributes.fragsize = kRate * 2 / 50;  // 20 ms pieces keep the recording's timing close
  int error = 0;
  return pa_simple_new(nullptr, "vocilex-e2e", direction, device, "e2e", &spec, nullptr, &attributes, &error);
}

}  // namespace

bool ProcessAlive(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself hold spaces or a ')', so the state
  // letter is found from the last one: in "12 (a) b) S 1" it is the S. A process that is gone has
  // no such file, which leaves the text empty and the answer false.
  const size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

pid_t StartServerProgram(const std::vector<std::string>& arguments, const std::string& home,
                         const std::vector<std::string>& extraEnvironment, const std::string& program) {
  std::vector<std::string> words = {program.empty() ? ServerProgram() : program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The pointers refer into the strings of words, so that vector must stay unchanged until the
  // spawn.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Variables given replace the inherited ones of the same name (a program sees the first).
  std::vector<std::string> environment = {"VOCILEX_HOME=" + home};
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  // A fixed copy to compare with, since the loop below appends to environment and may move its
  // elements.
  const std::vector<std::string> given = environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view inherited(*entry);
    // The '=' is kept in the name so that VOCILEX_HOME= does not also match a longer name that
    // begins the same way. An entry without '=' gives an empty name, which matches every given
    // one, and is left out.
    const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
    if (std::none_of(given.begin(), given.end(), [&](const std::string& set) { return set.starts_with(name); }))
      environment.emplace_back(inherited);
  }
  // Built only once environment is complete, because a growing vector would leave these pointers
  // dangling.
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  // The path is used as it is, without a search of PATH. Failure comes back as an error number,
  // and 0 can stand for it because no child has that pid.
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return 0;
  return child;
}

// Works only for children of this process; a service started by the bus daemon is watched with
// ProcessAlive instead.
int WaitForExit(pid_t child, int timeoutMs) {
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child runs. Only the sleeps are counted, so the real
  // wait can last somewhat longer than timeoutMs.
  for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; waited += 20) {
    // The child is neither ended nor reaped here; that stays with the caller, as RunServerProgram
    // does it.
    if (waited > timeoutMs) return kStillRunning;
    std::this_thread::sleep_for(20ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunServerProgram(const std::vector<std::string>& arguments, const std::string& home, int timeoutMs,
                     const std::vector<std::string>& extraEnvironment, const std::string& program) {
  const pid_t child = StartServerProgram(arguments, home, extraEnvironment, program);
  if (child <= 0) return -1;
  const int exitCode = WaitForExit(child, timeoutMs);
  // After the time-out the child is killed and then waited for without a limit, which SIGKILL
  // keeps short and which leaves no zombie behind.
  if (exitCode != kStillRunning) return exitCode;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return -1;
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& home,
               int timeoutMs, const std::vector<std::string>& extraEnvironment) {
  return RunServerProgram(arguments, home, timeoutMs, extraEnvironment, program);
}

void WriteToneWav(const std::string& path, double frequency, double amplitude, int milliseconds) {
  WriteTonesWav(path, {{frequency, milliseconds}}, amplitude);
}

// Each tone starts again at phase zero, so tones that do not end on a whole cycle meet with a
// small step.
void WriteTonesWav(const std::string& path, const std::vector<std::pair<double, int>>& tones, double amplitude) {
  std::vector<int16_t> samples;
  for (const auto& [frequency, milliseconds] : tones) {
    const std::vector<int16_t> tone = Sine(frequency, amplitude, milliseconds);
    samples.insert(samples.end(), tone.begin(), tone.end());
  }
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string file = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of header remain, plus the samples. A
  // 100 ms tone has 4410 samples, so 8820 data bytes and 8856 here.
  PutLittleEndian(file, 36 + dataBytes, 4);
  file += "WAVEfmt ";
  PutLittleEndian(file, 16, 4);
  PutLittleEndian(file, 1, 2);  // PCM
  PutLittleEndian(file, 1, 2);  // mono
  PutLittleEndian(file, kRate, 4);
  // Bytes per second, then bytes per frame, then bits per sample; the three must agree with the
  // mono 16-bit format above.
  PutLittleEndian(file, kRate * 2, 4);
  PutLittleEndian(file, 2, 2);
  PutLittleEndian(file, 16, 2);
  file += "data";
  PutLittleEndian(file, dataBytes, 4);
  file.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
  // The temporary stream is flushed and closed at the end of the statement, so a program started
  // next finds the whole file.
  std::ofstream(path, std::ios::binary) << file;
}

std::vector<int16_t> RecordVirtualMicrophoneWhilePlaying(double frequency, double amplitude, int playMs, int recordMs) {
  return RecordWhilePlaying("vocilex_microphone_input", frequency, amplitude, playMs, recordMs);
}

std::vector<int16_t> RecordWhilePlaying(const char* source, double frequency, double amplitude, int playMs,
                                        int recordMs) {
  std::vector<int16_t> recorded(static_cast<size_t>(kRate) * recordMs / 1000);
  // The recorder opens before the player so that the start of the tone is not missed; the
  // recording may therefore begin with silence.
  pa_simple* recorder = OpenSimple(PA_STREAM_RECORD, source);
  pa_simple* player = OpenSimple(PA_STREAM_PLAYBACK, "test_microphone_feed");
  // A fatal assertion needs a function returning void, so this one reports the failure and the
  // code below returns an empty recording.
  EXPECT_TRUE(recorder && player) << "the private sound server or the virtual card is missing";
  if (!recorder || !player) {
    if (recorder) pa_simple_free(recorder);
    if (player) pa_simple_free(player);
    return {};
  }
  // Reading and writing both block, so the playback gets its own thread. Draining waits until the
  // server has played what was written.
  std::thread playing([&] {
    const std::vector<int16_t> tone = Sine(frequency, amplitude, playMs);
    int error = 0;
    pa_simple_write(player, tone.data(), tone.size() * 2, &error);
    pa_simple_drain(player, &error);
  });
  int error = 0;
  pa_simple_read(recorder, recorded.data(), recorded.size() * 2, &error);
  // The thread uses player until it ends, so it must be joined before the stream is freed. With
  // playMs above recordMs the call lasts until the playback is over.
  playing.join();
  pa_simple_free(player);
  pa_simple_free(recorder);
  return recorded;
}

std::vector<int16_t> RecordDuring(const char* source, int recordMs, const std::function<void()>& meanwhile) {
  std::vector<int16_t> recorded(static_cast<size_t>(kRate) * recordMs / 1000);
  pa_simple* recorder = OpenSimple(PA_STREAM_RECORD, source);
  EXPECT_TRUE(recorder) << "cannot record " << source;
  if (!recorder) return {};
  // The stream is already open when this thread starts, and the read ends after recordMs of sound.
  // Whatever meanwhile does later than that is not in the recording, though the call still waits
  // for it.
  std::thread recording([&] {
    int error = 0;
    pa_simple_read(recorder, recorded.data(), recorded.size() * 2, &error);
  });
  meanwhile();
  recording.join();
  pa_simple_free(recorder);
  return recorded;
}

void PlayTone(const char* sink, double frequency, double amplitude, int milliseconds) {
  pa_simple* player = OpenSimple(PA_STREAM_PLAYBACK, sink);
  ASSERT_TRUE(player) << "cannot play into " << sink;
  const std::vector<int16_t> tone = Sine(frequency, amplitude, milliseconds);
  int error = 0;
  pa_simple_write(player, tone.data(), tone.size() * 2, &error);
  pa_simple_drain(player, &error);
  pa_simple_free(player);
}

void PlayToneWhile(const char* sink, double frequency, double amplitude, const std::atomic<bool>& playing) {
  pa_simple* player = OpenSimple(PA_STREAM_PLAYBACK, sink);
  ASSERT_TRUE(player) << "cannot play into " << sink;
  // 100 ms hold 4410 samples, exactly 44 cycles of a 440 Hz tone, so the end of one piece runs on
  // into the start of the next.
  const std::vector<int16_t> piece = Sine(frequency, amplitude, 100);
  int error = 0;
  // The write blocks while the server's buffer is full, which paces the loop. The flag is read
  // between pieces and has to be cleared by another thread; a failed write ends the loop too.
  while (playing && pa_simple_write(player, piece.data(), piece.size() * 2, &error) == 0) {
  }
  pa_simple_drain(player, &error);
  pa_simple_free(player);
}

std::vector<int16_t> WavSamples(const std::string& wave) {
  // The chunks start after "RIFF", the 4-byte size and "WAVE", none of which is checked.
  size_t position = 12;
  while (position + 8 <= wave.size()) {
    uint32_t size = 0;
    std::memcpy(&size, wave.data() + position + 4, 4);
    if (wave.compare(position, 4, "data") == 0) {
      // A data size larger than what is left, as in a file cut short, yields the samples that are
      // present.
      const size_t bytes = std::min<size_t>(size, wave.size() - position - 8);
      std::vector<int16_t> samples(bytes / 2);
      std::memcpy(samples.data(), wave.data() + position + 8, samples.size() * 2);
      return samples;
    }
    // Chunks are padded to an even length: one of 5 bytes moves the position by 14.
    position += 8 + size + (size & 1);
  }
  return {};
}

double ToneAmplitude(const std::vector<int16_t>& samples, double frequency, size_t from, size_t to) {
  // A range beyond the recording is shortened to it, and an empty one counts as silence, which
  // also avoids a division by zero below.
  to = std::min(to, samples.size());
  if (from >= to) return 0;
  // Goertzel: the one DFT bin of the frequency, scaled to a sine's peak amplitude.
  const double coefficient = 2 * std::cos(2 * M_PI * frequency / kRate);
  double previous = 0, beforePrevious = 0;
  for (size_t i = from; i < to; ++i) {
    const double current = samples[i] / 32768.0 + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
  // A sine of amplitude A over N samples gives a magnitude of A * N / 2, hence the factor 2 / N:
  // 661.5 over 4410 samples is 0.3. Rounding can push the power of near silence just below zero,
  // which the square root must not see.
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(to - from);
}

// The order matters: the activation environment is set over client_, so the connection comes
// first, and the configuration, registration and $VOCILEX_HOME must all be in place before a
// test's first call starts the service.
void ServiceTest::SetUp() {
  client_ = testing::OpenBusConnection();
  ASSERT_TRUE(client_.isConnected());
  std::filesystem::create_directories(home_.File("emoticsounds"));
  std::filesystem::create_directories(home_.File("backsounds"));
  WriteConfig("");
  ASSERT_EQ(RunServerProgram({"/RegServer"}, home_.Path()), 0);
  SetActivationEnvironment("VOCILEX_HOME", home_.Path());
}

void ServiceTest::SetActivationEnvironment(const std::string& name, const std::string& value) {
  QDBusMessage update = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
  // Qt can only marshal the map as a D-Bus dictionary of strings once its type is registered, so
  // this precedes the call.
  qDBusRegisterMetaType<QMap<QString, QString>>();
  QMap<QString, QString> environment;
  environment.insert(QString::fromStdString(name), QString::fromStdString(value));
  update << QVariant::fromValue(environment);
  ASSERT_EQ(client_.call(update).type(), QDBusMessage::ReplyMessage);
}

// Stopping the service asks the bus for its pid, so the connection is closed last. The checks are
// non-fatal so that a failed stop still unregisters the server and closes the connection.
void ServiceTest::TearDown() {
  EXPECT_TRUE(StopService());
  EXPECT_EQ(RunServerProgram({"/UnregServer"}, home_.Path()), 0);
  testing::CloseBusConnection(client_);
}

// Rewrites config.ini as a whole, dropping earlier edits. The extra text follows the [monitors]
// section, so it should open with a section of its own. Without voiceEffects an existing
// voiceeffects.ini stays as it is.
void ServiceTest::WriteConfig(const std::string& extraConfig, const std::string& voiceEffects) {
  std::ofstream(home_.File("config.ini"))
      << "[sys]\nlogLevelSrv=4\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n"
      << "[monitors]\nmonitorOn=0\n"
      << extraConfig;
  if (!voiceEffects.empty()) std::ofstream(home_.File("voiceeffects.ini")) << voiceEffects;
}

void ServiceTest::EditConfig(const std::string& text, const std::string& replacement) {
  std::ifstream in(home_.File("config.ini"));
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t at = content.find(text);
  // Fails the test when the text is absent, since it would otherwise go on with an unchanged
  // configuration.
  ASSERT_NE(at, std::string::npos) << text;
  content.replace(at, text.size(), replacement);
  std::ofstream(home_.File("config.ini"), std::ios::trunc) << content;
}

void ServiceTest::InstallEffect(const std::string& fixturePath, const std::string& name) {
  std::filesystem::create_directories(home_.File("Effects"));
  std::filesystem::copy_file(fixturePath, home_.File("Effects/" + name + ".so"),
                             std::filesystem::copy_options::overwrite_existing);
}

QDBusMessage ServiceTest::Call(const QString& method, const QVariantList& arguments) {
  return CallFrom(client_, method, arguments);
}

QDBusMessage ServiceTest::CallFrom(const QDBusConnection& connection, const QString& method,
                                   const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kServerBusName), QLatin1String(kControlObjectPath),
                                                     QLatin1String(kControlInterface), method);
  call.setArguments(arguments);
  // The wait of up to 20 seconds includes the service's start when the call activates it. A
  // failure or time-out comes back as an error message, which is why tests compare the type with
  // ReplyMessage.
  return connection.call(call, QDBus::BlockWithGui, 20000);
}

// Asks the bus daemon, not the service, so it does not activate one.
int ServiceTest::ServicePid() {
  const QDBusReply<uint> pid = client_.interface()->servicePid(QLatin1String(kServerBusName));
  return pid.isValid() ? static_cast<int>(pid.value()) : 0;
}

bool ServiceTest::StopService(int timeoutMs) {
  const int pid = ServicePid();
  if (pid <= 0) return true;
  ::kill(pid, SIGTERM);
  // Both loops below share this count, so ending the process and losing the bus name together have
  // to fit into timeoutMs.
  int waited = 0;
  for (; ProcessAlive(pid); waited += 20) {
    if (waited >= timeoutMs) {
      ::kill(pid, SIGKILL);
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  // The bus learns of the ended connection in its own time: until then it still routes calls to
  // the name there, and the next call would meet a recipient that leaves without replying.
  for (; ServicePid() == pid; waited += 20) {
    if (waited >= timeoutMs) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::string ServiceTest::Log() { return testing::ReadWholeFile(home_.File("vcx_srv.log")); }

// A tone's level once it is steady: the loudest 100 ms of the recording, which leaves out the
// moments before the tone arrives (sound servers differ in latency, most on their first stream).
double SteadyAmplitude(const std::vector<int16_t>& samples, double frequency) {
  double loudest = 0;
  // Windows of 4410 samples start every 2205, so a tone steady for 150 ms fills at least one of
  // them completely. A recording shorter than 100 ms gives 0.
  for (size_t from = 0; from + kRate / 10 <= samples.size(); from += kRate / 20) {
    loudest = std::max(loudest, ToneAmplitude(samples, frequency, from, from + kRate / 10));
  }
  return loudest;
}

// The level of a tone recorded from `source` while it plays into the test microphone, relative
// to what was played.
double GainTo(const char* source, double playedAmplitude) {
  // Recording 200 ms longer than the tone leaves room for latency. Dividing by the played
  // amplitude, which must not be 0, makes results for different levels comparable: 0.21 recorded
  // for 0.3 played is 0.7.
  return SteadyAmplitude(RecordWhilePlaying(source, 440, playedAmplitude, 1500, 1700), 440) / playedAmplitude;
}

// The voice's gain through the service, in units of an unchanged voice. The tone crosses two
// mono captures of stereo devices (the service's of the test microphone, ours of the virtual
// one); sound servers mix stereo down differently (PipeWire keeps the power, not the level), so
// an unchanged voice arrives with the square of one capture's gain.
double CaptureGain() {
  // Measured on the first call and kept for the rest of the process, so the sound server must be
  // running by then. It records the test microphone directly, without the service.
  static const double capture = GainTo("test_microphone", 0.3);
  return capture;
}

// With a capture gain of 0.7, a voice that also arrives at 0.7 of its played level gives 1.
double VoiceGain(double playedAmplitude) { return GainTo("vocilex_microphone_input", playedAmplitude) / CaptureGain(); }

// Takes the words by value because argv needs writable strings. Unlike RunServerProgram it has no
// time-out and blocks until the program ends.
int RunCommand(std::vector<std::string> words, const std::vector<std::string>& extraEnvironment) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait before the child has ended, so it is then repeated.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SoundServerAnswers() { return RunCommand({"pactl", "info"}) == 0; }

// pactl fails for a source the server does not know, so its exit code tells whether the source
// exists.
bool VirtualMicrophoneListed() { return RunCommand({"pactl", "get-source-volume", "vocilex_microphone_input"}) == 0; }

bool UnderPipeWire() {
  // Null when the variable is not set, which counts as not running under PipeWire.
  const char* server = std::getenv("VOCILEX_TEST_SOUND_SERVER");
  return server && std::string(server) == "pipewire";
}

}  // namespace vocilex::e2e
