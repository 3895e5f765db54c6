#pragma once
// A GUI seam for tests: message boxes are recorded instead of shown (answered with 1), and
// documents are recorded and count as opened.

#include <string>
#include <vector>

#include "gui/common/gui_seam.h"

namespace vocilex::testing {

class RecordingSeam : public GuiSeam {
 public:
  int ShowMessageBox(WindowHandle, const std::string&, const std::string& text, unsigned) override {
    texts.push_back(text);
    return 1;
  }
  bool OpenUrl(const QUrl& url) override {
    urls.push_back(url);
    return true;
  }
  // Whether a box showed a text containing `part`.
  bool Shown(const std::string& part) const {
    for (const std::string& text : texts) {
      if (text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> texts;
  std::vector<QUrl> urls;
};

}  // namespace vocilex::testing
