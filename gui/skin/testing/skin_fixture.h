#pragma once
// A skin folder of solid-colour pictures for control tests.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <string>

#include "audio/base/testing/temp_folder.h"
#include "gui/skin/skin_file_writers.h"
#include "gui/skin/skin_parser.h"

namespace vocilex::testing {

inline QImage SolidImage(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

class SkinFolder {
 public:
  // Writes name.bmp as a solid picture.
  void Picture(const std::string& name, int width, int height, QColor colour) {
    WriteBytes(folder_.File(name), EncodeBmp24(SolidImage(width, height, colour)));
  }
  void Picture(const std::string& name, const QImage& image) { WriteBytes(folder_.File(name), EncodeBmp24(image)); }
  // Writes Default.sdf and opens a parser on it.
  CSkinParser& Open(const std::string& text) {
    WriteWholeFile(SkinFile(), text);
    if (!parser_.Open(SkinFile())) ADD_FAILURE() << "cannot open " << SkinFile();
    return parser_;
  }
  std::string SkinFile() const { return folder_.File("Default.sdf"); }
  std::string File(const std::string& name) const { return folder_.File(name); }
  CSkinParser& Parser() { return parser_; }

 private:
  TempFolder folder_;
  CSkinParser parser_;
};

// The colour of a widget's pixel as it paints itself.
inline QColor PixelOf(QWidget& widget, int x, int y) { return QColor(widget.grab().toImage().pixel(x, y)); }

// Mouse input delivered straight to a widget, as the window system would.
inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}
inline void MoveTo(QWidget& widget, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
  SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, held);
}
inline void Press(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(widget, QEvent::MouseButtonPress, at, button, button);
}
inline void Release(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}
inline void Click(QWidget& widget, QPoint at) {
  MoveTo(widget, at);
  Press(widget, at);
  Release(widget, at);
}

}  // namespace vocilex::testing
