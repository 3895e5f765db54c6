// Base class of a plug-in's editor window. The effect owns its editor: the constructor
// registers the editor with the effect (which sets the has-editor flag) and the effect's
// destructor deletes it. The host reaches these operations through the effect's dispatcher
// (effEditGetRect .. effEditSleep), always on its GUI thread.
#pragma once

#include "platform/vst/aeffect.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect);
  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;

  // Virtual operations, in slot order.
  virtual void update();      // redraw what changed; called by idle after postUpdate
  virtual void postUpdate();  // asks for an update at the next idle
  virtual ~AEffEditor();
  // Hands out the editor's rectangle; the base has none (null, false).
  virtual bool getRect(ERect** rect);
  // parent: the host's window (an X11 window id). The result is the dispatcher's answer to
  // effEditOpen; an editor may answer a handle of its own window here.
  virtual VstIntPtr open(void* parent);
  virtual void close();
  virtual void draw(ERect* area);                   // effEditDraw
  virtual VstInt32 mouse(VstInt32 x, VstIntPtr y);  // effEditMouse (index, value)
  virtual VstInt32 key(VstIntPtr keyCode);          // effEditKey (value)
  virtual void idle();                              // effEditIdle: serves postUpdate
  virtual void top();                               // effEditTop
  virtual void sleep();                             // effEditSleep

  AudioEffect* getEffect() { return effect; }
  void* getSystemWindow() const { return systemWindow; }

 protected:
  AudioEffect* effect;
  void* systemWindow = nullptr;  // the parent given to open; null while closed
  bool updateFlag = false;
};
