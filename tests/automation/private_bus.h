// Another program on the session bus, for tests: a private bus
// (dbus-daemon started in the test's temporary folder, its address the
// session bus's for the test and the processes it starts) and the separate
// client process (dbus_client) that drives the program's objects over it.
// The including test defines QUILLON_DBUS_DAEMON and QUILLON_DBUS_CLIENT.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/unprivileged.h"

namespace bustest {

inline constexpr int kPatienceMs = 20000;

// Runs the event loop (the program's calls arrive through it) until `done`.
inline bool Until(const std::function<bool()>& done, int ms = kPatienceMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// Ends a process the test started: by its id, asking first.
inline void End(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  if (!process.waitForFinished(10000)) {
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    process.waitForFinished(5000);
  }
}

// A session bus of the test's own, with the test's data folder as the
// user's (so it reads the service files /Register writes there). Its
// address is the session bus's for the test and the processes it starts.
class PrivateBus {
 public:
  // With `anyUser`, every user of the machine may connect (a session bus
  // lets its owner alone), so that another user's call reaches the program.
  explicit PrivateBus(const std::string& folder, bool anyUser = false) {
    std::filesystem::create_directories(folder);
    saved_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QStringList arguments{"--nofork", "--print-address=1"};
    if (anyUser) {
      testing_support::openToOthers(folder);
      const std::string config = folder + "/any-user.conf";
      std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder
                            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                               "<allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
      arguments << QString::fromStdString("--config-file=" + config);
    } else {
      arguments << "--session" << QString::fromStdString("--address=unix:dir=" + folder);
    }
    daemon_.start(QStringLiteral(QUILLON_DBUS_DAEMON), arguments);
    if (!daemon_.waitForStarted(10000)) return;
    if (!Until([this] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; })) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  }
  ~PrivateBus() {
    if (watcher_) QDBusConnection::disconnectFromBus(QStringLiteral("dbus-test-watcher"));
    if (saved_.isNull())
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      qputenv("DBUS_SESSION_BUS_ADDRESS", saved_);
    End(daemon_);
  }
  const QString& address() const { return address_; }
  // The process id of the name's owner; 0 when it has none.
  uint OwnerPid(const QString& name) {
    if (!watcher_) {
      watcher_ = true;
      QDBusConnection::connectToBus(address_, QStringLiteral("dbus-test-watcher"));
    }
    QDBusConnectionInterface* bus = QDBusConnection(QStringLiteral("dbus-test-watcher")).interface();
    if (!bus || !bus->isServiceRegistered(name).value()) return 0;
    return bus->servicePid(name).value();
  }

 private:
  QProcess daemon_;
  QString address_;
  QByteArray saved_;
  bool watcher_ = false;
};

// The separate client process, one JSON request a line.
class Client {
 public:
  Client() {
    process_.start(QStringLiteral(QUILLON_DBUS_CLIENT), {});
    started_ = process_.waitForStarted(10000) && ReadLine(name_) && !name_.isEmpty();
  }
  ~Client() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) End(process_);
  }
  bool started() const { return started_; }
  void Kill() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
    process_.waitForFinished(5000);
  }

  QJsonObject Ask(const QJsonObject& request) {
    Send(request);
    return Receive();
  }
  // The two halves of Ask, for a call answered while the test acts inside
  // it (a dialog it opened).
  void Send(const QJsonObject& request) {
    process_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\n");
  }
  // Whether an answer waits to be read (the event loop reads it in).
  bool Answered() { return process_.canReadLine(); }
  QJsonObject Receive() {
    QString line;
    if (!ReadLine(line)) return QJsonObject{{"e", "test.NoAnswer"}};
    return QJsonDocument::fromJson(line.toUtf8()).object();
  }
  // The answers' values; a failure fails the test with its text.
  QJsonValue Value(const QJsonObject& request) {
    const QJsonObject answer = Ask(request);
    EXPECT_FALSE(answer.contains("e")) << QJsonDocument(request).toJson().toStdString() << " -> "
                                       << QJsonDocument(answer).toJson().toStdString();
    return answer["v"];
  }
  QString Create(const QString& progId) { return PathOf(Value({{"op", "create"}, {"class", progId}})); }
  QJsonValue Get(const QString& object, const QString& member) {
    return Value({{"op", "get"}, {"o", object}, {"m", member}});
  }
  QJsonValue Call(const QString& object, const QString& member, const QJsonArray& args = {}) {
    return Value({{"op", "call"}, {"o", object}, {"m", member}, {"a", args}});
  }
  void Set(const QString& object, const QString& member, const QJsonValue& value) {
    Value({{"op", "set"}, {"o", object}, {"m", member}, {"v", value}});
  }
  void Release(const QString& object) { Value({{"op", "release"}, {"o", object}}); }
  static QString PathOf(const QJsonValue& value) { return value.toObject()["$p"].toString(); }

 private:
  bool ReadLine(QString& line) {
    const bool read = Until([this] {
      if (!process_.canReadLine()) process_.waitForReadyRead(5);
      return process_.canReadLine() || process_.state() == QProcess::NotRunning;
    });
    if (!read || !process_.canReadLine()) return false;
    line = QString::fromUtf8(process_.readLine()).trimmed();
    return true;
  }

  QProcess process_;
  QString name_;
  bool started_ = false;
};

}  // namespace bustest
