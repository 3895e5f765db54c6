/*
 * Checks a main window skin without creating any controls and returns the problems as text, in the
 * order they are found. The window's section comes first, then the sections of the control table,
 * then the fun sound button's. For each one the entries are read once, trying to load every
 * picture and shape met, and the picture sizes are compared with the section's size afterwards. An
 * empty result means that none of these checks failed.
 */
#include "gui/skin/skin_audit.h"

#include "gui/skin/dyn_bitmap.h"
#include "gui/skin/dyn_rgn.h"
#include "gui/skin/main_window_sections.h"
#include "gui/skin/skin_parser.h"

namespace vocilex {
namespace {

struct Picture {
  std::string key, file;
  int width, height;
};

std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Reads a section's size and pictures; problems for pictures and shapes that do not load.
void AuditSection(CSkinParser& parser, const std::string& section, bool pictureIsWholeControl,
                  std::vector<std::string>& problems) {
  if (!parser.FindSection(section)) {
    problems.push_back(section + " is missing");
    return;
  }
  // Without a size entry both stay -1, and a picture whose size is compared is then reported as
  // not fitting.
  int width = -1, height = -1;
  // Sizes are compared only after the last entry, because the size entry may follow the pictures.
  std::vector<Picture> pictures;
  while (parser.ReadEntry()) {
    const std::string key = parser.Key();
    if (parser.GetSize("size", width, height)) continue;
    // Takes keys such as bitmap_thumb but leaves out those containing "color", which are not
    // loaded as pictures.
    const bool isPicture = key.rfind("bitmap", 0) == 0 && key.find("color") == std::string::npos;
    CDynBitmap bitmap;
    CDynRgn region;
    if (isPicture || key == "bitmap") {
      std::string path;
      if ((key == "bitmap" && parser.GetFilePath("bitmap", path) && parser.LoadPicture(path, bitmap)) ||
          (key != "bitmap" && parser.GetBitmap(key.c_str(), bitmap))) {
        pictures.push_back({key, parser.Value(), bitmap.GetWidth(), bitmap.GetHeight()});
      } else {
        problems.push_back(section + " " + key + ": " + parser.Value() + " does not load");
      }
    } else if (key.rfind("region", 0) == 0) {
      std::string path;
      // The window's region is loaded from its path at scale 1, the other sections' through the
      // parser's GetRegion.
      const bool loads = section == kMainWindowSection
                             ? parser.GetFilePath(key.c_str(), path) && region.LoadFromFile(path, 1, 1)
                             : parser.GetRegion(key.c_str(), region);
      if (!loads) problems.push_back(section + " " + key + ": " + parser.Value() + " does not load");
    }
  }
  for (const Picture& p : pictures) {
    const bool thumb = p.key == "bitmap_thumb";
    // A thumb only has to fit inside: 10 x 20 is fine in a 100 x 20 slider, whose other pictures
    // must be exactly 100 x 20. Where pictures need not cover the control, only the thumb is
    // measured.
    const bool fits = thumb ? p.width <= width && p.height <= height
                            : !pictureIsWholeControl || (p.width == width && p.height == height);
    if (!fits) {
      problems.push_back(section + " " + p.key + ": " + p.file + " is " + Size(p.width, p.height) + ", the control " +
                         Size(width, height));
    }
  }
}

}  // namespace

std::vector<std::string> AuditMainWindowSkin(const std::string& skinFile) {
  std::vector<std::string> problems;
  CSkinParser parser;
  // Without an open file there are no sections to look at, so this is the only problem returned.
  if (!parser.Open(skinFile)) return {"cannot open " + skinFile};
  AuditSection(parser, std::string(kMainWindowSection), true, problems);
  for (const SkinSection& section : kMainWindowControlSections) {
    // A button's pictures are its face; a slider's background picture is its channel.
    const bool whole = section.kind == SkinControlKind::Button || section.kind == SkinControlKind::Slider;
    AuditSection(parser, std::string(section.identifier), whole, problems);
  }
  AuditSection(parser, std::string(kFunSoundButtonSection), true, problems);
  return problems;
}

}  // namespace vocilex
