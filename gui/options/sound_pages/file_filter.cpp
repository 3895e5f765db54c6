#include "gui/options/sound_pages/file_filter.h"

#include <vector>

namespace vocilex {

std::string DesktopFileFilter(const std::string& tableFilter) {
  // Fields alternate between a shown name, which carries its patterns in parentheses as the
  // desktop dialog reads them, and the patterns alone.
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t bar = tableFilter.find('|'); bar != std::string::npos; bar = tableFilter.find('|', start)) {
    fields.push_back(tableFilter.substr(start, bar - start));
    start = bar + 1;
  }
  if (start < tableFilter.size()) fields.push_back(tableFilter.substr(start));
  std::string filter;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    if (fields[i].empty()) break;
    if (!filter.empty()) filter += ";;";
    filter += fields[i];
    if (fields[i].find('(') == std::string::npos) filter += " (" + fields[i + 1] + ")";
  }
  return filter;
}

}  // namespace vocilex
