#pragma once
// GenericPanel: the parameters of a plug-in without an editor of its own, one row each: the
// name, the value from 0 to 1 in an edit field and a slider from 0 to 1000, in a group box,
// with an "Ok" button below. The values are read once, when the panel is built.
//
// Only the user's actions reach the plug-in: a slider moved or stepped sets the parameter and
// marks an automation (the dialog's timer turns it into the changed flag); a value typed into
// an edit field sets the parameter alone. Updating one control from the other never echoes
// back into the plug-in.
//
// Main thread only.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QSlider;

namespace vocilex {

class VcxVstEffect;

class GenericPanel : public QWidget {
 public:
  // onFault: plug-in code faulted while a row set a parameter (the fault's text).
  GenericPanel(VcxVstEffect& host, std::function<void()> onOk, std::function<void(const std::string&)> onFault,
               QWidget* parent);

  int RowCount() const { return static_cast<int>(rows_.size()); }
  QSlider* Slider(int row) const { return rows_.at(static_cast<size_t>(row)).slider; }
  QLineEdit* Edit(int row) const { return rows_.at(static_cast<size_t>(row)).edit; }
  QPushButton* OkButton() const { return ok_; }
  // After a fault the rows change nothing any more.
  void Disconnect() { host_ = nullptr; }

 private:
  struct Row {
    QLineEdit* edit;
    QSlider* slider;
  };
  void OnSliderPosition(int row, int position);
  void OnEditChange(int row, const QString& text);
  bool SetParameter(int row, float value);

  VcxVstEffect* host_;
  std::function<void(const std::string&)> onFault_;
  std::vector<Row> rows_;
  QPushButton* ok_ = nullptr;
};

}  // namespace vocilex
