/*
 * Looks devices up and switches the default by building a `CSoundDevices` list from the current
 * wave driver on each call and working on indexes into that list. Every switch made here goes
 * through `CSoundDevices::SetDefault`, which reads the list again, so an index found before a
 * switch may no longer fit after it. `SelectDefSndc` stores the user's recording device first,
 * then switches recording to the virtual microphone, then moves playback off it. The two functions
 * that restore or report the user's device act only while that microphone is the default.
 */
#include "audio/engine/sound_devices.h"

#include "audio/base/log.h"
#include "audio/engine/mixer_registry.h"
#include "audio/engine/pa_stream.h"
#include "audio/engine/remembered_recording_device.h"
#include "audio/engine/wave_driver_select.h"

namespace vocilex {
namespace {

wave::Direction DirectionOfKind(int kind) {
  return kind == CSoundDevices::kCapture ? wave::Direction::Input : wave::Direction::Output;
}

// The first device that does not belong to the virtual card, -1 when there is none.
int FirstRealDevice(const CSoundDevices& devices) {
  for (int i = 0; i < devices.GetCount(); ++i) {
    if (!IsVirtualCardDeviceName(devices.GetName(i))) return i;
  }
  return -1;
}

// When the default device is the virtual microphone, makes the first real device the
// default instead.
void MoveDefaultOffVirtualMicrophone(CSoundDevices& devices) {
  if (devices.defaultIndex < 0) return;
  // Only the virtual microphone is moved away from. A default of "Vocilex Output" stays, although
  // `FirstRealDevice` would not choose it as a target.
  if (devices.GetName(devices.defaultIndex).find(kVirtualMicrophone) == std::string::npos) return;
  const int real = FirstRealDevice(devices);
  if (real >= 0) devices.SetDefault(real);
}

}  // namespace

bool IsVirtualCardDeviceName(const std::string& name) {
  return name.find(kVirtualMicrophone) != std::string::npos || name.find(kVirtualOutput) != std::string::npos;
}

CSoundDevices::CSoundDevices(int kind) : kind(kind) { Enumerate(); }

CSoundDevices::~CSoundDevices() = default;

// An index outside the list gives an empty name instead of failing. Callers rely on this when they
// pass `defaultIndex` or the result of `FirstRealDevice` unchecked, as both may be -1.
std::string CSoundDevices::GetName(int i) const { return i >= 0 && i < GetCount() ? devices_[i].name : std::string(); }

std::string CSoundDevices::GetAdapterName(int i) const {
  return i >= 0 && i < GetCount() ? devices_[i].adapterName : std::string();
}

std::string CSoundDevices::GetEndpointId(int i) const {
  return i >= 0 && i < GetCount() ? devices_[i].endpointId : std::string();
}

int CSoundDevices::GetDevId(int i) const { return i >= 0 && i < GetCount() ? devices_[i].devId : -1; }

// Matches a part of the name and stops at the first hit in list order, so an empty text finds
// device 0 of a non-empty list.
int CSoundDevices::FindByName(const std::string& text) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (devices_[i].name.find(text) != std::string::npos) return i;
  }
  return -1;
}

int CSoundDevices::FindByDevId(int devId) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (devices_[i].devId == devId) return i;
  }
  return -1;
}

// Rebuilds the list from nothing. A device number is just the position in this list, so it holds
// for one kind and one reading: when an earlier device disappears, the later ones move down.
void CSoundDevices::Enumerate() {
  defaultIndex = -1;
  devices_.clear();
  std::vector<wave::WaveDeviceInfo> found;
  int def = -1;
  // A failure is only logged. The caller gets no error and sees whatever the driver left in
  // `found` and `def`, which start as an empty list and -1.
  const wave::WaveResult result = CurrentWaveDriver().ListDevices(DirectionOfKind(kind), found, def);
  if (result != wave::kWaveOk) LogError("%s", "Sound device enumeration failed: the sound server is not available");
  for (size_t i = 0; i < found.size(); ++i) {
    devices_.push_back({static_cast<int>(i), found[i].name, found[i].name, found[i].id});
  }
  count = GetCount();
  defaultIndex = def;
}

// An index outside the list is refused before the driver is asked. When the driver refuses, the
// old list and `defaultIndex` stay as they were.
bool CSoundDevices::SetDefault(int i) {
  if (i < 0 || i >= GetCount()) return false;
  if (CurrentWaveDriver().SetDefaultDevice(DirectionOfKind(kind), devices_[i].endpointId) != wave::kWaveOk)
    return false;
  // The list is read again, so the default is the one the server now reports.
  Enumerate();
  return true;
}

