// The editor's window: owns its views (drawn in the order they were added, the background
// first) and the platform window they draw in. A frame keeps a picture of itself; a changed
// view redraws only its own rectangle (the background under it, then the view), and only the
// changed rectangles go to the screen. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/editor/frame_platform.h"
#include "platform/editor/view.h"

class AEffGUIEditor;

class CFrame : public CView {
 public:
  // Makes the window as a child of parent (an X11 window id). isOpen() says whether that
  // worked; a frame that is not open keeps its views but draws nowhere.
  CFrame(const CRect& size, void* parent, AEffGUIEditor* editor);
  ~CFrame() override;  // deletes every view, releases the background, closes the window

  bool isOpen() const { return platform_ != nullptr; }
  void setBackground(CBitmap* bitmap);
  CBitmap* getBackground() const { return background_; }
  // Takes ownership; drawing order is the order of adding.
  bool addView(CView* view);
  // Deletes the view as well.
  bool removeView(CView* view);
  long getNbViews() const { return static_cast<long>(views_.size()); }
  CView* getView(long index) const;

  // Everything: the background and every view.
  void draw(CDrawContext* context) override;
  // Marks every view for the next idle.
  void redraw();
  // Redraws one view now: the background under it, the view, and a modal view over it.
  void redrawView(CView* view);
  // For views that also draw outside their own rectangle: that area of the picture changed
  // and goes to the screen with the next flush.
  void markDrawn(const CRect& area) { pendingFlush_ = pendingFlush_.united(area); }
  // Input, then every dirty view, then the changed area to the screen.
  void idle();
  // Called by a control's drag loop: waits briefly for input and lets the editor idle.
  void doIdleStuff();

  // A view shown over all others that takes every click until it is removed (splash screen).
  void setModalView(CView* view);
  CView* getModalView() const { return modalView_; }
  // The view that gets the keyboard; null for none.
  void setFocusView(CView* view);
  CView* getFocusView() const { return focusView_; }

  void beginEdit(long index);
  void endEdit(long index);
  AEffGUIEditor* getEditor() const { return editor_; }
  CDrawContext* getDrawContext();
  long popupMenu(const CRect& anchor, const std::vector<std::string>& entries, long selected, CFont font);
  unsigned long getWindowId() const;

  // From the platform: a press at where (frame pixels), a key, and a part of the window that
  // must be shown again.
  void onMouseDown(CPoint where, long buttons);
  bool onKeyDown(unsigned long keysym, const char* text) override;
  void onExpose(const CRect& area);

  // How many view drawings the frame has made (the background counts as one); lets tests and
  // benchmarks see that nothing is redrawn without cause.
  unsigned long getDrawCount() const { return drawCount_; }

  // Tests replace the X11 platform; null restores it.
  static void setPlatformFactory(FramePlatformFactory factory);

 private:
  void drawBackground(CDrawContext* context, const CRect& area);
  void flushPending();

  AEffGUIEditor* editor_;
  CBitmap* background_ = nullptr;
  std::vector<CView*> views_;
  CView* modalView_ = nullptr;
  CView* focusView_ = nullptr;
  std::unique_ptr<FramePlatform> platform_;
  CRect pendingFlush_;
  bool inMouse_ = false;
  unsigned long drawCount_ = 0;
};
