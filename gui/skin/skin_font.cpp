#include "gui/skin/skin_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vocilex {
namespace {
// Far above any text a window shows, and small enough for the glyph caches.
constexpr int kMaxFontPixels = 4096;
}  // namespace

QFont MakeSkinFont(const SkinFontSpec& spec) {
  const QString face = QString::fromLocal8Bit(spec.face.data(), static_cast<qsizetype>(spec.face.size()));
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  if (QFontDatabase::families().contains(face, Qt::CaseInsensitive)) font.setFamily(face);
  font.setWeight(spec.bold ? QFont::Bold : QFont::Normal);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  if (spec.height < 0) {
    font.setPixelSize(static_cast<int>(std::min(-static_cast<int64_t>(spec.height), int64_t{kMaxFontPixels})));
  } else if (spec.height > 0) {
    constexpr int kReference = 100;
    font.setPixelSize(kReference);
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    // In floating point: the height may be anything up to the 32-bit limit.
    const double pixels = cell > 0 ? static_cast<double>(spec.height) * kReference / cell : spec.height;
    font.setPixelSize(static_cast<int>(std::clamp(std::round(pixels), 1.0, double{kMaxFontPixels})));
  }
  return font;
}

}  // namespace vocilex
