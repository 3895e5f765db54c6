#pragma once
// The controls both wizard pages are made of, in the product's look. GUI thread only.

class QLabel;
class QSlider;
class QWidget;

namespace vocilex {

class OSCI;

// A wrapping text line for the page's explanation and captions.
QLabel* MakeExplanation(QWidget* parent);
// A horizontal 0..100 slider for a mixer volume.
QSlider* MakeLevelSlider(QWidget* parent);
// A small mark before a slider: what the slider sets.
enum class LevelMark { kMicrophone, kSpeaker };
QLabel* MakeLevelMark(LevelMark mark, QWidget* parent);
// The oscilloscope of the page's signal, accent trace on the panel colour.
OSCI* MakeOscilloscope(QWidget* parent);

}  // namespace vocilex
