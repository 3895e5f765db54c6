/*
 * Turns error numbers into string-table texts: 0 to 10 become ids 120 to 130, unlisted ones such
 * as 13 become 141.
 */
#include "audio/engine/pa_error.h"

#include "audio/base/string_cache.h"

namespace vocilex {

const std::string& PaErrorText(int error) {
  if (error >= kPaSuccess && error <= kPaIoError) return GetResString(120 + static_cast<unsigned>(error));
  if (error == kPaInvalidParam) return GetResString(140);
  if (error == kPaDeviceNotFound) return GetResString(133);
  return GetResString(141);
}

}  // namespace vocilex
