// VoiceServer's operations behind the control interface, the client state and the error list.
// Service thread (the operations that load sounds: the control object's call queue); each
// operation holds the server lock, so a driver restart on the monitor thread never runs in the
// middle of one. Sound files are read before the lock is taken.

#include <algorithm>
#include <cstdarg>

#include "audio/base/log.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/text_format.h"
#include "audio/config/ini_config.h"
#include "service/server/voice_server.h"

namespace vocilex {

namespace {

constexpr size_t kErrorTextBytes = 9999;
constexpr unsigned kStringChangeInOptions = 135;

bool IsEffectSlot(int64_t slot) { return slot >= 0 && slot < kEffectSlotCount; }
bool IsBackSoundSlot(int64_t slot) { return slot >= 0 && slot < kBackSoundSlotCount; }
bool IsFunSoundSlot(int64_t slot) { return slot >= 0 && slot < kFunSoundSlotCount; }

}  // namespace

void VoiceServer::SrvUpdate() {
  LogEnter("VoiceServer::SrvUpdate");
  PrepareChangedSounds();
  {
    std::lock_guard lock(serverLock_);
    LoadParams();
  }
  DropPreparedSounds();
  LogLeave("VoiceServer::SrvUpdate");
}

std::vector<std::string> VoiceServer::SrvGetErrors() {
  std::lock_guard lock(errorsLock_);
  std::vector<std::string> errors;
  errors.swap(errors_);
  if (!errors.empty()) errors.push_back(GetResString(kStringChangeInOptions));
  return errors;
}

void VoiceServer::AddError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatStringV(kErrorTextBytes, format, args);
  va_end(args);
  AddErrorText(text);
}

void VoiceServer::AddErrorText(const std::string& text) {
  std::string cut = text;
  Utf8Cut(cut, kErrorTextBytes);
  LogError("%s", cut.c_str());
  std::lock_guard lock(errorsLock_);
  if (std::find(errors_.begin(), errors_.end(), cut) == errors_.end()) errors_.push_back(std::move(cut));
}

void VoiceServer::MonitorSet(bool on) {
  std::lock_guard lock(serverLock_);
  monitorOn = on;
  SyncMonitorStream();
}

void VoiceServer::MonitorSetVol(unsigned percent) { SetMonitorVolume(percent); }

void VoiceServer::CliStart() {
  LogEnter("VoiceServer::CliStart");
  std::lock_guard lock(serverLock_);
  if (guiWatched_) bus_.StopWatchingGui();
  guiWatched_ = bus_.WatchGui();
  RequestOsciSignal();
  clientConnected = true;
  SyncMonitorStream();
  LogLeave("VoiceServer::CliStart");
}

void VoiceServer::CliClose() {
  LogEnter("VoiceServer::CliClose");
  std::lock_guard lock(serverLock_);
  clientConnected = false;
  SyncMonitorStream();
  EmsStopAll();
  if (guiWatched_) bus_.StopWatchingGui();
  guiWatched_ = false;
  LogLeave("VoiceServer::CliClose");
}

ServerResult VoiceServer::EffectSetActive(int32_t slot) {
  if (slot != kNoSlot && !IsEffectSlot(slot)) return kServerInvalidArg;
  std::lock_guard lock(serverLock_);
  IniConfig config;
  if (slot != kNoSlot) config.LoadEffects();
  ActivateEffect(slot, config);
  return kServerOk;
}

void VoiceServer::ActivateEffect(int slot, const IniConfig& config) {
  LogEnter("VoiceServer::EffectSetActive", "nEffect=%d", slot);
  EffUnLoadAll();
  EffSetActive(slot);
  if (slot != kNoSlot) LpVoiceEffect(slot, config);
  LogLeave("VoiceServer::EffectSetActive");
}

ServerResult VoiceServer::EffectSelect(uint32_t slot, const std::string& name) {
  if (!IsEffectSlot(slot)) return kServerInvalidArg;
  LogEnter("VoiceServer::EffectSelect", "slot=%u, name=%s", slot, name.c_str());
  std::lock_guard lock(serverLock_);
  // Another slot's choice takes effect when that slot becomes active.
  if (static_cast<int>(slot) == EffGetActive()) {
    IniConfig config;
    config.LoadEffects();
    config.effectNames[slot] = name;
    // The newly selected voice effect is heard as it is defined: kinds it does not use are
    // emptied rather than left over from the previous one.
    // A voice effect without an effect plug-in (a plain voice) empties the slot.
    const int index = name.empty() ? -1 : config.FindVoiceEffect(name);
    if (index >= 0 && config.voiceEffects[index].effect.vst.empty()) {
      EffUnLoad(static_cast<int>(slot));
    } else if (index >= 0) {
      for (int kind = 1; kind < kVstKindCount; ++kind) {
        if (config.voiceEffects[index].Slot(kind)->vst.empty()) EffUnLoadKind(kind, static_cast<int>(slot));
      }
    }
    LpVoiceEffect(static_cast<int>(slot), config);
  }
  LogLeave("VoiceServer::EffectSelect");
  return kServerOk;
}

