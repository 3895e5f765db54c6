/*
 * Turns a plug-in fault into text, an optional message box and the end of the process; the
 * functions do not call one another, so the caller picks the steps.
 */
#include "audio/vst/vst_fault_report.h"

#include <unistd.h>

#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "audio/base/text_format.h"
#include "audio/config/crash_record.h"
#include "audio/vst/vst_host_settings.h"

namespace vocilex {

// The name replaces the first %s by hand: "a %s b" with "Gain" gives "a Gain b". A format without
// %s is used unchanged.
void FormatEffectFailureText(char* buffer, size_t size, const std::string& baseName) {
  if (buffer == nullptr || size == 0) return;
  const std::string& format = GetResString(170);
  // The format comes from our own string table; it carries exactly one %s.
  const std::string text = format.find("%s") != std::string::npos
                               ? format.substr(0, format.find("%s")) + (baseName.empty() ? "undefined" : baseName) +
                                     format.substr(format.find("%s") + 2)
                               : format;
  // Passed as an argument, not as the format, so a percent sign in the plug-in's name is not read
  // as a conversion.
  FormatText(buffer, size, "%s", text.c_str());
}

void ShowVstFaultBox(const std::string& text, VstFaultBoxStyle style) {
  if (!VstGetShowErrorBoxes()) return;
  const unsigned flags = style == VstFaultBoxStyle::kTopmost ? mb::kIconError | mb::kTopmost : mb::kIconError;
  PresentMessageBox(kNoOwnerWindow, "Vocilex", text, flags);
}

void EndAfterPluginFault(const char* text) {
  WriteCrashInfoAndExit(text != nullptr ? text : "");
  _exit(1);  // not reached: the writer ends the process
}

}  // namespace vocilex
