/*
 * Builds the controls of the main window and dresses them, and the window itself, from a skin
 * file. MainWindowControls creates each control once; Load then opens a parser, reads the window's
 * own section and walks kMainWindowControlSections, with LoadControl passing each name to its
 * control. The first failure stops the walk and leaves a message in errorText, which LoadAndReport
 * logs and shows. Nothing is rolled back: controls read before the failing section keep their new
 * look.
 */
#include "gui/skin/main_window_skin.h"

#include <QPainter>
#include <QWidget>

#include "audio/base/error_box_owner.h"
#include "audio/base/error_texts.h"
#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "audio/base/text_format.h"
#include "gui/skin/main_window_sections.h"
#include "gui/skin/skin_parser.h"

namespace vocilex {
namespace {

// Ids in the string table. The text of 146 is a format that takes the skin file's path, that of
// 201 one that takes a section name.
constexpr unsigned kSkinOpenError = 146;
constexpr unsigned kSkinParseError = 201;
constexpr unsigned kSkinErrorCaption = 202;
constexpr size_t kMessageBytes = 1999;

// The control ids of the main window, which also number the controls' tool tips.
enum ControlId : unsigned {
  // An id ending in 1 starts a run of three, reached by adding 0 to 2. The runs must not meet: the
  // sound sliders take 1009 to 1011, and 1012 is already the first sound radio.
  kEffectRadio1 = 1003,
  kEffectConfig1 = 1076,
  kEffectPicture1 = 1157,
  kSoundRadio1 = 1012,
  kSoundSlider1 = 1009,
  kSoundConfig1 = 1086,
  kStopAll = 1084,
  kMonitor = 1073,
  kMonitorLevel = 1074,
  kOptions = 1018,
  kHelp = 1172,
  kRecord = 1118,
  kAbout = 1115,
  kMinimize = 1116,
  kExit = 1117,
  kOnAirLed = 1125,
};
constexpr int kEffectGroup = 1, kSoundGroup = 2, kLedGroup = 3;
// A centred-picture static: its text, if any, is drawn word-wrapped at the left.
constexpr unsigned kPictureStaticStyle = 0x20E;

}  // namespace

// Gives the text kStringNotFound when the id cannot be loaded, so callers use the result without a
// check.
std::string TableText(unsigned id) {
  std::string text;
  if (!LoadTableString(id, text)) text = kStringNotFound;
  return text;
}

MainWindowControls::MainWindowControls(QWidget* window) {
  auto button = [window](ButtonKind kind, unsigned id, int group = 0) {
    auto* created = new CFFButton(kind, window, id);
    created->SetRadioGroup(group);
    return created;
  };
  for (unsigned i = 0; i < 3; ++i) {
    effectRadios[i] = button(ButtonKind::Radio, kEffectRadio1 + i, kEffectGroup);
    effectConfigs[i] = button(ButtonKind::Push, kEffectConfig1 + i);
    soundRadios[i] = button(ButtonKind::Radio, kSoundRadio1 + i, kSoundGroup);
    soundConfigs[i] = button(ButtonKind::Push, kSoundConfig1 + i);
    soundSliders[i] = new CFFSliderCtrl(window, true);
    soundSliders[i]->setToolTip(QString::fromStdString(TableText(kSoundSlider1 + i)));
  }
  // The pictures lie over their slot buttons and let clicks through to them.
  for (unsigned i = 0; i < 3; ++i) effectPictures[i] = new CFFStaticText(window, kPictureStaticStyle);
  funSounds = new CDvListBox(window);
  stopAll = button(ButtonKind::Push, kStopAll);
  monitor = button(ButtonKind::Check, kMonitor);
  monitorLevel = new CFFSliderCtrl(window, false);
  monitorLevel->setToolTip(QString::fromStdString(TableText(kMonitorLevel)));
  options = button(ButtonKind::Push, kOptions);
  help = button(ButtonKind::Push, kHelp);
  about = button(ButtonKind::Push, kAbout);
  minimize = button(ButtonKind::Push, kMinimize);
  exit = button(ButtonKind::Push, kExit);
  oscilloscope = new OSCI(window);
  onAirLed = button(ButtonKind::Radio, kOnAirLed, kLedGroup);
  onAirLed->Enable(false);
  record = button(ButtonKind::Check, kRecord);
}

MainWindowSkin::MainWindowSkin(QWidget* window) : window_(window), controls_(window) {}

bool MainWindowSkin::LoadWindowSection(CSkinParser& parser) {
  if (!parser.FindSection(std::string(kMainWindowSection))) return true;  // the window stays as it is
  int width = window_->width(), height = window_->height();
  // Set inside the reading chain, where the assignment also yields true and so ends the chain for
  // that entry. Without a size key the window is neither checked nor resized.
  bool sized = false;
  std::string bitmapPath, regionPath;
  while (parser.ReadEntry()) {
    (parser.GetSize("size", width, height) && (sized = true)) || parser.GetFilePath("bitmap", bitmapPath) ||
        parser.GetFilePath("region", regionPath);
  }
  // Stands before the mask, the picture and the resize, so a refused size leaves all three as they
  // were.
  if (sized && !parser.AcceptGeometry(0, 0, width, height)) return false;
  if (!regionPath.empty() && region_.LoadFromFile(regionPath, 1.0, 1.0)) window_->setMask(region_.Region());
  // Cleared first, so a skin without a bitmap key does not keep the previous skin's picture.
  background_.Clear();
  if (!bitmapPath.empty()) parser.LoadPicture(bitmapPath, background_);
  // A size of 0, 0 becomes 1 x 1.
  if (sized) window_->resize(std::max(width, 1), std::max(height, 1));
  return !parser.Refused();
}

bool MainWindowSkin::LoadControl(CSkinParser& parser, std::string_view sectionView) {
  const std::string section(sectionView);
  MainWindowControls& c = controls_;
  for (size_t i = 0; i < 3; ++i) {
    // Section names count from 1 and the arrays from 0: "[SSlider2]" goes to soundSliders[1].
    const std::string n = std::to_string(i + 1);
    if (section == "[ERadio" + n + "]") return c.effectRadios[i]->LoadSkin(parser, section);
    if (section == "[EConfig" + n + "]") return c.effectConfigs[i]->LoadSkin(parser, section);
    if (section == "[EPic" + n + "]") return c.effectPictures[i]->LoadSkin(parser, section);
    if (section == "[SSlider" + n + "]") return c.soundSliders[i]->LoadSkin(parser, section);
    if (section == "[SRadio" + n + "]") return c.soundRadios[i]->LoadSkin(parser, section);
    if (section == "[SConfig" + n + "]") return c.soundConfigs[i]->LoadSkin(parser, section);
  }
  if (section == "[EmList]") return c.funSounds->LoadSkin(parser, section);
  if (section == "[MonitorLvl]") return c.monitorLevel->LoadSkin(parser, section);
  if (section == "[Osci]") return c.oscilloscope->LoadSkin(parser, section);
  const std::pair<const char*, CFFButton*> buttons[] = {
      {"[StopAll]", c.stopAll}, {"[Monitor]", c.monitor}, {"[Options]", c.options},
      {"[Help]", c.help},       {"[About]", c.about},     {"[Minimize]", c.minimize},
      {"[Exit]", c.exit},       {"[DevLed]", c.onAirLed}, {"[Record]", c.record}};
  for (const auto& [name, target] : buttons) {
    if (section == name) return target->LoadSkin(parser, section);
  }
  // Load treats this as a skin error naming the section, so a new entry in
  // kMainWindowControlSections also needs a branch here.
  return false;
}

bool MainWindowSkin::Load(const std::string& skinFile, std::string& errorText) {
  CSkinParser parser;
  warnings_.clear();
  bool ok = parser.Open(skinFile);
  if (!ok) {
    errorText = FormatString(kMessageBytes, TableText(kSkinOpenError).c_str(), skinFile.c_str());
    // The system's own text for the failure follows on a second line, when there is one.
    const std::string cause = Win32ErrorText(static_cast<uint32_t>(parser.OpenError()));
    if (!cause.empty()) errorText += "\n" + cause;
  } else {
    // A skin that asks more than the machine should give is refused like a broken one, naming
    // the section that asked (which may be one a control reads for a part of itself).
    auto refuse = [&](std::string_view section) {
      // The section the parser refused takes precedence over the one being loaded.
      const std::string name(parser.Refused() ? std::string_view(parser.RefusedSection()) : section);
      errorText = FormatString(kMessageBytes, TableText(kSkinParseError).c_str(), name.c_str());
      ok = false;
    };
    if (!LoadWindowSection(parser)) refuse(kMainWindowSection);
    // refuse() clears ok, which ends the loop. If "[EPic1]", the sixth entry, fails, the five
    // buttons before it are already changed and the later controls are untouched.
    for (size_t i = 0; ok && i < kMainWindowControlSections.size(); ++i) {
      const std::string_view section = kMainWindowControlSections[i].identifier;
      // Both are asked, because a control may report success although the parser has refused
      // something on the way.
      if (!LoadControl(parser, section) || parser.Refused()) refuse(section);
    }
  }
  // Warnings are kept and the window repainted after a failure too, since part of the skin may
  // already be in place.
  warnings_ = parser.Warnings();
  window_->update();
  return ok;
}

bool MainWindowSkin::LoadAndReport(const std::string& skinFile) {
  std::string errorText;
  if (Load(skinFile, errorText)) return true;
  // The text goes in as an argument, not as the format, so a percent sign in a path is printed as
  // it is.
  LogError("%s", errorText.c_str());
  PresentMessageBox(static_cast<WindowHandle>(window_->winId()), TableText(kSkinErrorCaption), errorText,
                    mb::kIconError | mb::kSetForeground);
  return false;
}

bool MainWindowSkin::PaintBackground(QPainter& painter) const {
  // Drawn from the top left corner at the picture's own size, not stretched to the window.
  return background_.Draw(painter, QRect(0, 0, background_.GetWidth(), background_.GetHeight()));
}

}  // namespace vocilex
