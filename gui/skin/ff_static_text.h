#pragma once
// A static control of the main window: the picture of a voice-effect slot and text in a skin
// font and colour over a transparent background. Mouse input passes through to what lies
// beneath, as with a classic static without the notify style. GUI thread only.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <optional>
#include <string>

namespace vocilex {

class CSkinParser;

// Classic static styles that choose the text format.
namespace static_style {
constexpr unsigned kLeft = 0x0;
constexpr unsigned kRight = 0x2;
constexpr unsigned kSimple = 0xB;
constexpr unsigned kLeftNoWordWrap = 0xC;
constexpr unsigned kNotify = 0x100;
constexpr unsigned kCenterImage = 0x200;
constexpr unsigned kEndEllipsis = 0x4000;
constexpr unsigned kPathEllipsis = 0x8000;
}  // namespace static_style

class CFFStaticText : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultMaximumLength = 65536;

  explicit CFFStaticText(QWidget* parent = nullptr, unsigned style = static_style::kLeft);

  // Finds the section and reads position, size, maximum_length, font and font_color; false
  // when the section is missing.
  virtual bool LoadSkin(CSkinParser& parser, const std::string& section);

  void SetText(const QString& text);
  const QString& Text() const { return text_; }
  // Shows the picture (a null image shows none) centred and unscaled.
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }
  void SetStyle(unsigned style) {
    style_ = style & 0xFFFF;
    update();
  }
  const QColor& TextColour() const { return textColour_; }
  int MaximumLength() const { return maximumLength_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;

 private:
  QString text_;
  QColor textColour_{Qt::black};
  std::optional<QFont> font_;
  unsigned style_;
  QImage picture_;
  int maximumLength_ = kDefaultMaximumLength;
};

}  // namespace vocilex
