#include "gui/common/help.h"

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/text_format.h"
#include "gui/common/gui_seam.h"
#include "gui/common/message_boxes.h"

namespace vocilex {
namespace {

constexpr size_t kMaxHelpFileCharacters = 259;
constexpr unsigned kHelpNotShownId = 393;

struct HelpTopicEntry {
  int dialogId;
  const char* topic;
};
constexpr HelpTopicEntry kHelpTopicTable[] = {
    {103, "gui.html"},
    {107, "options.html#effects"},
    {134, "sounds.html#funsounds"},
    {106, "options.html#shortcuts"},
    {109, "options.html#general"},
    {108, "sounds.html#backgrounds"},
    {135, "wizard.html#microphone"},
    {136, "wizard.html#playback"},
    {137, "effects.html"},
};

std::string& HelpFile() {
  static std::string file = "vocilex_en.chm";
  return file;
}

// The help file's name inside the program folder. Start-up hands over the program folder
// followed by the configured name; a name alone is taken as it is.
std::string HelpFileName() {
  std::string name = HelpFile();
  const std::string folder = GetExeFolder();
  if (!folder.empty() && name.starts_with(folder)) name.erase(0, folder.size());
  return ToSystemPath(name);
}

// The window help was asked from and the windows it stands on, nearest first. The opener's
// failure comes later, when any of them may have closed.
std::vector<QPointer<QWidget>> OwnerWindows(WindowHandle owner) {
  std::vector<QPointer<QWidget>> windows;
  QWidget* widget = owner != kNoOwnerWindow ? QWidget::find(static_cast<WId>(owner)) : nullptr;
  for (QWidget* window = widget != nullptr ? widget->window() : nullptr; window != nullptr;
       window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr) {
    windows.emplace_back(window);
  }
  return windows;
}

// The first of them that is still shown; none when all have closed (the box then stands alone
// rather than over a window the user no longer sees).
WindowHandle ShownOwner(const std::vector<QPointer<QWidget>>& windows) {
  for (const QPointer<QWidget>& window : windows) {
    if (window != nullptr && window->isVisible()) return WindowHandle(window->winId());
  }
  return kNoOwnerWindow;
}

}  // namespace

void SetHelpFile(const std::string& helpFile) {
  HelpFile() = helpFile;
  Utf8CutCharacters(HelpFile(), kMaxHelpFileCharacters);
}

const std::string& GetHelpFile() { return HelpFile(); }

std::string HelpTopic(int dialogId) {
  for (const HelpTopicEntry& entry : kHelpTopicTable) {
    if (entry.dialogId == dialogId) return entry.topic;
  }
  return {};
}

QUrl HelpTarget(int dialogId) {
  // The configured name is outside input: it must stay a name inside the help folder.
  const std::string name = HelpFileName();
  if (!IsContainedRelativeName(name)) return {};
  const std::filesystem::path folder =
      std::filesystem::path(GetExeFolder()) / "help" / std::filesystem::path(name).stem();
  std::string topic = HelpTopic(dialogId);
  std::string fragment;
  if (const size_t hash = topic.find('#'); hash != std::string::npos) {
    fragment = topic.substr(hash + 1);
    topic.resize(hash);
  }
  const std::filesystem::path page = folder / (topic.empty() ? "index.html" : topic);
  std::error_code error;
  if (!std::filesystem::is_regular_file(page, error)) return {};
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(page.string()));
  if (!fragment.empty()) url.setFragment(QString::fromStdString(fragment));
  return url;
}

void HelpShow(WindowHandle owner, int dialogId) {
  LogEnter("HelpShow", "%d", dialogId);
  const QUrl target = HelpTarget(dialogId);
  LogTrace("Help: %s", target.isEmpty() ? "(no page)" : target.toString().toUtf8().constData());
  if (target.isEmpty()) {
    LogWarning("no help page for dialog %d (help file \"%s\")", dialogId, HelpFile().c_str());
    LogLeave("HelpShow");
    return;
  }
  // Without a viewer the user is told where the page is, so that it can be opened by hand.
  const std::string page = target.toLocalFile().toStdString();
  CurrentGuiSeam().OpenUrlReporting(target, [windows = OwnerWindows(owner), page] {
    LogError("Help could not be shown: nothing opened %s", page.c_str());
    VcxMessageBox(ShownOwner(windows), mb::kIconInformation, "%s", FillResString(kHelpNotShownId, {page}).c_str());
  });
  LogLeave("HelpShow");
}

}  // namespace vocilex
