#include "gui/shell/foreign_service_replacement.h"

#include <QMetaObject>
#include <QPointer>

#include "gui/options/general_pages/service_restart.h"

namespace vocilex {

ForeignServiceReplacement::ForeignServiceReplacement(QObject* window,
                                                     std::function<void(const std::string& error)> ended)
    : QObject(window) {
  thread_ = std::thread([this, ended = std::move(ended)] {
    const std::string error = RestartVoiceService(cancel_);
    // The destructor joins this thread before the object is gone, so `this` still lives here; a
    // call queued behind a destroyed object is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, ended, error] {
          if (thread_.joinable()) thread_.join();
          ended_ = true;
          ended(error);
        },
        Qt::QueuedConnection);
  });
}

ForeignServiceReplacement::~ForeignServiceReplacement() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace vocilex
