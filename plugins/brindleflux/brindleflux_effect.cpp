/*
 * Keeps the effect's state and answers the host's calls on it. Parameter values live twice, as
 * atomics in live_ and in the current program of bank_, and setParameter writes both. setProgram
 * replays a stored program through setParameter and then brings in its wave file or silence;
 * setChunk ends in setProgram so that restored data takes the same path. Sources and
 * rate-dependent state are built as new objects and handed over with Publish, not altered in
 * place.
 */
#include "plugins/brindleflux/brindleflux_effect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/vst/aeff_editor.h"
#include "plugins/brindleflux/brindleflux_editor.h"
#include "plugins/support/common/program_name.h"
#include "plugins/support/common/unit_value.h"

namespace brindleflux {

using plugincommon::ClampUnit;

namespace {

constexpr char kEffectName[] = "brindleflux";
constexpr char kProductString[] = "brindleflux";
constexpr char kVendorString[] = "Orvalis Plugs";
constexpr VstInt32 kVendorVersion = 106;
// The path a program holds when it plays no wave file.
constexpr char kNoWaveFile[] = " ";
constexpr float kFallbackTempo = 120;
constexpr float kFallbackSampleRate = 44100;
constexpr float kLowestSampleRate = 11025;
// Latency reported to hosts for delay compensation.
constexpr VstInt32 kInitialDelay = 9;

// Copies text into a fixed field, cut to fit and always terminated.
void CopyField(char* field, std::size_t size, const char* text) {
  // strncpy fills the rest of the field with zeros, so no tail of a longer old text stays behind
  // in the saved program.
  std::strncpy(field, text, size - 1);
  field[size - 1] = 0;
}

// The host's tempo, or 120 BPM when it tells none.
float HostTempo(VstInt32 tempo_times_10000) {
  // The host counts in ten-thousandths of a BPM: 1200000 gives 120.
  const float tempo = static_cast<float>(tempo_times_10000) * 0.0001f;
  return tempo > 0 ? tempo : kFallbackTempo;
}

}  // namespace

BrindlefluxEffect::BrindlefluxEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams),
      wave_source_(std::make_unique<BrindlefluxTableOsc>(kSilentSourceLength)),
      resume_set_(std::make_unique<BrindlefluxResumeSet>(kFallbackSampleRate, kFallbackTempo)) {
  // Must come before the loop: setProgram looks at the first character of the path, and the blank
  // keeps it from trying to read a file.
  for (BrindlefluxProgram& program : bank_) CopyField(program.path, sizeof program.path, kNoWaveFile);

  // Counts down so that program 0 is the current one at the end. setProgram(k) comes first because
  // the calls after it write into whichever program is current.
  for (int k = kNumPrograms - 1; k >= 0; --k) {
    setProgram(k);
    for (int i = 0; i < kNumParams; ++i) setParameter(i, kFactoryValues[k][i]);
    CopyField(Current().path, sizeof Current().path, kNoWaveFile);
    setProgramName(const_cast<char*>(kFactoryNames[k]));
  }
  last_osc_value_ = Live(kOscFreq);
  osc_hertz_ = last_osc_value_ * 2000;

  hasVu(false);
  setNumInputs(2);
  setNumOutputs(2);
  canMono(true);
  canProcessReplacing(true);
  isSynth(false);
  setUniqueID(VstFourCharCode('B', 'F', 'X', '0'));
  setInitialDelay(kInitialDelay);
  // Makes the host save and restore through getChunk and setChunk.
  programsAreChunks(true);
  new BrindlefluxEditor(this);  // registers itself; the base class deletes it
}

BrindlefluxEffect::~BrindlefluxEffect() = default;

// An index out of range stores nothing. Both copies must change together: getParameter answers
// from live_, while chunks and setProgram read the program.
void BrindlefluxEffect::setParameter(VstInt32 index, float value) {
  if (index >= 0 && index < kNumParams) {
    value = ClampUnit(value);
    live_[index].store(value, std::memory_order_relaxed);
    Current().values[index] = value;
  }
  // The editor only marks the index (any thread); its controls follow at its next idle.
  if (editor != nullptr) static_cast<BrindlefluxEditor*>(editor)->setParameter(index, value);
}

float BrindlefluxEffect::getParameter(VstInt32 index) { return index >= 0 && index < kNumParams ? Live(index) : 0.0f; }

void BrindlefluxEffect::setParameterAutomated(VstInt32 index, float value) {
  // This index is a command, not a parameter: it loads the path already stored by SetWaveFileName,
  // and its value is ignored.
  if (index != kWaveReloadRequest) {
    AudioEffectX::setParameterAutomated(index, value);
    return;
  }
  suspend();
  LoadWaveFile();
  resume();
}

// On failure silence replaces the previous source, so the old file does not play on under a new
// name. The stored path is left alone; setProgram decides whether to blank it.
bool BrindlefluxEffect::LoadWaveFile() {
  std::optional<std::vector<float>> samples =
      reader_.Read(Current().path, sample_rate_.load(std::memory_order_relaxed));
  if (!samples) {
    UseSilentSource();
    return false;
  }
  wave_source_.Publish(std::make_unique<BrindlefluxTableOsc>(std::move(*samples)));
  return true;
}

void BrindlefluxEffect::UseSilentSource() {
  wave_source_.Publish(std::make_unique<BrindlefluxTableOsc>(kSilentSourceLength));
}

