/*
 * Computes where the buttons of the main window sit and which captions they carry, for one
 * language. Buttons builds the whole table, and its bottom row is placed from right to left, so
 * the width of one caption shifts everything to its left. MonitorLevelRect and ScopeRect build the
 * same table again and measure from the Monitor button, which keeps them in step with the
 * captions. Caption widths come from QFontMetrics, so a QGuiApplication must exist before these
 * functions are called.
 */
#include "tools/skingen/skin_layout.h"

#include <QFontMetrics>
#include <algorithm>

#include "gui/skin/skin_font.h"
#include "gui/skin/skin_values.h"

namespace vocilex::skingen {

std::vector<ButtonSpec> Buttons(const std::string& language) {
  const bool german = language == "german";
  std::vector<ButtonSpec> buttons;
  for (int i = 0; i < 3; ++i) {
    // Tops are 74, 160 and 246. kPicture in the header repeats this spacing 14 pixels lower (88,
    // 174, 260), so both must change together.
    const int top = 74 + 86 * i;
    const std::string n = std::to_string(i + 1);
    buttons.push_back({"ERadio" + n, Look::EffectCard, {16, top, 216, 76}, true, {}, {}});
    buttons.push_back({"EConfig" + n, Look::SideMenu, {236, top, 32, 76}, false, {}, {}});
  }
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    buttons.push_back({"SRadio" + n, Look::SoundPill, {kColumnX[i] + 4, 76, 60, 28}, true, {}, {}});
    buttons.push_back({"SConfig" + n, Look::SideMenu, {kColumnX[i] + 4, 108, 60, 18}, false, {}, {}});
  }
  // The bottom row, laid out from the right edge; captioned buttons are as wide as their
  // caption needs.
  const QFontMetrics metrics(MakeSkinFont(ParseSkinFont(kButtonFont)));
  auto widthFor = [&](const QString& en, const QString& de, int lead) {
    return lead + metrics.horizontalAdvance(german ? de : en) + 14;
  };
  // The free right edge of the row. Help takes x 708 to 744 and leaves 702 after its gap of 6;
  // Options then starts at 666 and leaves 658.
  int right = kWindowWidth - 16;
  auto place = [&](int width, int gap = 8) {
    const QRect r(right - width, kBottomRowTop, width, 32);
    right -= width + gap;
    return r;
  };
  buttons.push_back({"Help", Look::IconHelp, place(36, 6), false, {}, {}});
  buttons.push_back({"Options", Look::IconOptions, place(36), false, {}, {}});
  buttons.push_back({"StopAll", Look::PushText, place(widthFor("Stop all", "Alle aus", kStopAllLead)), false,
                     "Stop all", "Alle aus"});
  buttons.push_back(
      {"Record", Look::ToggleRecord, place(widthFor("Record", "Aufnahme", kRecordLead)), true, "Record", "Aufnahme"});
  // Keeps room for the level meter between Monitor and Record, so this must stay between their two
  // place calls.
  right -= kMonitorLevelWidth + 4;
  buttons.push_back({"Monitor", Look::ToggleMonitor, place(widthFor("Monitor", "Mithören", kMonitorLead)), true,
                     "Monitor", QString::fromUtf8("Mithören")});
  buttons.push_back({"About", Look::TitleAbout, {648, 8, 28, 28}, false, {}, {}});
  buttons.push_back({"Minimize", Look::TitleMinimize, {682, 8, 28, 28}, false, {}, {}});
  buttons.push_back({"Exit", Look::TitleExit, {716, 8, 28, 28}, false, {}, {}});
  buttons.push_back({"DevLed", Look::OnAirLed, {548, 11, 84, 22}, true, {}, {}});
  return buttons;
}

QRect MonitorLevelRect(const std::string& language) {
  for (const ButtonSpec& b : Buttons(language)) {
    // QRect::right() is the last pixel inside, so adding 5 leaves a gap of 4. The meter then ends
    // 8 pixels before Record.
    if (b.section == "Monitor") return QRect(b.rect.right() + 5, kBottomRowTop, kMonitorLevelWidth, 32);
  }
  return {};
}

QRect ScopeRect(const std::string& language) {
  for (const ButtonSpec& b : Buttons(language)) {
    // Starts at 16 and ends 12 pixels before Monitor: with Monitor at x 300 the width is 272 and
    // the end 288.
    if (b.section == "Monitor") return QRect(16, 348, b.rect.left() - 12 - 16, 56);
  }
  return {};
}

Texts TextsFor(const std::string& language) {
  if (language == "german")
    return {language, "STIMMEFFEKTE", "HINTERGRUND", QString::fromUtf8("SPASSGERÄUSCHE"), "ON AIR"};
  return {language, "VOICE EFFECTS", "BACKGROUND", "FUN SOUNDS", "ON AIR"};
}

}  // namespace vocilex::skingen
