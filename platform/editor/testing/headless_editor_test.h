// A fixture for an editor against its effect without a display: the effect built directly
// with the recording host, every frame on the recording platform.
//   class MyEditorTest : public editortest::HeadlessEditorTest<MyEffect, MyEditor> {};
#pragma once

#include <gtest/gtest.h>

#include "platform/editor/editor_toolkit.h"
#include "platform/editor/testing/recording_draw_context.h"
#include "platform/editor/testing/recording_host.h"

namespace editortest {

template <class Effect, class Editor>
class HeadlessEditorTest : public testing::Test {
 protected:
  HeadlessEditorTest() {
    RecordingPlatform::Install();
    RecordingHost::Clear();
    editor = static_cast<Editor*>(effect.getEditor());
  }
  ~HeadlessEditorTest() override { RecordingPlatform::Uninstall(); }

  void open() {
    ASSERT_EQ(effect.dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(1), 0), 1);
    idle();
  }
  void close() { effect.dispatcher(effEditClose, 0, 0, nullptr, 0); }
  void idle() { effect.dispatcher(effEditIdle, 0, 0, nullptr, 0); }
  ERect size() {
    ERect* rect = nullptr;
    EXPECT_EQ(effect.dispatcher(effEditGetRect, 0, 0, &rect, 0), 1);
    return rect != nullptr ? *rect : ERect{};
  }
  // The index-th view the editor added.
  CControl* view(long index) { return static_cast<CControl*>(editor->getFrame()->getView(index)); }
  // A press of the left button a little inside the view's top left corner.
  void click(long index) {
    const CRect& area = view(index)->getSize();
    editor->getFrame()->onMouseDown(CPoint(area.left + 5, area.top + 5), kLButton);
  }
  RecordingDrawContext& mouse() { return RecordingPlatform::Last()->recorder; }

  Effect effect{RecordingHost::Callback};
  Editor* editor;
};

}  // namespace editortest
