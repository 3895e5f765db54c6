// Vocilex: the voice changer's window.
#include <QApplication>
#include <string>
#include <vector>

#include "gui/common/dialog_look.h"
#include "gui/common/gui_seam.h"
#include "gui/shell/vocilex_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  application.setApplicationName("Vocilex");
  vocilex::ApplyProgramLook();
  // The window hides into the tray: only Exit ends the program.
  application.setQuitOnLastWindowClosed(false);
  vocilex::InstallGuiSeam(nullptr);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return vocilex::RunVocilex(arguments);
}
