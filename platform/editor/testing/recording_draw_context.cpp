/*
 * Test doubles that count shapes, keep strings and bitmap blits in lists, and replay scripted
 * mouse steps in place of a real pointer. The installed factory gives a frame with a parent its
 * own recording platform and notes it in a file-wide pointer, through which tests reach the
 * recorder.
 */
#include "platform/editor/testing/recording_draw_context.h"

#include "platform/editor/bitmap.h"
#include "platform/editor/frame.h"

namespace editortest {

void RecordingDrawContext::lineTo(const CPoint& point) {
  ++shapes;
  penLocation = point;
}
void RecordingDrawContext::drawRect(const CRect&) { ++shapes; }
void RecordingDrawContext::fillRect(const CRect&) { ++shapes; }
void RecordingDrawContext::drawEllipse(const CRect&) { ++shapes; }
void RecordingDrawContext::fillEllipse(const CRect&) { ++shapes; }

void RecordingDrawContext::drawString(const char* text, const CRect&, CHoriTxtAlign) {
  strings.emplace_back(text != nullptr ? text : "");
}

void RecordingDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& source, float) {
  if (!bitmap.isLoaded()) return;
  bitmaps.push_back({bitmap.getResourceId(), dest, source});
}

// The location moves only here, so callers read the buttons first and the location after, as
// CControl::trackMouse does. When the steps run out, the 0 ends a drag loop and the location stays
// at the last step.
long RecordingDrawContext::getMouseButtons() {
  if (next_ >= steps_.size()) return 0;
  location_ = steps_[next_].where;
  return steps_[next_++].buttons;
}

void RecordingDrawContext::script(std::vector<MouseStep> steps) {
  steps_ = std::move(steps);
  next_ = 0;
}

void RecordingDrawContext::clear() {
  bitmaps.clear();
  strings.clear();
  shapes = 0;
}

namespace {

RecordingPlatform* last = nullptr;

std::unique_ptr<FramePlatform> MakeRecordingPlatform(CFrame&, void* parent) {
  if (parent == nullptr) return nullptr;  // as the real one: no parent, no window
  auto platform = std::make_unique<RecordingPlatform>();
  last = platform.get();
  return platform;
}

}  // namespace

RecordingPlatform::~RecordingPlatform() {
  // An older platform going away must not wipe the pointer to a newer one.
  if (last == this) last = nullptr;
}

void RecordingPlatform::Install() { CFrame::setPlatformFactory(MakeRecordingPlatform); }

void RecordingPlatform::Uninstall() { CFrame::setPlatformFactory(nullptr); }

RecordingPlatform* RecordingPlatform::Last() { return last; }

long RecordingPlatform::popupMenu(const CRect&, const std::vector<std::string>& entries, long selected, CFont) {
  menuShown = entries;
  menuSelected = selected;
  return menuAnswer;
}

}  // namespace editortest
