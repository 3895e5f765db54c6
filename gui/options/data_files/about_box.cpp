/*
 * Builds the About dialog in its constructor: the mark on the left, a grid of captions and values
 * beside it, and the OK button below. The two value labels start empty and are filled by
 * OnInitDialog as the last step. The captions come from the dialog's text table by control number.
 */
#include "gui/options/data_files/about_box.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "audio/base/file_helpers.h"
#include "audio/base/log.h"
#include "audio/base/paths.h"
#include "gui/common/dialog_look.h"
#include "gui/options/data_files/dialog_texts.h"

namespace vocilex {
namespace {

constexpr unsigned kVersionId = 1149;
constexpr unsigned kBuiltId = 1150;
constexpr unsigned kOkId = 1;
constexpr unsigned kVersionCaption = 9001;
constexpr unsigned kBuiltCaption = 9002;
constexpr unsigned kProductName = 9003;
constexpr int kMarkSize = 64;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogText(kDialogId, 0));
  ApplyDialogLook(*this);

  auto* mark = new QLabel(this);
  const QPixmap icon(QString::fromStdString(GetExeFolder() + "pictures/vocilex.png"));
  // Without a readable picture the label stays blank, but the fixed size below still keeps its
  // place, so the texts do not move.
  if (!icon.isNull()) mark->setPixmap(icon.scaled(kMarkSize, kMarkSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  mark->setFixedSize(kMarkSize, kMarkSize);

  auto* name = new QLabel(DialogText(kDialogId, kProductName), this);
  QFont big = name->font();
  // Scales the font the label already has, so the name keeps its proportion to the other texts: 10
  // points become 16.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  name->setFont(big);

  auto* versionCaption = new QLabel(DialogText(kDialogId, kVersionCaption), this);
  auto* builtCaption = new QLabel(DialogText(kDialogId, kBuiltCaption), this);
  for (QLabel* caption : {versionCaption, builtCaption}) caption->setStyleSheet("color: #9BA3AE;");
  version_ = new QLabel(this);
  built_ = new QLabel(this);
  // The control numbers serve as object names, so the version label can be found as "1149".
  version_->setObjectName(QString::number(kVersionId));
  built_->setObjectName(QString::number(kBuiltId));
  for (QLabel* value : {version_, built_}) value->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* facts = new QGridLayout;
  facts->setHorizontalSpacing(12);
  facts->setVerticalSpacing(6);
  facts->addWidget(name, 0, 0, 1, 2);
  facts->addWidget(versionCaption, 1, 0);
  facts->addWidget(version_, 1, 1);
  facts->addWidget(builtCaption, 2, 0);
  facts->addWidget(built_, 2, 1);
  facts->setColumnStretch(1, 1);

  auto* top = new QHBoxLayout;
  top->setSpacing(18);
  top->addWidget(mark, 0, Qt::AlignTop);
  top->addLayout(facts, 1);

  auto* ok = new QPushButton(DialogText(kDialogId, kOkId), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(18);
  layout->addLayout(top);
  layout->addLayout(buttons);
  // Ties the dialog to its layout's size hint: it grows with a longer version text and the user
  // cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Must come after version_ and built_ are created, as it writes to both without a null check.
  OnInitDialog();
}

void CAboutDlg::OnInitDialog() {
  const std::string path = GetModulePath();
  std::string version;
  // The result is only logged; the label shows whatever the call left in version, a blank if that
  // is still empty.
  const int result = GetFileVersionString(path, version);
  LogTrace("Get version by path: %s. Returned: %u", path.c_str(), static_cast<unsigned>(result));
  version_->setText(QString::fromStdString(version));
  // When this program was compiled, as the compiler writes it ("Dec 17 2026 09:12:44").
  built_->setText(QStringLiteral(__DATE__ " " __TIME__));
}

}  // namespace vocilex
