// Draws Bravulon's editor pictures (run at build time; see platform/editor/art/art_kit.h).
// Ids and sizes are the editor's: 1 background 255 x 216, 2..4 knob strips of 36 images,
// 5 button (two of 15), 6/7 meter off/on 8 x 62, 8 digits (ten of 22), 9 indicator strip
// (36 of 83 x 48), 10 type switch (four of 60).
#include <cmath>
#include <string>

#include "platform/editor/art/art_kit.h"

namespace {

using namespace artkit;

constexpr int kKnobImages = 36;

void Background(ResourceWriter& writer) {
  Canvas canvas(255, 216);
  cairo_t* cr = canvas.cr();
  PanelBackground(cr, 255, 216);
  Text(cr, "BRAVULON", 10, 14, 10, kText, true);
  // Meters: a well with L / R under it.
  Well(cr, 17, 15, 32, 72);
  Label(cr, "L", 26, 97);
  Label(cr, "R", 40, 97);
  // Filter type: the four positions named left of the switch.
  Well(cr, 80, 17, 19, 66);
  const char* types[] = {"LP", "HP", "BP", "NOTCH"};
  for (int i = 0; i < 4; ++i) Label(cr, types[i], 77, 20 + 15 * i + 10, kLabel, 1.0, 7);
  Label(cr, "TYPE", 89, 97);
  // Note tracking: amount knob, note and hang buttons.
  Label(cr, "AMOUNT", 151, 56, kLabel, 0.5, 8);
  Label(cr, "NOTE", 139, 70, kLabel, 1.0, 8);
  Label(cr, "HANG", 139, 93, kLabel, 1.0, 8);
  // Read-outs.
  Well(cr, 196, 16, 34, 30);
  Label(cr, "NOTE", 193, 35, kLabel, 1.0, 8);
  Well(cr, 190, 66, 47, 30);
  Label(cr, "VEL", 187, 85, kLabel, 1.0, 8);
  Well(cr, 177, 116, 60, 30);
  Label(cr, "HZ", 174, 135, kLabel, 1.0, 8);
  // Knob names under the knobs.
  Label(cr, "FREQ", 53, 206);
  Label(cr, "RES", 127, 177);
  Label(cr, "TRACKED FREQ", 211, 208, kLabel, 0.5, 7.5);
  // A hairline between the control rows.
  SetColor(cr, kBorder);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, 10, 106.5);
  cairo_line_to(cr, 245, 106.5);
  cairo_stroke(cr);
  writer.add(1, "Background", canvas);
}

void Knobs(ResourceWriter& writer) {
  const struct {
    long id;
    int size;
    const char* name;
  } knobs[] = {{2, 80, "FreqKnob"}, {3, 50, "ResKnob"}, {4, 30, "NoteAmountKnob"}};
  for (const auto& knob : knobs) {
    Canvas canvas(knob.size, knob.size * kKnobImages);
    KnobStrip(canvas, knob.size, kKnobImages);
    writer.add(knob.id, knob.name, canvas);
  }
}

void Button(ResourceWriter& writer) {
  Canvas canvas(15, 30);
  for (int image = 0; image < 2; ++image) {
    cairo_t* cr = canvas.cr();
    Card(cr, 0, image * 15, 15, 15, 3, kRaised, 1.0, kBorder);
    Led(cr, 3.5, image * 15 + 3.5, 8, image == 1);
  }
  writer.add(5, "Button", canvas);
}

void Meters(ResourceWriter& writer) {
  for (int lit = 0; lit < 2; ++lit) {
    Canvas canvas(8, 62);
    cairo_t* cr = canvas.cr();
    // Segments of 2 pixels with a 1-pixel gap below each.
    for (int y = 0; y + 1 < 62; y += 2) {
      const double level = 1.0 - y / 62.0;  // 1 at the top
      Rgb color = level > 0.85 ? kOnAir : level > 0.65 ? kWarning : kAccent;
      if (!lit) color = kRaised;
      SetColor(cr, color);
      cairo_rectangle(cr, 0, y, 8, 1.4);
      cairo_fill(cr);
    }
    writer.add(lit ? 7 : 6, lit ? "MeterOn" : "MeterOff", canvas);
  }
}

void Digits(ResourceWriter& writer) {
  Canvas canvas(13, 220);
  for (int digit = 0; digit < 10; ++digit) Digit(canvas.cr(), 0, digit * 22, 13, 22, digit);
  writer.add(8, "Digits", canvas);
}

void Indicator(ResourceWriter& writer) {
  // A half-round gauge of the frequency the filter tracks to.
  Canvas canvas(83, 48 * kKnobImages);
  cairo_t* cr = canvas.cr();
  for (int image = 0; image < kKnobImages; ++image) {
    const double value = static_cast<double>(image) / (kKnobImages - 1);
    const double cx = 41.5;
    const double cy = image * 48 + 42.0;
    const double radius = 29.0;  // inside the panel's border at the right edge
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, 5);
    SetColor(cr, kRaised);
    cairo_arc(cr, cx, cy, radius, M_PI, 2 * M_PI);
    cairo_stroke(cr);
    if (value > 0) {
      SetColor(cr, kWarning);
      cairo_arc(cr, cx, cy, radius, M_PI, M_PI + M_PI * value);
      cairo_stroke(cr);
    }
    // Scale ticks.
    SetColor(cr, kBorder);
    cairo_set_line_width(cr, 1);
    for (int tick = 0; tick <= 10; ++tick) {
      const double angle = M_PI + M_PI * tick / 10.0;
      const double inner = tick % 5 == 0 ? radius - 12 : radius - 8;
      cairo_move_to(cr, cx + std::cos(angle) * inner, cy + std::sin(angle) * inner);
      cairo_line_to(cr, cx + std::cos(angle) * (radius - 5), cy + std::sin(angle) * (radius - 5));
    }
    cairo_stroke(cr);
    // The needle.
    const double angle = M_PI + M_PI * value;
    SetColor(cr, kText);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(angle) * (radius - 4), cy + std::sin(angle) * (radius - 4));
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, 3, 0, 2 * M_PI);
    SetColor(cr, kRaised);
    cairo_fill(cr);
  }
  writer.add(9, "Indicator", canvas);
}

void TypeSwitch(ResourceWriter& writer) {
  Canvas canvas(15, 240);
  cairo_t* cr = canvas.cr();
  for (int image = 0; image < 4; ++image) {
    const double top = image * 60;
    // The slot, then the lever at the chosen position.
    RoundedRect(cr, 5.5, top + 3.5, 4, 53, 2);
    SetColor(cr, kBackground);
    cairo_fill_preserve(cr);
    SetColor(cr, kBorder);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (int position = 0; position < 4; ++position) {
      SetColor(cr, position == image ? kAccent : kBorder);
      cairo_arc(cr, 7.5, top + 7.5 + 15 * position, 1.2, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    SliderHandle(cr, 0, top + 15 * image + 2, 15, 11);
  }
  writer.add(10, "TypeSwitch", canvas);
}

void DrawAll(ResourceWriter& writer) {
  Background(writer);
  Knobs(writer);
  Button(writer);
  Meters(writer);
  Digits(writer);
  Indicator(writer);
  TypeSwitch(writer);
}

}  // namespace

int main(int argc, char** argv) { return RunGenerator(argc, argv, DrawAll); }
