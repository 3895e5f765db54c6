#include "gui/options/sheet/options_command.h"

#include "audio/base/log.h"
#include "audio/config/fun_sound_slots.h"
#include "gui/options/effects_page/effects_page.h"
#include "gui/options/general_pages/general_page.h"
#include "gui/options/general_pages/shortcuts_page.h"
#include "gui/options/sheet/options_sheet.h"
#include "gui/options/sound_pages/back_sounds_page.h"
#include "gui/options/sound_pages/fun_sounds_page.h"
#include "gui/skin/ff_list_box.h"
#include "gui/skin/main_window_skin.h"

namespace vocilex {

namespace {
constexpr unsigned kOptionsCaptionId = 136;
}

int RunOptionsSheet(QWidget* parent) {
  LogEnter("RunOptionsSheet");
  COptionsSheet sheet(QString::fromStdString(TableText(kOptionsCaptionId)), parent, 0);
  // In this order: voice effects, background sounds, fun sounds, shortcut keys, general.
  sheet.AddPage(new CPgEffects(sheet));
  sheet.AddPage(new CPgBackSounds(sheet));
  // The used fun sounds are limited to the rows of the main window's fun-sound list, and to
  // the service's slots.
  const auto* funSoundList = parent != nullptr ? parent->findChild<CDvListBox*>() : nullptr;
  sheet.AddPage(new CPgEmotics(sheet, FunSoundLimit(funSoundList != nullptr ? funSoundList->MaxItems() : -1)));
  sheet.AddPage(new CPgShortcuts(sheet));
  sheet.AddPage(new CPgSoundCard(sheet));
  const int result = sheet.DoModal();
  LogLeave("RunOptionsSheet", "%d", result);
  return result;
}

}  // namespace vocilex
