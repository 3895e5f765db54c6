#pragma once
// The About box: the program's mark, its version and the time it was built. Run modally.

#include <QDialog>

class QLabel;

namespace vocilex {

class CAboutDlg : public QDialog {
 public:
  static constexpr unsigned kDialogId = 100;

  explicit CAboutDlg(QWidget* parent = nullptr);

  // The version and build-time labels, for tests.
  QLabel* VersionLabel() const { return version_; }
  QLabel* BuiltLabel() const { return built_; }

 private:
  void OnInitDialog();

  QLabel* version_ = nullptr;
  QLabel* built_ = nullptr;
};

}  // namespace vocilex
