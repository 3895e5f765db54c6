#pragma once
// The skinned button of the main window: every button there (slot buttons and their menu
// buttons, switches, the on-air light, the window buttons) paints itself from one skin picture
// per state, with an optional caption, shape and tool tip. Clicks go to the parent through the
// signals. The keyboard cannot press it. GUI thread only.

#include <QColor>
#include <QCursor>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "gui/skin/dyn_bitmap.h"
#include "gui/skin/dyn_rgn.h"

namespace vocilex {

class CSkinParser;

enum class ButtonKind { Push = 0, Check = 2, Radio = 4 };

// The kind a classic button style stands for (its low byte): check boxes and the other styles
// with bit 1 are check, radio and three-state styles radio, everything else push.
ButtonKind ButtonKindFromStyle(unsigned style);

class CFFButton : public QWidget {
  Q_OBJECT

 public:
  enum Picture { kUp, kDown, kOver, kDisabled, kOn, kOnDown, kOnOver, kOnDisabled, kPictureCount };
  enum CaptionColour { kCaptionUp, kCaptionOver, kCaptionDown, kCaptionOnOver, kCaptionDisabled, kCaptionCount };
  static constexpr QRgb kDefaultFill = 0x64C8C8;  // RGB(100, 200, 200)

  // controlId names the tool tip (string id) unless SetTipId gives another.
  explicit CFFButton(ButtonKind kind, QWidget* parent = nullptr, unsigned controlId = 0);

  // Finds the section, takes the widget's geometry and caption as defaults, reads the keys and
  // applies them; false when the section is missing.
  bool LoadSkin(CSkinParser& parser, const std::string& section);
  // Applies position, size, caption and shape.
  bool ApplySkin();

  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }
  // Returns the previous disabled state.
  bool Enable(bool enable);
  void SetCheck(int state);
  int GetCheck() const { return checked_; }
  // Inside the shape when the skin gives one, else inside the rectangle.
  bool HitTest(const QPoint& point) const;
  // Radio buttons with the same group number under one parent switch each other off.
  void SetRadioGroup(int group) { radioGroup_ = group; }
  void SetTipId(unsigned tipId);

  ButtonKind Kind() const { return kind_; }
  bool MouseOverEnabled() const { return mouseOver_; }
  // The picture the current state shows (kPictureCount when none applies).
  Picture CurrentPicture() const;
  const CDynBitmap& PictureAt(Picture picture) const { return pictures_[picture]; }

 signals:
  void clicked();
  // The right button went down on it (the classic double-click notification code).
  void rightClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CaptionColour CurrentCaptionColour() const;
  QRect CaptionRect(const QFontMetrics& metrics) const;
  void ApplyToolTip();

  ButtonKind kind_;
  unsigned controlId_;
  unsigned tipId_ = 0;
  int radioGroup_ = 0;
  bool hover_ = false;
  bool pressed_ = false;
  bool mouseOver_ = false;
  bool multiline_ = false;
  int checked_ = 0;
  bool enabled_ = true;
  QRect faceRect_;
  std::array<CDynBitmap, kPictureCount> pictures_;
  QColor fillColour_{QColor::fromRgb(kDefaultFill)};
  std::array<QColor, kCaptionCount> captionColours_;
  CDynRgn region_;
  int alignX_ = 0, alignY_ = 0;
  int minLeft_ = -1, rightMargin_ = -1;
  QString caption_;
  std::optional<QFont> font_;
  int x_ = 0, y_ = 0, width_ = 10, height_ = 10;
  std::optional<QCursor> cursor_;
};

}  // namespace vocilex
