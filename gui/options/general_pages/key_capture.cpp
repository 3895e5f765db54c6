/*
 * Turns a Qt key event into the virtual key code and the modifier flags that the hot keys work
 * with. VirtualKeyOfEvent first looks up the unshifted keysym of the pressed key in the X keyboard
 * map and translates that. Without an X connection, or when the keysym has no code, it falls back
 * to Qt's own key value and keypad flag. A result of 0 means that the key has no code.
 */
#include "gui/options/general_pages/key_capture.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <QGuiApplication>

#include "audio/base/hot_key_text.h"
#include "gui/shell/global_hot_keys.h"

namespace vocilex {

namespace {

xcb_connection_t* XcbConnection() {
  // Null without an application object or on a platform other than X11, such as offscreen; callers
  // then use Qt's key value.
  auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

// The keysym at the key's first level (no Shift), 0 when X is not there.
uint32_t UnshiftedKeysym(uint32_t keycode) {
  xcb_connection_t* connection = XcbConnection();
  if (connection == nullptr || keycode == 0) return 0;
  // Allocated for each lookup and freed below, so a changed keyboard layout is seen at the next
  // key press.
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
  if (symbols == nullptr) return 0;
  const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols, static_cast<xcb_keycode_t>(keycode), 0);
  xcb_key_symbols_free(symbols);
  return keysym;
}

}  // namespace

uint32_t VirtualKeyOfQtKey(int qtKey, bool keypad) {
  // Qt gives keypad and main keys the same value, so the flag decides: 7 is 0x67 on the keypad and
  // 0x37 in the main row. Keypad keys not listed here, such as Enter, go on to the general table.
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + static_cast<uint32_t>(qtKey - Qt::Key_0);
    switch (qtKey) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint32_t>(qtKey);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<uint32_t>(qtKey);
  // Qt numbers the function keys in sequence, so F5 gives 0x70 + 4 = 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + static_cast<uint32_t>(qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Shift: return kVirtualShift;
    case Qt::Key_Control: return kVirtualCtrl;
    case Qt::Key_Alt: return kVirtualAlt;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    default: return 0;
  }
}

uint32_t VirtualKeyOfKeysym(uint32_t keysym) {
  // Left and right modifiers share one code, and Meta counts as Alt.
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R: return kVirtualShift;
    case XK_Control_L:
    case XK_Control_R: return kVirtualCtrl;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return kVirtualAlt;
    case XK_KP_Enter: return 0x0D;
    default: break;
  }
  if (keysym >= XK_A && keysym <= XK_Z) return 'A' + (keysym - XK_A);
  // Every other key the hot keys can grab: the grab's own table read backwards.
  for (uint32_t vk = 1; vk < 0xFF; ++vk) {
    // The search runs upwards, so the lowest code wins if several share a keysym.
    if (KeysymOfVirtualKey(vk) == keysym) return vk;
  }
  return 0;
}

// The unshifted keysym keeps Shift+1 on the 1 key, where Qt may report an exclamation mark, for
// which VirtualKeyOfQtKey has no code.
uint32_t VirtualKeyOfEvent(const QKeyEvent& event) {
  if (const uint32_t keysym = UnshiftedKeysym(event.nativeScanCode()); keysym != 0) {
    if (const uint32_t vk = VirtualKeyOfKeysym(keysym); vk != 0) return vk;
  }
  return VirtualKeyOfQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

uint32_t HotKeyModifiersOfEvent(const QKeyEvent& event) {
  uint32_t modifiers = 0;
  const Qt::KeyboardModifiers held = event.modifiers();
  // When a modifier itself is pressed, the event's modifiers may not include it yet, so the key is
  // checked as well: Alt pressed alone already gives kHotKeyAlt.
  if (held.testFlag(Qt::AltModifier) || event.key() == Qt::Key_Alt) modifiers |= kHotKeyAlt;
  if (held.testFlag(Qt::ControlModifier) || event.key() == Qt::Key_Control) modifiers |= kHotKeyCtrl;
  if (held.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Shift) modifiers |= kHotKeyShift;
  return modifiers;
}

}  // namespace vocilex
