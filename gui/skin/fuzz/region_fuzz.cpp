// Region data decoding of arbitrary bytes, at the scale every caller uses and a larger one.
#include <QRegion>
#include <cstddef>
#include <cstdint>

#include "gui/skin/region_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QRegion region;
  if (vocilex::DecodeRegion(data, size, 1.0, 1.0, region)) (void)region.boundingRect();
  QRegion scaled;
  (void)vocilex::DecodeRegion(data, size, 2.0, 0.5, scaled);
  return 0;
}
