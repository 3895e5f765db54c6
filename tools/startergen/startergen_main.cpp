// Draws the starter voice-effect pictures (48 x 48 emblems, BMP as the pictures folder holds
// them) and the program's icon into a program folder.
//   startergen <pictures folder>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/skingen/skin_palette.h"

namespace {

using vocilex::skingen::kAccent;
using vocilex::skingen::kRaised;

// Samples a sine at 61 points from x0 to x0 + width. The sine is subtracted because y grows
// downwards, so a positive value rises on the picture. Wave(9, 30, 30, 5, 3) runs from x 9 to 39
// between y 25 and 35, with 20 segments per cycle and its first crest at (11.5, 25).
QPainterPath Wave(double x0, double width, double y0, double amplitude, double cycles, double phase = 0) {
  QPainterPath path;
  for (int i = 0; i <= 60; ++i) {
    const double t = i / 60.0;
    const QPointF point(x0 + t * width, y0 - amplitude * std::sin(2 * M_PI * cycles * t + phase));
    // The first point must be a moveTo; a lineTo on an empty path would draw a line from (0, 0).
    if (i == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  return path;
}

using Drawing = std::function<void(QPainter&)>;

// Pairs each emblem's file name, without its ending, with the function that draws it. The
// functions use a 48 x 48 canvas and count on the pen and empty brush that Emblem sets. The list
// is built on the first call and lives until the program ends, so returning a reference is fine.
const std::vector<std::pair<const char*, Drawing>>& Emblems() {
  static const std::vector<std::pair<const char*, Drawing>> emblems = {
      {"octave_up",
       [](QPainter& p) {
         p.drawPath(Wave(9, 30, 30, 5, 3));
         p.drawLine(QPointF(24, 20), QPointF(24, 8));
         p.drawLine(QPointF(19, 13), QPointF(24, 8));
         p.drawLine(QPointF(29, 13), QPointF(24, 8));
       }},
      {"deep_voice",
       [](QPainter& p) {
         // A single tall cycle, against the three flatter ones of octave_up, with the arrow below
         // it pointing down.
         p.drawPath(Wave(9, 30, 20, 7, 1));
         p.drawLine(QPointF(24, 30), QPointF(24, 40));
         p.drawLine(QPointF(19, 35), QPointF(24, 40));
         p.drawLine(QPointF(29, 35), QPointF(24, 40));
       }},
      {"robot",
       [](QPainter& p) {
         p.drawRoundedRect(QRectF(13, 15, 22, 20), 4, 4);
         p.drawLine(QPointF(24, 15), QPointF(24, 10));
         p.drawEllipse(QPointF(24, 8.5), 1.5, 1.5);
         p.drawLine(QPointF(19, 29), QPointF(29, 29));
         // Set only after the outlines, which would otherwise be filled too; from here on the eyes
         // are solid.
         p.setBrush(kAccent);
         p.drawEllipse(QPointF(19.5, 22), 2, 2);
         p.drawEllipse(QPointF(28.5, 22), 2, 2);
       }},
      {"monster",
       [](QPainter& p) {
         QPainterPath head;
         head.moveTo(12, 36);
         head.lineTo(12, 18);
         head.lineTo(16, 10);
         head.lineTo(19, 16);
         head.lineTo(29, 16);
         head.lineTo(32, 10);
         head.lineTo(36, 18);
         head.lineTo(36, 36);
         // Draws the left side back to the start and joins the corner there, instead of leaving
         // two loose ends.
         head.closeSubpath();
         p.drawPath(head);
         QPainterPath teeth;
         teeth.moveTo(17, 29);
         for (int i = 0; i < 4; ++i) {
           // Each pass draws one tooth, down to y 32.5 and back up to 29. They are 3.5 apart, so
           // the tips lie at x 19.5, 23, 26.5 and 30, and the row ends at 31.5.
           teeth.lineTo(19.5 + i * 3.5, 32.5);
           teeth.lineTo(21 + i * 3.5, 29);
         }
         p.drawPath(teeth);
         p.setBrush(kAccent);
         p.drawEllipse(QPointF(19, 22), 1.8, 1.8);
         p.drawEllipse(QPointF(29, 22), 1.8, 1.8);
       }},
      {"radio",
       [](QPainter& p) {
         p.drawRoundedRect(QRectF(10, 18, 28, 18), 3, 3);
         p.drawLine(QPointF(16, 18), QPointF(30, 9));
         p.drawEllipse(QPointF(31, 27), 4, 4);
         p.drawLine(QPointF(15, 24), QPointF(23, 24));
         p.drawLine(QPointF(15, 28), QPointF(23, 28));
         p.drawLine(QPointF(15, 32), QPointF(23, 32));
       }},
      {"ring",
       [](QPainter& p) {
         p.drawEllipse(QPointF(19, 24), 8, 8);
         // With centres 10 apart and radii of 8, the circles overlap between x 21 and 27.
         p.drawEllipse(QPointF(29, 24), 8, 8);
       }},
      {"tremolo",
       [](QPainter& p) {
         QPainterPath path;
         // Twice as many steps as in Wave, because eight cycles must fit: 15 segments for each.
         for (int i = 0; i <= 120; ++i) {
           const double t = i / 120.0;
           // The absolute value turns one and a half sine cycles into three swells. The factor
           // stays between 0.35 and 1, so the swing goes from 3.5 to 10 pixels and never dies out.
           const double envelope = 0.35 + 0.65 * std::fabs(std::sin(2 * M_PI * 1.5 * t));
           const QPointF point(9 + 30 * t, 24 - 10 * envelope * std::sin(2 * M_PI * 8 * t));
           if (i == 0)
             path.moveTo(point);
           else
             path.lineTo(point);
         }
         p.drawPath(path);
       }},
      {"crystal",
       [](QPainter& p) {
         QPainterPath gem;
         gem.moveTo(24, 38);
         gem.lineTo(11, 20);
         gem.lineTo(17, 12);
         gem.lineTo(31, 12);
         gem.lineTo(37, 20);
         gem.closeSubpath();
         p.drawPath(gem);
         // The girdle line and the two facets are drawn over the outline; both facets meet at the
         // bottom tip (24, 38).
         p.drawLine(QPointF(11, 20), QPointF(37, 20));
         p.drawLine(QPointF(20, 20), QPointF(24, 38));
         p.drawLine(QPointF(28, 20), QPointF(24, 38));
       }},
  };
  return emblems;
}

// Runs one drawing function on a fresh image and painter, so a brush that it changes cannot leak
// into the next emblem. The image has no alpha channel; the raised colour fills it to the edges.
QImage Emblem(const Drawing& draw) {
  QImage image(48, 48, QImage::Format_RGB32);
  image.fill(kRaised);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Half of the 2.2 pixel stroke falls outside the path, so drawings must keep a little more than
  // a pixel away from the edges.
  p.setPen(QPen(kAccent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  draw(p);
  return image;
}

// The program icon: a microphone with sound waves, on the accent colour.
QImage ProgramIcon() {
  // The alpha channel keeps the corners outside the rounded tile transparent.
  QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(vocilex::skingen::kWindow);
  p.drawRoundedRect(QRectF(4, 4, 120, 120), 26, 26);
  p.setPen(QPen(kAccent, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kAccent);
  p.drawRoundedRect(QRectF(46, 24, 24, 46), 12, 12);
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting at
  // 180 degrees and spanning 180 gives the lower half of the circle, whose lowest point (58, 84)
  // is where the stand begins.
  p.drawArc(QRectF(36, 40, 44, 44), 180 * 16, 180 * 16);
  p.drawLine(QPointF(58, 84), QPointF(58, 100));
  // Both waves run from 50 degrees below to 50 above the horizontal, so they bulge to the right.
  // Their rectangles share the centre height y 56, which keeps them level with each other.
  p.drawArc(QRectF(74, 36, 22, 40), -50 * 16, 100 * 16);
  p.drawArc(QRectF(78, 26, 34, 60), -50 * 16, 100 * 16);
  return image;
}

}  // namespace

// Writes all emblems and then the icon. The folder must already exist, because QImage::save does
// not create one.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: startergen <pictures folder>\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const std::string folder = argv[1];
  bool ok = true;
  for (const auto& [name, draw] : Emblems()) {
    // Saving comes before && ok, so the remaining pictures are still tried after a failure. The
    // outcome is reported once, at the end.
    ok = Emblem(draw).save(QString::fromStdString(folder + "/" + name + ".bmp"), "BMP") && ok;
  }
  // PNG keeps the icon's transparency.
  ok = ProgramIcon().save(QString::fromStdString(folder + "/vocilex.png"), "PNG") && ok;
  if (!ok) std::fprintf(stderr, "startergen: cannot write into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
