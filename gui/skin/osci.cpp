/*
 * Draws the latest audio as a line of one point a column around a zero line. Producers append to
 * samples_; on each timer tick the samples move into taken_, and a repaint is requested unless the
 * picture on screen and the new one are both the bare zero line. A paint takes what arrived since,
 * uses up all of taken_ and records in shownFlat_ whether a trace was visible, which the next tick
 * relies on. Ticks and paints share taken_, takenCount_ and shownFlat_ without a lock, so both
 * must stay on the GUI thread.
 */
#include "gui/skin/osci.h"

#include <QDateTime>
#include <QPainter>
#include <algorithm>
#include <utility>
#include <vector>

#include "gui/skin/skin_parser.h"

namespace vocilex {

OSCI::OSCI(QWidget* parent) : CFFStaticText(parent) {
  // Qt does not erase the background before a paint, so paintEvent must fill the whole rectangle
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  timer_.setInterval(kDefaultPeriodMs);
  connect(&timer_, &QTimer::timeout, this, &OSCI::Tick);
}

OSCI::~OSCI() { timer_.stop(); }

bool OSCI::LoadSkin(CSkinParser& parser, const std::string& section, int index) {
  if (!parser.FindSection(section)) return false;
  // Starts from the present geometry, so a skin without a position or size entry leaves that part
  // as it is.
  x_ = x();
  y_ = y();
  width_ = width();
  height_ = height();
  const std::string suffix = index > -1 ? std::to_string(index) : std::string();
  const std::string position = "position" + suffix, size = "size" + suffix, region = "region" + suffix;
  while (parser.ReadEntry()) {
    parser.GetSize(position.c_str(), x_, y_) || parser.GetSize(size.c_str(), width_, height_) ||
        parser.GetRegion(region.c_str(), region_) || parser.GetColor("color_background", backgroundColour_) ||
        parser.GetColor("color_foreground", foregroundColour_);
  }
  if (!parser.AcceptGeometry(x_, y_, width_, height_)) return false;
  // Every paint resamples the trace to one value a column: no wider than the window.
  if (parentWidget() != nullptr && width_ > parentWidget()->width()) {
    parser.Refuse("couldn't size %s %d pixels wide in a window %d pixels wide", section.c_str(), width_,
                  parentWidget()->width());
    return false;
  }
  return ApplySkin();
}

bool OSCI::ApplySkin() {
  setGeometry(x_, y_, std::max(width_, 0), std::max(height_, 0));
  // The parent repaints the area beneath, since a mask can leave parts of it uncovered.
  if (parentWidget() != nullptr) parentWidget()->update(geometry());
  if (region_.IsEmpty()) {
    clearMask();
  } else {
    setMask(region_.Region());
  }
  update();
  return true;
}

void OSCI::Resample(const int16_t* source, uint32_t n, int16_t* target, uint32_t m) {
  std::fill(target, target + m, int16_t{0});
  if (n == 0 || m == 0) return;
  if (n <= m) {
    // With 3 samples and 7 columns f is 2: six columns are filled and the seventh keeps its 0. As
    // f x n never exceeds m, the writes stay inside the target.
    const uint32_t f = m / n;
    uint32_t at = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const auto value = static_cast<int16_t>(static_cast<float>(source[i]) / static_cast<float>(f));
      for (uint32_t k = 0; k < f; ++k) target[at++] = value;
    }
    return;
  }
  const uint32_t f = n / m;
  for (uint32_t j = 0; j < m; ++j) {
    int32_t sum = 0;
    // Dividing before adding keeps the sum within 16 bits, but truncates each share: with f = 22 a
    // sample of 21 adds nothing.
    for (uint32_t k = 0; k < f; ++k) sum += source[j * f + k] / static_cast<int32_t>(f);
    target[j] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
  }
}

void OSCI::paintEvent(QPaintEvent*) {
  if (!timer_.isActive()) timer_.start();
  QPainter painter(this);
  painter.fillRect(rect(), backgroundColour_);
  painter.setPen(QPen(foregroundColour_, 1));
  const int w = width();
  // Height 100 gives h = 98 and mid = 49, so +32767 lands on row 98 and -32768 on row 0, both
  // inside the control.
  const int h = height() - 2;
  const int mid = h / 2;
  painter.drawLine(0, mid, w, mid);

  // What the last tick collected and what arrived since.
  TakeSamples();
  // Only the count is reset; the samples stay in taken_ until the drawing below is done, so no
  // TakeSamples may come between.
  const uint32_t got = std::exchange(takenCount_, 0);
  // A trace on the zero line adds no pixel to it.
  shownFlat_ = got == 0 || w <= 0 || DrawsFlat(taken_.data(), got);
  if (shownFlat_) return;
  std::vector<int16_t> columns(static_cast<size_t>(w));
  Resample(taken_.data(), got, columns.data(), static_cast<uint32_t>(w));

  std::vector<QPoint> trace;
  trace.reserve(columns.size() + 1);
  trace.emplace_back(0, mid);
  // Rows grow downwards, so positive samples go below the zero line. The extra first point at mid
  // joins column 0 to that line.
  for (int x = 0; x < w; ++x) trace.emplace_back(x, mid + (columns[x] * h / 2) / 32767);
  painter.drawPolyline(trace.data(), static_cast<int>(trace.size()));
}

void OSCI::TakeSamples() {
  const uint32_t capacity = static_cast<uint32_t>(taken_.size());
  // If 70000 of the 76800 places are filled and 8000 samples wait, the held ones are dropped and
  // the new ones start at the front.
  if (takenCount_ >= capacity || samples_.Total() / 2 > capacity - takenCount_) takenCount_ = 0;
  // Counted, taken and emptied in one step: a block that arrives meanwhile waits for the next
  // take instead of being emptied away unseen.
  takenCount_ += samples_.TakeAll(taken_.data() + takenCount_, (capacity - takenCount_) * 2) / 2;
}

bool OSCI::DrawsFlat(const int16_t* samples, uint32_t count) const {
  if (count == 0) return true;
  // Every column's value lies between 0 and the samples' extremes, and a point's distance from
  // the zero line grows with the value: the extremes decide.
  const auto [low, high] = std::minmax_element(samples, samples + count);
  const int h = height() - 2;
  auto offset = [h](int value) { return (value * h / 2) / 32767; };
  // Zero is included because stretching shrinks samples and leaves spare columns at 0. At height
  // 100 a value of 668 gives offset 0 and 669 gives 1.
  return offset(std::min<int>(*low, 0)) == 0 && offset(std::max<int>(*high, 0)) == 0;
}

void OSCI::hideEvent(QHideEvent* event) {
  CFFStaticText::hideEvent(event);
  timer_.stop();
}

void OSCI::Tick() {
  const int64_t now = QDateTime::currentMSecsSinceEpoch() / 1000;
  // lastClear_ starts at 0, so the first tick clears. Whole seconds are compared, so the next
  // clear needs a difference of at least 6.
  if (now - lastClear_ > 5) {
    lastClear_ = now;
    samples_.Clear();
    takenCount_ = 0;
  } else {
    TakeSamples();
  }
  // Both pictures must be flat: after a visible trace, silence still needs one paint to wipe it.
  // Samples skipped here are dropped so they do not pile up for a later paint.
  if (shownFlat_ && DrawsFlat(taken_.data(), takenCount_)) {
    takenCount_ = 0;
    return;
  }
  update();
}

}  // namespace vocilex
