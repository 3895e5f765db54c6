#pragma once
// The recording and playback devices with their numbers, which one is the default, and
// the switch of the default; the name lookups through which streams and mixers find
// their device; and the functions that make the virtual microphone the default
// recording device and keep the virtual card from being the default playback device.
//
// Main thread (each call builds its own list; no shared state).

#include <string>
#include <vector>

#include "audio/engine/pa_error.h"

namespace vocilex {

inline constexpr char kVirtualMicrophone[] = "Vocilex Microphone";
inline constexpr char kVirtualOutput[] = "Vocilex Output";

struct SoundDeviceInfo {
  int devId = -1;           // the device number that streams open; -1 when none
  std::string name;         // what the user sees
  std::string adapterName;  // the same as name here
  std::string endpointId;   // the sound server's name of the device
};

class CSoundDevices {
 public:
  static constexpr int kRender = 0;
  static constexpr int kCapture = 1;

  explicit CSoundDevices(int kind);
  virtual ~CSoundDevices();

  int GetCount() const { return static_cast<int>(devices_.size()); }
  std::string GetName(int i) const;
  std::string GetAdapterName(int i) const;
  int GetDevId(int i) const;
  // The sound server's name of the device; empty outside the list.
  std::string GetEndpointId(int i) const;
  // First device whose name contains the text (case-sensitive); -1 none.
  int FindByName(const std::string& text) const;
  int FindByDevId(int devId) const;
  void Enumerate();
  bool SetDefault(int i);

  int kind;
  int count = 0;
  int defaultIndex = -1;

 private:
  std::vector<SoundDeviceInfo> devices_;
};

// True for a device of the virtual card ("Vocilex Microphone", "Vocilex Output").
bool IsVirtualCardDeviceName(const std::string& name);

bool SetDefaultDevice(int kind, const std::string& name, int* previous);
bool SelectDefSndc();
void _ResetRenderVocilex();
// When the virtual microphone is still the default recording device, makes `previous` (a
// device name) the default again, or else the first device that is not the virtual card's.
void RestoreDefaultRecordingDevice(const std::string& previous = {});
// The name of the default device of the kind unless it is one of the virtual card's; empty
// also when the default is not listed (a monitor) or there is none.
std::string RealDefaultDeviceName(int kind);
// While the virtual microphone is the default recording device: the device that was the
// default before it (as `SelectDefSndc` remembered it), while it is still there; else the first
// device that is not the virtual card's. Empty when there is none, and when the default is
// another device or none.
std::string RecordingDeviceBeforeVirtualMicrophone();

// type 1 recording, 2 playback.
int PaGetDevNByName(const std::string& name, int type, int* device);
int PaGetSoundDevList(std::vector<std::string>& names, int type);
int PaGetMixerIdByName(const std::string& name, int type, unsigned* mixerId);
void PaLogSoundDevices();

}  // namespace vocilex
