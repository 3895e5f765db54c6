#pragma once
// The Test button of a sound page: plays a sound file once through the sheet's preview stream
// with the service's monitoring off, and turns the button into "Stop" until the sound ends or
// is stopped; the button stays pressed in meanwhile. GUI thread only.

#include <cstdint>
#include <string>

#include "audio/base/error_box_owner.h"

class QPushButton;

namespace vocilex {

class COptionsSheet;

class SoundPreview {
 public:
  // loadErrorId: the string-table text ("...: %s") that reports a file that does not load.
  SoundPreview(COptionsSheet& sheet, unsigned loadErrorId) : sheet_(sheet), loadErrorId_(loadErrorId) {}

  // The button that follows the preview (pressed in and "Stop" while it plays); set once the
  // page has made it.
  void SetButton(QPushButton* button);
  bool IsPlaying() const { return playing_; }
  // The button shows the preview's state again, after a click that may have changed nothing.
  void ShowState();

  // Plays the file at the volume (percent); a file that does not load is reported in a box
  // owned by `owner`, and nothing plays.
  void Start(const std::string& path, uint16_t volume, WindowHandle owner);
  // Stops the stream (which reports the end) and closes the file.
  void Stop();
  // The stream reported the end: the service's monitoring goes back to the saved setting.
  void OnEnded();

 private:
  COptionsSheet& sheet_;
  unsigned loadErrorId_;
  QPushButton* button_ = nullptr;
  bool playing_ = false;
};

}  // namespace vocilex
