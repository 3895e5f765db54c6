// Switches and buttons drawn from film strips (images stacked from top to bottom).
//   CVerticalSwitch / CHorizontalSwitch: positions across the control; the value is
//     position / (positions - 1); a drag moves through the positions.
//   COnOffButton: a click toggles 0 / 1; the picture holds the off image above the on image,
//     each as tall as the control.
//   CKickButton: 1 while pressed, 0 when released (the listener hears both).
//   CMovieButton: a click toggles 0 / 1, images 0 and 1 of heightOfOneImage.
//   CMovieBitmap: shows the image for its value; takes no input.
#pragma once

#include "platform/editor/view.h"

class CSwitchBase : public CControl {
 public:
  CSwitchBase(const CRect& size, CControlListener* listener, long tag, long subPixmaps, long heightOfOneImage,
              long positions, CBitmap* background, const CPoint& offset, bool vertical);
  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;
  // The position under the mouse and its value.
  long positionAt(const CPoint& where) const;
  float valueOfPosition(long position) const;

 private:
  long subPixmaps_;
  long heightOfOneImage_;
  long positions_;
  CPoint offset_;
  bool vertical_;
};

class CVerticalSwitch : public CSwitchBase {
 public:
  CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps, long heightOfOneImage,
                  long positions, CBitmap* background, const CPoint& offset = CPoint(0, 0))
      : CSwitchBase(size, listener, tag, subPixmaps, heightOfOneImage, positions, background, offset, true) {}
};

class CHorizontalSwitch : public CSwitchBase {
 public:
  CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps, long heightOfOneImage,
                    long positions, CBitmap* background, const CPoint& offset = CPoint(0, 0))
      : CSwitchBase(size, listener, tag, subPixmaps, heightOfOneImage, positions, background, offset, false) {}
};

class COnOffButton : public CControl {
 public:
  COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style = 0);
  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;
};

class CKickButton : public CControl {
 public:
  CKickButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage, CBitmap* background,
              const CPoint& offset = CPoint(0, 0));
  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;

 private:
  long heightOfOneImage_;
  CPoint offset_;
};

class CMovieButton : public CControl {
 public:
  CMovieButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage, CBitmap* background,
               const CPoint& offset = CPoint(0, 0));
  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;

 private:
  long heightOfOneImage_;
  CPoint offset_;
};

class CMovieBitmap : public CControl {
 public:
  CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long subPixmaps, long heightOfOneImage,
               CBitmap* background, const CPoint& offset = CPoint(0, 0));
  void draw(CDrawContext* context) override;
  long imageIndex() const;

 private:
  long subPixmaps_;
  long heightOfOneImage_;
  CPoint offset_;
};
