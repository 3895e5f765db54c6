/*
 * Links a thread's entered guards into a chain that the constructor searches and the destructor
 * unlinks.
 */
#include "plugins/tarnwickeditor/dispatch_guard.h"

namespace tarnwick {
namespace {
// Innermost active guard of this thread.
thread_local const DispatchGuard* innermostGuard = nullptr;
}  // namespace

DispatchGuard::DispatchGuard(const void* instance) : instance_(instance) {
  for (const DispatchGuard* guard = innermostGuard; guard; guard = guard->outer_)
    if (guard->instance_ == instance) return;
  outer_ = innermostGuard;
  innermostGuard = this;
  entered_ = true;
}

DispatchGuard::~DispatchGuard() {
  // A refused guard was not linked, so it must leave the chain alone.
  if (entered_) innermostGuard = outer_;
}

}  // namespace tarnwick
