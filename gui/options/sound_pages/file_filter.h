#pragma once
// File-dialog filters: the string table keeps them in the form "Name (*.a)|*.a|Other|*.b||";
// the desktop's dialog reads "Name (*.a);;Other (*.b)".

#include <string>

namespace vocilex {

std::string DesktopFileFilter(const std::string& tableFilter);

}  // namespace vocilex
