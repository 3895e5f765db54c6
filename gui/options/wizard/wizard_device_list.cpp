/*
 * Fetches device names by kind and shows them in a drop-down list, then reads the user's selection
 * back as a plain string. Nothing is kept between calls, so the combo box itself holds the state.
 */
#include "gui/options/wizard/wizard_device_list.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

#include "audio/base/string_cache.h"
#include "audio/engine/sound_devices.h"
#include "gui/common/own_device_filter.h"

namespace vocilex {

std::vector<std::string> ChoosableDevices(int type) {
  std::vector<std::string> names;
  PaGetSoundDevList(names, type);
  RemoveOwnVirtualDevices(names);
  return names;
}

bool DeviceGone(const std::string& name, int type) {
  std::vector<std::string> present;
  PaGetSoundDevList(present, type);
  return std::find(present.begin(), present.end(), name) == present.end();
}

void ShowDevices(QComboBox& list, QLabel& explanation, std::vector<std::string> names, const DeviceCountTexts& texts) {
  std::sort(names.begin(), names.end());
  // The microphone page opens devices on an index change, so refilling must stay silent.
  const QSignalBlocker blocker(&list);
  list.clear();
  for (const std::string& name : names) list.addItem(QString::fromStdString(name));
  // A combo box selects the first item added to it, so the selection is taken back here.
  list.setCurrentIndex(-1);
  list.setEnabled(names.size() > 1);
  const unsigned text = names.empty() ? texts.none : names.size() == 1 ? texts.one : texts.several;
  explanation.setText(QString::fromStdString(GetResString(text)));
}

std::string SelectedName(const QComboBox& list) {
  return list.currentIndex() < 0 ? std::string() : list.currentText().toStdString();
}

}  // namespace vocilex
