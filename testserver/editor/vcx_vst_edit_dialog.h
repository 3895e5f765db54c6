#pragma once
// VcxVstEditDialog: the window in which the test server shows one plug-in's settings: the
// plug-in's own editor (an X11 child of a native container in the dialog) or, for a plug-in
// without one, the generic parameter panel. Its 100 ms timer idles the editor and turns
// reported parameter changes into the host's changed flag. The place where the user last left
// any editor dialog is where the next one opens.
//
// The host owns the dialog object (VcxVstEffect::editor). The window is destroyed when it
// closes, however it closes (close box, "Ok", Close(), a fault); the object stays with the
// host, without a window, until the host drops it.
//
// Main thread only.

#include <QPoint>
#include <QPointer>
#include <string>

#include "audio/vst/vcx_vst_effect.h"

class QTimer;
class QWidget;

namespace vocilex {

class EditorWindow;
class GenericPanel;

class VcxVstEditDialog : public VcxVstEditorWindow {
 public:
  // The host's Config: closes the host's dialog, opens a new one (a plug-in's own editor directly
  // behind the client's window parent); false when no window was shown (no parameters, or the
  // editor did not open).
  static bool Config(VcxVstEffect& host, WindowHandle parent);

  // Where the next dialog opens (the last move of any dialog); (0, 0) at start.
  static QPoint LastPosition();
  static void SetLastPosition(QPoint position);

  explicit VcxVstEditDialog(VcxVstEffect& host);
  ~VcxVstEditDialog() override;

  bool ShowNotModal(WindowHandle client);
  // Closes the window as its close box does.
  void Close() override;
  WindowHandle NativeWindow() const override;

  // For tests: the dialog's window and its panel (null without a panel).
  QWidget* Window() const;
  GenericPanel* Panel() const { return panel_; }

 private:
  friend class EditorWindow;

  void CloseDialog(int endCode);
  bool OpenPluginEditor();
  void OnTimer();
  void Place();
  void PlaceBehind(WindowHandle client);
  // A fault of plug-in code in the dialog's own handling: box, log, plug-in freed.
  void OnPanelFault(const std::string& faultText);

  VcxVstEffect* host_;
  std::string caption_;
  std::string modulePath_;
  WindowHandle client_ = 0;
  QPointer<EditorWindow> window_;
  QWidget* container_ = nullptr;  // the plug-in editor's parent
  GenericPanel* panel_ = nullptr;
  QTimer* timer_ = nullptr;
  bool editorOpened_ = false;
};

}  // namespace vocilex