// Switches to the first device whose name contains `name`. With `previous` given, success also
// needs a listed old default, so false can come back although the switch was made; `*previous` is
// then left untouched.
bool SetDefaultDevice(int kind, const std::string& name, int* previous) {
  LogEnter("SetDefaultDevice");
  bool result = false;
  CSoundDevices devices(kind);
  const int i = devices.FindByName(name);
  if (i == -1) {
    LogError("Could not find device %s", name.c_str());
  } else {
    // A default outside the list (a monitor, or none at all) is simply not the target.
    const bool listed = devices.defaultIndex != -1;
    // Copied before the switch, because `SetDefault` replaces the list that this name and index
    // come from. It is empty when the default is not listed.
    const std::string oldName = devices.GetName(devices.defaultIndex);
    if (listed) {
      LogPoint("SetDefaultDevice", "Dafault now: %s (idx=%u)", oldName.c_str(),
               static_cast<unsigned>(devices.defaultIndex));
    } else {
      LogPoint("SetDefaultDevice", "%s", "Dafault now: a device outside the list");
    }
    // If the target is already the default, the driver is not called and the code goes on as after
    // a successful switch.
    if (i != devices.defaultIndex && !devices.SetDefault(i)) {
      LogError("Could not set default device to %s (idx=%u)", name.c_str(), static_cast<unsigned>(i));
    } else if (!previous) {
      result = true;
    } else {
      // Looked up again by name, since the list may have been read anew and the old index could
      // now point to another device.
      const int old = listed ? devices.FindByName(oldName) : -1;
      if (old == -1) {
        LogError("Could not get old device \"%s\"", oldName.c_str());
      } else {
        *previous = devices.GetDevId(old);
        LogPoint("SetDefaultDevice", "Old default: idx=%u, id=%u", static_cast<unsigned>(old),
                 static_cast<unsigned>(*previous));
        result = true;
      }
    }
  }
  LogLeaveBool("SetDefaultDevice", result);
  return result;
}

bool SelectDefSndc() {
  LogEnter("SelectDefSndc");
  // Whoever starts later (the service after the window, a restarted service) finds only the
  // virtual microphone as the default: the user's own one is kept for them.
  RememberRecordingDevice(RealDefaultDeviceName(CSoundDevices::kCapture));
  // Must come after the user's device was stored: from here on `RealDefaultDeviceName` answers
  // with an empty name. The result covers this switch alone; the playback step below runs either
  // way and does not change it.
  const bool result = SetDefaultDevice(CSoundDevices::kCapture, kVirtualMicrophone, nullptr);
  _ResetRenderVocilex();
  LogLeaveBool("SelectDefSndc", result);
  return result;
}

void _ResetRenderVocilex() {
  LogEnter("_ResetRenderVocilex");
  CSoundDevices devices(CSoundDevices::kRender);
  // With a single playback device there is nothing to move to, so both the move and the device log
  // are left out.
  if (devices.GetCount() >= 2) {
    MoveDefaultOffVirtualMicrophone(devices);
    PaLogSoundDevices();
  }
  LogLeave("_ResetRenderVocilex");
}

void RestoreDefaultRecordingDevice(const std::string& previous) {
  CSoundDevices devices(CSoundDevices::kCapture);
  if (devices.defaultIndex < 0 || devices.GetName(devices.defaultIndex).find(kVirtualMicrophone) == std::string::npos) {
    return;  // the user chose another default meanwhile: theirs stays
  }
  for (int i = 0; i < devices.GetCount(); ++i) {
    // The whole name must match here, unlike in `FindByName`. If the driver refuses the switch,
    // the loop ends and the fallback below tries the first real device.
    if (!previous.empty() && devices.GetName(i) == previous) {
      if (devices.SetDefault(i)) return;
      break;
    }
  }
  MoveDefaultOffVirtualMicrophone(devices);
}

std::string RealDefaultDeviceName(int kind) {
  CSoundDevices devices(kind);
  const std::string name = devices.GetName(devices.defaultIndex);
  // An unlisted default gives an empty name, which is not a virtual one and so is returned as it
  // is.
  return IsVirtualCardDeviceName(name) ? std::string() : name;
}

