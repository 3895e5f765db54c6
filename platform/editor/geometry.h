// Rectangles, points and colours of the editor toolkit, in editor pixels (origin top left,
// y growing downwards). A rectangle includes its left and top edge and excludes its right and
// bottom edge, so CRect(0, 0, 300, 250) is 300 pixels wide.
#pragma once

#include <algorithm>
#include <cstdint>

struct CPoint {
  long h = 0;
  long v = 0;

  CPoint() = default;
  CPoint(long h, long v) : h(h), v(v) {}
  bool operator==(const CPoint&) const = default;
  CPoint& offset(long x, long y) {
    h += x;
    v += y;
    return *this;
  }
};

struct CRect {
  long left = 0;
  long top = 0;
  long right = 0;
  long bottom = 0;

  CRect() = default;
  CRect(long left, long top, long right, long bottom) : left(left), top(top), right(right), bottom(bottom) {}
  bool operator==(const CRect&) const = default;

  long width() const { return right - left; }
  long height() const { return bottom - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
  bool pointInside(const CPoint& p) const { return p.h >= left && p.h < right && p.v >= top && p.v < bottom; }
  CRect& offset(long x, long y) {
    left += x;
    right += x;
    top += y;
    bottom += y;
    return *this;
  }
  CRect& moveTo(long x, long y) { return offset(x - left, y - top); }
  CRect& inset(long x, long y) {
    left += x;
    right -= x;
    top += y;
    bottom -= y;
    return *this;
  }
  bool rectOverlap(const CRect& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  // The smallest rectangle holding both; an empty one counts as nothing.
  CRect united(const CRect& other) const {
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    return CRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                 std::max(bottom, other.bottom));
  }
  CRect intersected(const CRect& other) const {
    CRect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom));
    return r.isEmpty() ? CRect() : r;
  }
};

struct CColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  bool operator==(const CColor&) const = default;
};

// The kit's named colours.
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
inline constexpr CColor kTransparentCColor{0, 0, 0, 0};
