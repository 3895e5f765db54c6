/*
 * Builds error messages from string-table texts and shows them in boxes, logging them too. File
 * errors go through the stored last-error text, which ShowLastFileError reads back; configuration
 * file troubles take the same path by way of the installed reporter. Errors of service calls carry
 * their own text and code and bypass that store.
 */
#include "gui/options/data_files/file_error_boxes.h"

#include <cstdio>

#include "audio/base/error_texts.h"
#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "audio/config/config_file_problems.h"
#include "gui/common/last_error_text.h"
#include "gui/common/message_boxes.h"

namespace vocilex {

namespace {

constexpr unsigned kStrComError = 161;
constexpr unsigned kStrSettingsUnreadable = 395;
constexpr unsigned kStrNotARegularFile = 396;
constexpr unsigned kStrSettingsTooLarge = 397;
constexpr unsigned kStrSettingsNotWritten = 398;

std::string TableTextWithPath(unsigned id, const std::string& path) {
  std::string text;
  LoadTableString(id, text);
  // Only the first place is filled, and by plain replacement, so percent signs in the path stay as
  // they are. A text without a place is returned without the path.
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

std::string ConfigFileErrorText(const ConfigFileReport& report) {
  if (report.problem == ConfigFileProblem::kNotWritten) {
    return TableTextWithPath(kStrSettingsNotWritten, report.path) + "\n" +
           Win32ErrorText(static_cast<uint32_t>(report.error));
  }
  std::string reason;
  // Error 0 means there is no system text to show, so the read result picks the reason.
  if (report.error != 0) {
    reason = Win32ErrorText(static_cast<uint32_t>(report.error));
  } else {
    LoadTableString(report.read == ini::ReadResult::TooLarge ? kStrSettingsTooLarge : kStrNotARegularFile, reason);
  }
  return TableTextWithPath(kStrSettingsUnreadable, report.path) + "\n" + reason;
}

}  // namespace

void InstallConfigFileErrorBoxes() {
  SetConfigFileReporter([](const ConfigFileReport& report) {
    // The text must be stored first, as ShowLastFileError shows what is stored.
    SetLastErrorText(ConfigFileErrorText(report));
    ShowLastFileError(kNoOwnerWindow);
  });
}

void ShowLastFileError(WindowHandle owner) {
  const std::string text = GetLastErrorText();
  if (text.empty()) return;
  // The message may hold a path with percent signs, so it is passed as an argument and not as the
  // format.
  LogTrace("%s", text.c_str());
  VcxMessageBox(owner, mb::kIconError, "%s", text.c_str());
}

void ShowComError(const std::string& text, uint32_t code, WindowHandle owner) {
  // The string-table text is filled by hand: its places are ours, the values are outside text.
  std::string message = FillResString(kStrComError, {text});
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", code);
  const size_t at = message.find("%x");
  if (at != std::string::npos) message.replace(at, 2, hex);
  // The search starts where the code was put in, so a "%s" in the caller's text ahead of it is not
  // taken for the reason's place.
  const size_t reason = message.find("%s", at == std::string::npos ? 0 : at);
  if (reason != std::string::npos) message.replace(reason, 2, Win32ErrorText(code));
  LogError("%s", message.c_str());
  VcxMessageBox(owner, mb::kIconError, "%s", message.c_str());
}

}  // namespace vocilex
