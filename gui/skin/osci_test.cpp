/*
 * Checks the oscilloscope on three levels: the resampling arithmetic alone, the pixels of a
 * grabbed image, and the timer and repaint decisions of a shown window. The widget tests share a
 * fixture whose parent window owns the control and whose skins are given as text. Grabbing an
 * image runs a real paint, which uses up the held samples and starts the timer, so the order of
 * adding, ticking and grabbing matters in each test.
 */
#include "gui/skin/osci.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <vector>

#include "gui/skin/testing/skin_fixture.h"

namespace vocilex {
namespace {

TEST(OsciResample, SqueezeAndStretch) {
  std::vector<int16_t> source(4410);
  // 4410 / 200 gives 22 samples a column, so 4400 are used. The last 10 are much louder and would
  // change the last column if they were counted.
  for (size_t i = 0; i < source.size(); ++i) source[i] = i < 4400 ? 2200 : 30000;
  std::vector<int16_t> target(200, 7);
  OSCI::Resample(source.data(), 4410, target.data(), 200);
  EXPECT_EQ(target[0], 22 * (2200 / 22));
  EXPECT_EQ(target[199], 22 * (2200 / 22)) << "the last 10 samples are not drawn";

  std::vector<int16_t> few(50);
  // Each value fills 200 / 50 = 4 columns at a quarter of its size, truncated: 103 / 4 is 25 in
  // columns 4 to 7.
  for (size_t i = 0; i < few.size(); ++i) few[i] = static_cast<int16_t>(i * 100 + 3);
  OSCI::Resample(few.data(), 50, target.data(), 200);
  EXPECT_EQ(target[0], 0);   // 3 / 4
  EXPECT_EQ(target[4], 25);  // 103 / 4
  EXPECT_EQ(target[7], 25);
  EXPECT_EQ(target[199], static_cast<int16_t>(4903 / 4));

  std::vector<int16_t> odd(3, -32768);
  // 7 / 3 gives a factor of 2, so six columns hold -16384 and one is left over.
  OSCI::Resample(odd.data(), 3, target.data(), 7);
  EXPECT_EQ(target[0], -16384);
  EXPECT_EQ(target[6], 0) << "m - f x n values stay 0";
  // A target length of 0 writes nothing. The empty source after it still clears the target, which
  // is why column 0 changes from -16384 to 0.
  OSCI::Resample(odd.data(), 3, target.data(), 0);
  OSCI::Resample(odd.data(), 0, target.data(), 7);
  EXPECT_EQ(target[0], 0);
}

class OsciTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // LoadSkin refuses a control wider than its parent, so the parent has to be wider than the
    // skins used here.
    parent_.resize(300, 200);
    // The parent deletes the control, so the fixture keeps a plain pointer.
    osci_ = new OSCI(&parent_);
  }
  // Rows of column x that have the trace colour.
  std::vector<int> TraceRows(int x) {
    // The grab paints the control and thereby empties its sample list; samples meant to be seen
    // must be added after the previous call.
    const QImage image = osci_->grab().toImage();
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
      if (QColor(image.pixel(x, y)) == osci_->ForegroundColour()) rows.push_back(y);
    return rows;
  }
  testing::SkinFolder skin_;
  QWidget parent_;
  OSCI* osci_ = nullptr;
};

TEST_F(OsciTest, DrawsAKnownSignalBelowAndAboveTheZeroLine) {
  // Index 1 makes the loader look for position1 and size1, while the colour keys carry no suffix.
  ASSERT_TRUE(osci_->LoadSkin(skin_.Open("[Osci]\nposition1 = 3, 4\nsize1 = 100, 100\ncolor_background = 0, 0, 40\n"
                                         "color_foreground = 250, 250, 0\n"),
                              "[Osci]", 1));
  EXPECT_EQ(osci_->geometry(), QRect(3, 4, 100, 100));
  // No samples: background and the zero line at (100 - 2) / 2 = 49.
  EXPECT_EQ(TraceRows(50), std::vector<int>{49});
  EXPECT_EQ(QColor(osci_->grab().toImage().pixel(50, 10)), QColor(0, 0, 40));
  // 50 full-scale positive samples then 50 negative ones, one per column.
  std::vector<int16_t> samples(100, 32767);
  std::fill(samples.begin() + 50, samples.end(), int16_t{-32768});
  // 200 bytes are 100 samples for 100 columns, so the factor is 1 and the values reach the screen
  // undivided.
  osci_->Add(samples.data(), 200);
  const QImage image = osci_->grab().toImage();
  auto lit = [&](int x, int y) { return QColor(image.pixel(x, y)) == QColor(250, 250, 0); };
  EXPECT_TRUE(lit(20, 98)) << "+32767 is drawn 49 pixels below the zero line";
  EXPECT_TRUE(lit(70, 0)) << "-32768 is drawn 49 pixels above it";
  EXPECT_FALSE(lit(20, 0));
  EXPECT_EQ(osci_->HeldBytes(), 0u) << "painting takes every sample";
  EXPECT_TRUE(osci_->TimerStarted());
}

