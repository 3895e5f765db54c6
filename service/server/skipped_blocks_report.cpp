/*
 * Turns growth in a count of lost blocks into spaced-out log warnings.
 */
#include "service/server/skipped_blocks_report.h"

#include "audio/base/log.h"

namespace vocilex {

void SkippedBlocksReport::Update(uint32_t total, std::chrono::steady_clock::time_point now) {
  if (total == reported_) return;
  // Without anyLine_ the first loss might wait; returning here leaves reported_ unchanged, so a
  // later line includes these blocks.
  if (anyLine_ && now - lastLine_ < kInterval) return;
  LogWarning("The %s output did not play %u block(s) of the voice or sounds: the stream was busy being opened, "
             "reset or closed (%u so far)",
             streamName_, total - reported_, total);
  reported_ = total;
  anyLine_ = true;
  lastLine_ = now;
}

}  // namespace vocilex
