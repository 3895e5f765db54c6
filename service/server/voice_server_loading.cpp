// VoiceServer: loading devices, streams, the active voice effect and the sounds from the
// configuration. Everything is reloaded only where it changed, so that applying the options
// does not interrupt a running voice; what cannot be loaded goes into the error list.

#include <algorithm>
#include <initializer_list>

#include "audio/base/log.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/codec/sound_file_bytes.h"
#include "audio/config/ini_config.h"
#include "audio/engine/sound_devices.h"
#include "audio/vst/vst_host_settings.h"
#include "service/server/stream_settings.h"
#include "service/server/voice_server.h"

namespace vocilex {

namespace {

constexpr unsigned kStringPluginNotLoaded = 162;
constexpr unsigned kStringDeviceNotFound = 163;
constexpr unsigned kStringFunSoundsFailed = 164;
constexpr unsigned kStringBackSoundsFailed = 165;
constexpr unsigned kStringEffectNotLoaded = 166;
constexpr unsigned kStringNoDefaultMicrophone = 300;
constexpr unsigned kStringEffectValuesReplaced = 352;
constexpr unsigned kStringSoundFileTooLarge = 353;
constexpr unsigned kStringStreamCountRaised = 354;

// A string-table text with its one "%s" replaced by a name. The name is never used as a format.
std::string TextWithName(unsigned id, const std::string& name) {
  std::string text = GetResString(id);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// A string-table text with its "%u"s replaced by numbers, in order.
std::string WithNumbers(std::string text, std::initializer_list<uint32_t> numbers) {
  size_t from = 0;
  for (uint32_t number : numbers) {
    const size_t at = text.find("%u", from);
    if (at == std::string::npos) break;
    const std::string digits = std::to_string(number);
    text.replace(at, 2, digits);
    from = at + digits.size();
  }
  return text;
}

// The refusal of a sound file larger than a sound may be: its path and the limit.
std::string TooLargeText(const std::string& path) {
  return WithNumbers(TextWithName(kStringSoundFileTooLarge, path), {static_cast<uint32_t>(kMaxSoundFileBytes >> 20)});
}

int DeviceByName(const std::string& name, int type) {
  int device = kPaNoDevice;
  if (PaGetDevNByName(name, type, &device) != kPaSuccess) device = kPaNoDevice;
  return device;
}

}  // namespace

void VoiceServer::LoadParams() {
  LogEnter("VoiceServer::LoadParams");
  std::lock_guard lock(serverLock_);
  IniConfig config;
  config.LoadAll();
  LpSoundCards(config);

  LogEnter("VoiceServer::LpVoiceEffects");
  const int active = config.activeEffect >= 0 && config.activeEffect < kEffectSlotCount ? config.activeEffect : kNoSlot;
  ActivateEffect(active, config);
  LogLeave("VoiceServer::LpVoiceEffects");

  LpBackSounds(config);
  LpEmoticSounds(config);

  SetRecMinVol(config.recMinVol);
  monitorOn = config.monitorOn;
  SetMonitorVolume(config.monitorVol);
  listenMode = config.listen == kListenOnly ? kListenOnly : kListenAlways;
  SyncMonitorStream();  // monitoring and the background sound as configured
  LogLeave("VoiceServer::LoadParams");
}

std::string VoiceServer::SoundRefusalText(const std::string& path, ACErrorNum result) {
  if (result == AC_ERR_OPEN && SoundFileTooLarge(path)) return TooLargeText(path);
  return AudioCodecErrorText(result);
}

void VoiceServer::PrepareChangedSounds() {
  IniConfig config;
  for (unsigned slot = 0; slot < kBackSoundSlotCount; ++slot) config.LoadBackSound(slot);
  config.LoadEmotics();
  std::vector<std::string> paths;
  {
    std::lock_guard lock(serverLock_);
    for (int slot = 0; slot < kBackSoundSlotCount; ++slot) {
      const std::string& file = config.backSounds[slot].file;
      if (!file.empty() && file != BackSoundLoadedAs(slot)) paths.push_back(GetBackSoundPath(file));
    }
    const size_t count = std::min<size_t>(config.funSounds.size(), kFunSoundSlotCount);
    for (size_t slot = 0; slot < count; ++slot) {
      const std::string path = GetEmoticSoundPath(config.funSounds[slot].file);
      if (path != EmsGetPath(static_cast<int>(slot))) paths.push_back(path);
    }
  }
  for (const std::string& path : paths) PrepareSound(path);
}

void VoiceServer::LpSoundCards(const IniConfig& config) {
  LogEnter("VoiceServer::LpSoundCards");
  std::lock_guard lock(serverLock_);
  const int in = DeviceByName(config.input.empty() ? UserRecordingDevice() : config.input, 1);
  const int mon = DeviceByName(config.monitor, 2);
  const int vsc = DeviceByName(kVirtualMicrophone, 2);
  const int recIn = DeviceByName(kVirtualOutput, 1);
  const int recOut = DeviceByName(kVirtualOutput, 2);

  if (!config.input.empty() && in == kPaNoDevice) AddErrorText(TextWithName(kStringDeviceNotFound, config.input));
  if (config.input.empty() && in == kPaNoDevice) AddErrorText(GetResString(kStringNoDefaultMicrophone));
  if (!config.monitor.empty() && mon == kPaNoDevice) AddErrorText(TextWithName(kStringDeviceNotFound, config.monitor));
  if (vsc == kPaNoDevice) AddErrorText(TextWithName(kStringDeviceNotFound, kVirtualMicrophone));
  if (recIn == kPaNoDevice || recOut == kPaNoDevice) AddErrorText(TextWithName(kStringDeviceNotFound, kVirtualOutput));

  const int streamIn = GetStreamDevice(kStreamInput);
  const int streamVsc = GetStreamDevice(kStreamVirtual);
  LogInfo("Get:    in=%d, mon=%d, vsc=%d", in, mon, vsc);
  LogInfo("Stream: in=%d, mon=%d, vsc=%d", streamIn, monitorDevice_, streamVsc);
  // Unchanged devices keep their streams (and their settings) so the voice is not interrupted.
  if (streamIn == in && streamVsc == vsc && monitorDevice_ == mon) {
    SyncMonitorStream();
    SyncChatStreams();
    LogLeave("VoiceServer::LpSoundCards");
    return;
  }

  CloseMixers();
  CloseAll();
  monitorDevice_ = kPaNoDevice;
  const uint32_t playbackStartMs = PlaybackStartMs();
  const StreamSettings stream = WorkingStreamSettings(config, playbackStartMs);
  if (stream.raisedFromCount != 0) {
    AddErrorText(WithNumbers(GetResString(kStringStreamCountRaised),
                             {stream.bufferMs, stream.raisedFromCount, playbackStartMs, stream.bufferCount}));
  }
  SetStreamParams(16, kStreamRate, stream.bufferMs, stream.bufferCount, stream.ringMinMs, stream.ringMaxMs,
                  config.logRings, config.logStretch);

  chatCaptureDevice_ = recIn;
  chatPlaybackDevice_ = mon;
  SyncChatStreams();
  if (Restart(kStreamInput, in)) {
    // Either mixer's change is a reason for the monitor thread to copy the volume again.
    const auto changed = [this] { recVolumeChanged_ = true; };
    recVolumeChanged_ = true;
    if (!inputMixer_.Open(GetStreamHandle(kStreamInput), kMixerObjectWaveIn, changed))
      LogError("Erorr of open input port mixer");
    if (Restart(kStreamVirtual, vsc) &&
        !virtualMixer_.Open(GetStreamHandle(kStreamVirtual), kMixerObjectWaveOut, changed)) {
      LogError("Erorr of open output mixer");
    }
    monitorDevice_ = mon;
    SyncMonitorStream();
    if (inputMixer_.IsOpen() && !config.mixInSrc.empty()) inputMixer_.SelectSourceByName(config.mixInSrc);
  }
  LogLeave("VoiceServer::LpSoundCards");
}

std::string VoiceServer::UserRecordingDevice() {
  // Whenever a device of the user's is the default (they may have picked another one while the
  // service runs), it is the one to record; while the virtual microphone is the default, the
  // one that was the default before.
  const std::string current = RealDefaultDeviceName(CSoundDevices::kCapture);
  std::lock_guard lock(userDefaultLock_);
  if (!current.empty()) userRecordingDevice_ = current;
  return userRecordingDevice_;
}

void VoiceServer::LpVoiceEffect(int slot, const IniConfig& config) {
  LogEnter("VoiceServer::LpVoiceEffect", "%d", slot);
  if (slot < 0 || slot >= kEffectSlotCount) {
    LogLeave("VoiceServer::LpVoiceEffect");
    return;
  }
  const std::string& name = config.effectNames[slot];
  if (name.empty()) {
    EffUnLoad(slot);
    LogLeave("VoiceServer::LpVoiceEffect");
    return;
  }
  const int index = config.FindVoiceEffect(name);
  if (index < 0) {
    AddErrorText(TextWithName(kStringEffectNotLoaded, name));
    EffUnLoad(slot);
    LogLeave("VoiceServer::LpVoiceEffect");
    return;
  }
  const VoiceEffectInfo& effect = config.voiceEffects[index];
  if (!effect.effect.vst.empty()) {
    if (LpEffect(kVstEffect, slot, effect)) {
      LpEffect(kVstEqualizer, slot, effect);
      LpEffect(kVstFilter, slot, effect);
    }
    PauseAfterEffectLoad();
  }
  LogLeave("VoiceServer::LpVoiceEffect");
}

bool VoiceServer::LpEffect(int kind, int slot, const VoiceEffectInfo& effect) {
  const VstSlotInfo* plugin = effect.Slot(kind);
  if (plugin == nullptr || plugin->vst.empty()) return true;
  // Empty for a name that is not a plain file name: nothing outside the kind's folder loads.
  const std::string path = GetVstPath(kind, plugin->vst);
  if (path.empty()) {
    AddErrorText(TextWithName(kStringPluginNotLoaded, plugin->vst));
    return false;
  }
  if (path != EffGetPath(kind, slot)) {
    LogInfo("Load effect \"%s\"", path.c_str());
    if (EffLoad(kind, slot, path) != VST_OK) {
      AddErrorText(TextWithName(kStringPluginNotLoaded, plugin->vst));
      return false;
    }
  }
  LogInfo("Load effect params \"%s\"", path.c_str());
  std::vector<float> values(plugin->params.size());
  std::transform(plugin->params.begin(), plugin->params.end(), values.begin(),
                 [](const auto& param) { return param.value; });
  const bool replaced = EffSetParams(kind, slot, values) != 0;
  if (replaced || plugin->valuesNotNumbers) AddErrorText(TextWithName(kStringEffectValuesReplaced, effect.name));
  return true;
}

void VoiceServer::LpBackSounds(const IniConfig& config) {
  LogEnter("VoiceServer::LpBackSounds");
  std::vector<std::string> failed;
  for (int slot = 0; slot < kBackSoundSlotCount; ++slot) {
    const BackSound& sound = config.backSounds[slot];
    if (sound.file.empty()) {
      BsUnLoad(slot);
    } else if (sound.file != BackSoundLoadedAs(slot)) {
      // A name that would leave backsounds/ gives no path and fails like a missing file.
      if (LoadBackSound(slot, sound.file) == AC_OK) {
        BsSetVolume(slot, std::min<unsigned>(sound.volume, 100));
      } else {
        if (std::find(failed.begin(), failed.end(), sound.descr) == failed.end()) failed.push_back(sound.descr);
        const std::string path = GetBackSoundPath(sound.file);
        if (SoundFileTooLarge(path)) AddErrorText(TooLargeText(path));
      }
    }
  }
  BsSetActive(config.activeBackSound);
  AddFailedList(kStringBackSoundsFailed, failed);
  LogLeave("VoiceServer::LpBackSounds");
}

ACErrorNum VoiceServer::LoadBackSound(int slot, const std::string& file) {
  const ACErrorNum result = BsLoad(slot, GetBackSoundPath(file));
  backSoundNames_[slot] = result == AC_OK ? LoadedName{file, BsGetFileName(slot)} : LoadedName{};
  return result;
}

std::string VoiceServer::BackSoundLoadedAs(int slot) {
  // The file found may differ in case from the configured name (OK.wav for ok.wav): the
  // configured name it was loaded for is what a reload compares with.
  const std::string loaded = BsGetFileName(slot);
  const LoadedName& name = backSoundNames_[slot];
  return !loaded.empty() && loaded == name.file ? name.configured : loaded;
}

void VoiceServer::LpEmoticSounds(const IniConfig& config) {
  LogEnter("VoiceServer::LpEmoticSounds");
  const size_t configured = config.funSounds.size();
  const int count = static_cast<int>(std::min<size_t>(configured, kFunSoundSlotCount));
  if (configured > kFunSoundSlotCount) {
    LogWarning("%zu fun sounds configured; only the first %d have a slot", configured, kFunSoundSlotCount);
  }
  std::vector<std::string> failed;
  EmsUnLoadFrom(count);
  for (int slot = 0; slot < count; ++slot) {
    const FunSound& sound = config.funSounds[slot];
    const std::string path = GetEmoticSoundPath(sound.file);
    if (!path.empty() && path == EmsGetPath(slot)) continue;
    if (EmsLoad(slot, path) != AC_OK) {
      if (std::find(failed.begin(), failed.end(), sound.name) == failed.end()) failed.push_back(sound.name);
      if (SoundFileTooLarge(path)) AddErrorText(TooLargeText(path));
    }
  }
  AddFailedList(kStringFunSoundsFailed, failed);
  LogLeave("VoiceServer::LpEmoticSounds");
}

void VoiceServer::AddFailedList(unsigned headStringId, const std::vector<std::string>& failed) {
  if (failed.empty()) return;
  std::string text = GetResString(headStringId) + "\n";
  for (size_t i = 0; i < failed.size(); ++i) text += std::to_string(i + 1) + ". " + failed[i] + "\n";
  AddErrorText(text);
}

}  // namespace vocilex
