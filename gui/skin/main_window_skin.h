#pragma once
// The skinned controls of the main window and the loading of a whole skin into them: the
// window's own section (size, background picture, shape) and every control's section, in the
// order the main window loads them. The main window owns one of these; tests, the screenshot
// tool and the benchmark assemble the same controls without the rest of the program.
// GUI thread only.

#include <QImage>
#include <QRegion>
#include <array>
#include <memory>
#include <string>

#include "gui/skin/dyn_bitmap.h"
#include "gui/skin/dyn_rgn.h"
#include "gui/skin/ff_button.h"
#include "gui/skin/ff_list_box.h"
#include "gui/skin/ff_slider_ctrl.h"
#include "gui/skin/ff_static_text.h"
#include "gui/skin/osci.h"

class QPainter;
class QWidget;

namespace vocilex {

class CSkinParser;

struct MainWindowControls {
  explicit MainWindowControls(QWidget* window);

  std::array<CFFButton*, 3> effectRadios{};
  std::array<CFFButton*, 3> effectConfigs{};
  std::array<CFFStaticText*, 3> effectPictures{};
  std::array<CFFSliderCtrl*, 3> soundSliders{};
  std::array<CFFButton*, 3> soundRadios{};
  std::array<CFFButton*, 3> soundConfigs{};
  CDvListBox* funSounds = nullptr;
  CFFButton* stopAll = nullptr;
  CFFButton* monitor = nullptr;
  CFFSliderCtrl* monitorLevel = nullptr;
  CFFButton* options = nullptr;
  CFFButton* help = nullptr;
  CFFButton* about = nullptr;
  CFFButton* minimize = nullptr;
  CFFButton* exit = nullptr;
  OSCI* oscilloscope = nullptr;
  CFFButton* onAirLed = nullptr;
  CFFButton* record = nullptr;
};

class MainWindowSkin {
 public:
  // Creates the controls as children of the window.
  explicit MainWindowSkin(QWidget* window);

  // Opens the skin file and loads the window's section and every control's. On failure the
  // result is false and errorText holds the message to show (the skin file that cannot be
  // opened, or the first section that is missing).
  bool Load(const std::string& skinFile, std::string& errorText);
  // Load, and on failure shows the message in an error box with the skin-error caption.
  bool LoadAndReport(const std::string& skinFile);

  MainWindowControls& Controls() { return controls_; }
  const CDynBitmap& Background() const { return background_; }
  const CDynRgn& WindowRegion() const { return region_; }
  // Every trace line of the last load (empty for a clean skin).
  const std::vector<std::string>& Warnings() const { return warnings_; }

  // Paints the background picture 1:1 from the top-left corner; false without one.
  bool PaintBackground(QPainter& painter) const;

 private:
  bool LoadWindowSection(CSkinParser& parser);
  bool LoadControl(CSkinParser& parser, std::string_view section);

  QWidget* window_;
  MainWindowControls controls_;
  CDynBitmap background_;
  CDynRgn region_;
  std::vector<std::string> warnings_;
};

// The text of a string-table id (the "not found" text when it has none).
std::string TableText(unsigned id);

}  // namespace vocilex
