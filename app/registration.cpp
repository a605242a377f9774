// Registration: the desktop entry and the MIME types of the program's files.
#include "app/registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "app/application.h"
#include "app/automation_server.h"
#include "engine/ctx.h"
#include "engine/strings.h"

namespace {

constexpr uint16_t IDS_TEXTBASE_TYPE = 129;  // the main template: its type name is the 7th part
constexpr uint16_t IDS_MENU_SCREEN = 163;    // "Menu Screen\nSearchMenu"

bool WriteFile(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes);
  return file.commit();
}

// A desktop-entry value may not hold line breaks.
QString DesktopValue(QString text) { return text.replace(u'\n', u' ').replace(u'\r', u' '); }

// A program path as the bus's service files read their Exec line: in
// double quotes, where a backslash escapes the four characters the shell's
// double quotes give a meaning.
QString BusExecQuoted(const QString& path) {
  QString quoted;
  for (const QChar c : path) {
    if (c == u'\\' || c == u'"' || c == u'$' || c == u'`') quoted += u'\\';
    quoted += c;
  }
  return u'"' + quoted + u'"';
}

}  // namespace

bool fwRegisterShellFileTypes(const CTX& ctx) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) return false;
  std::string strings;
  wuLoadStringFormat(ctx.LangResources(), IDS_TEXTBASE_TYPE, strings);
  const QStringList parts = QString::fromStdString(strings).split(u'\n');
  const QString typeName = parts.value(6);
  wuLoadStringFormat(ctx.LangResources(), IDS_MENU_SCREEN, strings);
  const QString menuScreenName = QString::fromStdString(strings).section(u'\n', 0, 0);

  const QByteArray mime =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"application/x-quillon-textbase\">\n"
      "    <comment>" + typeName.toHtmlEscaped().toUtf8() + "</comment>\n"
      "    <glob pattern=\"*.cba\"/>\n"
      "  </mime-type>\n"
      "  <mime-type type=\"application/x-quillon-menu-screen\">\n"
      "    <comment>" + menuScreenName.toHtmlEscaped().toUtf8() + "</comment>\n"
      "    <glob pattern=\"*.cbm\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  // The program is started with the file as its one argument; a path with
  // blanks is quoted by the desktop, as the Exec field's %f asks.
  QString exec = QCoreApplication::applicationFilePath();
  exec.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
  const QByteArray desktop =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" + DesktopValue(QString::fromStdString(ctx.appTitle)).toUtf8() + "\n"
      "Comment=" + DesktopValue(typeName).toUtf8() + "\n"
      "Exec=\"" + exec.toUtf8() + "\" %f\n"
      "Icon=quillon\n"
      "MimeType=application/x-quillon-textbase;application/x-quillon-menu-screen;\n"
      "Terminal=false\n"
      "Categories=Office;Database;\n";
  // The icon the entry names, where the desktop's icon theme finds it.
  QFile icon(QString::fromLatin1(kProgramIcon));
  const bool iconWritten = icon.open(QIODevice::ReadOnly) &&
                           WriteFile(data + QStringLiteral("/icons/hicolor/scalable/apps/quillon.svg"), icon.readAll());
  const bool mimeWritten = WriteFile(data + QStringLiteral("/mime/packages/quillon.xml"), mime);
  const bool desktopWritten = WriteFile(data + QStringLiteral("/applications/quillon.desktop"), desktop);
  // The bus starts the program for a client that asks for its name while
  // no instance runs; such an instance ends at once (started for
  // automation), so the client is told no instance runs.
  const QByteArray service = "[D-BUS Service]\n"
                             "Name=" + QByteArray(kAutomationBusName) + "\n"
                             "Exec=" + BusExecQuoted(QCoreApplication::applicationFilePath()).toUtf8() + " /Automation\n";
  const bool serviceWritten =
      WriteFile(data + QStringLiteral("/dbus-1/services/") + QLatin1String(kAutomationBusName) + ".service", service);
  return iconWritten && mimeWritten && desktopWritten && serviceWritten;
}
