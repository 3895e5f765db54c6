// Draws Pellix's editor pictures (run at build time; see platform/editor/art/art_kit.h).
// Ids and sizes are the editor's: 128 background 435 x 323, 130 about plate (two of 176 x 35),
// 131 unit switch (four of 87 x 21), 132/133 wet/dry track 163 x 18 and handle 13 x 18,
// 134 crossfade button (two of 87 x 19), 135/136 output meters 3 x 72, 137 shape knob (six of
// 23 x 20), 138 button (two of 14), 139/140 unit meters 3 x 26, 141/142 level track 13 x 63 and
// handle 13 x 9, 143/144 knobs (120 and 14 of 27 x 20), 145 about picture 312 x 186.
#include <cmath>
#include <string>

#include "platform/editor/art/art_kit.h"

namespace {

using namespace artkit;

void Line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void Background(ResourceWriter& writer) {
  Canvas canvas(435, 323);
  cairo_t* cr = canvas.cr();
  PanelBackground(cr, 435, 323);
  // The unit map and the knob panel (the display draws the map and the panel's frame).
  Well(cr, 14, 10, 318, 192, 3);
  Card(cr, 339, 5, 92, 214, 4, kRaised, 0.6, kBorder);
  const char* columns[] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) Label(cr, columns[i], 356.5 + 28.5 * i, 20, kText, 0.5, 8);
  Label(cr, "RATE", 385, 31, kLabel, 0.5, 7, true);
  Label(cr, "DEPTH", 385, 66, kLabel, 0.5, 7, true);
  Label(cr, "OFFSET", 385, 100, kLabel, 0.5, 7, true);
  Label(cr, "SHAPE", 385, 134, kLabel, 0.5, 7, true);
  Label(cr, "PAN", 356.5, 167, kLabel, 0.5, 7, true);
  Label(cr, "ENV", 385.5, 167, kLabel, 0.5, 7, true);
  Label(cr, "RND", 415, 167, kLabel, 0.5, 7, true);

  // Unit levels: input meters, four level sliders with their meters and the series buttons
  // between them.
  Card(cr, 5, 205, 116, 114, 4, kRaised, 0.6, kBorder);
  Label(cr, "IN", 13, 236, kLabel, 0.5, 7, true);
  Label(cr, "UNIT LEVELS", 68, 215, kLabel, 0.5, 7, true);
  Label(cr, "INV", 136, 278, kLabel, 0.5, 7, true);

  // The plate behind the about toggle is its own picture; the trace strip's window.
  Well(cr, 141, 280, 67, 36, 3);
  Label(cr, "OUT", 174, 277, kLabel, 0.5, 7, true);
  Label(cr, "DRY", 236, 268, kLabel, 0.0, 7, true);
  Label(cr, "WET", 399, 268, kLabel, 1.0, 7, true);
  Label(cr, "MIX", 317, 268, kLabel, 0.5, 7, true);

  // FX type and cycle.
  Label(cr, "FX", 331, 231, kLabel, 1.0, 7, true);
  Label(cr, "CYCLE", 371, 249, kLabel, 1.0, 7, true);
  Label(cr, "OUT", 419.5, 236, kLabel, 0.5, 7, true);
  // A hairline under the map.
  SetColor(cr, kBorder);
  cairo_set_line_width(cr, 1);
  Line(cr, 130, 262.5, 405, 262.5);
  writer.add(128, "Background", canvas);
}

void Unused(ResourceWriter& writer) {
  Canvas canvas(1, 1);
  writer.add(129, "Unused", canvas);
}

void AboutPlate(ResourceWriter& writer) {
  Canvas canvas(176, 70);
  cairo_t* cr = canvas.cr();
  for (int lit = 0; lit < 2; ++lit) {
    const double top = lit * 35;
    Card(cr, 0, top, 176, 35, 5, lit ? kPanel : kRaised, 1.0, lit ? kAccent : kBorder);
    Text(cr, "PELLIX", 88, top + 22, 16, lit ? kAccent : kText, true, 0.5);
    Text(cr, "four-unit modulated filter", 88, top + 31, 7, kLabel, false, 0.5);
  }
  writer.add(130, "AboutPlate", canvas);
}

void UnitSwitch(ResourceWriter& writer) {
  Canvas canvas(87, 85);
  cairo_t* cr = canvas.cr();
  for (int image = 0; image < 4; ++image) {
    const double top = image * 21;
    Card(cr, 0, top, 87, 21, 4, kBackground, 1.0, kBorder);
    for (int unit = 0; unit < 4; ++unit) {
      const double x = 1.5 + unit * 21;
      if (unit == image) Card(cr, x, top + 2, 20, 17, 3, kAccent, 0.9, kAccentHover);
      Text(cr, std::to_string(unit + 1), x + 10, top + 14.5, 9, unit == image ? kBackground : kLabel, true, 0.5);
    }
  }
  writer.add(131, "UnitSwitch", canvas);
}

