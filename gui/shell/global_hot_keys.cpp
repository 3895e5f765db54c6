/*
 * Turns the stored hot keys into key grabs on the X root window and reports a pressed one by its
 * action index. Register translates each entry into a keycode and a modifier mask, grabs it and
 * notes it in grabs_. The native event filter compares incoming key presses with that list, and
 * UnRegister uses the same list to release the grabs. Register starts with UnRegister, so it can
 * be called again whenever the settings change.
 */
#include "gui/shell/global_hot_keys.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <QCoreApplication>
#include <QGuiApplication>

#include "audio/base/log.h"

namespace vocilex {
namespace {

// Null when there is no GUI application or Qt does not run on X11; callers must check for it.
xcb_connection_t* XcbConnection() {
  auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

// X's lock modifiers, which must not keep a hot key from working.
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Limits the comparison in nativeEventFilter to the bits XModifiers can set, so that lock and
// mouse button bits in an event's state do not matter.
constexpr uint16_t kRelevantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

uint16_t XModifiers(uint32_t modifiers) {
  uint16_t mask = 0;
  if (modifiers & kHotKeyAlt) mask |= XCB_MOD_MASK_1;
  if (modifiers & kHotKeyCtrl) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & kHotKeyShift) mask |= XCB_MOD_MASK_SHIFT;
  return mask;
}

}  // namespace

// Letters map to the lower-case keysyms: 'C' gives XK_a + 2, which is XK_c. The function keys run
// from 0x70 (F1) to 0x87, which gives XK_F1 + 23, or F24. Register skips a key for which this
// returns 0.
uint32_t KeysymOfVirtualKey(uint32_t vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
  switch (vk) {
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0D: return XK_Return;
    case 0x13: return XK_Pause;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Prior;
    case 0x22: return XK_Next;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    case 0x6A: return XK_KP_Multiply;
    case 0x6B: return XK_KP_Add;
    case 0x6D: return XK_KP_Subtract;
    case 0x6E: return XK_KP_Decimal;
    case 0x6F: return XK_KP_Divide;
    case 0x91: return XK_Scroll_Lock;
    default: return 0;
  }
}

GlobalHotKeys::GlobalHotKeys(QObject* parent, std::function<void(int)> onAction)
    : QObject(parent), onAction_(std::move(onAction)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

// The grabs are released first, while grabs_ still lists them; the application may already be gone
// here, hence the null check.
GlobalHotKeys::~GlobalHotKeys() {
  UnRegister();
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void GlobalHotKeys::Register(const std::array<HotKey, kHotKeyActions>& hotKeys) {
  LogPoint("CVocilexDlg::RegisterHotKeys");
  // Comes before the connection check, so the old list is emptied even when nothing can be
  // grabbed.
  UnRegister();
  xcb_connection_t* connection = XcbConnection();
  if (connection == nullptr) {
    if (!loggedUnavailable_) LogWarning("Global hot keys are unavailable without an X11 session");
    loggedUnavailable_ = true;
    return;
  }
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
  if (symbols == nullptr) return;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  for (int action = 0; action < kHotKeyActions; ++action) {
    const uint32_t keysym = KeysymOfVirtualKey(hotKeys[action].key);
    if (keysym == 0) continue;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (codes == nullptr) continue;
    const uint16_t modifiers = XModifiers(hotKeys[action].modifiers);
    // Only the first keycode that carries the keysym is grabbed.
    if (codes[0] != XCB_NO_SYMBOL) {
      for (uint16_t lock : kLockVariants) {
        // The checked request waits for the server's answer, so a refusal shows up here and not
        // later in the event queue. A refused lock variant does not keep the others from being
        // tried.
        xcb_generic_error_t* failed =
            xcb_request_check(connection, xcb_grab_key_checked(connection, 1, root, modifiers | lock, codes[0],
                                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (failed != nullptr) {
          LogWarning("Hot key %d (key code %u) is taken by another program", action, codes[0]);
          free(failed);
        }
      }
      grabs_.push_back({action, codes[0], modifiers});
    }
    free(codes);
  }
  xcb_key_symbols_free(symbols);
  xcb_flush(connection);
  LogPoint("CVocilexDlg::RegisterHotKeys", "%zu keys grabbed", grabs_.size());
}

void GlobalHotKeys::UnRegister() {
  xcb_connection_t* connection = XcbConnection();
  if (connection != nullptr && !grabs_.empty()) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (const Grab& grab : grabs_) {
      // A grab is released only by its exact modifier mask, so this must go through the same lock
      // variants as Register.
      for (uint16_t lock : kLockVariants) xcb_ungrab_key(connection, grab.keycode, root, grab.modifiers | lock);
    }
    xcb_flush(connection);
  }
  grabs_.clear();
}

bool GlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || grabs_.empty()) return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client and is masked off before the type is compared.
  if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
  auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
  // Ctrl+Shift with NumLock on arrives as 0x15; masked with 0x0D it becomes 0x05, the value stored
  // for Ctrl+Shift.
  const uint16_t modifiers = press->state & kRelevantModifiers;
  for (const Grab& grab : grabs_) {
    if (grab.keycode == press->detail && grab.modifiers == modifiers) {
      // The action may call Register and so change grabs_, so the loop must not go on after this
      // call. If two actions share a key, the lower index wins.
      onAction_(grab.action);
      return true;
    }
  }
  return false;
}

}  // namespace vocilex
