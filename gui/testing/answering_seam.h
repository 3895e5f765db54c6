#pragma once
// A GUI seam for tests that answers what the program asks the user: every box is recorded and
// answered with `answer`; the file dialogs take the next of `fileAnswers` (cancelled once it is
// empty) and record their filters; a popup menu picks the item whose text is the next of
// `menuItems`, else the item numbered by the next of `menuAnswers` (dismissed once both are
// empty); documents are recorded and count as opened; notices are recorded and stay open until
// the program takes them back.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "audio/base/my_error.h"
#include "gui/common/gui_seam.h"

namespace vocilex::testing {

class AnsweringSeam : public GuiSeam {
 public:
  int ShowMessageBox(WindowHandle, const std::string&, const std::string& text, unsigned) override {
    texts.push_back(text);
    return answer;
  }
  int ShowNotice(WindowHandle, const std::string&, const std::string& text, unsigned) override {
    texts.push_back(text);
    openNotices.insert(++lastNotice_);
    return lastNotice_;
  }
  void CloseNotice(int id) override { openNotices.erase(id); }
  bool OpenUrl(const QUrl& url) override {
    urls.push_back(url.toString().toStdString());
    return true;
  }
  std::string GetOpenFileName(WindowHandle, const std::string&, const std::string&,
                              const std::string& filter) override {
    filters.push_back(filter);
    return NextFileAnswer();
  }
  std::vector<std::string> GetOpenFileNames(WindowHandle owner, const std::string& caption, const std::string& start,
                                            const std::string& filter) override {
    std::string one = GetOpenFileName(owner, caption, start, filter);
    if (one.empty()) return {};
    return {one};
  }
  std::string GetSaveFileName(WindowHandle owner, const std::string& caption, const std::string& start,
                              const std::string& filter) override {
    return GetOpenFileName(owner, caption, start, filter);
  }
  std::string GetExistingDirectory(WindowHandle, const std::string&, const std::string&) override {
    return NextFileAnswer();
  }
  int RunPopupMenu(QMenu& menu, const QPoint&) override {
    if (!menuItems.empty()) {
      const QString wanted = QString::fromStdString(menuItems.front());
      menuItems.pop_front();
      for (const QAction* action : menu.actions()) {
        if (action->text() == wanted) return action->data().toInt();
      }
      ADD_FAILURE() << "no menu item " << wanted.toStdString();
      return 0;
    }
    if (menuAnswers.empty()) return 0;
    const int choice = menuAnswers.front();
    menuAnswers.pop_front();
    return choice;
  }

  // True when a box showed a text containing `part`.
  bool Shown(const std::string& part) const {
    for (const std::string& text : texts) {
      if (text.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> texts;       // every box's text, in order
  std::vector<std::string> urls;        // every document opened
  std::vector<std::string> filters;     // every open or save dialog's filter
  int fileDialogs = 0;                  // file dialogs shown
  int answer = mb::kIdOk;               // what every box answers
  std::deque<std::string> fileAnswers;  // next file dialogs' answers; empty = cancelled
  std::deque<std::string> menuItems;    // next popup choices by item text
  std::deque<int> menuAnswers;          // next popup choices by item number
  std::set<int> openNotices;            // the notices on the screen (their texts are in `texts`)

 private:
  int lastNotice_ = 0;
  std::string NextFileAnswer() {
    ++fileDialogs;
    if (fileAnswers.empty()) return {};
    std::string next = fileAnswers.front();
    fileAnswers.pop_front();
    return next;
  }
};

}  // namespace vocilex::testing