TEST_F(OsciTest, AHiddenScopeStopsTickingUntilItIsShownAgain) {
  parent_.show();
  osci_->grab();
  ASSERT_TRUE(osci_->TimerStarted());
  // Hiding the parent also sends the child a hide event, and that is what stops the timer.
  parent_.hide();
  EXPECT_FALSE(osci_->TimerStarted()) << "hidden in the tray, the window wakes for nothing";
  parent_.show();
  osci_->grab();
  EXPECT_TRUE(osci_->TimerStarted());
}

// Counts the paints that reach a control.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false passes the event on, so the control still paints while being counted.
    return false;
  }
};

TEST_F(OsciTest, TheZeroLineIsNotDrawnAgainForASignalTooQuietToShow) {
  ASSERT_TRUE(osci_->LoadSkin(skin_.Open("[Osci]\nposition = 0, 0\nsize = 100, 100\n"), "[Osci]"));
  parent_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
  // It also sets the time of the last clear, so the ticks that follow soon after keep their
  // samples.
  osci_->Tick();     // the first tick empties the list
  // Paints at once rather than through the event loop, so shownFlat_ is already true when the
  // counting starts.
  osci_->repaint();  // on the screen: the zero line alone
  PaintCounter counter;
  osci_->installEventFilter(&counter);
  // One tick with 100 samples of a value; whether it brought a paint. A tick empties the list
  // at most once every six seconds, so a signal that must show is given a second tick.
  auto tick = [&](int16_t value, bool expectPaint) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Delivers paints still pending from the previous case before the count is noted, so they
      // are not credited to this one.
      QCoreApplication::processEvents();
      const int before = counter.paints;
      const std::vector<int16_t> samples(100, value);
      osci_->Add(samples.data(), 200);
      osci_->Tick();
      if (!expectPaint) {
        QCoreApplication::processEvents();
        return counter.paints > before;
      }
      if (QTest::qWaitFor([&] { return counter.paints > before; }, 5000)) return true;
    }
    return false;
  };
  // Height 100: a point leaves the zero line from (v x 98 / 2) / 32767 >= 1, v >= 669.
  struct Case {
    const char* what;
    int16_t value;
    bool paints;
  } cases[] = {
      {"silence", 0, false},
      {"a signal too quiet to move a pixel", -600, false},
      {"a signal that shows", 700, true},
      {"silence after it: the zero line alone again", 0, true},
      {"silence once more", 0, false},
      {"a loud negative signal", -32768, true},
  };
  // The order matters, as each case starts from the picture the last one left: silence after 700
  // must paint once to remove the trace, and the silence after that must not.
  for (const Case& c : cases) EXPECT_EQ(tick(c.value, c.paints), c.paints) << c.what;
  EXPECT_EQ(TraceRows(50), std::vector<int>{49}) << "a paint of its own draws what arrived since: nothing";
}

TEST_F(OsciTest, DefaultsAndZeroWidth) {
  // The skin names no colours, so the defaults checked below must survive the load.
  ASSERT_TRUE(osci_->LoadSkin(skin_.Open("[Osci]\nsize = 0, 30\n"), "[Osci]"));
  EXPECT_EQ(osci_->BackgroundColour(), QColor(Qt::black));
  EXPECT_EQ(osci_->ForegroundColour(), QColor(0, 204, 0));
  std::vector<int16_t> samples(500, 1000);
  osci_->Add(samples.data(), 1000);
  osci_->grab();  // width 0: nothing to draw into, and no division by it
  // With ten columns there is room for a trace again, and this paint has to leave the list empty.
  osci_->resize(10, 30);
  osci_->grab();
  EXPECT_EQ(osci_->HeldBytes(), 0u);
  EXPECT_FALSE(osci_->LoadSkin(skin_.Parser(), "[Missing]"));
}

}  // namespace
}  // namespace vocilex