std::string RecordingDeviceBeforeVirtualMicrophone() {
  CSoundDevices devices(CSoundDevices::kCapture);
  // Another default (the user's own, a monitor, none) was not put there by the switch.
  if (devices.GetName(devices.defaultIndex).find(kVirtualMicrophone) == std::string::npos) return {};
  const std::string remembered = RememberedRecordingDevice();
  // The remembered name is used only if a device in the present list has exactly that name.
  if (!remembered.empty() && !IsVirtualCardDeviceName(remembered)) {
    for (int i = 0; i < devices.GetCount(); ++i) {
      if (devices.GetName(i) == remembered) return remembered;
    }
  }
  // Without a real device the index is -1, which `GetName` turns into an empty string.
  return devices.GetName(FirstRealDevice(devices));
}

int PaGetDevNByName(const std::string& name, int type, int* device) {
  if (device) *device = kPaNoDevice;
  // The name is checked before the type, so an empty name with type 3 gives `kPaDeviceNotFound`,
  // not `kPaInvalidParam`. In both cases `*device` has already been set to `kPaNoDevice`.
  if (name.empty()) return kPaDeviceNotFound;
  if (type != 1 && type != 2) return kPaInvalidParam;
  LogPoint("PaGetDevNByName", type == 1 ? "Search SoundDev=\"%s\" type = in" : "Search SoundDev=\"%s\" type = out",
           name.c_str());
  CSoundDevices devices(type == 1 ? CSoundDevices::kCapture : CSoundDevices::kRender);
  const int i = devices.FindByName(name);
  if (i < 0) return kPaDeviceNotFound;
  if (device) *device = devices.GetDevId(i);
  LogPoint("PaGetDevNByName", "SoundDev=\"%s\" id=%d", name.c_str(), devices.GetDevId(i));
  return kPaSuccess;
}

int PaGetSoundDevList(std::vector<std::string>& names, int type) {
  names.clear();
  if (type != 1 && type != 2) return kPaInvalidParam;
  CSoundDevices devices(type == 1 ? CSoundDevices::kCapture : CSoundDevices::kRender);
  for (int i = 0; i < devices.GetCount(); ++i) {
    // Devices without a name are skipped, so a position in `names` can differ from the device
    // number.
    if (!devices.GetName(i).empty()) names.push_back(devices.GetName(i));
  }
  return kPaSuccess;
}

int PaGetMixerIdByName(const std::string& name, int type, unsigned* mixerId) {
  int device = kPaNoDevice;
  const int found = PaGetDevNByName(name, type, &device);
  if (found != kPaSuccess) return found;
  if (type != 1 && type != 2) return kPaInvalidParam;
  CSoundDevices devices(type == 1 ? CSoundDevices::kCapture : CSoundDevices::kRender);
  const int i = devices.FindByDevId(device);
  // This is a second reading of the list. A device that went away since the name lookup ends here
  // with `kPaInvalidParam`.
  if (i < 0) return kPaInvalidParam;
  std::string mixer;
  const wave::WaveResult result =
      CurrentWaveDriver().MixerOf(DirectionOfKind(devices.kind), devices.GetEndpointId(i), mixer);
  if (result == wave::kWaveNoDriver) return kPaMixerNoDriver;
  if (result != wave::kWaveOk) return kPaMixerError;
  // The mixer is registered only when the caller wants its number, and `*mixerId` stays untouched
  // on every error path.
  if (mixerId) *mixerId = RegisterMixerId(mixer);
  return kPaSuccess;
}

// Recording and playback devices are each numbered from 0, so a number in the log means something
// only together with its heading.
void PaLogSoundDevices() {
  CSoundDevices inputs(CSoundDevices::kCapture);
  CSoundDevices outputs(CSoundDevices::kRender);
  LogTrace("%s", "");
  LogTrace("%s", "    -= Sound devices =-");
  LogTrace("%s", "");
  LogTrace("Enumirate drivers on input (nDevs=%d):", inputs.GetCount());
  for (int i = 0; i < inputs.GetCount(); ++i) {
    LogTrace("Device [%d] (devId=%d) = %s", i, inputs.GetDevId(i), inputs.GetName(i).c_str());
  }
  LogTrace("Enumirate drivers on output (nDevs=%d):", outputs.GetCount());
  for (int i = 0; i < outputs.GetCount(); ++i) {
    LogTrace("Device [%d] (devId=%d) = %s", i, outputs.GetDevId(i), outputs.GetName(i).c_str());
  }
  LogTrace("%s", "");
}

}  // namespace vocilex
