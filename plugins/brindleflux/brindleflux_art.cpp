// Draws Brindleflux's editor pictures (run at build time; see platform/editor/art/art_kit.h).
// Ids and sizes are the editor's: 228 background 467 x 400 (the sliders' tracks are part of
// it), 229 knob (31 of 28 x 28), 230/231 slider handles 26 x 11 and 11 x 26, 232 modulation
// type button (two of 19 x 14), 233/235/239/240/247 kick buttons (two of 19 x 15), 234/236..238/
// 248..250 lamps (two of 25 x 8), 241..244 oscillator shape buttons and 254/255 old-mode
// buttons (two of 19 x 15), 245/246 source buttons (two of 84 x 16), 251 channel button (two of
// 37 x 16), 252 about picture 344 x 214, 253 logo (two of 26 x 26).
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

// A column's card with its name.
void Section(cairo_t* cr, double x, double y, double w, double h, const char* name) {
  Card(cr, x, y, w, h, 4, kRaised, 0.55, kBorder);
  Label(cr, name, x + w / 2, y + 11, kText, 0.5, 8, false);
}

void Background(ResourceWriter& writer) {
  Canvas canvas(467, 400);
  cairo_t* cr = canvas.cr();
  PanelBackground(cr, 467, 400);
  Section(cr, 3, 64, 106, 270, "INPUT");
  Section(cr, 111, 64, 107, 270, "OSCILLATOR");
  Section(cr, 220, 64, 108, 332, "WAVE FILE");
  Section(cr, 330, 92, 134, 268, "LEVELS");
  // The listen buttons over the source rows.
  Label(cr, "LISTEN", 57, 13, kLabel, 1.0, 7, true);
  Label(cr, "LISTEN", 166, 13, kLabel, 1.0, 7, true);
  Label(cr, "LISTEN", 275, 13, kLabel, 1.0, 7, true);
  Label(cr, "MOD", 328, 39, kLabel, 1.0, 7, true);
  Label(cr, "TYPE", 328, 48, kLabel, 1.0, 7, true);
  const char* types[] = {"AM", "RM", "FM"};
  for (int i = 0; i < 3; ++i) Label(cr, types[i], 358, 41 + 20 * i, kText, 0.0, 8, true);
  Text(cr, "BRINDLEFLUX", 462, 26, 13, kText, true, 1.0);
  Text(cr, "carrier modulator", 462, 38, 7.5, kLabel, false, 1.0);

  // Knob names under the knobs; the frequency read-out's well.
  Label(cr, "SPEED", 27, 116, kLabel, 0.5, 7, true);
  Label(cr, "FREQ", 136, 116, kLabel, 0.5, 7, true);
  Label(cr, "SPEED", 245, 116, kLabel, 0.5, 7, true);
  Well(cr, 158, 88, 57, 20, 3);
  // Input column.
  Label(cr, "CHANNEL", 51, 138, kLabel, 0.0, 7, true);
  Label(cr, "NEW MODE", 33, 167, kLabel, 0.0, 7, true);
  Label(cr, "OLD MODE", 33, 197, kLabel, 0.0, 7, true);
  Label(cr, "ENVELOPE", 33, 227, kLabel, 0.0, 7, true);
  Label(cr, "REVERSE", 33, 257, kLabel, 0.0, 7, true);
  // Oscillator column.
  // Saw and square have their "nice" (band-limited) button beside them.
  Label(cr, "SINE", 141, 137, kLabel, 0.0, 7, true);
  Label(cr, "SAW", 169, 167, kLabel, 0.0, 7, true);
  Label(cr, "SQUARE", 169, 197, kLabel, 0.0, 7, true);
  Label(cr, "S & H", 141, 227, kLabel, 0.0, 7, true);
  Label(cr, "NICE", 154.5, 153, kLabel, 0.5, 6, true);
  Label(cr, "TEMPO SYNC", 141, 257, kLabel, 0.0, 7, true);
  Label(cr, "HOST SYNC", 141, 287, kLabel, 0.0, 7, true);
  Label(cr, "MIDI > FREQ", 141, 317, kLabel, 0.0, 7, true);
  // Wave-file column.
  const char* waveRows[] = {"ENVELOPE", "REVERSE", "INTERPOLATE", "LOOP", "HOST SYNC", "LOAD"};
  for (int i = 0; i < 6; ++i) Label(cr, waveRows[i], 251, 137 + 30 * i, kLabel, 0.0, 7, true);
  Label(cr, "TRIGGER", 251, 337, kLabel, 0.0, 7, true);
  Label(cr, "MIDI > TRIGGER", 251, 364, kLabel, 0.0, 7, true);
  // Levels: tracks under the three sliders and the mix slider.
  const double trackX[] = {348, 388, 428};
  const char* levels[] = {"MOD", "CAR", "OUT"};
  for (int i = 0; i < 3; ++i) {
    SliderTrack(cr, trackX[i], 125, 26, 131, 13, 5.5, 125.5);
    Label(cr, levels[i], trackX[i] + 13, 266, kLabel, 0.5, 7, true);
  }
  Label(cr, "NICE", 428, 108, kLabel, 1.0, 7, true);
  // The mix track: a horizontal groove with ticks.
  RoundedRect(cr, 334.5, 325.5, 126, 5, 2.5);
  SetColor(cr, kBackground);
  cairo_fill_preserve(cr);
  SetColor(cr, kBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  for (int tick = 0; tick <= 10; ++tick) {
    const double x = 337.5 + tick * 12.0;
    Line(cr, x, 334, x, tick % 5 == 0 ? 340 : 338);
  }
  Label(cr, "DRY", 334, 311, kLabel, 0.0, 7, true);
  Label(cr, "MIX", 397, 311, kLabel, 0.5, 7, true);
  Label(cr, "WET", 462, 311, kLabel, 1.0, 7, true);
  // The about badge the splash screen sits on.
  Card(cr, 9, 339, 27, 25, 5, kRaised, 1.0, kBorder);
  Text(cr, "i", 22.5, 357, 13, kAccent, true, 0.5);
  Label(cr, "ABOUT", 41, 355, kLabel, 0.0, 7, true);
  writer.add(228, "Background", canvas);
}

void KnobStrip28(ResourceWriter& writer) {
  Canvas canvas(28, 28 * 31);
  KnobStrip(canvas, 28, 31);
  writer.add(229, "Knob", canvas);
}

void Handles(ResourceWriter& writer) {
  Canvas vertical(26, 11);
  SliderHandle(vertical.cr(), 0, 0, 26, 11);
  writer.add(230, "VerticalHandle", vertical);
  Canvas horizontal(11, 26);
  SliderHandle(horizontal.cr(), 0, 0, 11, 26);
  writer.add(231, "HorizontalHandle", horizontal);
}

// Two images of w x h: a raised button, with its LED or text lit in the second.
void ToggleButton(ResourceWriter& writer, long id, const std::string& name, int w, int h,
                  const std::string& text = "") {
  Canvas canvas(w, 2 * h);
  cairo_t* cr = canvas.cr();
  for (int on = 0; on < 2; ++on) {
    const double top = on * h;
    Card(cr, 0, top, w, h, 3, on ? kPanel : kRaised, 1.0, on ? kAccent : kBorder);
    if (text.empty()) {
      Led(cr, (w - 7) / 2.0, top + (h - 7) / 2.0, 7, on == 1);
    } else {
      Text(cr, text, w / 2.0, top + h / 2.0 + 3, 7, on ? kAccent : kLabel, true, 0.5);
    }
  }
  writer.add(id, name, canvas);
}

// A kick button: up, then pressed (darker, the dot lit).
void KickButton(ResourceWriter& writer, long id, const std::string& name, Rgb dot) {
  Canvas canvas(19, 30);
  cairo_t* cr = canvas.cr();
  for (int pressed = 0; pressed < 2; ++pressed) {
    const double top = pressed * 15;
    Card(cr, 0, top, 19, 15, 3, pressed ? kBackground : kRaised, 1.0, kBorder);
    SetColor(cr, dot, pressed ? 1.0 : 0.55);
    cairo_arc(cr, 9.5, top + 7.5, 2.2, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  writer.add(id, name, canvas);
}

// A lamp: a slim bar, dark then lit.
void Lamp(ResourceWriter& writer, long id, const std::string& name, Rgb color) {
  Canvas canvas(25, 16);
  cairo_t* cr = canvas.cr();
  for (int lit = 0; lit < 2; ++lit) {
    const double top = lit * 8;
    RoundedRect(cr, 3.5, top + 2.5, 18, 3, 1.5);
    SetColor(cr, lit ? color : kBackground);
    cairo_fill_preserve(cr);
    SetColor(cr, lit ? color : kBorder, lit ? 1.0 : 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  writer.add(id, name, canvas);
}

void About(ResourceWriter& writer) {
  Canvas canvas(344, 214);
  cairo_t* cr = canvas.cr();
  Card(cr, 0, 0, 344, 214, 6, kPanel, 1.0, kAccent);
  // A carrier wave shaped by a slower modulator.
  SetColor(cr, kAccent);
  cairo_set_line_width(cr, 1.5);
  for (int x = 0; x <= 300; ++x) {
    const double envelope = 0.5 + 0.5 * std::sin(x * 0.035);
    const double y = 150 + 22 * envelope * std::sin(x * 0.42);
    if (x == 0)
      cairo_move_to(cr, 22 + x, y);
    else
      cairo_line_to(cr, 22 + x, y);
  }
  cairo_stroke(cr);
  Text(cr, "BRINDLEFLUX", 22, 50, 24, kText, true);
  Text(cr, "Carrier and modulator: AM, RM and FM from your voice,", 22, 74, 9, kLabel);
  Text(cr, "an oscillator or a wave file.", 22, 88, 9, kLabel);
  Text(cr, "VERSION 1.0", 22, 110, 8, kAccent, true);
  Label(cr, "CLICK TO CLOSE", 172, 202, kLabel, 0.5, 7);
  writer.add(252, "About", canvas);
}

void Logo(ResourceWriter& writer) {
  Canvas canvas(26, 52);
  cairo_t* cr = canvas.cr();
  for (int pressed = 0; pressed < 2; ++pressed) {
    const double top = pressed * 26;
    Card(cr, 0, top, 26, 26, 5, pressed ? kBackground : kRaised, 1.0, kAccent);
    Text(cr, "B", 13, top + 18, 14, pressed ? kAccentHover : kAccent, true, 0.5);
  }
  writer.add(253, "Logo", canvas);
}

void DrawAll(ResourceWriter& writer) {
  Background(writer);
  KnobStrip28(writer);
  Handles(writer);
  ToggleButton(writer, 232, "ModTypeButton", 19, 14);
  KickButton(writer, 233, "OscillatorButton", kAccent);
  Lamp(writer, 234, "NiceLamp", kAccent);
  KickButton(writer, 235, "ListenButton", kWarning);
  Lamp(writer, 236, "InputListenLamp", kWarning);
  Lamp(writer, 237, "OscillatorListenLamp", kWarning);
  Lamp(writer, 238, "WaveListenLamp", kWarning);
  KickButton(writer, 239, "LoadButton", kText);
  KickButton(writer, 240, "TriggerButton", kOnAir);
  for (int shape = 0; shape < 4; ++shape) {
    ToggleButton(writer, 241 + shape, "ShapeButton" + std::to_string(shape + 1), 19, 15);
  }
  ToggleButton(writer, 245, "ModulatorSourceButton", 84, 16, "MODULATOR");
  ToggleButton(writer, 246, "CarrierSourceButton", 84, 16, "CARRIER");
  KickButton(writer, 247, "LampButton", kAccent);
  Lamp(writer, 248, "Lamp", kAccent);
  Lamp(writer, 249, "MidiLamp", kAccentHover);
  Lamp(writer, 250, "OscillatorLamp", kAccent);
  ToggleButton(writer, 251, "ChannelButton", 37, 16, "L / R");
  About(writer);
  Logo(writer);
  ToggleButton(writer, 254, "NewModeButton", 19, 15);
  ToggleButton(writer, 255, "OldModeButton", 19, 15);
}

}  // namespace

int main(int argc, char** argv) { return RunGenerator(argc, argv, DrawAll); }
