#pragma once
// A fresh temporary folder per test, removed with the object: the project's test folder, its
// path handed out as a std::filesystem::path (without the trailing "/") for the plug-in tests.

#include <filesystem>

#include "audio/base/testing/temp_folder.h"

namespace plugintest {

class TempFolder {
 public:
  std::filesystem::path path() const { return std::filesystem::path(folder_.Path()).parent_path(); }

 private:
  vocilex::testing::TempFolder folder_;
};

}  // namespace plugintest
