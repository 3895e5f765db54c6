/*
 * Opens, runs and closes the settings window of one plug-in. Config closes the host's earlier
 * dialog, hands the host a new one and calls ShowNotModal, which fills the window with the
 * plug-in's editor or a GenericPanel, starts the timer and places the window. The close box,
 * Close() and "Ok" end in CloseDialog, which closes the plug-in's editor before it lets go of the
 * window and the host. The last position and the decoration are shared between dialogs, so a new
 * one is placed by what an earlier one left.
 */
#include "testserver/editor/vcx_vst_edit_dialog.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "audio/vst/vst_fault_report.h"
#include "testserver/editor/editor_style.h"
#include "testserver/editor/generic_panel.h"

namespace vocilex {

namespace {

constexpr unsigned kStringEditorTitle = 260;
constexpr unsigned kStringNoParameters = 268;
constexpr unsigned kStringPanelFault = 261;
constexpr int kTimerMs = 100;
constexpr int kMinEditorSide = 50;
constexpr int kPlacementMargin = 40;

// (0, 0) fails the margin test in Place, so the first dialog gets the computed position.
QPoint g_lastPosition(0, 0);
// The caption's height and the border's width of the last dialog (none before the first).
QPoint g_decoration(0, 0);

xcb_connection_t* XcbConnection() {
  // Null without an application or when Qt does not run on X11; the callers then skip their X
  // requests.
  auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

// The dialog's top-level window: its close box and its moves reach the dialog object.
class EditorWindow : public QDialog {
 public:
  explicit EditorWindow(VcxVstEditDialog& owner) : owner_(&owner) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("VcxVstEditDialog"));
  }
  // Called before the window is hidden and queued for deletion, so that later close or move events
  // no longer reach the dialog object.
  void Forget() { owner_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (owner_ != nullptr) owner_->CloseDialog(1);
  }
  void reject() override {}  // Escape closes nothing: the close box and "Ok" do
  void moveEvent(QMoveEvent* event) override {
    QDialog::moveEvent(event);
    if (owner_ == nullptr || !isVisible()) return;
    // The client area's origin is remembered; the window manager's caption and border (known
    // once a dialog is up) are taken off again when the next dialog is placed.
    const QRect client = geometry();
    // A client area at (604, 324) in a frame at (600, 300) gives a decoration of (4, 24).
    const QRect outer = frameGeometry();
    g_decoration = QPoint(client.left() - outer.left(), client.top() - outer.top());
    VcxVstEditDialog::SetLastPosition(client.topLeft());
  }

