#include "service/module/single_instance_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "audio/base/testing/temp_folder.h"

namespace vocilex {
namespace {

TEST(SingleInstanceLock, OneHolderAtATimeAndNoLinkIsFollowed) {
  testing::TempFolder folder;
  const std::string path = folder.File("server.lock");
  {
    SingleInstanceLock first;
    SingleInstanceLock second;
    EXPECT_EQ(first.Take(path), SingleInstanceLock::Result::kTaken);
    EXPECT_EQ(second.Take(path), SingleInstanceLock::Result::kHeldByOther);
  }
  SingleInstanceLock again;
  EXPECT_EQ(again.Take(path), SingleInstanceLock::Result::kTaken) << "released with its holder";

  // In a shared folder a planted link must not make the service lock (or create) another file.
  const std::string link = folder.File("planted.lock");
  std::filesystem::create_symlink(folder.File("elsewhere"), link);
  SingleInstanceLock planted;
  EXPECT_EQ(planted.Take(link), SingleInstanceLock::Result::kFailed);
  EXPECT_FALSE(std::filesystem::exists(folder.File("elsewhere")));
}

}  // namespace
}  // namespace vocilex
