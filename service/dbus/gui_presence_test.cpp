/*
 * Plays a GUI and the service as separate connections on a real bus and checks when GuiPresence
 * reports the GUI gone. The watched owner is read at Watch, so each GUI that is to be watched must
 * own the name before that call. Owner changes arrive as notifications, which is why the tests
 * wait for a result instead of reading it at once.
 */
#include "service/dbus/gui_presence.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include "service/dbus/testing/bus_test_support.h"

namespace vocilex {
namespace {

using testing::WaitUntil;

class GuiPresenceTest : public ::testing::Test {
 protected:
  void SetUp() override { service_ = testing::OpenBusConnection(); }
  void TearDown() override { testing::CloseBusConnection(service_); }

  QDBusConnection StartGui() {
    QDBusConnection gui = testing::OpenBusConnection();
    EXPECT_TRUE(gui.registerService(name_));
    return gui;
  }

  const QString name_ = testing::ProcessBusName(QStringLiteral("org.vocilex.Test.Gui"));
  // QDBusConnection has no default constructor, so an unconnected one stands here until SetUp.
  QDBusConnection service_{QString()};
};

TEST_F(GuiPresenceTest, AGuiThatLeavesTheBusIsNoticed) {
  GuiPresence presence(service_, name_);
  QDBusConnection gui = StartGui();
  ASSERT_TRUE(presence.Watch());
  // The condition never holds, so the whole wait passes; a late notice of the GUI taking the name
  // has an empty old owner and must not count as leaving.
  WaitUntil([] { return false; }, 100);
  EXPECT_TRUE(presence.StillPresent());

  // A crash looks the same to the bus as a clean exit: the connection goes.
  testing::CloseBusConnection(gui);
  EXPECT_TRUE(WaitUntil([&] { return !presence.StillPresent(); }));

  presence.StopWatching();
  EXPECT_TRUE(presence.StillPresent());
}

TEST_F(GuiPresenceTest, AReleasedNameCountsAsGoneEvenWhenAnotherGuiTakesIt) {
  GuiPresence presence(service_, name_);
  QDBusConnection first = StartGui();
  ASSERT_TRUE(presence.Watch());
  first.unregisterService(name_);
  QDBusConnection second = StartGui();
  // The first GUI's release sets the flag; the second one taking the free name does not clear it,
  // only Watch or StopWatching does.
  EXPECT_TRUE(WaitUntil([&] { return !presence.StillPresent(); }));

  // Watching the new owner starts afresh.
  ASSERT_TRUE(presence.Watch());
  EXPECT_TRUE(presence.StillPresent());
  testing::CloseBusConnection(first);
  testing::CloseBusConnection(second);
}

TEST_F(GuiPresenceTest, WithoutAGuiNothingIsWatched) {
  GuiPresence presence(service_, name_);
  EXPECT_FALSE(presence.Watch());
  // A GUI that appears and goes afterwards was never watched.
  QDBusConnection gui = StartGui();
  testing::CloseBusConnection(gui);
  // Gives the notifications time to arrive; with no watched owner they must change nothing.
  WaitUntil([] { return false; }, 150);
  EXPECT_TRUE(presence.StillPresent());
}

}  // namespace
}  // namespace vocilex
