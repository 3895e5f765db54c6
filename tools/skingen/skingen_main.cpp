// Makes the default skin: for each language a folder with Default.sdf, its BMP pictures and
// its region files. Run at build time; the output depends only on this program and the fonts.
//   skingen <skins folder>

#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "gui/skin/skin_file_writers.h"
#include "gui/skin/skin_font.h"
#include "gui/skin/skin_values.h"
#include "tools/skingen/skin_art.h"
#include "tools/skingen/skin_palette.h"

namespace vocilex::skingen {
namespace {

// Ties a button state to the key that names its picture in the skin file and to the ending of the
// picture's file name.
struct StateKey {
  State state;
  const char* key;
  const char* suffix;
};
constexpr StateKey kPushStates[] = {{State::Up, "bitmap_off_up", "up"},
                                    {State::Down, "bitmap_off_do", "down"},
                                    {State::Over, "bitmap_off_mo", "over"},
                                    {State::Disabled, "bitmap_off_da", "disabled"}};
// Written only for buttons with isToggle set, after the four off pictures.
constexpr StateKey kOnStates[] = {{State::On, "bitmap_on_up", "on"},
                                  {State::OnDown, "bitmap_on_do", "on_down"},
                                  {State::OnOver, "bitmap_on_mo", "on_over"},
                                  {State::OnDisabled, "bitmap_on_da", "on_disabled"}};

// Formats a colour as the skin file's decimal triple: kPanel becomes "36, 40, 48". Alpha is
// dropped.
std::string Colour(const QColor& c) {
  return std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " + std::to_string(c.blue());
}

// Writes the files of one language folder and stores equal contents once. Callers must put the
// returned name into the skin file, not the one they asked for, because the file may exist only
// under the earlier name.
class SkinWriter {
 public:
  explicit SkinWriter(std::filesystem::path folder) : folder_(std::move(folder)) {
    // An existing folder is no error. A folder that cannot be made throws, and main reports it.
    std::filesystem::create_directories(folder_);
  }

