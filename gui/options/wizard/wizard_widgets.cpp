#include "gui/options/wizard/wizard_widgets.h"

#include <QLabel>
#include <QSlider>

#include "gui/skin/osci.h"

namespace vocilex {
namespace {

constexpr int kOscilloscopeMinimumHeight = 72;

}  // namespace

QLabel* MakeExplanation(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  return label;
}

QSlider* MakeLevelSlider(QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(0, 100);
  slider->setPageStep(10);
  return slider;
}

OSCI* MakeOscilloscope(QWidget* parent) {
  auto* osci = new OSCI(parent);
  osci->SetColours(QColor("#242830"), QColor("#2FC6B4"));
  osci->setMinimumHeight(kOscilloscopeMinimumHeight);
  return osci;
}

}  // namespace vocilex
