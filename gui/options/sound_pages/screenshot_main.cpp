// Takes the screenshots of the two sound pages: the options sheet on the program folder named
// by $VOCILEX_HOME, each page shown with a selection (the background page also while its Test
// plays the sound), grabbed into the folder given as the argument. Run by
// scripts/sound-pages-screenshots.sh on an X server of its own.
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
#include "gui/options/sheet/options_sheet.h"
#include "gui/options/sound_pages/back_sounds_page.h"
#include "gui/options/sound_pages/fun_sounds_page.h"

namespace {

void Settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Save(QWidget& window, const std::string& path) {
  Settle();
  if (window.grab().save(QString::fromStdString(path))) return true;
  std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string output = std::string(argv[1]) + "/";
  QApplication application(argc, argv);
  using namespace vocilex;
  ApplyProgramLook();
  LoadResStrings();
  InitDataFoldersFromExe();

  COptionsSheet sheet("Options", nullptr, 0);
  auto* background = new CPgBackSounds(sheet);
  auto* fun = new CPgEmotics(sheet, 12);
  sheet.AddPage(background);
  sheet.AddPage(fun);
  sheet.show();
  Settle();

  if (auto* list = background->findChild<QListWidget*>("availableSounds"); list != nullptr && list->count() > 1) {
    list->setCurrentRow(1);
  }
  bool saved = Save(sheet, output + "options-background-sounds.png");
  if (auto* test = background->findChild<QPushButton*>("test"); test != nullptr) {
    test->click();
    saved = Save(sheet, output + "options-background-sounds-testing.png") && saved;
    test->click();
  }

  sheet.SetActivePage(1);
  Settle();
  if (auto* used = fun->findChild<QTreeWidget*>("usedSounds"); used != nullptr && used->topLevelItemCount() > 1) {
    used->setCurrentItem(used->topLevelItem(1));
  }
  if (auto* tree = fun->findChild<QTreeWidget*>("availableSounds"); tree != nullptr) {
    const QList<QTreeWidgetItem*> found = tree->findItems("Dog", Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) tree->setCurrentItem(found.first());
  }
  saved = Save(sheet, output + "options-fun-sounds.png") && saved;
  return saved ? 0 : 1;
}
