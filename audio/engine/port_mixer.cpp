/*
 * Reads and sets the recording volume and the selected recording source of one mixer. Opening
 * turns a mixer id or a wave stream into a mixer name, then copies the mixer's layout into
 * members. That layout takes one of two forms: a list of sources behind a selector, or a single
 * recording volume with no selector. Volume and selection themselves are not kept; each query asks
 * the driver again by name, so changes made elsewhere are seen. An id of -1 stands for a control
 * that does not exist.
 */
#include "audio/engine/port_mixer.h"

#include "audio/base/log.h"
#include "audio/base/string_cache.h"
#include "audio/engine/mixer_registry.h"
#include "audio/engine/wave_driver_select.h"

namespace vocilex {

PortMixer::~PortMixer() { Close(); }

// The old mixer is closed before the new one is looked up, so a failed open leaves the object
// closed rather than on its former mixer.
bool PortMixer::Open(unsigned id, uint32_t flags, MixerChangeCallback onChange) {
  LogEnter("PortMixer::Open", "uMxId=%d, flags=%u, callBackWindow=%u", static_cast<int>(id), flags, onChange ? 1u : 0u);
  Close();
  std::string mixer;
  // A wrong kind of flag skips the lookup, and both failures are logged as a bad device id.
  if (flags != kMixerObjectMixer || !LookUpMixerId(id, mixer)) {
    LogError("Open mixer. Error code: %u", static_cast<unsigned>(wave::kWaveBadDeviceId));
    LogLeaveBool("PortMixer::Open", false);
    return false;
  }
  const bool opened = OpenNamed(mixer, std::move(onChange));
  LogLeaveBool("PortMixer::Open", opened);
  return opened;
}

// Finds the mixer through a wave stream. The flag must agree with the stream's direction, wave-in
// for input and wave-out for output. A null handle or a mismatch keeps the preset invalid-handle
// result, and the driver is not asked.
bool PortMixer::Open(wave::WaveStream* handle, uint32_t flags, MixerChangeCallback onChange) {
  LogEnter("PortMixer::Open", "uMxId=%d, flags=%u, callBackWindow=%u", handle ? 1 : 0, flags, onChange ? 1u : 0u);
  Close();
  std::string mixer;
  wave::WaveResult result = wave::kWaveInvalidHandle;
  const bool kindMatches =
      handle && ((flags == kMixerObjectWaveIn && handle->GetDirection() == wave::Direction::Input) ||
                 (flags == kMixerObjectWaveOut && handle->GetDirection() == wave::Direction::Output));
  if (kindMatches) result = CurrentWaveDriver().MixerOf(handle->GetDirection(), handle->DeviceId(), mixer);
  if (result != wave::kWaveOk) {
    LogError("Open mixer. Error code: %u", static_cast<unsigned>(result));
    LogLeaveBool("PortMixer::Open", false);
    return false;
  }
  const bool opened = OpenNamed(mixer, std::move(onChange));
  LogLeaveBool("PortMixer::Open", opened);
  return opened;
}

bool PortMixer::OpenNamed(const std::string& mixer, MixerChangeCallback onChange) {
  wave::MixerState state;
  // The state is fetched before any member changes, so a failure here leaves the object as Close
  // left it.
  const wave::WaveResult result = CurrentWaveDriver().GetMixerState(mixer, state);
  if (result != wave::kWaveOk) {
    LogError("Open mixer. Error code: %u", static_cast<unsigned>(result));
    return false;
  }
  open_ = true;
  mixer_ = mixer;
  for (MixerLine& line : sources_) line = {};
  // Close does not reset these two ids, and InitInput sets them just for a mixer without sources;
  // a former mixer's volume would otherwise carry over to one with a selector.
  recVolumeLineId_ = recVolumeId_ = -1;
  // The result is not checked: a mixer with neither sources nor a volume still opens, and its
  // volume queries then fail.
  InitInput(state);
  // Registered last, when the members already describe the new mixer. Without a callback the token
  // stays 0, which Close takes as nothing to undo.
  if (onChange) watchToken_ = CurrentWaveDriver().WatchMixer(mixer_, std::move(onChange));
  return true;
}

// May be called repeatedly or on an object that was not opened. Old entries stay in sources_, but
// a count of 0 puts them out of reach.
void PortMixer::Close() {
  if (watchToken_) CurrentWaveDriver().UnwatchMixer(watchToken_);
  watchToken_ = 0;
  open_ = false;
  mixer_.clear();
  selectorId_ = -1;
  sourceCount_ = 0;
}

bool PortMixer::InitInput(const wave::MixerState& state) {
  LogEnter("PortMixer::InitInput");
  recLineId_ = 0;
  LogPoint("PortMixer::InitInput", "Search mix control...");
  bool found;
  if (state.sources.empty()) {
    LogPoint("PortMixer::InitInput", "Mix control not found...");
    LogPoint("PortMixer::InitInput", "Search recording volume...");
    found = DefineRecVol(state);
    LogPoint("PortMixer::InitInput", "Volume ctrl: lineId=%u, volId=%u, name=%s",
             static_cast<unsigned>(recVolumeLineId_), static_cast<unsigned>(recVolumeId_), recVolumeName_.c_str());
  } else {
    selectorId_ = kSelectorControl;
    // Sources beyond kMaxLines are dropped, so later indexes stay inside the fixed array.
    sourceCount_ = static_cast<int>(std::min<size_t>(state.sources.size(), kMaxLines));
    for (int i = 0; i < sourceCount_; ++i) {
      // Every port records at the device's volume.
      const std::string portName = i < static_cast<int>(state.sourceIds.size()) ? state.sourceIds[i] : std::string();
      sources_[i] = {state.sources[i], portName, i + 1, state.hasVolume ? kVolumeControl : -1};
      if (!state.hasVolume) {
        LogInfo("volume control for muxer line did not found (number: %d) returned value: %u, line id: 0x%x", i,
                static_cast<unsigned>(wave::kWaveInvalidParam), static_cast<unsigned>(i + 1));
      }
    }
    // With a selector the recording volume is always the selected source's own.
    found = true;
  }
  LogLeaveBool("PortMixer::InitInput", found);
  return found;
}

// Without a volume both ids keep the -1 set in OpenNamed, which is how the other methods recognise
// that there is none.
bool PortMixer::DefineRecVol(const wave::MixerState& state) {
  LogPoint("PortMixer::DefineRecVol", "Get wave in volume");
  if (!state.hasVolume) {
    LogPoint("PortMixer::DefineRecVol", "Get wave in volume error: %u", static_cast<unsigned>(wave::kWaveInvalidParam));
    return false;
  }
  LogPoint("PortMixer::DefineRecVol", "Wave in volume founded");
  recVolumeLineId_ = recLineId_;
  recVolumeId_ = kVolumeControl;
  recVolumeName_ = state.lineName;
  return true;
}

long PortMixer::GetVolume(int controlId) {
  if (!open_ || controlId == -1) return -1;
  wave::MixerState state;
  wave::WaveResult result = CurrentWaveDriver().GetMixerState(mixer_, state);
  // Checked only after the driver call succeeded, so that the driver's own error code is the one
  // logged.
  if (result == wave::kWaveOk && (controlId != kVolumeControl || !state.hasVolume)) result = wave::kWaveInvalidParam;
  if (result != wave::kWaveOk) {
    LogError("Get volume Error. Return code: %u", static_cast<unsigned>(result));
    LogPoint("PortMixer::GetVolume", "error");
    return -1;
  }
  return static_cast<long>(state.volume);
}

bool PortMixer::SetVolume(int controlId, uint32_t value) {
  if (!open_ || controlId != kVolumeControl) return false;
  return CurrentWaveDriver().SetMixerVolume(mixer_, value) == wave::kWaveOk;
}

int PortMixer::GetSelectedSource() {
  if (!open_ || selectorId_ == -1) return -1;
  wave::MixerState state;
  if (CurrentWaveDriver().GetMixerState(mixer_, state) != wave::kWaveOk) return -1;
  // The driver may have selected a source that was cut off at kMaxLines. With sourceCount_ 3, a
  // selection of 3 would index past the copied entries, so it is reported as no selection.
  return state.selected < sourceCount_ ? state.selected : -1;
}

bool PortMixer::SelectSource(int index) {
  if (!open_ || selectorId_ == -1 || index < 0 || index >= sourceCount_) return false;
  // The index can be passed on unchanged because sources_ keeps the driver's order.
  return CurrentWaveDriver().SelectMixerSource(mixer_, index) == wave::kWaveOk;
}

// Behind a selector recVolumeId_ is -1, so having no usable selection there means no control.
// Without a selector the single recording volume is used.
int PortMixer::RecVolumeControl() {
  const int selected = GetSelectedSource();
  return selected >= 0 ? sources_[selected].volumeId : recVolumeId_;
}

// The value is written only on success; on any failure the caller's variable is left as it was.
bool PortMixer::GetRecVolume(uint32_t& value) {
  if (!open_) return false;
  const int control = RecVolumeControl();
  if (control == -1) return false;
  const long volume = GetVolume(control);
  if (volume < 0) return false;
  value = static_cast<uint32_t>(volume);
  return true;
}

bool PortMixer::SetRecVolume(uint32_t value) {
  if (!open_) return false;
  const int control = RecVolumeControl();
  if (control == -1) return false;
  SetVolume(control, value);
  return true;
}

// An open mixer gives at least one line: its sources, its single recording volume, or a
// placeholder with both ids -1. On a closed one the caller's list is not even cleared.
void PortMixer::GetSources(std::vector<MixerLine>& lines) {
  if (!open_) return;
  lines.clear();
  if (selectorId_ != -1 && sourceCount_ > 0) {
    lines.assign(sources_, sources_ + sourceCount_);
  } else if (recVolumeId_ == -1) {
    lines.push_back({GetResString(137), {}, -1, -1});
  } else {
    lines.push_back({recVolumeName_, {}, recVolumeLineId_, recVolumeId_});
  }
}

// Of several sources with the same name the first wins. A match on the single volume or the
// placeholder still returns false, because SelectSource refuses when there is no selector.
bool PortMixer::SelectSourceByName(const std::string& name) {
  std::vector<MixerLine> lines;
  GetSources(lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].name == name) return SelectSource(static_cast<int>(i));
  }
  return false;
}

bool PortMixer::GetVolControl(uint32_t, int& controlId) {
  if (!open_) {
    LogPoint("PortMixer::GetVolControl", "error");
    return false;
  }
  // The first source can answer for all of them, since InitInput gives each the same volume id.
  if (recVolumeId_ == -1 && (sourceCount_ == 0 || sources_[0].volumeId == -1)) {
    LogError("Get volume control");
    return false;
  }
  controlId = kVolumeControl;
  return true;
}

// Takes the selected source's name if there is one, then the single recording volume's, then the
// same resource string that GetSources uses for its placeholder.
void PortMixer::GetSelectedSourceName(std::string& name) {
  const int selected = GetSelectedSource();
  if (selected >= 0) {
    name = sources_[selected].name;
  } else if (recVolumeId_ != -1) {
    name = recVolumeName_;
  } else {
    name = GetResString(137);
  }
}

}  // namespace vocilex
