#include "platform/editor/art/art_kit.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace artkit {

void SetColor(cairo_t* cr, Rgb color, double alpha) { cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha); }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  const double r = std::min(radius, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Text(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb color, bool bold, double anchor,
          bool mono) {
  cairo_save(cr);
  cairo_select_font_face(cr, mono ? "DejaVu Sans Mono" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  SetColor(cr, color);
  cairo_move_to(cr, std::round(x - anchor * extents.x_advance), y);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

void Label(cairo_t* cr, const std::string& text, double x, double y, Rgb color, double anchor, double size,
           bool condensed) {
  // Letter spacing by hand: the toy text API has none.
  cairo_save(cr);
  cairo_select_font_face(cr, condensed ? "DejaVu Sans Condensed" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  const double spacing = condensed ? 0.0 : size * 0.08;
  double total = 0;
  for (char c : text) {
    const char one[2] = {c, 0};
    cairo_text_extents_t extents;
    cairo_text_extents(cr, one, &extents);
    total += extents.x_advance + spacing;
  }
  total -= spacing;
  double pen = std::round(x - anchor * total);
  SetColor(cr, color);
  for (char c : text) {
    const char one[2] = {c, 0};
    cairo_text_extents_t extents;
    cairo_text_extents(cr, one, &extents);
    cairo_move_to(cr, pen, y);
    cairo_show_text(cr, one);
    pen += extents.x_advance + spacing;
  }
  cairo_restore(cr);
}

void PanelBackground(cairo_t* cr, int width, int height) {
  SetColor(cr, kBackground);
  cairo_paint(cr);
  // The card, with a hairline border.
  RoundedRect(cr, 3.5, 3.5, width - 7, height - 7, 6);
  SetColor(cr, kPanel);
  cairo_fill_preserve(cr);
  SetColor(cr, kBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void Card(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb fill, double fillAlpha, Rgb border) {
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, radius);
  SetColor(cr, fill, fillAlpha);
  cairo_fill_preserve(cr);
  SetColor(cr, border);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void Well(cairo_t* cr, double x, double y, double w, double h, double radius) {
  Card(cr, x, y, w, h, radius, kBackground, 0.55, kBorder);
}

void Knob(cairo_t* cr, double x, double y, double size, double value, Rgb accent) {
  const double cx = x + size / 2;
  const double cy = y + size / 2;
  const double ring = size / 2 - std::max(1.5, size * 0.06);
  const double arcWidth = std::max(2.0, size * 0.075);
  const double start = M_PI * 0.75;  // 225 degrees on screen: lower left
  const double sweep = M_PI * 1.5;
  const double end = start + sweep * value;
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The track of the value arc, then the arc itself.
  cairo_set_line_width(cr, arcWidth);
  SetColor(cr, kRaised);
  cairo_arc(cr, cx, cy, ring, start, start + sweep);
  cairo_stroke(cr);
  if (value > 0.001) {
    SetColor(cr, accent);
    cairo_arc(cr, cx, cy, ring, start, end);
    cairo_stroke(cr);
  }
  // The body: dark with a soft top light.
  const double body = ring - arcWidth / 2 - std::max(1.5, size * 0.06);
  cairo_pattern_t* shade = cairo_pattern_create_linear(cx, cy - body, cx, cy + body);
  cairo_pattern_add_color_stop_rgb(shade, 0, 0x3A / 255.0, 0x40 / 255.0, 0x4C / 255.0);
  cairo_pattern_add_color_stop_rgb(shade, 1, 0x1F / 255.0, 0x23 / 255.0, 0x2A / 255.0);
  cairo_arc(cr, cx, cy, body, 0, 2 * M_PI);
  cairo_set_source(cr, shade);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shade);
  cairo_set_line_width(cr, 1);
  SetColor(cr, kBackground);
  cairo_stroke(cr);
  // The pointer.
  cairo_set_line_width(cr, std::max(1.5, size * 0.05));
  SetColor(cr, kText);
  cairo_move_to(cr, cx + std::cos(end) * body * 0.35, cy + std::sin(end) * body * 0.35);
  cairo_line_to(cr, cx + std::cos(end) * body * 0.85, cy + std::sin(end) * body * 0.85);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void KnobStrip(Canvas& canvas, int size, int frames, Rgb accent) {
  for (int i = 0; i < frames; ++i) {
    Knob(canvas.cr(), 0, static_cast<double>(i) * size, size, frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0,
         accent);
  }
}

void SliderTrack(cairo_t* cr, double x, double y, double w, double, double grooveX, double tickTop, double tickBottom) {
  SetColor(cr, kBorder);
  cairo_set_line_width(cr, 1);
  for (int i = 0; i <= 8; ++i) {
    const double ty = std::round(y + tickTop + (tickBottom - tickTop) * i / 8.0) + 0.5;
    const double length = i % 4 == 0 ? 4 : 2;
    cairo_move_to(cr, x, ty);
    cairo_line_to(cr, x + length, ty);
    cairo_move_to(cr, x + w - length, ty);
    cairo_line_to(cr, x + w, ty);
  }
  cairo_stroke(cr);
  RoundedRect(cr, x + grooveX - 2, y + tickTop - 4, 4, tickBottom - tickTop + 8, 2);
  SetColor(cr, kBackground);
  cairo_fill_preserve(cr);
  SetColor(cr, kBorder);
  cairo_stroke(cr);
}

void SliderHandle(cairo_t* cr, double x, double y, double w, double h) {
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 2.5);
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(shade, 0, 0xF2 / 255.0, 0xF4 / 255.0, 0xF6 / 255.0);
  cairo_pattern_add_color_stop_rgb(shade, 1, 0xB8 / 255.0, 0xBE / 255.0, 0xC6 / 255.0);
  cairo_set_source(cr, shade);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shade);
  SetColor(cr, kBackground);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The accent grip line across the middle.
  SetColor(cr, kAccent);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, x + 3, std::round(y + h / 2));
  cairo_line_to(cr, x + w - 3, std::round(y + h / 2));
  cairo_stroke(cr);
}

void Led(cairo_t* cr, double x, double y, double d, bool lit, Rgb color) {
  const double cx = x + d / 2;
  const double cy = y + d / 2;
  if (lit) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, d / 2);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(glow, 0.35, color.r, color.g, color.b, 1);
    cairo_pattern_add_color_stop_rgba(glow, 1, color.r * 0.6, color.g * 0.6, color.b * 0.6, 1);
    cairo_arc(cr, cx, cy, d / 2 - 0.5, 0, 2 * M_PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  } else {
    cairo_arc(cr, cx, cy, d / 2 - 0.5, 0, 2 * M_PI);
    SetColor(cr, kBackground);
    cairo_fill_preserve(cr);
    SetColor(cr, kBorder);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
}

void Digit(cairo_t* cr, double x, double y, double w, double h, int digit) {
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 2);
  SetColor(cr, kBackground);
  cairo_fill(cr);
  char text[2] = {static_cast<char>('0' + digit), 0};
  cairo_save(cr);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, h * 0.72);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  SetColor(cr, kAccent);
  cairo_move_to(cr, std::round(x + (w - extents.x_advance) / 2), std::round(y + h / 2 + extents.height / 2));
  cairo_show_text(cr, text);
  cairo_restore(cr);
}

namespace {

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void ResourceWriter::add(long id, const std::string& name, Canvas& canvas) {
  Entry entry{id, name, {}};
  cairo_surface_flush(canvas.surface());
  cairo_surface_write_to_png_stream(canvas.surface(), AppendPng, &entry.png);
  entries_.push_back(std::move(entry));
}

bool ResourceWriter::write(const std::string& folder, const std::string& sourcePath) const {
  for (const Entry& entry : entries_) {
    std::ofstream png(folder + "/" + entry.name + ".png", std::ios::binary);
    png.write(reinterpret_cast<const char*>(entry.png.data()), static_cast<std::streamsize>(entry.png.size()));
    if (!png) return false;
  }
  std::ofstream source(sourcePath);
  source << "// Generated by the plug-in's art generator; do not edit.\n"
         << "#include \"platform/editor/bitmap.h\"\n\nnamespace {\n\n";
  for (const Entry& entry : entries_) {
    source << "const unsigned char k" << entry.name << "[] = {";
    for (std::size_t i = 0; i < entry.png.size(); ++i) {
      if (i % 20 == 0) source << "\n ";
      source << ' ' << static_cast<int>(entry.png[i]) << ',';
    }
    source << "\n};\n\n";
  }
  source << "}  // namespace\n\nEditorResource FindEditorResource(long resourceId) {\n"
         << "  switch (resourceId) {\n";
  for (const Entry& entry : entries_) {
    source << "    case " << entry.id << ": return {k" << entry.name << ", sizeof k" << entry.name << "};\n";
  }
  source << "    default: return {};\n  }\n}\n";
  return static_cast<bool>(source);
}

int RunGenerator(int argc, char** argv, void (*draw)(ResourceWriter& writer)) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <picture folder> <source file>\n", argv[0]);
    return 2;
  }
  ResourceWriter writer;
  draw(writer);
  if (!writer.write(argv[1], argv[2])) {
    std::fprintf(stderr, "%s: cannot write the pictures or %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace artkit
