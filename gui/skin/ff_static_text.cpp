/*
 * Draws a centred picture and, over it, text that the style aligns, wraps or cuts. The setters and
 * LoadSkin store values and ask for a repaint; paintEvent works out the layout afresh from them
 * each time. Without an ellipsis bit QPainter lays out the text, and with one paintEvent breaks it
 * into lines itself.
 */
#include "gui/skin/ff_static_text.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "gui/skin/skin_parser.h"

namespace vocilex {

CFFStaticText::CFFStaticText(QWidget* parent, unsigned style) : QWidget(parent), style_(style & 0xFFFF) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

bool CFFStaticText::LoadSkin(CSkinParser& parser, const std::string& section) {
  if (!parser.FindSection(section)) return false;
  // The present geometry is the starting value, so a section without position or size leaves that
  // part unchanged.
  x_ = x();
  y_ = y();
  width_ = width();
  height_ = height();
  while (parser.ReadEntry()) {
    parser.GetSize("position", x_, y_) || parser.GetSize("size", width_, height_) ||
        parser.GetValue("maximum_length", maximumLength_) || parser.GetFont("font", font_) ||
        parser.GetColor("font_color", textColour_);
  }
  // A refused geometry leaves the widget where it was, though the fields read above already hold
  // the new values.
  if (!parser.AcceptGeometry(x_, y_, width_, height_)) return false;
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
  // Compares the whole style, not single bits: kRight with kNotify is 0x102 and falls to the
  // default.
  switch (style_) {
    case static_style::kRight: flags |= Qt::AlignRight | Qt::TextWordWrap; break;
    case static_style::kSimple:
    case static_style::kLeftNoWordWrap: flags |= Qt::AlignLeft | Qt::TextSingleLine; break;
    default: flags |= Qt::AlignLeft | Qt::TextWordWrap; break;
  }
  const unsigned ellipsis = style_ & (static_style::kEndEllipsis | static_style::kPathEllipsis);
  if (ellipsis == 0) {
    painter.drawText(rect(), flags, text_);
    return;
  }
  // An ellipsis style cuts what does not fit: the text keeps its wrapped lines and the last
  // visible one ends in the ellipsis. (Any ellipsis bit makes the style one that wraps.)
  const Qt::TextElideMode mode = ellipsis == static_style::kPathEllipsis ? Qt::ElideMiddle : Qt::ElideRight;
  const QFontMetrics metrics = painter.fontMetrics();
  QTextLayout layout(text_, painter.font());
  QTextOption option(QFlags<Qt::AlignmentFlag>(flags & Qt::AlignHorizontal_Mask));
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  // The inner max prevents a division by zero, and the outer one keeps one line in a control lower
  // than a line. Height 40 with spacing 17 gives 2.
  const int visibleLines = std::max(1, height() / std::max(1, metrics.lineSpacing()));
  layout.beginLayout();
  int lineCount = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width());
    ++lineCount;
  }
  layout.endLayout();
  const int align = flags & Qt::AlignHorizontal_Mask;
  for (int i = 0; i < std::min(lineCount, visibleLines); ++i) {
    const QTextLine line = layout.lineAt(i);
    QString text = text_.mid(line.textStart(), line.textLength());
    // The last line that shows while more would follow takes the rest of the text, cut.
    if (i == visibleLines - 1 && lineCount > visibleLines) text = text_.mid(line.textStart());
    // Trimming drops the space at which the line wrapped, which could otherwise push the width
    // over the limit and bring in an ellipsis.
    const QString shown = metrics.elidedText(text.trimmed(), mode, width());
    painter.drawText(QRect(0, i * metrics.lineSpacing(), width(), metrics.lineSpacing()), align | Qt::AlignTop, shown);
  }
}

}  // namespace vocilex
