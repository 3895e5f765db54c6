#pragma once
// The sections of a skin that the main window reads, in the order it loads them, with the kind
// of control that reads each. "[Dorvane]" (the window itself) is optional; every other section
// must exist, or the window reports the skin error naming it.

#include <array>
#include <string_view>

namespace vocilex {

enum class SkinControlKind { Button, StaticText, Slider, FunSoundList, Oscilloscope };

struct SkinSection {
  std::string_view identifier;
  SkinControlKind kind;
};

inline constexpr std::string_view kMainWindowSection = "[Dorvane]";
// Read by the fun-sound list for its menu button.
inline constexpr std::string_view kFunSoundButtonSection = "[EmoticConfig]";

inline constexpr std::array<SkinSection, 30> kMainWindowControlSections{{
    {"[ERadio1]", SkinControlKind::Button},      {"[EConfig1]", SkinControlKind::Button},
    {"[ERadio2]", SkinControlKind::Button},      {"[EConfig2]", SkinControlKind::Button},
    {"[ERadio3]", SkinControlKind::Button},      {"[EPic1]", SkinControlKind::StaticText},
    {"[EPic2]", SkinControlKind::StaticText},    {"[EPic3]", SkinControlKind::StaticText},
    {"[EConfig3]", SkinControlKind::Button},     {"[SSlider1]", SkinControlKind::Slider},
    {"[SRadio1]", SkinControlKind::Button},      {"[SConfig1]", SkinControlKind::Button},
    {"[SSlider2]", SkinControlKind::Slider},     {"[SRadio2]", SkinControlKind::Button},
    {"[SConfig2]", SkinControlKind::Button},     {"[SSlider3]", SkinControlKind::Slider},
    {"[SRadio3]", SkinControlKind::Button},      {"[SConfig3]", SkinControlKind::Button},
    {"[EmList]", SkinControlKind::FunSoundList}, {"[StopAll]", SkinControlKind::Button},
    {"[Monitor]", SkinControlKind::Button},      {"[MonitorLvl]", SkinControlKind::Slider},
    {"[Options]", SkinControlKind::Button},      {"[Help]", SkinControlKind::Button},
    {"[About]", SkinControlKind::Button},        {"[Minimize]", SkinControlKind::Button},
    {"[Exit]", SkinControlKind::Button},         {"[Osci]", SkinControlKind::Oscilloscope},
    {"[DevLed]", SkinControlKind::Button},       {"[Record]", SkinControlKind::Button},
}};

}  // namespace vocilex
