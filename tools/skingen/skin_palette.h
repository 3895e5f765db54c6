#pragma once
// The colours of the default skin (one palette for the whole product look).

#include <QColor>

namespace vocilex::skingen {

inline const QColor kWindow{0x1B, 0x1E, 0x24};
inline const QColor kPanel{0x24, 0x28, 0x30};
inline const QColor kRaised{0x2E, 0x33, 0x3D};
inline const QColor kBorder{0x3A, 0x40, 0x4C};
inline const QColor kText{0xE7, 0xE9, 0xEC};
inline const QColor kSecondary{0x9B, 0xA3, 0xAE};
inline const QColor kAccent{0x2F, 0xC6, 0xB4};
inline const QColor kAccentHover{0x4F, 0xD8, 0xC8};
inline const QColor kOnAir{0xFF, 0x5A, 0x4E};
inline const QColor kRecord{0xE5, 0x48, 0x4D};
inline const QColor kScopeFill{0x15, 0x18, 0x1D};

// Mixes b into a by t (0..1).
inline QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}
// About 8 % lighter, for hover states.
inline QColor Lighter(const QColor& c) { return Mix(c, Qt::white, 0.08); }
// Darker, for pressed states.
inline QColor Darker(const QColor& c) { return Mix(c, Qt::black, 0.18); }

}  // namespace vocilex::skingen
