/*
 * Drives a sound page's Test button. Start loads the file, switches monitoring off and plays; Stop
 * halts the stream and unloads the file. Monitoring is restored only in OnEnded, so the page has
 * to pass on the stream's end report, both after a stop and when the sound runs out.
 */
#include "gui/options/sound_pages/sound_preview.h"

#include <QPushButton>

#include "audio/base/error_texts.h"
#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "gui/common/message_boxes.h"
#include "gui/options/sheet/options_sheet.h"

namespace vocilex {

namespace {
constexpr unsigned kTestId = 110;
constexpr unsigned kStopId = 111;
}  // namespace

void SoundPreview::SetButton(QPushButton* button) {
  button_ = button;
  button_->setCheckable(true);
  ShowState();
}

// A checkable button toggles itself on a click, so its pressed state is set again from playing_.
// Before SetButton there is nothing to update.
void SoundPreview::ShowState() {
  if (button_ == nullptr) return;
  button_->setChecked(playing_);
  button_->setText(QString::fromStdString(GetResString(playing_ ? kStopId : kTestId)));
}

void SoundPreview::Start(const std::string& path, uint16_t volume, WindowHandle owner) {
  TestStream& stream = sheet_.Stream();
  const ACErrorNum result = stream.LoadSound(path);
  if (result != AC_OK) {
    const std::string text = AudioCodecErrorText(result);
    // The string-table text is the format and takes the codec's error text for its "%s".
    LogError(GetResString(loadErrorId_).c_str(), text.c_str());
    VcxMessageBox(owner, mb::kIconError, GetResString(loadErrorId_).c_str(), text.c_str());
    return;
  }
  // Comes after the load check, so a file that fails to load leaves monitoring as it was.
  COptionsSheet::MonitorOff();
  stream.SetVolume(volume);
  stream.TestStart();
  playing_ = true;
  ShowState();
}

void SoundPreview::Stop() {
  TestStream& stream = sheet_.Stream();
  // Playback is stopped before the file it reads from is unloaded.
  stream.Stop();
  stream.UnLoad();
  playing_ = false;
  ShowState();
}

void SoundPreview::OnEnded() {
  sheet_.MonitorRestore();
  playing_ = false;
  ShowState();
}

}  // namespace vocilex
