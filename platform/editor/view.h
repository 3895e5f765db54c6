// The view tree of an editor: CView is anything the frame draws, CControl a view with a value
// in [min, max] that reports changes to its listener under its tag (the effect's parameter
// index). Values are kept and drawn on the GUI thread only; the effect's threads reach an
// editor through AEffGUIEditor::setParameter, never through a control.
#pragma once

#include "platform/editor/bitmap.h"
#include "platform/editor/draw_context.h"
#include "platform/editor/geometry.h"

class CFrame;
class CControl;

class CControlListener {
 public:
  virtual ~CControlListener() = default;
  // A control's value changed by the user; context is where it may redraw itself.
  virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
};

class CView {
 public:
  explicit CView(const CRect& size);
  virtual ~CView();
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  virtual void draw(CDrawContext* context);
  // A press of the mouse at where (editor pixels); buttons are the CButton bits of the press.
  // Controls that follow a drag keep reading the mouse from the context until it is released.
  virtual void mouse(CDrawContext* context, CPoint& where, long buttons);
  // A key while this view has the keyboard: keysym as X names it, text what it types (UTF-8,
  // may be empty). Answers whether the view used it.
  virtual bool onKeyDown(unsigned long keysym, const char* text);
  // The keyboard moved elsewhere.
  virtual void looseFocus();

  virtual void setDirty(bool state = true) { dirty = state; }
  virtual bool isDirty() const { return dirty; }
  // Draws now if dirty (through the frame, so the background under the view is restored).
  virtual void update(CDrawContext* context);

  const CRect& getSize() const { return size; }
  void getViewSize(CRect& rect) const { rect = size; }
  void setMouseEnabled(bool state) { mouseEnabled = state; }
  bool getMouseEnabled() const { return mouseEnabled; }
  void setTransparency(bool state) { transparent = state; }
  bool getTransparency() const { return transparent; }

  CFrame* getFrame() const { return frame; }
  void setFrame(CFrame* owner) { frame = owner; }

 protected:
  CRect size;
  CFrame* frame = nullptr;
  bool dirty = true;
  bool mouseEnabled = true;
  bool transparent = false;
};

class CControl : public CView {
 public:
  // background may be null; the control keeps a reference to it.
  CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr);
  ~CControl() override;

  // Marks the control for redrawing only when the value really changes.
  virtual void setValue(float newValue);
  float getValue() const { return value; }
  void setMin(float newMin) { vmin = newMin; }
  float getMin() const { return vmin; }
  void setMax(float newMax) { vmax = newMax; }
  float getMax() const { return vmax; }
  void setDefaultValue(float newDefault) { defaultValue = newDefault; }
  float getDefaultValue() const { return defaultValue; }
  long getTag() const { return tag; }
  void setTag(long newTag) { tag = newTag; }
  CControlListener* getListener() const { return listener; }
  CBitmap* getBackground() const { return background; }
  void setBackground(CBitmap* bitmap);
  // Keeps the value within [min, max].
  void bounceValue();

  // Tell the listener, as the user's change of this control.
  void valueChangedByUser(CDrawContext* context);
  // Bracket a gesture for the host (through the frame to the effect).
  void beginEdit();
  void endEdit();

 protected:
  // The drag loop of a gesture begun by a press at where: calls follow(where, buttons) for the
  // press and for every pointer position while the left button stays down, keeping the editor
  // idle in between, bracketed by beginEdit and endEdit. follow answers the new value; the
  // listener hears each change.
  template <class Follow>
  void trackMouse(CDrawContext* context, const CPoint& where, long buttons, Follow follow);
  void takeValue(CDrawContext* context, float newValue);
  // A click of a two-state control: min becomes max and anything else min.
  void toggleByUser(CDrawContext* context);
  // Lets the editor idle while the mouse is held (drag loops).
  void idleWhileDragging();

 public:
 protected:
  CControlListener* listener;
  long tag;
  float value = 0.0f;
  float vmin = 0.0f;
  float vmax = 1.0f;
  float defaultValue = 0.5f;
  CBitmap* background = nullptr;
};

template <class Follow>
void CControl::trackMouse(CDrawContext* context, const CPoint& where, long buttons, Follow follow) {
  beginEdit();
  takeValue(context, follow(where, buttons));
  CPoint now = where;
  for (long held = context->getMouseButtons(); held & kLButton; held = context->getMouseButtons()) {
    context->getMouseLocation(now);
    takeValue(context, follow(now, held));
    idleWhileDragging();
  }
  endEdit();
}
