// What the plug-ins' art generators share: the product palette, drawing of the common parts
// (panels, knobs, slider tracks and handles, buttons, LEDs, digits, labels), and the writer
// that stores every picture as a PNG file and embeds it in a generated source file.
// Build-time only; never linked into a plug-in.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace artkit {

struct Rgb {
  double r, g, b;
};

// DESIGN.md's palette.
inline constexpr Rgb kBackground{0x1B / 255.0, 0x1E / 255.0, 0x24 / 255.0};
inline constexpr Rgb kPanel{0x24 / 255.0, 0x28 / 255.0, 0x30 / 255.0};
inline constexpr Rgb kRaised{0x2E / 255.0, 0x33 / 255.0, 0x3D / 255.0};
inline constexpr Rgb kBorder{0x3A / 255.0, 0x40 / 255.0, 0x4C / 255.0};
inline constexpr Rgb kText{0xE7 / 255.0, 0xE9 / 255.0, 0xEC / 255.0};
inline constexpr Rgb kLabel{0x9B / 255.0, 0xA3 / 255.0, 0xAE / 255.0};
inline constexpr Rgb kAccent{0x2F / 255.0, 0xC6 / 255.0, 0xB4 / 255.0};
inline constexpr Rgb kAccentHover{0x4F / 255.0, 0xD8 / 255.0, 0xC8 / 255.0};
inline constexpr Rgb kOnAir{0xFF / 255.0, 0x5A / 255.0, 0x4E / 255.0};
inline constexpr Rgb kWarning{0xF5 / 255.0, 0xA5 / 255.0, 0x24 / 255.0};

void SetColor(cairo_t* cr, Rgb color, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// A picture being drawn: ARGB, transparent at first.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() { return cr_; }
  cairo_surface_t* surface() { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Text. Label: capitals, small, letter-spaced, secondary colour. anchor: 0 left, 0.5 centre,
// 1 right of x; y is the baseline.
void Text(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb color, bool bold = false,
          double anchor = 0.0, bool mono = false);
// Condensed: the narrow face without extra spacing, for tight columns.
void Label(cairo_t* cr, const std::string& text, double x, double y, Rgb color = kLabel, double anchor = 0.5,
           double size = 9.0, bool condensed = false);
// The window ground: background and a panel card inset with a hairline border.
void PanelBackground(cairo_t* cr, int width, int height);
// A rounded box filled (fillAlpha opaque) and framed with a 1-pixel line, on whole pixels.
void Card(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb fill, double fillAlpha, Rgb border);
// A recessed well for a control group.
void Well(cairo_t* cr, double x, double y, double w, double h, double radius = 4.0);

// One knob image at value (0..1) in a size x size square at (x, y).
void Knob(cairo_t* cr, double x, double y, double size, double value, Rgb accent = kAccent);
// A film strip: frames images of size x size, stacked.
void KnobStrip(Canvas& canvas, int size, int frames, Rgb accent = kAccent);

// A slim vertical slider track in a w x h box: a groove centred on grooveX (from the box's
// left) with tick marks from tickTop to tickBottom (from its top), where the handle's centre
// runs.
void SliderTrack(cairo_t* cr, double x, double y, double w, double h, double grooveX, double tickTop,
                 double tickBottom);
// A flat slider thumb filling w x h.
void SliderHandle(cairo_t* cr, double x, double y, double w, double h);
// A round LED of diameter d, lit or not.
void Led(cairo_t* cr, double x, double y, double d, bool lit, Rgb color = kAccent);
// A seven-segment style digit 0..9 in a w x h cell (the monospaced face).
void Digit(cairo_t* cr, double x, double y, double w, double h, int digit);

// Collects the pictures of one plug-in.
class ResourceWriter {
 public:
  void add(long id, const std::string& name, Canvas& canvas);
  // Writes <folder>/<name>.png for each picture and the source file that embeds them.
  bool write(const std::string& folder, const std::string& sourcePath) const;

 private:
  struct Entry {
    long id;
    std::string name;
    std::vector<unsigned char> png;
  };
  std::vector<Entry> entries_;
};

// The generator's main: argv[1] the picture folder, argv[2] the source file.
int RunGenerator(int argc, char** argv, void (*draw)(ResourceWriter& writer));

}  // namespace artkit
