// Loading the default skin into the main window's controls and painting the whole window once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include "gui/skin/skin_preview_window.h"

namespace {

const std::string kSkinFile = std::string(VOCILEX_STAGE_DIR) + "/skins/english/Default.sdf";

// Loads the skin into the window with the sample content; false (benchmark skipped) on failure.
bool LoadSkin(vocilex::SkinPreviewWindow& window, benchmark::State& state) {
  std::string error;
  if (!window.Skin().Load(kSkinFile, error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  window.FillSampleContent();
  return true;
}

void BM_LoadAndPaintDefaultSkin(benchmark::State& state) {
  for (auto _ : state) {
    vocilex::SkinPreviewWindow window;
    if (!LoadSkin(window, state)) return;
    QImage frame(window.size(), QImage::Format_RGB32);
    window.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_LoadAndPaintDefaultSkin)->Unit(benchmark::kMillisecond);

void BM_PaintDefaultSkin(benchmark::State& state) {
  vocilex::SkinPreviewWindow window;
  if (!LoadSkin(window, state)) return;
  QImage frame(window.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    window.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_PaintDefaultSkin)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