  // Writes the bytes under the name unless the same bytes were written already; the name used.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The map is keyed by the full contents, not a hash, so two different pictures can never be
    // taken for one. If a button's over picture equals its up picture, both keys name the
    // "_up.bmp" file.
    auto known = written_.find(bytes);
    if (known != written_.end()) return known->second;
    // An existing file is replaced. Different contents therefore need different names within one
    // writer, or the later file would overwrite one that the map still hands out.
    std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open also fails here, so one check covers opening and writing.
    if (!out) throw std::runtime_error("cannot write " + (folder_ / name).string());
    // Recorded only after the check, so a failed write never becomes a name to reuse.
    written_.emplace(bytes, name);
    return name;
  }
  std::string Picture(const std::string& name, const QImage& image) { return Write(name + ".bmp", EncodeBmp24(image)); }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::map<std::vector<uint8_t>, std::string> written_;
};

// How a button's caption is set: the font, then the values for the align and xbounds keys.
// ButtonSection takes an alignX above 0 as the caption's left start and 0 as centred.
struct CaptionStyle {
  const char* font;
  int alignX;
  int minLeft;
  int rightMargin;
};

// The leads are the constants that Buttons also uses for its widths, so a caption starts where its
// room was reserved. Looks without a caption get a null font, which makes ButtonSection leave out
// all font keys.
CaptionStyle CaptionFor(Look look) {
  switch (look) {
    case Look::EffectCard: return {"DejaVu Sans,-14,bold", 76, -1, 40};
    case Look::SoundPill: return {"DejaVu Sans,-12", 0, 6, 6};
    case Look::PushText: return {kButtonFont, kStopAllLead, -1, 8};
    case Look::ToggleMonitor: return {kButtonFont, kMonitorLead, -1, 6};
    case Look::ToggleRecord: return {kButtonFont, kRecordLead, -1, 6};
    default: return {nullptr, 0, -1, -1};
  }
}

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, so a char goes through unsigned
  // char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Appends one button's section to the skin text and writes its pictures on the way. File names are
// built from the section name in lower case plus the state's suffix, so section names must differ
// by more than case.
void ButtonSection(std::ostringstream& sdf, SkinWriter& writer, const ButtonSpec& b, const QImage& background,
                   const Texts& texts, int rowHeight, const std::string& language) {
  const std::string name = Lower(b.section);
  sdf << "[" << b.section << "]\n";
  // The row menu gets a size but no position, and its height follows the list's row height.
  if (b.look == Look::RowMenu) {
    sdf << "size = " << kRowMenuWidth << ", " << rowHeight << "\n";
  } else {
    sdf << "position = " << b.rect.x() << ", " << b.rect.y() << "\n";
    sdf << "size = " << b.rect.width() << ", " << b.rect.height() << "\n";
  }
  QImage disabled;
  for (const StateKey& s : kPushStates) {
    const QImage picture = RenderButton(b, s.state, background, texts);
    // Kept because the colour of the disabled caption is sampled from this picture below.
    if (s.state == State::Disabled) disabled = picture;
    sdf << s.key << " = " << writer.Picture(name + "_" + s.suffix, picture) << "\n";
  }
  if (b.isToggle) {
    for (const StateKey& s : kOnStates) {
      sdf << s.key << " = " << writer.Picture(name + "_" + s.suffix, RenderButton(b, s.state, background, texts))
          << "\n";
    }
  }
  const CaptionStyle caption = CaptionFor(b.look);
  if (caption.font != nullptr) {
    sdf << "font = " << caption.font << "\n";
    sdf << "font_color_up = " << Colour(kText) << "\n";
    sdf << "font_color_mo = 255, 255, 255\n";
    sdf << "font_color_do = 255, 255, 255\n";
    sdf << "font_color_do_mo = 255, 255, 255\n";
    // The caption of a disabled button: the normal text colour faded into the picture beneath.
    const int captionX = caption.alignX > 0 ? caption.alignX + 4 : disabled.width() / 2;
    // Samples the picture near the start of the caption, or at its middle when centred: x 80, y 38
    // on an effect card, x 30, y 14 on a sound pill. The clamp keeps x inside a picture narrower
    // than the caption's start.
    const QColor beneath = disabled.pixelColor(std::clamp(captionX, 0, disabled.width() - 1), disabled.height() / 2);
    // Goes 40 % of the way from the picture to the text colour: over kPanel (36, 40, 48) this
    // gives about 114, 117, 123.
    sdf << "font_color_da = " << Colour(Mix(beneath, kText, 0.4)) << "\n";
    sdf << "align = " << caption.alignX << ", 0\n";
    sdf << "xbounds = " << caption.minLeft << ", " << caption.rightMargin << "\n";
  }
  const QString text = language == "german" ? b.captionDe : b.captionEn;
  // toStdString yields UTF-8, so umlauts reach the skin file in that encoding. Without a caption
  // the key is left out.
  if (!text.isEmpty()) sdf << "caption = " << text.toStdString() << "\n";
  if (b.look != Look::OnAirLed) sdf << "mouseover = 1\n";
  sdf << "\n";
}

// Builds one language's skin. The text collects in memory while the pictures and regions go to
// disk, since each key needs the name that the writer returns. Default.sdf is written last, so an
// exception on the way leaves no new skin file that names missing pictures.
void MakeSkin(const std::filesystem::path& skins, const std::string& language) {
  SkinWriter writer(skins / language);
  const Texts texts = TextsFor(language);
  const QImage background = RenderBackground(texts);
  std::ostringstream sdf;
  sdf << "[Dorvane]\n";
  sdf << "size = " << kWindowWidth << ", " << kWindowHeight << "\n";
  sdf << "bitmap = " << writer.Picture("background", background) << "\n";
  sdf << "region = "
      << writer.Write("window.rgn",
                      EncodeRegion(RoundedRegion(QRect(0, 0, kWindowWidth, kWindowHeight), kWindowRadius)))
      << "\n\n";

  const QFont listFont = MakeSkinFont(ParseSkinFont(kListFont));
  // The row height depends on the metrics of the installed list font, so it is measured here and
  // passed to every section.
  const int rowHeight = QFontMetrics(listFont).height() + 8;
  for (const ButtonSpec& b : Buttons(language)) ButtonSection(sdf, writer, b, background, texts, rowHeight, language);
  // Not part of the Buttons table, because its height is known only once the list font has been
  // measured.
  ButtonSection(sdf, writer, {"EmoticConfig", Look::RowMenu, {0, 0, kRowMenuWidth, rowHeight}, false, {}, {}},
                background, texts, rowHeight, language);

  for (int i = 0; i < 3; ++i) {
    sdf << "[EPic" << i + 1 << "]\nposition = " << kPicture[i].x() << ", " << kPicture[i].y()
        << "\nsize = " << kPicture[i].width() << ", " << kPicture[i].height() << "\n\n";
  }
  // Rendered once and shared by the three sliders. It is drawn over kPanel, while the horizontal
  // thumb below is drawn over kWindow, so each blends into its own surroundings.
  const std::string verticalThumb = writer.Picture("thumb_vertical", RenderThumb(true, kPanel));
  for (int i = 0; i < 3; ++i) {
    const QRect r = SliderRect(i);
    sdf << "[SSlider" << i + 1 << "]\nposition = " << r.x() << ", " << r.y() << "\nsize = " << r.width() << ", "
        << r.height() << "\nbitmap_thumb = " << verticalThumb
        << "\nbitmap_thumb_transparent_color = 255, 0, 255\norientation = vertical\n\n";
  }
  sdf << "[MonitorLvl]\nposition = " << MonitorLevelRect(language).x() << ", " << MonitorLevelRect(language).y()
      << "\nsize = " << MonitorLevelRect(language).width() << ", " << MonitorLevelRect(language).height()
      << "\nbitmap_thumb = " << writer.Picture("thumb_horizontal", RenderThumb(false, kWindow))
      << "\nbitmap_thumb_transparent_color = 255, 0, 255\norientation = horizontal\n\n";

  // The selected row's background is kPanel with 16 % of the accent mixed in, a faint tint on
  // which the accent-coloured text stays readable.
  sdf << "[EmList]\nposition = " << kFunList.x() << ", " << kFunList.y() << "\nsize = " << kFunList.width() << ", "
      << kFunList.height() << "\ncolor_background = " << Colour(kPanel) << "\ncolor_foreground = " << Colour(kText)
      << "\ncolor_selbg = " << Colour(Mix(kPanel, kAccent, 0.16)) << "\ncolor_sel = " << Colour(kAccentHover)
      << "\ncolor_currbg = " << Colour(kRaised) << "\ncolor_curr = 255, 255, 255\nfont = " << kListFont << "\n\n";

  // The region starts at (0, 0) because it is made from the scope's size alone, not from its place
  // in the window.
  sdf << "[Osci]\nposition = " << ScopeRect(language).x() << ", " << ScopeRect(language).y()
      << "\nsize = " << ScopeRect(language).width() << ", " << ScopeRect(language).height() << "\nregion = "
      << writer.Write("scope.rgn", EncodeRegion(RoundedRegion(QRect(QPoint(0, 0), ScopeRect(language).size()), 8)))
      << "\ncolor_background = " << Colour(kScopeFill) << "\ncolor_foreground = " << Colour(kAccent) << "\n";

  // The stream is complete by now; anything added to it after this call would not reach the file.
  writer.Write("Default.sdf", [&] {
    const std::string text = sdf.str();
    return std::vector<uint8_t>(text.begin(), text.end());
  }());
}

}  // namespace
}  // namespace vocilex::skingen

// Returns 2 for wrong usage and 1 when a skin could not be made. The first exception ends the run,
// so a failure in English leaves German unmade.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skingen <skins folder>\n");
    return 2;
  }
  // Must come before the QGuiApplication, which picks its platform plugin when constructed. With
  // offscreen, the tool runs on build machines without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    for (const char* language : {"english", "german"}) vocilex::skingen::MakeSkin(argv[1], language);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "skingen: %s\n", error.what());
    return 1;
  }
  return 0;
}
