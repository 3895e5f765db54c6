#include "testserver/editor/generic_panel.h"

#include <QAbstractSlider>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QValidator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "audio/base/string_cache.h"
#include "audio/vst/vcx_vst_effect.h"
#include "platform/faultguard/fault_guard.h"

namespace vocilex {

namespace {

constexpr unsigned kStringEffectParameters = 264;
constexpr int kSliderSteps = 1000;
constexpr int kMaxEditCharacters = 8;
// The rows and the button, in pixels.
constexpr int kFirstRowY = 16;
constexpr int kRowPitch = 23;
constexpr int kRowHeight = 18;
constexpr int kEditWidth = 60;
constexpr int kSliderWidth = 150;
constexpr int kOkWidth = 80;
constexpr int kOkHeight = 22;

QString ValueText(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return QString::fromLatin1(text);
}

int SliderPosition(float value) { return static_cast<int>(value * kSliderSteps); }

// Limits what the user types to kMaxEditCharacters; the value shown at start stays whole, and
// a longer text can still be shortened.
class TypingLimit : public QValidator {
 public:
  explicit TypingLimit(QLineEdit* edit) : QValidator(edit), edit_(edit) {}
  State validate(QString& input, int&) const override {
    return input.size() <= kMaxEditCharacters || input.size() < edit_->text().size() ? Acceptable : Invalid;
  }

 private:
  QLineEdit* edit_;
};

}  // namespace

GenericPanel::GenericPanel(VcxVstEffect& host, std::function<void()> onOk,
                           std::function<void(const std::string&)> onFault, QWidget* parent)
    : QWidget(parent), host_(&host), onFault_(std::move(onFault)) {
  setObjectName(QStringLiteral("GenericPanel"));
  auto* group = new QGroupBox(QString::fromStdString(GetResString(kStringEffectParameters)), this);
  group->setFont(font());
  const uint16_t count = host.GetNumParams();
  // The widest and the tallest title set the columns and the labels' offset in their rows.
  std::vector<QString> titles;
  const QFontMetrics metrics(font());
  int nameWidth = 0;
  int nameHeight = 0;
  for (uint16_t i = 0; i < count; ++i) {
    titles.push_back(QString::fromStdString(host.GetParamTitle(i)));
    nameWidth = std::max(nameWidth, metrics.horizontalAdvance(titles.back()));
    nameHeight = std::max(nameHeight, metrics.height());
  }
  const int editX = nameWidth + 15;
  const int sliderX = nameWidth + 80;
  const int labelOffset = (kRowHeight - nameHeight) / 2;
  int y = kFirstRowY;
  for (uint16_t i = 0; i < count; ++i) {
    const float value = host.GetParameter(i);
    auto* label = new QLabel(titles[i], group);
    label->setFont(font());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(10, y + labelOffset, nameWidth, kRowHeight);
    auto* edit = new QLineEdit(ValueText(value), group);
    edit->setFont(font());
    edit->setValidator(new TypingLimit(edit));
    edit->setObjectName(QStringLiteral("value%1").arg(i));
    edit->setGeometry(editX, y, kEditWidth, kRowHeight);
    edit->setCursorPosition(0);
    auto* slider = new QSlider(Qt::Horizontal, group);
    slider->setFont(font());
    slider->setObjectName(QStringLiteral("slider%1").arg(i));
    slider->setRange(0, kSliderSteps);
    slider->setSingleStep(1);
    slider->setPageStep(100);
    slider->setValue(SliderPosition(value));
    slider->setGeometry(sliderX, y, kSliderWidth, kRowHeight);
    const int row = i;
    // Only what the user does: dragging, or a step by key, wheel or click on the track. The
    // slider's value changes made below are no user action and set nothing.
    connect(slider, &QSlider::sliderMoved, this, [this, row](int position) { OnSliderPosition(row, position); });
    connect(slider, &QAbstractSlider::actionTriggered, this, [this, row, slider](int action) {
      if (action != QAbstractSlider::SliderMove) OnSliderPosition(row, slider->sliderPosition());
    });
    connect(edit, &QLineEdit::textEdited, this, [this, row](const QString& text) { OnEditChange(row, text); });
    rows_.push_back(Row{edit, slider});
    y += kRowPitch;
  }
  const int groupWidth = sliderX + kSliderWidth + 5;
  const int groupHeight = y + 5;
  group->setGeometry(5, 5, groupWidth, groupHeight);

  ok_ = new QPushButton(QStringLiteral("Ok"), this);
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setDefault(true);
  ok_->setGeometry(groupWidth + 5 - kOkWidth, groupHeight + 10, kOkWidth, kOkHeight);
  connect(ok_, &QPushButton::clicked, this, [onOk = std::move(onOk)] { onOk(); });
  // The dialog's client area ends one pixel short of the group and the button's frame.
  setFixedSize(groupWidth + 9, groupHeight + 36);
}

void GenericPanel::OnSliderPosition(int row, int position) {
  const float value = static_cast<float>(position) / kSliderSteps;
  if (!SetParameter(row, value)) return;
  // The dialog's next timer tick turns the mark into the changed flag.
  host_->automated = true;
  rows_[static_cast<size_t>(row)].edit->setText(ValueText(value));
}

void GenericPanel::OnEditChange(int row, const QString& text) {
  // Text that is no number counts as 0, as the C library reads it.
  const std::string typed = text.left(kMaxEditCharacters).toStdString();
  float value = static_cast<float>(std::strtod(typed.c_str(), nullptr));
  value = std::clamp(value, 0.0f, 1.0f);
  if (value != value) value = 0.0f;  // NaN
  rows_[static_cast<size_t>(row)].slider->setValue(SliderPosition(value));
  SetParameter(row, value);
}

bool GenericPanel::SetParameter(int row, float value) {
  if (host_ == nullptr) return false;
  // Guarded here rather than by the host: a plug-in that faults on a panel row is freed and
  // the server goes on, with the dialog still open.
  std::lock_guard<std::recursive_mutex> guard(host_->lock);
  AEffect* effect = host_->Effect();
  if (effect == nullptr) return false;
  FaultRecord fault;
  if (RunGuarded([&] { effect->setParameter(effect, row, value); }, fault)) return true;
  char text[321];
  FormatExceptionText(fault, text, sizeof text);
  host_ = nullptr;
  if (onFault_) onFault_(text);
  return false;
}

}  // namespace vocilex
