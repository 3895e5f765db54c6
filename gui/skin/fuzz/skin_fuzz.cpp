// A whole skin from arbitrary bytes: the parser and the main window's assembly of every
// control, offscreen, then one paint of the window. The input is the skin file; it lies in a
// copy of the default skin's folder, so that its names can find real pictures and shapes.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/skin/skin_preview_window.h"

namespace {

namespace fs = std::filesystem;

std::string& SkinFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

// The font matcher of the desktop keeps a few blocks it never frees: not ours to mend.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "skin_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  char pattern[] = "/tmp/vocilex-skin-fuzz.XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  SkinFolder() = pattern;
  std::error_code error;
  fs::copy(VOCILEX_STAGE_DIR "/skins/english", SkinFolder(), fs::copy_options::recursive, error);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(SkinFolder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = SkinFolder() + "/Default.sdf";
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);

  vocilex::SkinPreviewWindow window;
  std::string error;
  window.Skin().Load(file, error);
  window.FillSampleContent();
  window.ShowActiveSession();
  // Every control paints, at whatever size the skin gave it, into a small picture.
  QImage picture(192, 108, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&picture);
  painter.scale(192.0 / std::max(window.width(), 1), 108.0 / std::max(window.height(), 1));
  window.render(&painter);
  return 0;
}
