// Headless stand-ins for the window system, for tests of controls and editors:
//   RecordingDrawContext remembers what was drawn and plays a scripted mouse to drag loops;
//   RecordingPlatform is a frame platform around it (install with RecordingPlatform::Install,
//   which makes every CFrame built afterwards headless until Uninstall).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/editor/draw_context.h"
#include "platform/editor/frame_platform.h"

namespace editortest {

struct DrawnBitmap {
  long resourceId;
  CRect dest;
  CPoint source;
};

struct MouseStep {
  long buttons;
  CPoint where;
};

class RecordingDrawContext : public CDrawContext {
 public:
  void lineTo(const CPoint& point) override;
  void drawRect(const CRect& rect) override;
  void fillRect(const CRect& rect) override;
  void drawEllipse(const CRect& rect) override;
  void fillEllipse(const CRect& rect) override;
  void drawString(const char* text, const CRect& rect, CHoriTxtAlign align) override;
  void drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& source, float alpha) override;
  void setClipRect(const CRect&) override {}
  void resetClipRect() override {}

  // Each getMouseButtons takes the next step (and its location); after the last, no buttons.
  long getMouseButtons() override;
  void getMouseLocation(CPoint& point) override { point = location_; }
  void script(std::vector<MouseStep> steps);

  void clear();
  std::vector<DrawnBitmap> bitmaps;
  std::vector<std::string> strings;
  int shapes = 0;

 private:
  std::vector<MouseStep> steps_;
  std::size_t next_ = 0;
  CPoint location_;
};

class RecordingPlatform : public FramePlatform {
 public:
  static void Install();
  static void Uninstall();
  // The platform of the frame built last (null before the first).
  static RecordingPlatform* Last();

  CDrawContext* context() override { return &recorder; }
  void flush(const CRect& area) override { flushed.push_back(area); }
  void pumpEvents() override {}
  void waitForInput(int) override {}
  long popupMenu(const CRect& anchor, const std::vector<std::string>& entries, long selected, CFont font) override;

  ~RecordingPlatform() override;

  RecordingDrawContext recorder;
  std::vector<CRect> flushed;
  long menuAnswer = -1;  // what the next popup answers
  std::vector<std::string> menuShown;
  long menuSelected = -2;
};

}  // namespace editortest
