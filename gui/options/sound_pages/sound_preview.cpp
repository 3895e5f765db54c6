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

void SoundPreview::ShowButtonText(unsigned id) {
  if (button_ != nullptr) button_->setText(QString::fromStdString(GetResString(id)));
}

void SoundPreview::Start(const std::string& path, uint16_t volume, WindowHandle owner) {
  TestStream& stream = sheet_.Stream();
  const ACErrorNum result = stream.LoadSound(path);
  if (result != AC_OK) {
    const std::string text = AudioCodecErrorText(result);
    LogError(GetResString(loadErrorId_).c_str(), text.c_str());
    VcxMessageBox(owner, mb::kIconError, GetResString(loadErrorId_).c_str(), text.c_str());
    return;
  }
  COptionsSheet::MonitorOff();
  stream.SetVolume(volume);
  stream.TestStart();
  playing_ = true;
  ShowButtonText(kStopId);
}

void SoundPreview::Stop() {
  TestStream& stream = sheet_.Stream();
  stream.Stop();
  stream.UnLoad();
  playing_ = false;
  ShowButtonText(kTestId);
}

void SoundPreview::OnEnded() {
  sheet_.MonitorRestore();
  playing_ = false;
  ShowButtonText(kTestId);
}

}  // namespace vocilex
