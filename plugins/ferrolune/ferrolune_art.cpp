// Draws Ferrolune's editor pictures (run at build time; see platform/editor/art/art_kit.h).
// Ids and sizes are the editor's: 128 background 193 x 271, 129 slider track 16 x 160,
// 130 handle 14 x 12.
#include <cmath>

#include "platform/editor/art/art_kit.h"

namespace {

using namespace artkit;

void Background(ResourceWriter& writer) {
  Canvas canvas(193, 271);
  cairo_t* cr = canvas.cr();
  PanelBackground(cr, 193, 271);
  // The parameters' names between each slider and its value.
  const char* names[] = {"SWEEP", "CENTRE", "SMOOTH", "RATE", "DEPTH"};
  for (int i = 0; i < 5; ++i) Label(cr, names[i], 26 + 34 * i, 180, kLabel, 0.5, 7, true);
  SetColor(cr, kBorder);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, 12, 209.5);
  cairo_line_to(cr, 181, 209.5);
  cairo_stroke(cr);
  // The sliders take the top; the name stands in the strip below them.
  Text(cr, "FERROLUNE", 14, 232, 13, kText, true);
  Text(cr, "spectral bin sweep", 14, 248, 9, kLabel);
  // A small swept spectrum at the right of the name.
  for (int i = 0; i < 7; ++i) {
    const double height = 6 + 14 * std::fabs(std::sin(0.55 * i + 0.4));
    RoundedRect(cr, 130 + i * 7, 252 - height, 4, height, 1.5);
    SetColor(cr, kAccent, 0.45 + 0.08 * i);
    cairo_fill(cr);
  }
  writer.add(128, "Background", canvas);
}

void Slider(ResourceWriter& writer) {
  Canvas track(16, 160);
  // The handle (12 high) runs with its top from 10 to 157 in the panel, the track starts at
  // 10: its centre from 6 to 153 in the track; one pixel in from the left.
  SliderTrack(track.cr(), 0, 0, 16, 160, 8, 6, 153);
  writer.add(129, "SliderTrack", track);
  Canvas handle(14, 12);
  SliderHandle(handle.cr(), 0, 0, 14, 12);
  writer.add(130, "SliderHandle", handle);
}

void DrawAll(ResourceWriter& writer) {
  Background(writer);
  Slider(writer);
}

}  // namespace

int main(int argc, char** argv) { return RunGenerator(argc, argv, DrawAll); }
