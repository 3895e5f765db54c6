// The frame and the editor base without a window system: what gets drawn when, bitmaps that
// fail to load, references, and parameter marks crossing threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/editor/editor_toolkit.h"
#include "platform/editor/testing/recording_draw_context.h"
#include "platform/editor/testing/test_bitmaps.h"

namespace {

using editortest::RecordingPlatform;

// The recording platform goes in before a test makes its frame, because a frame asks the factory
// only in its constructor.
class HeadlessFrame : public testing::Test {
 protected:
  HeadlessFrame() { RecordingPlatform::Install(); }
  ~HeadlessFrame() override { RecordingPlatform::Uninstall(); }
};

TEST_F(HeadlessFrame, IdleDrawsOnlyWhatChanged) {
  CBitmap* strip = new CBitmap(editortest::kStrip);
  CFrame frame(CRect(0, 0, 200, 100), reinterpret_cast<void*>(1), nullptr);
  frame.setBackground(strip);
  auto* first = new CAnimKnob(CRect(0, 0, 20, 20), nullptr, 1, 10, 20, strip);
  auto* second = new CAnimKnob(CRect(40, 0, 60, 20), nullptr, 2, 10, 20, strip);
  frame.addView(first);
  frame.addView(second);
  // Gives up the test's own reference; the frame and both knobs keep the bitmap alive.
  strip->forget();
  RecordingPlatform* platform = RecordingPlatform::Last();
  ASSERT_NE(platform, nullptr);

  frame.idle();  // the first idle draws the whole frame
  EXPECT_EQ(frame.getDrawCount(), 3u);
  ASSERT_EQ(platform->flushed.size(), 1u);
  EXPECT_EQ(platform->flushed[0], CRect(0, 0, 200, 100));

  frame.idle();
  EXPECT_EQ(frame.getDrawCount(), 3u);  // nothing changed: nothing drawn, nothing shown
  EXPECT_EQ(platform->flushed.size(), 1u);

  second->setValue(0.5f);
  frame.idle();  // the background under the second knob, then the knob
  EXPECT_EQ(frame.getDrawCount(), 5u);
  EXPECT_EQ(platform->flushed.back(), CRect(40, 0, 60, 20));

  second->setValue(0.5f);  // the same value is no change
  frame.idle();
  EXPECT_EQ(frame.getDrawCount(), 5u);
}

TEST_F(HeadlessFrame, BitmapsThatDoNotDecodeDrawNothingAndBreakNothing) {
  for (long id : {editortest::kCorrupt, editortest::kTruncated, editortest::kMissing}) {
    CBitmap* bad = new CBitmap(id);
    EXPECT_FALSE(bad->isLoaded()) << id;
    EXPECT_EQ(bad->getWidth(), 0);
    EXPECT_EQ(bad->getHeight(), 0);
    CFrame frame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(1), nullptr);
    frame.setBackground(bad);
    frame.addView(new CVerticalSlider(CRect(0, 0, 20, 50), nullptr, 0, 0, 40, bad, bad));
    frame.addView(new CAnimKnob(CRect(20, 0, 40, 20), nullptr, 1, 36, 20, bad));
    bad->forget();
    frame.idle();
    EXPECT_TRUE(RecordingPlatform::Last()->recorder.bitmaps.empty());
  }
  // An array cannot have zero elements, so one byte is present and the length passed is 0.
  const unsigned char empty[] = {0};
  CBitmap* fromBytes = new CBitmap(EditorResource{empty, 0});
  EXPECT_FALSE(fromBytes->isLoaded());
  fromBytes->forget();
}

TEST_F(HeadlessFrame, ControlsHoldTheirBitmapsUntilTheFrameGoes) {
  CBitmap* strip = new CBitmap(editortest::kStrip);
  {
    CFrame frame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(1), nullptr);
    frame.addView(new CAnimKnob(CRect(0, 0, 20, 20), nullptr, 1, 10, 20, strip));
    frame.addView(new CMovieButton(CRect(20, 0, 40, 20), nullptr, 2, 20, strip));
    // One reference each for the test, the knob and the button.
    EXPECT_EQ(strip->getNbReference(), 3);
  }
  // Closing the block destroyed the frame, which deleted both controls and with them two
  // references.
  EXPECT_EQ(strip->getNbReference(), 1);
  strip->forget();
}

