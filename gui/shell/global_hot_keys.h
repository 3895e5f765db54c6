#pragma once
// The 17 global hot keys of the main window, grabbed on the X server's root window so that
// they work while another program (the chat program) has the focus. Each key is grabbed with
// and without NumLock and CapsLock, which X counts as modifiers. On a session without X11 the
// keys are logged as unavailable and nothing else changes. GUI thread only.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "audio/base/hot_key_text.h"
#include "audio/config/ini_config.h"

namespace vocilex {

// The X keysym of a stored virtual-key code; 0 for a key X cannot name.
uint32_t KeysymOfVirtualKey(uint32_t virtualKey);

class GlobalHotKeys : public QObject, public QAbstractNativeEventFilter {
 public:
  // onAction receives the action index 0..16 of a pressed hot key.
  GlobalHotKeys(QObject* parent, std::function<void(int)> onAction);
  ~GlobalHotKeys() override;

  // Removes the old grabs and grabs the given keys; entries without a key are skipped.
  void Register(const std::array<HotKey, kHotKeyActions>& hotKeys);
  void UnRegister();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  struct Grab {
    int action;
    uint8_t keycode;
    uint16_t modifiers;
  };
  std::function<void(int)> onAction_;
  std::vector<Grab> grabs_;
  bool loggedUnavailable_ = false;
};

}  // namespace vocilex
