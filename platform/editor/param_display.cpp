/*
 * Shows a value as text and, in CTextEdit, lets the user type a text of its own. CParamDisplay
 * formats the value through a callback or a default format, and drawText paints it. In CTextEdit a
 * click starts the edit and takes the frame's focus, onKeyDown changes the text while the edit
 * runs, and finish ends it, called by Escape or by looseFocus.
 */
#include <X11/keysym.h>

#include <cstdio>

#include "platform/editor/displays.h"
#include "platform/editor/frame.h"

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, long style)
    : CControl(size, nullptr, -1, background), style_(style) {
  setMouseEnabled(false);
}

void CParamDisplay::setStringConvert(StringConvert convert) {
  convert_ = convert;
  // Setting one kind of callback clears the other, so text never has to choose between two.
  convertWithData_ = nullptr;
  setDirty();
}

void CParamDisplay::setStringConvert(StringConvertWithData convert, void* userData) {
  convertWithData_ = convert;
  userData_ = userData;
  convert_ = nullptr;
  setDirty();
}

std::string CParamDisplay::text() const {
  // The zero fill gives an empty text if the callback writes nothing; the zero set in the last
  // byte afterwards ends a text that fills the buffer.
  char buffer[256] = {};
  if (convertWithData_ != nullptr) {
    convertWithData_(value, buffer, userData_);
  } else if (convert_ != nullptr) {
    convert_(value, buffer);
  } else {
    std::snprintf(buffer, sizeof buffer, "%2.2f", static_cast<double>(value));
  }
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

void CParamDisplay::drawText(CDrawContext* context, const char* text) {
  if (style_ & kNoDrawStyle) return;
  if (background != nullptr) {
    background->draw(context, size);
  } else if (backColor_.alpha != 0 && !transparent) {
    context->setFillColor(backColor_);
    context->fillRect(size);
  }
  if (!(style_ & kNoFrame)) {
    context->setLineWidth(1);
    context->setFrontColor(frameColor_);
    context->drawRect(size);
  }
  if (style_ & kNoTextStyle) return;
  context->setFont(font_);
  // The shadow goes first, one pixel to the right and down, so that the text lies over it.
  if (style_ & kShadowText) {
    CRect shadow = size;
    shadow.offset(1, 1);
    context->setFontColor(shadowColor_);
    context->drawString(text, shadow, align_);
  }
  context->setFontColor(fontColor_);
  context->drawString(text, size, align_);
}

void CParamDisplay::draw(CDrawContext* context) { drawText(context, text().c_str()); }

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text, CBitmap* background,
                     long style)
    : CParamDisplay(size, background, style) {
  this->listener = listener;
  this->tag = tag;
  setMouseEnabled(true);
  setText(text);
}

void CTextEdit::setText(const char* text) {
  text_ = text != nullptr ? text : "";
  if (text_.size() > kMaxText) text_.resize(kMaxText);
  setDirty();
}

void CTextEdit::getText(char* text) const {
  if (text == nullptr) return;
  // std::string::copy writes no terminator, so the next line adds it. The caller's buffer needs
  // room for kMaxText + 1 bytes.
  text_.copy(text, kMaxText);
  text[std::min(text_.size(), kMaxText)] = 0;
}

void CTextEdit::draw(CDrawContext* context) {
  if (!editing_) {
    drawText(context, text_.c_str());
    return;
  }
  // Editing: the text with a caret, framed in the accent.
  const std::string shown = text_ + "|";
  // drawText reads the frame colour and style from the members, so both are changed for this one
  // call and put back after it.
  const CColor frameColor = frameColor_;
  frameColor_ = CColor{0x2F, 0xC6, 0xB4, 255};
  const long style = style_;
  style_ &= ~kNoFrame;
  drawText(context, shown.c_str());
  style_ = style;
  frameColor_ = frameColor;
}

void CTextEdit::mouse(CDrawContext*, CPoint&, long buttons) {
  // A further click during an edit is ignored; it would otherwise overwrite before_, the text that
  // Escape brings back.
  if (!(buttons & kLButton) || editing_) return;
  editing_ = true;
  before_ = text_;
  setDirty();
  if (frame != nullptr) frame->setFocusView(this);
}

bool CTextEdit::onKeyDown(unsigned long keysym, const char* text) {
  if (!editing_) return false;
  switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
      if (frame != nullptr) frame->setFocusView(nullptr);  // keeps the text (looseFocus)
      return true;
    case XK_Escape:
      text_ = before_;
      // Ends the edit before the focus goes, so a looseFocus that follows finds nothing to finish
      // and reports no change.
      finish(false);
      if (frame != nullptr) frame->setFocusView(nullptr);
      return true;
    case XK_BackSpace:
      // Drop one UTF-8 character.
      while (!text_.empty()) {
        // Bytes of the form 10xxxxxx continue a character. For C3 A9 the loop drops A9, goes on,
        // drops C3 and stops.
        const auto last = static_cast<unsigned char>(text_.back());
        text_.pop_back();
        if ((last & 0xC0) != 0x80) break;
      }
      setDirty();
      return true;
    default: break;
  }
  if (text == nullptr) return false;
  bool typed = false;
  for (const char* c = text; *c != 0; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) continue;  // control characters
    if (text_.size() >= kMaxText) break;
    text_.push_back(*c);
    typed = true;
  }
  if (typed) setDirty();
  return typed;
}

void CTextEdit::looseFocus() { finish(true); }

void CTextEdit::finish(bool keep) {
  if (!editing_) return;
  // Cleared before the change is reported, so a second finish during that call returns at once. A
  // text equal to before_ is not reported.
  editing_ = false;
  setDirty();
  if (keep && text_ != before_) {
    CDrawContext* context = frame != nullptr ? frame->getDrawContext() : nullptr;
    valueChangedByUser(context);
  }
}
