// options_dialog_shots <output folder>: draws the picture chooser, the About box and the voice
// effects page on the program folder named by VOCILEX_HOME (the starter content) and writes
// picture-chooser.png, about-box.png, options-voice-effects.png and
// options-voice-effects-testing.png (the Test button on). Run by scripts/dialog-screenshots.sh
// under an X server of its own.
#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdio>
#include <string>

#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "gui/common/dialog_look.h"
#include "gui/common/gui_seam.h"
#include "gui/common/qt_translations.h"
#include "gui/options/data_files/about_box.h"
#include "gui/options/data_files/picture_chooser.h"
#include "gui/options/effects_page/effects_page.h"
#include "gui/options/sheet/options_sheet.h"

namespace {

// Boxes go to the terminal: a picture must not wait for a click.
class QuietSeam : public vocilex::GuiSeam {
 public:
  int ShowMessageBox(vocilex::WindowHandle, const std::string&, const std::string& text, unsigned) override {
    std::fprintf(stderr, "box: %s\n", text.c_str());
    return 1;
  }
  bool OpenUrl(const QUrl&) override { return false; }
};

bool Shoot(QWidget& window, const std::string& path) {
  window.show();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  const bool saved = window.grab().save(QString::fromStdString(path));
  std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", path.c_str());
  window.hide();
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: options_dialog_shots <output folder>\n");
    return 2;
  }
  QApplication application(argc, argv);
  vocilex::ApplyProgramLook();
  const std::string out = std::string(argv[1]) + "/";
  vocilex::InitDataFoldersFromExe();
  vocilex::SetStringLanguage(vocilex::DesktopStringLanguage());
  vocilex::InstallQtTranslations(vocilex::GetStringLanguage());
  vocilex::LoadResStrings();
  QuietSeam seam;
  vocilex::InstallGuiSeam(&seam);
  bool ok = true;

  vocilex::IniConfig config;
  config.LoadAll();
  {
    vocilex::COpenPicDialog chooser(nullptr, &config);
    chooser.resize(520, 340);
    if (chooser.List()->count() > 1) chooser.List()->setCurrentRow(1);
    ok &= Shoot(chooser, out + "picture-chooser.png");
  }
  {
    vocilex::CAboutDlg about;
    ok &= Shoot(about, out + "about-box.png");
  }
  {
    vocilex::COptionsSheet sheet("Options", nullptr, 0);
    auto* page = new vocilex::CPgEffects(sheet);
    sheet.AddPage(page);
    sheet.resize(720, 500);
    sheet.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    if (page->List()->topLevelItemCount() > 2) page->List()->setCurrentItem(page->List()->topLevelItem(2));
    ok &= Shoot(sheet, out + "options-voice-effects.png");
    if (auto* test = page->findChild<QPushButton*>("1028"); test != nullptr && test->isEnabled()) {
      sheet.show();
      test->click();
      ok &= Shoot(sheet, out + "options-voice-effects-testing.png");
    }
  }
  vocilex::InstallGuiSeam(nullptr);
  return ok ? 0 : 1;
}
