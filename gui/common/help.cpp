#include "gui/common/help.h"

#include <filesystem>
#include <memory>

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
    {135, ""},
    {136, ""},
    {137, "effects.html"},
};

std::string& HelpFile() {
  static std::string file = "vocilex_en.chm";
  return file;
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
  const std::string name = ToSystemPath(HelpFile());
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

bool HelpShow(WindowHandle owner, int dialogId) {
  LogEnter("HelpShow", "%d", dialogId);
  const QUrl target = HelpTarget(dialogId);
  LogTrace("Help: %s", target.isEmpty() ? "(no page)" : target.toString().toUtf8().constData());
  if (target.isEmpty()) {
    LogWarning("no help page for dialog %d (help file \"%s\")", dialogId, HelpFile().c_str());
    LogLeave("HelpShow");
    return false;
  }
  // Without a viewer the user is told where the page is, so that it can be opened by hand.
  auto failed = std::make_shared<bool>(false);
  const std::string page = target.toLocalFile().toStdString();
  CurrentGuiSeam().OpenUrlReporting(target, [owner, page, failed] {
    *failed = true;
    LogError("Help could not be shown: nothing opened %s", page.c_str());
    VcxMessageBox(owner, mb::kIconInformation, "%s", FillResString(kHelpNotShownId, {page}).c_str());
  });
  LogLeave("HelpShow");
  return !*failed;
}

}  // namespace vocilex