ServerResult VoiceServer::BackSetActive(int32_t slot) {
  if (slot != kNoSlot && !IsBackSoundSlot(slot)) return kServerInvalidArg;
  std::lock_guard lock(serverLock_);
  // The monitor is open before the sound's first block, and closed after it is taken off.
  if (slot != kNoSlot) SyncMonitorStream(true);
  BsSetActive(slot);
  if (slot == kNoSlot) SyncMonitorStream();
  return kServerOk;
}

ServerResult VoiceServer::BackSelect(uint32_t slot, const std::string& file) {
  if (!IsBackSoundSlot(slot)) return kServerInvalidArg;
  LogEnter("VoiceServer::BackSelect", "slot=%u, file=%s", slot, file.c_str());
  // Read before the lock: the other operations go on while a large file is read.
  if (!file.empty()) PrepareSound(GetBackSoundPath(file));
  {
    std::lock_guard lock(serverLock_);
    if (file.empty()) {
      BsUnLoad(static_cast<int>(slot));
    } else {
      // A name that would leave backsounds/ gives no path and fails like a missing file.
      const ACErrorNum result = LoadBackSound(static_cast<int>(slot), file);
      if (result != AC_OK) AddErrorText(SoundRefusalText(GetBackSoundPath(file), result));
    }
  }
  DropPreparedSounds();
  LogLeave("VoiceServer::BackSelect");
  return kServerOk;
}

ServerResult VoiceServer::BackSetVolume(uint32_t slot, unsigned percent) {
  if (!IsBackSoundSlot(slot)) return kServerInvalidArg;
  std::lock_guard lock(serverLock_);
  BsSetVolume(static_cast<int>(slot), std::min(percent, 100u));
  return kServerOk;
}

ServerResult VoiceServer::EmoticPlay(uint32_t slot) {
  if (!IsFunSoundSlot(slot)) return kServerInvalidArg;
  std::lock_guard lock(serverLock_);
  SyncMonitorStream(true);  // open before the sound's first block
  EmsPlay(static_cast<int>(slot));
  return kServerOk;
}

ServerResult VoiceServer::EmoticStop(uint32_t slot) {
  if (!IsFunSoundSlot(slot)) return kServerInvalidArg;
  std::lock_guard lock(serverLock_);
  EmsStop(static_cast<int>(slot));
  SyncMonitorStream();
  return kServerOk;
}

ServerResult VoiceServer::EmoticSelect(uint32_t slot, const std::string& file) {
  if (!IsFunSoundSlot(slot)) return kServerInvalidArg;
  LogEnter("VoiceServer::EmoticSelect", "slot=%u, file=%s", slot, file.c_str());
  // An empty name, or one that would leave emoticsounds/, fails to load and adds an error.
  const std::string path = GetEmoticSoundPath(file);
  PrepareSound(path);  // before the lock, as in BackSelect
  {
    std::lock_guard lock(serverLock_);
    const ACErrorNum result = EmsLoad(static_cast<int>(slot), path);
    if (result != AC_OK) AddErrorText(SoundRefusalText(path, result));
  }
  DropPreparedSounds();
  LogLeave("VoiceServer::EmoticSelect");
  return kServerOk;
}

void VoiceServer::EmoticStopAll() {
  std::lock_guard lock(serverLock_);
  EmsStopAll();
  SyncMonitorStream();
}

std::vector<int32_t> VoiceServer::EmoticsStatus() {
  std::lock_guard lock(serverLock_);
  const auto status = EmsStatus();
  return std::vector<int32_t>(status.begin(), status.end());
}

std::vector<int16_t> VoiceServer::OsciData() {
  RequestOsciSignal();
  ListMem& collected = VcxIOStream::OsciData();
  const uint32_t samples = collected.Total() / 2;
  if (samples == 0) return {};
  std::vector<int16_t> data(samples);
  const uint32_t taken = collected.Get(data.data(), samples * 2);
  data.resize(taken / 2);
  return data;
}

void VoiceServer::RecStart() { VcxIOStream::RecStart(); }

void VoiceServer::RecStop() { VcxIOStream::RecStop(); }

ServerResult VoiceServer::RecSave(const std::string& path) {
  return VcxIOStream::RecSave(path) ? kServerOk : kServerRecSaveFailed;
}

}  // namespace vocilex
