#pragma once
// What the tests of both sound pages share: a program folder with a fixture config.ini and
// sound files, the options sheet holding the page under test, and a look at the test speaker.

#include <QAbstractButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/base/string_cache.h"
#include "audio/codec/test_support.h"
#include "audio/config/ini_config.h"
#include "audio/engine/probe/monitor_recorder.h"
#include "audio/engine/probe/signal_analysis.h"
#include "gui/options/sheet/options_sheet.h"
#include "gui/options/sheet/testing/options_test_support.h"

namespace vocilex::testing {

// A mono 16-bit WAV of a half-scale sine.
inline std::string ToneWav(double frequency, size_t frames) {
  const codec_test::PcmLayout mono;
  const std::vector<uint8_t> image = codec_test::WavImage(mono, codec_test::SinePcm(mono, frames, frequency, 0.5));
  return std::string(image.begin(), image.end());
}

class SoundPageTest : public OptionsTest {
 protected:
  SoundPageTest() { LoadResStrings(); }

  // The sheet with the page made by `make` as its only page, shown.
  template <typename Make>
  void OpenSheet(Make make) {
    sheet_ = std::make_unique<COptionsSheet>("Options", nullptr, 0);
    auto* page = make(*sheet_);
    sheet_->AddPage(page);
    sheet_->show();
    TurnEvents(20);
  }

  // The records as config.ini holds them now.
  static IniConfig Stored() {
    IniConfig config;
    config.LoadAll();
    return config;
  }

  template <typename Widget>
  Widget* Child(const char* name) {
    Widget* widget = sheet_->findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void Click(const char* name) { Child<QAbstractButton>(name)->click(); }

  std::unique_ptr<COptionsSheet> sheet_;
};

// The monitoring switches among the calls the stand-in service took, in order.
inline std::vector<std::string> MonitorCalls(RecordingService& service) {
  std::vector<std::string> calls;
  for (const std::string& call : service.Calls()) {
    if (call.rfind("MonitorSet", 0) == 0) calls.push_back(call);
  }
  return calls;
}

// Records the test speaker while `start` begins a preview and until `ended` holds; the
// frequency heard over 100 ms, 100 ms after the sound began (0 when nothing was heard or the
// preview never ended).
inline double MeasurePreview(const std::function<void()>& start, const std::function<bool()>& ended) {
  constexpr uint32_t kRate = 44100;
  probe::MonitorRecorder speaker;
  if (!speaker.Start("test_speaker.monitor", kRate, kRate * 6)) return 0;
  start();
  const bool finished = TurnEventsUntil(ended, 5000);
  speaker.Stop();
  const size_t count = speaker.Count();
  const size_t begin = probe::FirstAbove(speaker.Samples().data(), 0, count, 8000);
  const size_t from = begin + kRate / 10;
  const size_t window = kRate / 10;
  if (!finished || from + window > count) return 0;
  return probe::ZeroCrossingFrequency(speaker.Samples().data(), from, from + window, kRate);
}

}  // namespace vocilex::testing
