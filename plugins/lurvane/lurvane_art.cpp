// Draws Lurvane's editor pictures (run at build time; see platform/editor/art/art_kit.h).
// Ids and sizes are the editor's: 128 background 300 x 250, 129 slider track 25 x 160,
// 130 handle 21 x 20, 131 an emblem 40 x 60 (loaded, not shown), 132 menu 50 x 29, 133 value
// display 25 x 15, 134 Freeze button (off above on, 78 x 39 each), 135 about picture 262 x 218.
#include <cmath>

#include "platform/editor/art/art_kit.h"

namespace {

using namespace artkit;

void Background(ResourceWriter& writer) {
  Canvas canvas(300, 250);
  cairo_t* cr = canvas.cr();
  PanelBackground(cr, 300, 250);
  const char* sliders[] = {"GATE", "BLUR", "PITCH"};
  for (int i = 0; i < 3; ++i) Label(cr, sliders[i], 37.5 + 50 * i, 15);
  const char* menus[] = {"FFT SIZE", "OVERLAPS", "WINDOW"};
  for (int i = 0; i < 3; ++i) Label(cr, menus[i], 176, 21 + 44 * i, kLabel, 0.0, 8);
  // Units beside the menus.
  const char* units[] = {"samples", "frames", "shape"};
  for (int i = 0; i < 3; ++i) Text(cr, units[i], 231, 44 + 44 * i, 9, kLabel);
  // Separators: sliders | menus, and the name strip at the bottom.
  SetColor(cr, kBorder);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, 162.5, 14);
  cairo_line_to(cr, 162.5, 208);
  cairo_move_to(cr, 12, 215.5);
  cairo_line_to(cr, 288, 215.5);
  cairo_stroke(cr);
  // The name sits in the about area (17, 222 .. 211, 238): a click on it shows the about picture.
  Text(cr, "LURVANE", 20, 235, 12, kText, true);
  Text(cr, "spectral pitch shifter", 86, 234, 8.5, kLabel);
  // A circled "i": there is more behind the name.
  cairo_new_path(cr);
  cairo_arc(cr, 203.5, 230.5, 6, 0, 2 * M_PI);
  SetColor(cr, kAccent);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Text(cr, "i", 203.5, 234, 9, kAccent, true, 0.5);
  writer.add(128, "Background", canvas);
}

void Slider(ResourceWriter& writer) {
  Canvas track(25, 160);
  // The handle's centre runs from 10 (top) to 149; it sits one pixel in from the left.
  SliderTrack(track.cr(), 0, 0, 25, 160, 11.5, 10, 149);
  writer.add(129, "SliderTrack", track);
  Canvas handle(21, 20);
  SliderHandle(handle.cr(), 0, 3, 21, 14);
  writer.add(130, "SliderHandle", handle);
}

void Emblem(ResourceWriter& writer) {
  Canvas canvas(40, 60);
  cairo_t* cr = canvas.cr();
  // Three rising bars: a shifted spectrum.
  for (int i = 0; i < 3; ++i) {
    RoundedRect(cr, 6 + i * 10, 50 - 14 * (i + 1), 7, 14 * (i + 1), 2);
    SetColor(cr, kAccent, 0.5 + 0.25 * i);
    cairo_fill(cr);
  }
  writer.add(131, "Emblem", canvas);
}

void Menu(ResourceWriter& writer) {
  Canvas canvas(50, 29);
  cairo_t* cr = canvas.cr();
  Card(cr, 0, 0, 50, 29, 4, kRaised, 1.0, kBorder);
  // A small corner mark: this opens a list.
  SetColor(cr, kAccent);
  cairo_move_to(cr, 46, 21);
  cairo_line_to(cr, 46, 25);
  cairo_line_to(cr, 42, 25);
  cairo_close_path(cr);
  cairo_fill(cr);
  writer.add(132, "Menu", canvas);
}

void Display(ResourceWriter& writer) {
  Canvas canvas(25, 15);
  SetColor(canvas.cr(), kBackground);
  cairo_paint(canvas.cr());
  writer.add(133, "Display", canvas);
}

void Freeze(ResourceWriter& writer) {
  Canvas canvas(78, 78);
  cairo_t* cr = canvas.cr();
  for (int on = 0; on < 2; ++on) {
    const double top = on * 39;
    Card(cr, 0, top, 78, 39, 6, on ? kAccent : kRaised, on ? 0.22 : 1.0, on ? kAccent : kBorder);
    Led(cr, 10, top + 14, 11, on == 1);
    Label(cr, "FREEZE", 49, top + 23, on ? kText : kLabel, 0.5, 9);
  }
  writer.add(134, "Freeze", canvas);
}

void About(ResourceWriter& writer) {
  Canvas canvas(262, 218);
  cairo_t* cr = canvas.cr();
  Card(cr, 0, 0, 262, 218, 8, kBackground, 1.0, kAccent);
  Text(cr, "LURVANE", 131, 50, 20, kText, true, 0.5);
  Text(cr, "Spectral pitch shifter", 131, 72, 11, kLabel, false, 0.5);
  // A small spectrum with its bins moved up: what the effect does.
  for (int i = 0; i < 16; ++i) {
    const double height = 8 + 30 * std::exp(-0.5 * std::pow((i - 6) / 2.5, 2));
    RoundedRect(cr, 51 + i * 10, 138 - height, 6, height, 1.5);
    SetColor(cr, i % 2 ? kAccent : kAccentHover, 0.85);
    cairo_fill(cr);
  }
  Text(cr, "Pitch \xC2\xB1 24 semitones, spectral gate, blur and freeze", 131, 160, 9, kText, false, 0.5);
  Text(cr, "Part of Vocilex", 131, 180, 9, kLabel, false, 0.5);
  Label(cr, "CLICK TO CLOSE", 131, 204, kLabel, 0.5, 8);
  writer.add(135, "About", canvas);
}

void DrawAll(ResourceWriter& writer) {
  Background(writer);
  Slider(writer);
  Emblem(writer);
  Menu(writer);
  Display(writer);
  Freeze(writer);
  About(writer);
}

}  // namespace

int main(int argc, char** argv) { return RunGenerator(argc, argv, DrawAll); }
