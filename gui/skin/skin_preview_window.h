#pragma once
// A frameless window that shows a skin's main-window controls with sample content, without the
// rest of the program: for the screenshot tool, the benchmark and the skin tests.

#include <QWidget>
#include <string>

#include "gui/skin/main_window_skin.h"

namespace vocilex {

class SkinPreviewWindow : public QWidget {
  Q_OBJECT

 public:
  SkinPreviewWindow();

  MainWindowSkin& Skin() { return skin_; }
  MainWindowControls& Controls() { return skin_.Controls(); }

  // Effect names and pictures, sound names, fun sounds, slider positions and a voice-like
  // trace, as a user's first start would show them.
  void FillSampleContent();
  // A tenth of a second of a voice-like signal for the oscilloscope's next repaint.
  void FeedScope();
  // Selects, hovers and switches on what an active session shows.
  void ShowActiveSession();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MainWindowSkin skin_;
};

}  // namespace vocilex
