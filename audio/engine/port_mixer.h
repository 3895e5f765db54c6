#pragma once
// The mixer of a recording device: which source (port) feeds the recording and its
// recording volume (0..65535). Opened by mixer id (PaGetMixerIdByName) or on an open
// wave stream. Control ids: 0 is the device's volume, 1 its source selector.
//
// Any thread but one at a time; the change callback runs on the sound server's thread
// and must only post work to its owner (it must not call back into the mixer).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wave/wave_driver.h"

namespace vocilex {

inline constexpr uint32_t kMixerObjectMixer = 0;
inline constexpr uint32_t kMixerObjectWaveOut = 0x90000000;
inline constexpr uint32_t kMixerObjectWaveIn = 0xA0000000;

struct MixerLine {
  std::string name;
  std::string portName;  // the sound server's name of the source ("analog-input-mic"); may be empty
  int lineId = -1;
  int volumeId = -1;
};

using MixerChangeCallback = std::function<void()>;

class PortMixer {
 public:
  static constexpr int kMaxLines = 64;
  static constexpr int kVolumeControl = 0;
  static constexpr int kSelectorControl = 1;

  PortMixer() = default;
  ~PortMixer();
  PortMixer(const PortMixer&) = delete;
  PortMixer& operator=(const PortMixer&) = delete;

  // flags kMixerObjectMixer: `id` is a mixer id.
  bool Open(unsigned id, uint32_t flags, MixerChangeCallback onChange = {});
  // flags kMixerObjectWaveIn / kMixerObjectWaveOut: the mixer of an open stream's device.
  bool Open(wave::WaveStream* handle, uint32_t flags, MixerChangeCallback onChange = {});
  void Close();
  bool IsOpen() const { return open_; }
  // The mixer was opened with a change callback that the driver will call.
  bool Watched() const { return watchToken_ != 0; }

  long GetVolume(int controlId);
  bool SetVolume(int controlId, uint32_t value);
  int GetSelectedSource();
  bool SelectSource(int index);
  bool GetRecVolume(uint32_t& value);
  bool SetRecVolume(uint32_t value);
  void GetSources(std::vector<MixerLine>& lines);
  bool SelectSourceByName(const std::string& name);

  // GUI helpers.
  bool GetVolControl(uint32_t componentType, int& controlId);
  void GetSelectedSourceName(std::string& name);
  bool HasSources() const { return selectorId_ != -1 && sourceCount_ > 0; }
  bool IsEmpty() const { return sourceCount_ == 0 && recVolumeId_ == -1; }

 private:
  bool OpenNamed(const std::string& mixer, MixerChangeCallback onChange);
  bool InitInput(const wave::MixerState& state);
  bool DefineRecVol(const wave::MixerState& state);
  int RecVolumeControl();

  bool open_ = false;
  std::string mixer_;
  uint64_t watchToken_ = 0;
  int sourceCount_ = 0;
  MixerLine sources_[kMaxLines];
  int selectorId_ = -1;
  int recLineId_ = -1;
  std::string recVolumeName_;
  int recVolumeLineId_ = -1;
  int recVolumeId_ = -1;
};

}  // namespace vocilex
