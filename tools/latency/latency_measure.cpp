/*
 * Times a click that circulates through virtual devices by recording the sink's monitor and
 * measuring the distance between click starts. MeasureLatency sets up in a fixed order: devices,
 * recorder, engine or pacat pipe, then the click. It waits for enough recording, stops the clients
 * and only then evaluates the samples. A failed step returns early with an error text, and the
 * local objects' destructors undo what was set up.
 */
#include "tools/latency/latency_measure.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "audio/engine/probe/loopback_engine.h"
#include "audio/engine/probe/monitor_recorder.h"
#include "audio/engine/probe/tone_feeder.h"
#include "platform/pulse/pulse_devices.h"

namespace vocilex::latency {
namespace {

constexpr uint32_t kRate = 44100;
constexpr int kClick = 20000;

// The two pacat of the pipe in a process group of their own, ended with it.
class Pipe {
 public:
  explicit Pipe(const LatencySettings& settings) {
    const std::string format = " --raw --format=s16le --rate=" + std::to_string(kRate) + " --channels=1";
    // With the default settings the recording side asks for 20 ms and the playing side for 20 + 40
    // = 60 ms.
    const std::string command =
        "pacat --record -d vocilex_latency_loop_microphone" + format + " --latency-msec=" +
        std::to_string(settings.bufferMs) + " | pacat --playback -d vocilex_latency_loop" + format +
        " --latency-msec=" + std::to_string(settings.bufferMs + settings.ringMinMs);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the shell the leader of a new group whose id is its own pid. Both pacat
    // inherit that group, so a signal to -pid_ reaches all three processes and not the calling
    // program.
    posix_spawnattr_setpgroup(&attr, 0);
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", nullptr, &attr, argv, environ) != 0) pid_ = 0;
    posix_spawnattr_destroy(&attr);
  }
  // Signal 0 only probes whether the group still exists. The wait is bounded at 200 rounds of 10
  // ms, about 2 seconds.
  ~Pipe() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    // The shell's children are not ours to wait for: wait until the group is gone.
    for (int i = 0; i < 200 && ::kill(-pid_, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
};

// The loop devices, unloaded again when the measurement ends.
class LoopDevices {
 public:
  LoopDevices() {
    // The sink must come first, because the remapped source names the sink's monitor as its
    // master.
    sink_ = pulse::LoadPulseModule(
        "module-null-sink",
        "sink_name=vocilex_latency_loop channels=1 sink_properties=\"device.description='Latency Loop'\"");
    source_ = pulse::LoadPulseModule("module-remap-source",
                                     "source_name=vocilex_latency_loop_microphone master=vocilex_latency_loop.monitor "
                                     "channels=1 source_properties=\"device.description='Latency Loop Microphone'\"");
  }
  ~LoopDevices() {
    if (source_ != PA_INVALID_INDEX) pulse::UnloadPulseModule(source_);
    if (sink_ != PA_INVALID_INDEX) pulse::UnloadPulseModule(sink_);
  }
  bool Loaded() const { return sink_ != PA_INVALID_INDEX && source_ != PA_INVALID_INDEX; }

 private:
  uint32_t sink_, source_;
};

// One click of three samples half a second in, silence otherwise.
void OneClick(int16_t* samples, uint32_t count, uint64_t block) {
  std::fill(samples, samples + count, 0);
  const uint64_t at = kRate / 2;
  for (uint32_t i = 0; i < count; ++i) {
    // The position counts from the start of the stream, so the click comes once and may straddle
    // two blocks. This needs the same count on every call: with 882 samples a block, position
    // 22050 is the first sample of block 25.
    const uint64_t n = block * count + i;
    if (n >= at && n < at + 3) samples[i] = kClick;
  }
}

// Start of every click: a sample above half the click after at least 10 ms below it.
std::vector<size_t> ClickStarts(const std::vector<int16_t>& samples, size_t count) {
  std::vector<size_t> starts;
  const size_t gap = kRate / 100;
  size_t quietSince = 0;
  for (size_t i = 0; i < count; ++i) {
    if (std::abs(static_cast<int>(samples[i])) > kClick / 2) {
      // quietSince is the index after the last loud sample. With a click at 1000 to 1002 it is
      // 1003, so a loud sample at 1010 belongs to the same click, while one at 3646 is more than
      // 441 samples later and starts a new one. The empty test accepts a click within the first 10
      // ms of the recording.
      if (i - quietSince >= gap || starts.empty()) starts.push_back(i);
      quietSince = i + 1;
    }
  }
  return starts;
}

}  // namespace

LatencyResult MeasureLatency(const LatencySettings& settings) {
  LatencyResult result;
  result.floorMs = settings.bufferMs + settings.ringMinMs;
  // Declared first and so destroyed last: on every return the recorder, engine, feeder and pipe go
  // before the modules they are connected to.
  LoopDevices devices;
  if (!devices.Loaded()) {
    result.error = "could not create the loop devices (is the sound server running?)";
    return result;
  }
  probe::MonitorRecorder recorder;
  probe::LoopbackEngine engine;
  probe::ToneFeeder click;
  // Recording starts before the click is played, so that the first start found is the click itself
  // and the first delay is a full pass.
  if (!recorder.Start("vocilex_latency_loop.monitor", kRate, kRate * (settings.seconds + 2))) {
    result.error = "could not record the loop";
    return result;
  }
  probe::LoopbackSettings loop;
  loop.microphone = "Latency Loop Microphone";
  loop.output = "Latency Loop";
  loop.rate = kRate;
  loop.bufferMs = settings.bufferMs;
  loop.bufferCount = settings.bufferCount;
  loop.ringMinMs = settings.ringMinMs;
  loop.ringMaxMs = settings.ringMaxMs;
  // The span is the same 2 * seconds + 2 as the deadline below: 3 seconds of 20 ms blocks give
  // 8000 / 20 + 1 = 401.
  loop.maxBlocks = (2 * settings.seconds + 2) * 1000 / settings.bufferMs + 1;  // every block of the run
  std::unique_ptr<Pipe> pipe;
  if (settings.pipe) {
    pipe = std::make_unique<Pipe>(settings);
    if (!pipe->Started()) {
      result.error = "could not start pacat";
      return result;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // both streams connected
  } else if (int error = engine.Start(loop); error != 0) {
    result.error = "could not start the engine (error " + std::to_string(error) + ")";
    return result;
  }
  if (!click.Start("vocilex_latency_loop", kRate, settings.bufferMs, OneClick)) {
    result.error = "could not play the click";
    return result;
  }
  // Bounds the wait if the recorder stalls: a 3 second measurement gives up after 8 seconds and
  // evaluates what it has.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2 * settings.seconds + 2);
  while (recorder.Count() < kRate * settings.seconds && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  click.Stop();
  if (!pipe) {
    result.underruns = engine.Output().GetUnderflows();
    for (size_t i = 0; i < std::min(engine.BlockCount(), engine.Blocks().size()); ++i) {
      // The condition adds 0 or 1, so a block that both failed and was dropped counts once.
      result.droppedBlocks += engine.Blocks()[i].result != 0 || engine.Blocks()[i].action == kRingDrop;
    }
    engine.Stop();
  }
  pipe.reset();
  recorder.Stop();

  const std::vector<size_t> starts = ClickStarts(recorder.Samples(), recorder.Count());
  // Each start is compared with the one before, so n starts give n - 1 delays: starts at 1000 and
  // 3646 are 2646 samples apart, which is 60 ms. No start or a single one leaves the list empty,
  // and the check below then keeps the mean from dividing by zero.
  for (size_t i = 1; i < starts.size(); ++i) {
    result.delaysMs.push_back(static_cast<double>(starts[i] - starts[i - 1]) * 1000.0 / kRate);
  }
  if (result.delaysMs.empty()) {
    result.error = "the click did not come back through the engine";
    return result;
  }
  result.meanMs = std::accumulate(result.delaysMs.begin(), result.delaysMs.end(), 0.0) / result.delaysMs.size();
  result.minMs = *std::min_element(result.delaysMs.begin(), result.delaysMs.end());
  result.maxMs = *std::max_element(result.delaysMs.begin(), result.delaysMs.end());
  result.ok = true;
  return result;
}

}  // namespace vocilex::latency
