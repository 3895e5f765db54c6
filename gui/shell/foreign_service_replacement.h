#pragma once
// Ends a voice service that works on another program folder (its own window has ended and left
// it running) the way Options' "Restart service" does, and has the bus start this program
// folder's. The stop waits for the service, so it runs on a worker thread; the window learns of
// the end on the GUI thread. The object stays a child of its window after the end, so that the
// window replaces a service at most once.

#include <QObject>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace vocilex {

class ForeignServiceReplacement : public QObject {
  Q_OBJECT

 public:
  // Starts at once; `ended` gets the text to show on failure (empty on success), on the GUI
  // thread, unless the object is gone by then.
  ForeignServiceReplacement(QObject* window, std::function<void(const std::string& error)> ended);
  // Ends the waits early and joins the thread.
  ~ForeignServiceReplacement() override;

  bool Running() const { return !ended_; }

 private:
  std::atomic<bool> cancel_{false};
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace vocilex
