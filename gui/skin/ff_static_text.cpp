#include "gui/skin/ff_static_text.h"

#include <QPainter>

#include "gui/skin/skin_parser.h"

namespace vocilex {

CFFStaticText::CFFStaticText(QWidget* parent, unsigned style) : QWidget(parent), style_(style & 0xFFFF) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

bool CFFStaticText::LoadSkin(CSkinParser& parser, const std::string& section) {
  if (!parser.FindSection(section)) return false;
  x_ = x();
  y_ = y();
  width_ = width();
  height_ = height();
  while (parser.ReadEntry()) {
    parser.GetSize("position", x_, y_) || parser.GetSize("size", width_, height_) ||
        parser.GetValue("maximum_length", maximumLength_) || parser.GetFont("font", font_) ||
        parser.GetColor("font_color", textColour_);
  }
  setGeometry(x_, y_, width_, height_);
  SetText(text_);
  return true;
}

void CFFStaticText::SetText(const QString& text) {
  text_ = text;
  update();
}

void CFFStaticText::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void CFFStaticText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!picture_.isNull()) {
    painter.drawImage(QPoint((width() - picture_.width()) / 2, (height() - picture_.height()) / 2), picture_);
  }
  if (text_.isEmpty()) return;
  if (font_) painter.setFont(*font_);
  painter.setPen(textColour_);
  int flags = Qt::AlignTop;
  switch (style_) {
    case static_style::kRight: flags |= Qt::AlignRight | Qt::TextWordWrap; break;
    case static_style::kSimple:
    case static_style::kLeftNoWordWrap: flags |= Qt::AlignLeft | Qt::TextSingleLine; break;
    default: flags |= Qt::AlignLeft | Qt::TextWordWrap; break;
  }
  QString shown = text_;
  const unsigned ellipsis = style_ & (static_style::kEndEllipsis | static_style::kPathEllipsis);
  if (ellipsis != 0) {
    // An ellipsis style cuts the text to one line that fits.
    const Qt::TextElideMode mode = ellipsis == static_style::kPathEllipsis ? Qt::ElideMiddle : Qt::ElideRight;
    shown = painter.fontMetrics().elidedText(text_, mode, width());
    flags = (flags & ~Qt::TextWordWrap) | Qt::TextSingleLine;
  }
  painter.drawText(rect(), flags, shown);
}

}  // namespace vocilex