void WetDry(ResourceWriter& writer) {
  Canvas track(163, 18);
  cairo_t* cr = track.cr();
  RoundedRect(cr, 0.5, 6.5, 162, 5, 2.5);
  SetColor(cr, kBackground);
  cairo_fill_preserve(cr);
  SetColor(cr, kBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  SetColor(cr, kBorder);
  for (int tick = 0; tick <= 10; ++tick) {
    const double x = 6.5 + tick * 15.0;
    Line(cr, x, tick % 5 == 0 ? 13 : 14, x, 17);
  }
  writer.add(132, "WetDryTrack", track);
  Canvas handle(13, 18);
  SliderHandle(handle.cr(), 0, 0, 13, 18);
  writer.add(133, "WetDryHandle", handle);
}

void CrossfadeButton(ResourceWriter& writer) {
  Canvas canvas(87, 38);
  cairo_t* cr = canvas.cr();
  const char* names[] = {"XFADE LINEAR", "XFADE EQ POWER"};
  for (int image = 0; image < 2; ++image) {
    const double top = image * 19;
    Card(cr, 0, top, 87, 19, 4, kRaised, 1.0, image ? kAccent : kBorder);
    Text(cr, names[image], 43.5, top + 13, 7.5, image ? kAccent : kText, true, 0.5);
  }
  writer.add(134, "CrossfadeButton", canvas);
}

// Meter strips 3 pixels wide: segments of 2 with a gap, hot at the top.
void Meter(ResourceWriter& writer, long id, const char* name, int height, bool lit) {
  Canvas canvas(3, height);
  cairo_t* cr = canvas.cr();
  for (int y = 0; y + 1 < height; y += 3) {
    const double level = 1.0 - static_cast<double>(y) / height;
    Rgb color = level > 0.85 ? kOnAir : level > 0.65 ? kWarning : kAccent;
    if (!lit) color = kRaised;
    SetColor(cr, color);
    cairo_rectangle(cr, 0, y, 3, 2);
    cairo_fill(cr);
  }
  writer.add(id, name, canvas);
}

// Knob images of 27 x 20: a 20-pixel knob in the middle.
void KnobStrip27(ResourceWriter& writer, long id, const char* name, int images, int width, Rgb accent) {
  Canvas canvas(width, 20 * images);
  for (int image = 0; image < images; ++image) {
    const double value = static_cast<double>(image) / (images - 1);
    Knob(canvas.cr(), (width - 20) / 2.0, image * 20, 20, value, accent);
  }
  writer.add(id, name, canvas);
}

void Button(ResourceWriter& writer) {
  Canvas canvas(14, 28);
  cairo_t* cr = canvas.cr();
  for (int image = 0; image < 2; ++image) {
    Card(cr, 0, image * 14, 14, 14, 3, kRaised, 1.0, kBorder);
    Led(cr, 3, image * 14 + 3, 8, image == 1);
  }
  writer.add(138, "Button", canvas);
}

void LevelSlider(ResourceWriter& writer) {
  Canvas track(13, 63);
  SliderTrack(track.cr(), 0, 0, 13, 63, 6.5, 4.5, 58.5);
  writer.add(141, "LevelTrack", track);
  Canvas handle(13, 9);
  SliderHandle(handle.cr(), 0, 0, 13, 9);
  writer.add(142, "LevelHandle", handle);
}

void AboutPicture(ResourceWriter& writer) {
  Canvas canvas(312, 186);
  cairo_t* cr = canvas.cr();
  Card(cr, 0, 0, 312, 186, 4, kPanel, 1.0, kAccent);
  // Four unit markers on their orbits, the plug-in's sign.
  const Rgb colors[] = {{0.86, 0.25, 0.22}, {0.92, 0.84, 0.26}, {0.3, 0.78, 0.36}, {0.3, 0.5, 0.95}};
  cairo_set_line_width(cr, 1);
  for (int unit = 0; unit < 4; ++unit) {
    const double angle = M_PI * (0.2 + unit * 0.5);
    const double cx = 70 + std::cos(angle) * 32;
    const double cy = 82 + std::sin(angle) * 32;
    SetColor(cr, kBorder);
    cairo_arc(cr, 70, 82, 32, 0, 2 * M_PI);
    cairo_stroke(cr);
    SetColor(cr, colors[unit]);
    cairo_arc(cr, cx, cy, 6, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  Text(cr, "PELLIX", 130, 66, 26, kText, true);
  Text(cr, "Four modulated filter and shaper units", 130, 88, 9, kLabel);
  Text(cr, "VERSION 1.0", 130, 106, 8, kAccent, true);
  Text(cr, "Ostrawick", 130, 124, 9, kText);
  Label(cr, "CLICK FOR THE PLUG-IN'S HELP PAGE", 156, 168, kLabel, 0.5, 7);
  writer.add(145, "About", canvas);
}

void DrawAll(ResourceWriter& writer) {
  Background(writer);
  Unused(writer);
  AboutPlate(writer);
  UnitSwitch(writer);
  WetDry(writer);
  CrossfadeButton(writer);
  Meter(writer, 135, "MeterOn", 72, true);
  Meter(writer, 136, "MeterOff", 72, false);
  KnobStrip27(writer, 137, "ShapeKnob", 6, 23, kWarning);
  Button(writer);
  Meter(writer, 139, "UnitMeterOn", 26, true);
  Meter(writer, 140, "UnitMeterOff", 26, false);
  LevelSlider(writer);
  KnobStrip27(writer, 143, "Knob", 120, 27, kAccent);
  KnobStrip27(writer, 144, "RateKnob", 14, 27, kAccentHover);
  AboutPicture(writer);
}

}  // namespace

int main(int argc, char** argv) { return RunGenerator(argc, argv, DrawAll); }
