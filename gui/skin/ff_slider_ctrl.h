#pragma once
// The skinned trackbar of the main window (background-sound volumes, monitor volume). Its
// channel is what lies beneath it in the window, with the skin's channel pictures drawn over
// it; its thumb is a skin picture with a transparent colour.
// A click on the channel moves the thumb there at once, and the thumb can then be dragged; the
// arrow, page, home and end keys and the mouse wheel move it as on the classic trackbar.
// Like the classic trackbar, a vertical slider has its minimum at the top. GUI thread only.

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "gui/skin/dyn_bitmap.h"

namespace vocilex {

class CSkinParser;

class CFFSliderCtrl : public QWidget {
  Q_OBJECT

 public:
  enum class Orientation { Keep = 0, Vertical = 1, Horizontal = 2 };
  // Thumb length along the channel when the skin gives no thumb picture.
  static constexpr int kDefaultThumbLength = 11;

  explicit CFFSliderCtrl(QWidget* parent = nullptr, bool vertical = false);

  // Finds the section, reads the keys, applies the orientation and the geometry; false when
  // the section is missing. Without `position` and `size` the slider sits at 0, 0 with size 0 x 0.
  bool LoadSkin(CSkinParser& parser, const std::string& section);
  // Moves the slider to x + W x xPercent / 100, y + H x yPercent / 100 of the parent's size W x H.
  bool ApplySkin();
  // Returns the previous disabled state; the drawing does not change.
  bool Enable(bool enable);

  void SetRange(int minimum, int maximum);
  // Sets the position (held to the range) without telling anyone, as the program does.
  void SetPos(int position);
  int GetPos() const { return position_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  bool IsVertical() const { return vertical_; }

  // The thumb's rectangle in client coordinates.
  QRect ThumbRect() const;

  // Copies the source rectangle of the image to the target rectangle, stretched when the sizes
  // differ; pixels of the transparent colour are left out. Nothing happens for empty rectangles.
  static void DrawImage(QPainter& painter, const QRect& target, const QImage& source, const QRect& sourceRect,
                        std::optional<QColor> transparent);

 signals:
  // The user moved the thumb (click or drag).
  void positionChanged(int position);
  // The user let go of the thumb.
  void released(int position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  static constexpr int kLineSize = 1;
  int PageSize() const;
  // Moves the thumb to the position (held to the range) and tells when it changed.
  void StepTo(int64_t position);
  int ThumbLength() const;
  int ThumbBreadth() const;
  int AxisLength() const { return vertical_ ? height() : width(); }
  // x + W x xPercent / 100 and y + H x yPercent / 100 of the parent's size W x H.
  std::pair<int64_t, int64_t> SkinPosition() const;
  // The range of thumb centres along the axis: [first, second].
  std::pair<int, int> Travel() const;
  // Moves the thumb to a point on the channel; false when the channel leaves the thumb no room.
  bool PositionAt(const QPoint& point);
  void DrawChannel(QPainter& painter);
  QPoint DragPoint(const QPoint& point) const;

  bool vertical_;
  int minimum_ = 0, maximum_ = 100, position_ = 0;
  int wheelDelta_ = 0;
  bool dragging_ = false;
  bool dragMoved_ = false;
  int dragOffset_ = 0;
  QPoint pressPoint_;
  CDynBitmap thumbPicture_, backgroundPicture_, channelPicture_, channelBeginPicture_, channelEndPicture_;
  QColor transparentColour_{Qt::black};
  QImage maskedThumb_;
  int x_ = 0, y_ = 0, xPercent_ = 0, yPercent_ = 0, width_ = 0, height_ = 0;
  Orientation orientation_ = Orientation::Keep;
};

}  // namespace vocilex
