#pragma once
// Where everything of the default skin sits: one table that both the pictures and the skin
// file are made from, so they cannot disagree.

#include <QRect>
#include <QString>
#include <string>
#include <vector>

namespace vocilex::skingen {

inline constexpr int kWindowWidth = 760;
inline constexpr int kWindowHeight = 420;
inline constexpr int kWindowRadius = 14;

enum class Look {
  EffectCard,   // a voice-effect slot: radio card with the picture and the name
  SideMenu,     // the "⋯" menu button beside a card or above a slider
  SoundPill,    // a background-sound slot radio
  PushText,     // a push button with a caption (Stop all)
  IconOptions,  // a push button with a gear
  IconHelp,     // a push button with a question mark
  TitleAbout,   // flat title-strip buttons
  TitleMinimize,
  TitleExit,
  ToggleMonitor,  // check button with a switch
  ToggleRecord,   // check button with a red dot
  OnAirLed,       // disabled radio that lights up
  RowMenu,        // the menu button on the current fun-sound row
};

struct ButtonSpec {
  std::string section;
  Look look;
  QRect rect;
  bool isToggle;      // has on pictures
  QString captionEn;  // empty: the program sets the caption
  QString captionDe;
};

struct Texts {
  std::string language;
  QString effects, background, funSounds, onAir;
};

std::vector<ButtonSpec> Buttons(const std::string& language);
Texts TextsFor(const std::string& language);

// The other controls.
inline const QRect kPicture[3] = {{28, 88, 48, 48}, {28, 174, 48, 48}, {28, 260, 48, 48}};
inline constexpr int kColumnX[3] = {284, 358, 432};
inline constexpr int kColumnWidth = 68;
inline QRect SliderRect(int column) { return QRect(kColumnX[column] + 19, 132, 30, 192); }
inline const QRect kFunList{520, 76, 224, 250};
inline const QRect kFunPanel{516, 70, 232, 260};
inline constexpr int kBottomRowTop = 360;
inline constexpr int kMonitorLevelWidth = 84;
// Where the captions of the bottom row's buttons begin (after their switch, dot or icon).
inline constexpr int kMonitorLead = 45;
inline constexpr int kRecordLead = 31;
inline constexpr int kStopAllLead = 31;
inline const char* const kButtonFont = "DejaVu Sans,-13,bold";
QRect MonitorLevelRect(const std::string& language);
QRect ScopeRect(const std::string& language);
inline const QSize kVerticalThumb{28, 14};
inline const QSize kHorizontalThumb{14, 22};
inline constexpr int kRowMenuWidth = 28;
inline const char* const kListFont = "DejaVu Sans,-13";

}  // namespace vocilex::skingen