 private:
  VcxVstEditDialog* owner_;
};

bool VcxVstEditDialog::Config(VcxVstEffect& host, WindowHandle parent) {
  LogEnter("VcxVstEffect::Config");
  host.CloseConfig();
  auto dialog = std::make_unique<VcxVstEditDialog>(host);
  VcxVstEditDialog* shown = dialog.get();
  // The host owns the dialog before it is shown, hence the plain pointer taken above. If showing
  // fails, the object stays in host.editor without a window.
  host.editor = std::move(dialog);
  const bool result = shown->ShowNotModal(parent);
  LogLeaveBool("VcxVstEffect::Config", result);
  return result;
}

QPoint VcxVstEditDialog::LastPosition() { return g_lastPosition; }
void VcxVstEditDialog::SetLastPosition(QPoint position) {
  // An x of -20 becomes 0, which Place then rejects as too close to the edge.
  g_lastPosition = QPoint(std::clamp(position.x(), 0, 0xFFFF), std::clamp(position.y(), 0, 0xFFFF));
}

VcxVstEditDialog::VcxVstEditDialog(VcxVstEffect& host) : host_(&host) {}

VcxVstEditDialog::~VcxVstEditDialog() {
  if (window_) CloseDialog(2);
  delete window_.data();  // not deferred: the event loop may have ended
}

QWidget* VcxVstEditDialog::Window() const { return window_.data(); }

WindowHandle VcxVstEditDialog::NativeWindow() const {
  return window_ && window_->isVisible() ? static_cast<WindowHandle>(window_->winId()) : 0;
}

bool VcxVstEditDialog::ShowNotModal(WindowHandle client) {
  LogEnter("VcxVstEditDialog::ShowNotModal");
  caption_ = host_->DisplayName();
  modulePath_ = host_->Path();
  // Tested before the editor flag: a plug-in that has an editor but no parameters gets the warning
  // too.
  if (host_->GetNumParams() == 0) {
    MyError("%s", GetResString(kStringNoParameters).c_str())
        .MessageBox(kNoOwnerWindow, caption_.c_str(), mb::kIconWarning | mb::kTopmost);
    LogLeaveBool("VcxVstEditDialog::ShowNotModal", false);
    return false;
  }
  client_ = client;
  window_ = new EditorWindow(*this);
  window_->setWindowTitle(QString::fromStdString(caption_.empty() ? GetResString(kStringEditorTitle) : caption_));
  window_->setStyleSheet(EditorStyleSheet());
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  // The window keeps to the size its content asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  if (host_->GetFlags() & effFlagsHasEditor) {
    if (!OpenPluginEditor()) {
      CloseDialog(2);
      LogLeaveBool("VcxVstEditDialog::ShowNotModal", false);
      return false;
    }
  } else {
    panel_ = new GenericPanel(
        *host_, [this] { CloseDialog(1); }, [this](const std::string& text) { OnPanelFault(text); }, window_);
    layout->addWidget(panel_);
  }
  timer_ = new QTimer(window_);
  QObject::connect(timer_, &QTimer::timeout, window_, [this] { OnTimer(); });
  timer_->start(kTimerMs);
  // The size must be settled before Place, which centres by it, and the move comes before show()
  // so that the window appears in its place.
  window_->adjustSize();
  Place();
  window_->show();
  // A plug-in's own editor goes directly behind the client's window in the stacking order.
  if (container_ != nullptr) PlaceBehind(client);
  LogLeaveBool("VcxVstEditDialog::ShowNotModal", true);
  return true;
}

bool VcxVstEditDialog::OpenPluginEditor() {
  // The plug-in's editor becomes an X11 child of a native container of the dialog.
  container_ = new QWidget(window_);
  container_->setObjectName(QStringLiteral("PluginEditorContainer"));
  // The container needs an X window of its own, whose id the plug-in gets as parent; the second
  // attribute keeps Qt from making its ancestors native as well.
  container_->setAttribute(Qt::WA_NativeWindow);
  container_->setAttribute(Qt::WA_DontCreateNativeAncestors);
  container_->setMinimumSize(kMinEditorSide, kMinEditorSide);
  window_->layout()->addWidget(container_);
  const WId parent = container_->winId();
  // xcb buffers requests. Without the flush, a plug-in with its own X connection could name the
  // parent before the server has created it.
  if (xcb_connection_t* connection = XcbConnection()) xcb_flush(connection);
  host_->EditOpen(reinterpret_cast<void*>(parent));
  // Makes CloseDialog pair this EditOpen with an EditClose.
  editorOpened_ = true;
  ERect* rect = nullptr;
  if (host_->EditGetRect(&rect) != 0 && rect != nullptr) {
    // The rectangle holds edges, not sizes: left 0 and right 240 give a width of 240, while a
    // width of 30 is raised to 50. Without a rectangle the minimum size set above remains.
    const int width = std::max(rect->right - rect->left, kMinEditorSide);
    const int height = std::max(rect->bottom - rect->top, kMinEditorSide);
    container_->setFixedSize(width, height);
  }
  host_->EditIdle();
  return true;
}

void VcxVstEditDialog::Close() {
  if (window_) window_->close();
}

