#pragma once
// The oscilloscope: draws the recent audio signal as a trace. Producers on any thread append
// 16-bit mono samples; ten times a second the control draws every sample that arrived since
// the last repaint, squeezed or stretched to its width. GUI thread for everything but Add.

#include <QColor>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/base/list_mem.h"
#include "gui/skin/dyn_rgn.h"
#include "gui/skin/ff_static_text.h"

namespace vocilex {

class OSCI : public CFFStaticText {
  Q_OBJECT

 public:
  // About 1.7 s of 44.1 kHz samples; when producers outrun the repaints the oldest go.
  static constexpr uint32_t kSampleBytesLimit = 153600;
  static constexpr int kDefaultPeriodMs = 100;

  explicit OSCI(QWidget* parent = nullptr);
  ~OSCI() override;

  // Appends bytes of 16-bit signed samples; any thread (waits briefly for the list's lock).
  void Add(const void* samples, uint32_t bytes) { samples_.Add(samples, bytes); }
  // The audio thread's form: nothing is added when the lock is busy.
  bool TryAdd(const void* samples, uint32_t bytes) { return samples_.TryAdd(samples, bytes); }
  uint32_t HeldBytes() const { return samples_.Total(); }

  // With index above -1 the keys position, size and region carry it as a suffix ("size1").
  bool LoadSkin(CSkinParser& parser, const std::string& section, int index);
  bool LoadSkin(CSkinParser& parser, const std::string& section) override { return LoadSkin(parser, section, -1); }
  bool ApplySkin();

  // Colours for a control that no skin places (the dialogs' oscilloscopes).
  void SetColours(const QColor& background, const QColor& foreground) {
    backgroundColour_ = background;
    foregroundColour_ = foreground;
    update();
  }
  const QColor& BackgroundColour() const { return backgroundColour_; }
  const QColor& ForegroundColour() const { return foregroundColour_; }
  bool TimerStarted() const { return timer_.isActive(); }
  // Collects what arrived for the next paint, and asks for that paint unless the picture would
  // look as the one on the screen (a bare zero line: a silent or too quiet microphone).
  void Tick();

  // One value a target column: n <= m repeats each source sample m / n times at that fraction
  // of its value; n > m sums n / m source samples, each divided by n / m. The rest of the
  // target stays 0 and leftover source samples are unused.
  static void Resample(const int16_t* source, uint32_t sourceCount, int16_t* target, uint32_t targetCount);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A hidden scope does not tick; its next paint starts the ticks again.
  void hideEvent(QHideEvent* event) override;

 private:
  // Moves what producers added into taken_; a painter that fell behind keeps the newest.
  void TakeSamples();
  // True when the samples draw the trace on the zero line all along, at the control's height.
  bool DrawsFlat(const int16_t* samples, uint32_t count) const;

  ListMem samples_{kSampleBytesLimit};
  std::vector<int16_t> taken_ = std::vector<int16_t>(kSampleBytesLimit / 2);  // for the next paint
  uint32_t takenCount_ = 0;
  // The screen shows the zero line alone.
  bool shownFlat_ = false;
  QColor backgroundColour_{Qt::black};
  QColor foregroundColour_{0, 204, 0};
  QTimer timer_;
  int64_t lastClear_ = 0;
  CDynRgn region_;
};

}  // namespace vocilex
