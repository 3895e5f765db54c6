// Draws TarnwickEditor's editor pictures (run at build time; see platform/editor/art/art_kit.h).
// Ids and sizes are the editor's: 128 background 500 x 330, 129 slider track 15 x 114, 130
// slider thumb 13 x 11 (only its size is used), 140/141 mode switch off/on 17 x 34, 200..203
// corner pictures 201 x 156, 300..329 knob frames 19 x 20 (frame k points 30 + 10 k degrees
// clockwise from straight down).
#include <cmath>
#include <string>

#include "platform/editor/art/art_kit.h"

namespace {

using namespace artkit;

constexpr double kPi = 3.14159265358979;

// Where the controls are (top-left corners), for the labels and wells under them.
constexpr int kSliderX[] = {28, 78, 165, 264, 343, 394, 448};
const char* const kSliderNames[] = {"CUTOFF", "REZ", "ENV", "DIST", "DELAY", "TIME", "FEEDBK"};

void SliderParts(ResourceWriter& writer) {
  Canvas track(15, 114);
  cairo_t* cr = track.cr();
  SetColor(cr, kPanel);
  cairo_rectangle(cr, 0, 0, 15, 114);
  cairo_fill(cr);
  SliderTrack(cr, 0, 0, 15, 114, 7.5, 7.5, 106.5);
  writer.add(129, "SliderTrack", track);
  Canvas thumb(13, 11);
  SliderHandle(thumb.cr(), 0, 0, 13, 11);
  writer.add(130, "SliderThumb", thumb);
}

void ModeSwitch(ResourceWriter& writer) {
  for (int on = 0; on < 2; ++on) {
    Canvas canvas(17, 34);
    cairo_t* cr = canvas.cr();
    Card(cr, 0, 0, 17, 34, 4, kBackground, 1.0, kBorder);
    Card(cr, 2, on ? 17 : 2, 13, 15, 3, kRaised, 1.0, on ? kAccent : kBorder);
    Led(cr, 5.5, (on ? 17 : 2) + 4, 6, on == 1);
    writer.add(on ? 141 : 140, on ? "SwitchOn" : "SwitchOff", canvas);
  }
}

// The corner: the plug-in's sign, an envelope over a waveform, in four moods.
void DrawCorner(cairo_t* cr, int image) {
  PanelBackground(cr, 201, 156);
  Well(cr, 10, 10, 181, 136, 6);
  const Rgb color = image == 0 ? kAccent : image == 1 ? kAccentHover : image == 2 ? kWarning : kOnAir;
  SetColor(cr, kBorder);
  cairo_set_line_width(cr, 1);
  for (int line = 1; line < 4; ++line) {
    cairo_move_to(cr, 14, 10 + 34 * line + 0.5);
    cairo_line_to(cr, 187, 10 + 34 * line + 0.5);
  }
  cairo_stroke(cr);
  SetColor(cr, color);
  cairo_set_line_width(cr, 1.6);
  const double cycles = 6 + 2 * image;
  for (int x = 0; x <= 170; ++x) {
    const double t = x / 170.0;
    const double envelope = std::exp(-3.0 * t) * (1 - std::exp(-40.0 * t));
    const double y = 78 - 58 * envelope * std::sin(2 * kPi * cycles * t);
    if (x == 0)
      cairo_move_to(cr, 15 + x, y);
    else
      cairo_line_to(cr, 15 + x, y);
  }
  cairo_stroke(cr);
  Label(cr, "TARNWICK", 100.5, 140, kLabel, 0.5, 7);
}

void Corner(ResourceWriter& writer) {
  for (int image = 0; image < 4; ++image) {
    Canvas canvas(201, 156);
    DrawCorner(canvas.cr(), image);
    writer.add(200 + image, "Corner" + std::to_string(image), canvas);
  }
}

void Background(ResourceWriter& writer) {
  Canvas canvas(500, 330);
  cairo_t* cr = canvas.cr();
  PanelBackground(cr, 500, 330);
  DrawCorner(cr, 0);  // what the corner shows until its picture first changes
  Text(cr, "TARNWICK", 488, 34, 20, kText, true, 1.0);
  Text(cr, "envelope filter  ·  drive  ·  cross delay", 488, 50, 8, kLabel, false, 1.0);
  // Groups: filter (cutoff, rez, envelope with mode and the two time knobs), drive,
  // delay (amount, time, feedback).
  Card(cr, 12, 160, 236, 164, 5, kRaised, 0.55, kBorder);
  Card(cr, 252, 160, 66, 164, 5, kRaised, 0.55, kBorder);
  Card(cr, 322, 160, 166, 164, 5, kRaised, 0.55, kBorder);
  Label(cr, "FILTER", 130, 172, kText, 0.5, 8);
  Label(cr, "DRIVE", 285, 172, kText, 0.5, 8);
  Label(cr, "DELAY", 405, 172, kText, 0.5, 8);
  for (int i = 0; i < 7; ++i) {
    Label(cr, kSliderNames[i], kSliderX[i] + 7.5, 319, kLabel, 0.5, 6.5, true);
  }
  Label(cr, "MODE", 119.5, 252, kLabel, 0.5, 6.5, true);
  Label(cr, "LP", 132, 214, kLabel, 0.0, 6.5, true);
  Label(cr, "BP", 132, 238, kLabel, 0.0, 6.5, true);
  Label(cr, "ATTACK", 202.5, 240, kLabel, 0.5, 6.5, true);
  Label(cr, "RELEASE", 202.5, 291, kLabel, 0.5, 6.5, true);
  writer.add(128, "Background", canvas);
}

void KnobFrames(ResourceWriter& writer) {
  for (int k = 0; k < 30; ++k) {
    Canvas canvas(19, 20);
    cairo_t* cr = canvas.cr();
    const double value = k / 29.0;
    Knob(cr, 0, 0.5, 19, value);
    writer.add(300 + k, "Knob" + std::to_string(k), canvas);
  }
}

void DrawAll(ResourceWriter& writer) {
  Background(writer);
  SliderParts(writer);
  ModeSwitch(writer);
  Corner(writer);
  KnobFrames(writer);
}

}  // namespace

int main(int argc, char** argv) { return RunGenerator(argc, argv, DrawAll); }
