// Screenshots of a skin's main-window controls: idle, an active session (with hover), and with
// the service absent (controls disabled). Set QT_SCALE_FACTOR=2 for the 200 % pictures.
//   skinshot <skin file> <output prefix>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegion>
#include <cstdio>
#include <string>

#include "gui/skin/skin_preview_window.h"

namespace {

// Delivers a mouse move straight to the widget, without touching the real pointer. The point is in
// the widget's own coordinates; one outside it, such as (-5, -5), serves to end a hover.
void HoverAt(QWidget* widget, const QPoint& local) {
  QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

bool Save(vocilex::SkinPreviewWindow& window, const std::string& path) {
  // Handles pending events first, so that state changes made just before are settled when the
  // window is grabbed.
  QApplication::processEvents();
  window.FeedScope();
  // Outside the window's shape the desktop shows through: transparent in the picture.
  QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRegion shape = window.mask();
  // An empty mask means that the window has no shape of its own, and the picture stays whole.
  if (!shape.isEmpty()) {
    // The mask is in logical pixels but the grab in device pixels. At a ratio of 2, picture pixel
    // (301, 40) is tested as (150, 20).
    const double ratio = shot.devicePixelRatio();
    for (int y = 0; y < shot.height(); ++y) {
      // Treating a line as QRgb values relies on the conversion to ARGB32 above; 0 is a fully
      // transparent pixel.
      auto* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
      for (int x = 0; x < shot.width(); ++x) {
        if (!shape.contains(QPoint(static_cast<int>(x / ratio), static_cast<int>(y / ratio)))) line[x] = 0;
      }
    }
  }
  const bool ok = shot.save(QString::fromStdString(path));
  if (!ok) std::fprintf(stderr, "skinshot: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skinshot <skin file> <output prefix>\n");
    return 2;
  }
  QApplication app(argc, argv);
  vocilex::SkinPreviewWindow window;
  std::string error;
  if (!window.Skin().Load(argv[1], error)) {
    std::fprintf(stderr, "skinshot: %s\n", error.c_str());
    return 1;
  }
  window.FillSampleContent();
  window.show();
  const std::string prefix = argv[2];
  bool ok = Save(window, prefix + "-idle.png");

  window.ShowActiveSession();
  vocilex::MainWindowControls& c = window.Controls();
  HoverAt(c.effectRadios[2], QPoint(60, 30));
  HoverAt(c.funSounds, c.funSounds->ItemRect(3).center());
  HoverAt(c.stopAll, QPoint(10, 10));
  // Save stands before && so that it runs even when an earlier picture failed. One failure still
  // makes the exit code 1.
  ok = Save(window, prefix + "-active.png") && ok;

  // Ends the hovers of the active picture before the controls are disabled, so they do not carry
  // over into the last one.
  HoverAt(c.effectRadios[2], QPoint(-5, -5));
  HoverAt(c.stopAll, QPoint(-5, -5));
  for (auto* radio : c.effectRadios) radio->Enable(false);
  for (auto* radio : c.soundRadios) radio->Enable(false);
  for (vocilex::CFFButton* b : {c.monitor, c.stopAll, c.record}) b->Enable(false);
  c.monitorLevel->Enable(false);
  QEvent leave(QEvent::Leave);
  // The list is sent a real Leave event, unlike the buttons, which get a move to a point outside
  // them.
  QApplication::sendEvent(c.funSounds, &leave);
  c.funSounds->SetItemSel(-1, false);
  c.funSounds->setEnabled(false);
  c.onAirLed->SetCheck(0);
  ok = Save(window, prefix + "-no-service.png") && ok;
  return ok ? 0 : 1;
}
