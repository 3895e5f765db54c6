// Views that show values as text or pictures.
//   CParamDisplay: the value as text ("%2.2f", or through setStringConvert) on a background
//     bitmap or colour, with an optional frame.
//   CTextEdit: a display of text the user edits: a click takes the keyboard, Return or a click
//     elsewhere keeps the text and tells the listener, Escape goes back.
//   COptionMenu: the chosen entry's text; a click opens the list; the value is the index.
//   CSpecialDigit: a whole number drawn digit by digit from a strip of ten digit images.
//   CVuMeter: LEDs from an on and an off picture; falls by the decrease step per redraw.
//   CSplashScreen: a click shows a picture over the editor, a click on it hides it.
#pragma once

#include <string>
#include <vector>

#include "platform/editor/editor_palette.h"
#include "platform/editor/view.h"

// Style bits of displays and menus.
enum CDisplayStyle : long {
  kShadowText = 1 << 0,
  kNoTextStyle = 1 << 2,
  kNoDrawStyle = 1 << 3,
  kNoFrame = 1 << 5,
};

class CParamDisplay : public CControl {
 public:
  explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, long style = 0);

  using StringConvert = void (*)(float value, char* text);
  using StringConvertWithData = void (*)(float value, char* text, void* userData);
  // text has room for 256 bytes.
  void setStringConvert(StringConvert convert);
  void setStringConvert(StringConvertWithData convert, void* userData);
  void setFont(CFont newFont) {
    font_ = newFont;
    setDirty();
  }
  void setFontColor(const CColor& color) {
    fontColor_ = color;
    setDirty();
  }
  void setBackColor(const CColor& color) {
    backColor_ = color;
    setDirty();
  }
  void setFrameColor(const CColor& color) {
    frameColor_ = color;
    setDirty();
  }
  // The colour of the text's shadow with kShadowText; black unless set.
  void setShadowColor(const CColor& color) {
    shadowColor_ = color;
    setDirty();
  }
  const CColor& getShadowColor() const { return shadowColor_; }
  void setHoriAlign(CHoriTxtAlign align) {
    align_ = align;
    setDirty();
  }
  void setStyle(long style) {
    style_ = style;
    setDirty();
  }

  // The text the value shows now.
  std::string text() const;
  void draw(CDrawContext* context) override;

 protected:
  void drawText(CDrawContext* context, const char* text);

  StringConvert convert_ = nullptr;
  StringConvertWithData convertWithData_ = nullptr;
  void* userData_ = nullptr;
  // The kit's standard look: small font, light text on black, a frame in the accent.
  CFont font_ = kNormalFontSmall;
  CColor fontColor_ = editorpalette::kText;
  CColor backColor_ = kBlackCColor;
  CColor frameColor_ = editorpalette::kAccent;
  CColor shadowColor_ = kBlackCColor;
  CHoriTxtAlign align_ = kCenterText;
  long style_;
};

class CTextEdit : public CParamDisplay {
 public:
  static constexpr std::size_t kMaxText = 255;

  CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text = nullptr,
            CBitmap* background = nullptr, long style = 0);

  void setText(const char* text);
  // Copies the text (at most kMaxText bytes and the zero).
  void getText(char* text) const;
  const std::string& getText() const { return text_; }
  bool isEditing() const { return editing_; }

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;
  bool onKeyDown(unsigned long keysym, const char* text) override;
  void looseFocus() override;

 private:
  void finish(bool keep);

  std::string text_;
  std::string before_;
  bool editing_ = false;
};

class COptionMenu : public CParamDisplay {
 public:
  COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
              CBitmap* backgroundWhenClicked = nullptr, long style = 0);
  ~COptionMenu() override;

  bool addEntry(const char* text);
  long getNbEntries() const { return static_cast<long>(entries_.size()); }
  const char* getEntry(long index) const;
  // Sets the value to index when it names an entry.
  bool setCurrent(long index);
  long getCurrent() const;
  void removeAllEntry();

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;
  // What a choice of the popup does: -1 (dismissed) changes nothing; answers whether the
  // value changed and the listener was told.
  bool choose(CDrawContext* context, long index);

 private:
  std::vector<std::string> entries_;
  CBitmap* backgroundWhenClicked_;
};

class CSpecialDigit : public CControl {
 public:
  // numbers digits of width x height; digit i at (xpos[i], ypos[i]), or side by side from the
  // control's top left when xpos or ypos is null. The control covers every digit.
  CSpecialDigit(const CRect& size, CControlListener* listener, long tag, long dwPos, long numbers, long* xpos,
                long* ypos, long width, long height, CBitmap* background);

  // Whole numbers from 0 to the largest the digits hold.
  void setValue(float newValue) override;
  long getNumbers() const { return numbers_; }
  // The digit shown at place i (0 is the leftmost).
  long digitAt(long i) const;
  void draw(CDrawContext* context) override;

 private:
  long numbers_;
  long xpos_[7];
  long ypos_[7];
  long width_;
  long height_;
};

enum CVuMeterStyle : long { kVertical = 1 << 0, kHorizontal = 1 << 1 };

class CVuMeter : public CControl {
 public:
  CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long nbLed, long style = kVertical);
  ~CVuMeter() override;

  void setDecreaseStepValue(float step) { decreaseStep_ = step; }
  // What the meter shows at its next redraw, and how many LEDs that lights.
  float shownValue() const { return shown_; }
  long litLeds() const;
  // Still falling towards the value: keeps redrawing at every idle until it arrives.
  bool isDirty() const override;
  void draw(CDrawContext* context) override;

 private:
  CBitmap* onBitmap_;
  CBitmap* offBitmap_;
  long nbLed_;
  long style_;
  float decreaseStep_ = 0.1f;
  float shown_ = 0.0f;
};

class CSplashScreen : public CControl {
 public:
  // A click in size shows background in toDisplay (from offset on); a click on it hides it.
  CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CRect& toDisplay,
                const CPoint& offset = CPoint(0, 0));

  bool isShown() const { return value > 0.5f; }
  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;

 private:
  CRect keepSize_;
  CRect toDisplay_;
  CPoint offset_;
};
