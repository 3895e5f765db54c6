#include "gui/skin/skin_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vocilex {

QFont MakeSkinFont(const SkinFontSpec& spec) {
  const QString face = QString::fromLocal8Bit(spec.face.data(), static_cast<qsizetype>(spec.face.size()));
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  if (QFontDatabase::families().contains(face, Qt::CaseInsensitive)) font.setFamily(face);
  font.setWeight(spec.bold ? QFont::Bold : QFont::Normal);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  if (spec.height < 0) {
    font.setPixelSize(std::min(-static_cast<int64_t>(spec.height), int64_t{4096}));
  } else if (spec.height > 0) {
    constexpr int kReference = 100;
    font.setPixelSize(kReference);
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    const double pixels = cell > 0 ? spec.height * kReference / cell : spec.height;
    font.setPixelSize(std::clamp(static_cast<int>(std::lround(pixels)), 1, 4096));
  }
  return font;
}

}  // namespace vocilex