// endCode is only logged. The callback and EditClose come first because they need the host and the
// container; clearing the members afterwards makes a second call harmless to both, as it finds
// neither host nor window.
void VcxVstEditDialog::CloseDialog(int endCode) {
  LogEnter("VcxVstEditDialog::CloseDialog", "%d", endCode);
  if (host_ != nullptr) {
    if (host_->onEditorClosed != nullptr) host_->onEditorClosed(host_->userData);
    // The editor closes while its parent window still exists.
    if (editorOpened_ && (host_->GetFlags() & effFlagsHasEditor)) {
      LogPoint("VcxVstEditDialog::CloseDialog", "EffEditClose");
      host_->EditClose();
    }
  }
  editorOpened_ = false;
  if (timer_ != nullptr) timer_->stop();
  if (EditorWindow* window = window_.data()) {
    window->Forget();
    window->hide();
    // Deferred because the call may come from the window's own closeEvent or from its "Ok" button,
    // whose code is still running.
    window->deleteLater();
  }
  window_.clear();
  container_ = nullptr;
  panel_ = nullptr;
  timer_ = nullptr;
  client_ = 0;
  host_ = nullptr;
  LogLeave("VcxVstEditDialog::CloseDialog");
}

void VcxVstEditDialog::OnTimer() {
  if (host_ == nullptr) return;
  // Idling comes first, so a change the plug-in reports during it is taken in the same tick.
  host_->EditIdle();
  host_->TakeAutomation();
}

void VcxVstEditDialog::Place() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect desk = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  const QSize size = window_->frameSize().expandedTo(window_->sizeHint());
  QPoint position = g_lastPosition;
  // On a 1280 by 800 desktop x must lie in 40 to 1240 and y in 40 to 760; x = 1260 is refused.
  const bool remembered = position.x() >= kPlacementMargin && position.y() >= kPlacementMargin &&
                          position.x() <= desk.width() - kPlacementMargin &&
                          position.y() <= desk.height() - kPlacementMargin;
  if (!remembered) {
    // The window's centre at a quarter of the desktop's width and height.
    position =
        QPoint(desk.width() / 4 - size.width() / 2 + desk.left(), desk.height() / 4 - size.height() / 2 + desk.top());
  }
  // The window goes where its client area is to be, less the caption and the border.
  position -= g_decoration;
  // Stored here because moveEvent ignores moves of a window that is not yet visible.
  SetLastPosition(position);
  window_->move(position);
}

void VcxVstEditDialog::PlaceBehind(WindowHandle client) {
  xcb_connection_t* connection = XcbConnection();
  if (connection == nullptr || client == 0) return;
  // The values must follow the order of the mask bits: sibling first, then stacking mode.
  const uint32_t values[] = {static_cast<uint32_t>(client), XCB_STACK_MODE_BELOW};
  xcb_configure_window(connection, static_cast<xcb_window_t>(window_->winId()),
                       XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
  xcb_flush(connection);
}

// Runs inside the panel's SetParameter, which already holds the host's lock on this thread; taking
// it again below works because it is recursive. The dialog may be closed while the message box is
// up, hence the null checks after it.
void VcxVstEditDialog::OnPanelFault(const std::string& faultText) {
  std::string text = FillResString(kStringPanelFault, {faultText, modulePath_});
  if (text.size() > 199) text.resize(199);
  const WindowHandle owner = window_ ? static_cast<WindowHandle>(window_->winId()) : kNoOwnerWindow;
  PresentMessageBox(owner, caption_, text, mb::kIconError);
  LogException("Unhandled exception in effect %s", caption_.c_str());
  if (host_ != nullptr) {
    // Freed under the host's lock, so that no block is being processed with it meanwhile.
    std::lock_guard<std::recursive_mutex> guard(host_->lock);
    host_->Terminate();
  }
  if (panel_ != nullptr) panel_->Disconnect();
}

}  // namespace vocilex
