#include "gui/common/activation_environment.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QMap>
#include <QString>
#include <string>

#include "audio/base/log.h"
#include "audio/base/paths.h"

namespace vocilex {
namespace {

constexpr int kBusCallTimeoutMs = 2000;

}  // namespace

void ShareActivationEnvironment(const QDBusConnection& bus) {
  QMap<QString, QString> environment;
  // Always the folder, also when it is the program's own (no $VOCILEX_HOME): a value another
  // program folder's GUI left there would otherwise still hold.
  std::string folder = GetExeFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!folder.empty()) environment.insert(QStringLiteral("VOCILEX_HOME"), QString::fromStdString(folder));
  // The editors belong on the X display this program shows its windows on. Elsewhere the
  // session's values stay as they are.
  if (qGuiApp != nullptr && QGuiApplication::platformName() == QLatin1String("xcb")) {
    for (const char* name : {"DISPLAY", "XAUTHORITY"}) {
      if (qEnvironmentVariableIsSet(name)) environment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
  }
  if (environment.isEmpty()) return;
  qDBusRegisterMetaType<QMap<QString, QString>>();
  QDBusMessage update = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "UpdateActivationEnvironment");
  update << QVariant::fromValue(environment);
  const QDBusMessage reply = bus.call(update, QDBus::Block, kBusCallTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    LogWarning("The activation environment could not be updated: %s", reply.errorMessage().toUtf8().constData());
  }
}

}  // namespace vocilex
