// An in-memory host for the engine tests: loops the engine's own setParameter calls back into
// it (as the plug-in object does), records what would reach the editor and the automation
// notices, and plays a scriptable transport.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "plugins/pellix/pellix_engine.h"

namespace pellix::test {

class TestHost : public PellixEngineHost {
 public:
  explicit TestHost(float sampleRate = 44100.0f) : rate(sampleRate) {
    engine = std::make_unique<PellixEngine>(*this, 44100.0f);
    engine->Start();
    editorNotices.clear();
  }

  void SetParameter(int index, float value) override {
    engine->SetParameter(index, value);
    if (index > 72) editorNotices.emplace_back(index, value);
  }
  void SetParameterAutomated(int index, float value) override {
    SetParameter(index, value);
    automation.emplace_back(index, value);
  }
  bool HasEditor() const override { return editor; }
  void PostEditorUpdate() override { ++postUpdates; }
  void SetEditorKnobMode(int) override {}
  float SampleRate() const override { return rate; }
  bool QueryTransport(int mask, PellixTransport& answer) override {
    lastMask = mask;
    if (!transport) return false;
    answer = *transport;
    return true;
  }

  // Runs frames of stereo audio through processReplacing in blocks.
  std::vector<float> Run(const std::vector<float>& left, int block = 512, std::vector<float>* rightOut = nullptr,
                         const std::vector<float>* rightIn = nullptr) {
    std::vector<float> out(left.size()), outRight(left.size()), silence(block, 0.0f);
    for (std::size_t done = 0; done < left.size(); done += block) {
      const int n = static_cast<int>(std::min<std::size_t>(block, left.size() - done));
      const float* inputs[2] = {left.data() + done, rightIn ? rightIn->data() + done : silence.data()};
      float* outputs[2] = {out.data() + done, outRight.data() + done};
      engine->ProcessReplacing(inputs, outputs, n);
      if (transport && transport->playing) transport->quarterNotePosition += n * transport->tempoBpm / 60.0 / 44100.0;
    }
    if (rightOut) *rightOut = std::move(outRight);
    return out;
  }

  std::unique_ptr<PellixEngine> engine;
  float rate;
  bool editor = false;
  int postUpdates = 0;
  int lastMask = 0;
  std::unique_ptr<PellixTransport> transport;
  std::vector<std::pair<int, float>> editorNotices;
  std::vector<std::pair<int, float>> automation;
};

}  // namespace pellix::test
