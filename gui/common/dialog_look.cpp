#include "gui/common/dialog_look.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace vocilex {
namespace {

// The base style draws every control from the palette, unlike the desktop themes' own styles.
class ProgramStyle : public QProxyStyle {
 public:
  ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    // The desktop's pictures on OK, Cancel and the like do not belong to this look.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // On the dark palette the base style's sunken face hardly differs from the raised one: a
    // button that is on gets the accent inside its frame.
    if (element != PE_PanelButtonCommand || !(option->state & State_On)) return;
    QColor accent = option->palette.color(QPalette::Highlight);
    if (!(option->state & State_Enabled)) accent = option->palette.color(QPalette::Disabled, QPalette::Highlight);
    QColor fill = accent;
    fill.setAlpha(105);
    const QRectF face = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(accent, 1.0));
    painter->setBrush(fill);
    painter->drawRoundedRect(face, 2.5, 2.5);
    // The shadow of the frame's top edge falls on a face that lies lower.
    painter->setPen(QPen(QColor(0, 0, 0, 90), 1.0));
    painter->drawLine(face.topLeft() + QPointF(3, 1), face.topRight() + QPointF(-3, 1));
    painter->restore();
  }
};

}  // namespace

QPalette DialogPalette() {
  const QColor window(0x1B, 0x1E, 0x24);
  const QColor panel(0x24, 0x28, 0x30);
  const QColor raised(0x2E, 0x33, 0x3D);
  const QColor border(0x3A, 0x40, 0x4C);
  const QColor text(0xE7, 0xE9, 0xEC);
  const QColor secondary(0x9B, 0xA3, 0xAE);
  const QColor accent(0x2F, 0xC6, 0xB4);
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, panel);
  palette.setColor(QPalette::AlternateBase, raised);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::PlaceholderText, secondary);
  palette.setColor(QPalette::Button, raised);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, window);
  palette.setColor(QPalette::ToolTipBase, panel);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::Link, accent);
  palette.setColor(QPalette::Light, border.lighter(130));
  palette.setColor(QPalette::Midlight, border);
  palette.setColor(QPalette::Mid, border);
  palette.setColor(QPalette::Dark, window.darker(130));
  palette.setColor(QPalette::Shadow, Qt::black);
  // Disabled: the normal colours at 40 % opacity over their background.
  auto faded = [](const QColor& colour, const QColor& under) {
    return QColor::fromRgbF(under.redF() + (colour.redF() - under.redF()) * 0.4,
                            under.greenF() + (colour.greenF() - under.greenF()) * 0.4,
                            under.blueF() + (colour.blueF() - under.blueF()) * 0.4);
  };
  palette.setColor(QPalette::Disabled, QPalette::WindowText, faded(text, window));
  palette.setColor(QPalette::Disabled, QPalette::Text, faded(text, panel));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, faded(text, raised));
  palette.setColor(QPalette::Disabled, QPalette::Button, faded(raised, window));
  palette.setColor(QPalette::Disabled, QPalette::Base, window);
  palette.setColor(QPalette::Disabled, QPalette::Highlight, faded(accent, window));
  return palette;
}

void ApplyDialogLook(QWidget& dialog) {
  dialog.setPalette(DialogPalette());
  dialog.setAutoFillBackground(true);
}

void ApplyProgramLook() {
  QApplication::setStyle(new ProgramStyle);
  QApplication::setPalette(DialogPalette());
  // The desktop's own file dialogs would keep the desktop's colours.
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
}

}  // namespace vocilex