bool BrindlefluxEffect::SetWaveFileName(const char* path) {
  // A path needs room for its closing zero, so one as long as the field is refused, not cut.
  // Success only stores the name; loading is a separate step.
  if (path == nullptr || std::strlen(path) >= sizeof Current().path) return false;
  CopyField(Current().path, sizeof Current().path, path);
  return true;
}

const char* BrindlefluxEffect::GetWaveFileName() const { return Current().path; }

void BrindlefluxEffect::ResetSources() { reset_sources_requested_.store(true, std::memory_order_release); }

void BrindlefluxEffect::resume() {
  wantEvents(1);
  float rate = getSampleRate();
  // Written as a negation so that NaN also falls back. The bound itself is excluded: exactly 11025
  // becomes 44100.
  if (!(rate > kLowestSampleRate)) rate = kFallbackSampleRate;
  sample_rate_.store(rate, std::memory_order_relaxed);
  const float tempo = HostTempo(tempoAt(0));
  tempo_.store(tempo, std::memory_order_relaxed);
  resume_set_.Publish(std::make_unique<BrindlefluxResumeSet>(rate, tempo));
}

// Does nothing, so the suspend() calls before a load stop nothing here; the work is in resume().
void BrindlefluxEffect::suspend() {}

void BrindlefluxEffect::setProgram(VstInt32 program) {
  // Set before the loop, since Current() follows it. A program number out of range selects program
  // 0.
  curProgram = program >= 0 && program < kNumPrograms ? program : 0;
  // Writes each value back to its own place, clamped; the gain is that live_ and the editor's
  // marks catch up.
  for (int i = 0; i < kNumParams; ++i) setParameter(i, Current().values[i]);

  // A leading blank is the mark of "no wave file".
  if (Current().path[0] == ' ') {
    UseSilentSource();
    if (editor != nullptr) {
      CopyField(Current().path, sizeof Current().path, kNoWaveFile);
      editor->postUpdate();
    }
    return;
  }
  suspend();
  if (!LoadWaveFile() && editor != nullptr) {
    CopyField(Current().path, sizeof Current().path, kNoWaveFile);
  }
  if (editor != nullptr) editor->postUpdate();
  resume();
}

bool BrindlefluxEffect::copyProgram(VstInt32 destination) {
  if (destination < 0 || destination >= kNumPrograms) return false;
  // Copies values, name and path together. The destination is not the current program, so nothing
  // live needs refreshing.
  if (destination != curProgram) bank_[destination] = Current();
  return true;
}

void BrindlefluxEffect::setProgramName(char* name) { CopyField(Current().name, sizeof Current().name, name); }

void BrindlefluxEffect::getProgramName(char* name) { plugincommon::HostProgramName(name, Current().name, curProgram); }

bool BrindlefluxEffect::getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }

// Hands out the effect's own memory, not a copy: the host must not free it, and later changes show
// through.
VstInt32 BrindlefluxEffect::getChunk(void** data, bool isPreset) {
  if (isPreset) {
    *data = &Current();
    return sizeof(BrindlefluxProgram);
  }
  *data = bank_.data();
  return sizeof(BrindlefluxBank);
}

VstInt32 BrindlefluxEffect::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  if (data == nullptr) return 0;
  if (isPreset) {
    // Only an exact size is accepted, and a refusal leaves the bank as it was.
    if (byteSize != static_cast<VstInt32>(sizeof(BrindlefluxProgram))) return 0;
    // memmove because the host may pass back the very pointer getChunk gave it. A preset replaces
    // the current program only.
    std::memmove(&Current(), data, sizeof(BrindlefluxProgram));
  } else {
    if (byteSize != static_cast<VstInt32>(sizeof(BrindlefluxBank))) return 0;
    std::memmove(bank_.data(), data, sizeof(BrindlefluxBank));
  }
  // Saved chunks come from outside: their texts must end inside their fields. A name is cut to
  // fit; a path that fills its whole field has lost its end, and cutting it would name another
  // file, so that program plays no wave file instead.
  for (BrindlefluxProgram& program : bank_) {
    if (std::memchr(program.path, 0, sizeof program.path) == nullptr) {
      CopyField(program.path, sizeof program.path, kNoWaveFile);
    }
    program.name[sizeof program.name - 1] = 0;
  }
  // Until this call only bank_ has changed; it makes the restored values live and loads the wave
  // file.
  setProgram(curProgram);
  return 1;
}

float BrindlefluxEffect::getVu() {
  const float vu = vu_;
  // Reading clears the level, so a second call with no new level between gives 0.
  vu_ = 0;
  return vu;
}

bool BrindlefluxEffect::getOutputProperties(VstInt32, VstPinProperties*) { return false; }

VstPlugCategory BrindlefluxEffect::getPlugCategory() { return kPlugCategEffect; }

bool BrindlefluxEffect::getEffectName(char* name) {
  std::strcpy(name, kEffectName);
  return true;
}

bool BrindlefluxEffect::getVendorString(char* text) {
  std::strcpy(text, kVendorString);
  return true;
}

bool BrindlefluxEffect::getProductString(char* text) {
  std::strcpy(text, kProductString);
  return true;
}

VstInt32 BrindlefluxEffect::getVendorVersion() { return kVendorVersion; }

VstInt32 BrindlefluxEffect::canDo(char* text) {
  for (const char* capability : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"}) {
    if (std::strcmp(text, capability) == 0) return 1;
  }
  // In VST 2 a -1 is a definite no, where 0 would mean "don't know".
  return -1;
}

}  // namespace brindleflux
