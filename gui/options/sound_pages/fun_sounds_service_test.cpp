// Deleting a fun sound that a slot uses, with the real service running: the service reloads
// and its error list stays empty.
#include <QAbstractButton>
#include <QTreeWidget>
#include <QVariantList>
#include <filesystem>
#include <memory>

#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "gui/options/sheet/options_sheet.h"
#include "gui/options/sheet/testing/options_test_support.h"
#include "gui/options/sound_pages/fun_sounds_page.h"
#include "service/e2e/service_fixture.h"

namespace vocilex::e2e {
namespace {

// Runs the options sheet in the test process against a service that ServiceTest starts. Both work
// on the folder home_, so a deletion made in the page can be checked on disk and through the
// service's own error list.
class FunSoundDeleteTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    WriteToneWav(home_.File("emoticsounds/Dog.wav"), 440, 0.3, 500);
    WriteToneWav(home_.File("emoticsounds/Horn.wav"), 550, 0.3, 500);
    WriteConfig("[emotics]\nnum=2\nfile_0=Dog.wav\nname_0=Dog\nfile_1=Horn.wav\nname_1=Horn\n");
    // The pages in this process find the program folder through this variable; the last argument
    // replaces a value that is already set.
    setenv("VOCILEX_HOME", home_.Path().c_str(), 1);
    // The delete question is answered with Yes by the seam, so no box waits for a person.
    seam_.answer = mb::kIdYes;
    InstallGuiSeam(&seam_);
    LoadResStrings();
  }
  void TearDown() override {
    // The seam is a member of this fixture, so the installed pointer has to be cleared before the
    // fixture is destroyed.
    InstallGuiSeam(nullptr);
    unsetenv("VOCILEX_HOME");
    ServiceTest::TearDown();
  }

  QStringList ServiceErrors() {
    const QDBusMessage reply = Call("SrvGetErrors");
    // A reply without arguments also turns into an empty list below, so this check is what tells a
    // failed call from a service without errors. It is EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply.arguments().value(0).toStringList();
  }

  testing::AnsweringSeam seam_;
};

TEST_F(FunSoundDeleteTest, DeletingAUsedSoundLeavesNoErrorInTheService) {
  ASSERT_TRUE(ServiceErrors().isEmpty()) << "the service started with errors";
  COptionsSheet sheet("Options", nullptr, 0);
  sheet.AddPage(new CPgEmotics(sheet, -1));
  sheet.show();
  auto* tree = sheet.findChild<QTreeWidget*>("availableSounds");
  ASSERT_NE(tree, nullptr);
  // Without Qt::MatchRecursive only top-level items are searched, which is enough because Dog.wav
  // lies directly in emoticsounds.
  const QList<QTreeWidgetItem*> dog = tree->findItems("Dog", Qt::MatchExactly);
  ASSERT_EQ(dog.size(), 1);
  tree->setCurrentItem(dog.first());
  sheet.findChild<QAbstractButton*>("deleteAvailable")->click();

  EXPECT_FALSE(std::filesystem::exists(home_.File("emoticsounds/Dog.wav")));
  EXPECT_TRUE(ServiceErrors().isEmpty()) << ServiceErrors().join("\n").toStdString();
  EXPECT_TRUE(seam_.Shown("Do you really want to delete"));
  // Only the question may have appeared: a further box, such as an error message, would raise the
  // count.
  EXPECT_EQ(seam_.texts.size(), 1u);
}

}  // namespace
}  // namespace vocilex::e2e