TEST_F(HeadlessFrame, AViewWithTheMouseOffIsPassedOver) {
  CFrame frame(CRect(0, 0, 100, 100), reinterpret_cast<void*>(1), nullptr);
  auto* below = new COnOffButton(CRect(0, 0, 100, 100), nullptr, 1, nullptr);
  auto* indicator = new CAnimKnob(CRect(0, 0, 50, 50), nullptr, 0, 10, 20, nullptr);
  frame.addView(below);
  frame.addView(indicator);
  indicator->setMouseEnabled(false);
  // The point lies in both views. The knob was added last and is tried first, but its mouse is
  // off, so the search goes on to the button, which switches from 0 to 1.
  frame.onMouseDown(CPoint(10, 10), kLButton);
  EXPECT_EQ(indicator->getValue(), 0.0f);
  EXPECT_EQ(below->getValue(), 1.0f);
}

TEST(Frame, WithoutAParentWindowItIsNotOpen) {
  RecordingPlatform::Install();
  // A null parent leaves the frame without a platform, so idle returns at once.
  CFrame frame(CRect(0, 0, 10, 10), nullptr, nullptr);
  EXPECT_FALSE(frame.isOpen());
  frame.idle();  // harmless
  RecordingPlatform::Uninstall();
}

// Smallest editor that owns a frame, with the order a subclass must keep: the base open runs
// before the new frame exists, since it closes a frame it finds; the base close runs after the
// delete, since it clears the pointer.
class CountingEditor : public AEffGUIEditor {
 public:
  // ERect lists top, left, bottom, right, so this is 200 wide and 100 high, like the frame.
  CountingEditor() : AEffGUIEditor(nullptr) { rect = {0, 0, 100, 200}; }
  VstIntPtr open(void* parent) override {
    AEffGUIEditor::open(parent);
    frame = new CFrame(CRect(0, 0, 200, 100), parent, this);
    return 1;
  }
  void close() override {
    delete frame;
    AEffGUIEditor::close();
  }
  std::vector<VstInt32> updated;

 protected:
  void updateParameter(VstInt32 index) override { updated.push_back(index); }
};

TEST_F(HeadlessFrame, ParameterMarksFromAnotherThreadReachTheControlsAtIdleOnly) {
  CountingEditor editor;
  ERect* rect = nullptr;
  ASSERT_TRUE(editor.getRect(&rect));
  EXPECT_EQ(rect->right, 200);

  editor.setParameter(3, 0.5f);  // closed: remembered nowhere once opened
  editor.open(reinterpret_cast<void*>(1));
  editor.open(reinterpret_cast<void*>(1));  // again without a close: the first frame goes
  editor.idle();
  EXPECT_TRUE(editor.updated.empty());

  std::thread audio([&] {
    // Index 70 is marked 334 times and 2 the other 666 times. They fall in different 64-bit words
    // (70 is bit 6 of the second), so the scan has to cross words.
    for (int i = 0; i < 1000; ++i) editor.setParameter(i % 3 == 0 ? 70 : 2, 0.1f);
    editor.setParameter(-1, 0.0f);  // ignored
    editor.setParameter(100000, 0.0f);
  });
  // Joined first, so every mark has been made before the one idle that collects them.
  audio.join();
  editor.idle();
  EXPECT_EQ(editor.updated, (std::vector<VstInt32>{2, 70}));  // each once, in index order
  editor.updated.clear();
  editor.idle();
  EXPECT_TRUE(editor.updated.empty());
  // Deletes the frame; the base destructor does not.
  editor.close();
  editor.setParameter(2, 0.0f);  // closed again: nothing to touch
  editor.idle();
  EXPECT_TRUE(editor.updated.empty());
}

TEST(OffscreenContext, CopiesItsPictureIntoAnotherContext) {
  COffscreenContext offscreen(40, 30, kWhiteCColor);
  offscreen.setFillColor(kRedCColor);
  offscreen.fillRect(CRect(0, 0, 10, 10));
  cairo_surface_t* surface = offscreen.bitmap()->surface();
  // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  const auto* pixel = reinterpret_cast<const std::uint32_t*>(pixels);
  // Pixel 0 lies in the red rectangle, pixel 20 of the same row to the right of its 10 pixels,
  // where the white fill remains. The value has alpha in its top byte.
  EXPECT_EQ(pixel[0], 0xFFFF0000u);
  EXPECT_EQ(pixel[20], 0xFFFFFFFFu);
  editortest::RecordingDrawContext recorder;
  offscreen.copyFrom(&recorder, CRect(5, 5, 45, 35), CPoint(0, 0));
  ASSERT_EQ(recorder.bitmaps.size(), 1u);
  EXPECT_EQ(recorder.bitmaps[0].dest, CRect(5, 5, 45, 35));
}

}  // namespace
