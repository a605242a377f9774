// The automation server on the session bus: the creatable classes, the
// objects handed out, their members through the script bridge.
#include "automation/dbus_automation.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>

#include "automation/application_object.h"
#include "automation/external_object.h"
#include "automation/script_bridge.h"

namespace {

constexpr char kApplicationClass[] = "Fvar.Application";
constexpr char kNothingPath[] = "/";
constexpr char kIntrospectable[] = "org.freedesktop.DBus.Introspectable";
constexpr char kIntrospectHeader[] =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n";

// The bridge's request kinds.
enum { kGet = 0, kSet = 1, kCall = 2, kRelease = 4 };

bool IsObjectType(QMetaType type) { return type.flags() & QMetaType::PointerToQObject; }

QString Text(const char* text) { return QString::fromLatin1(text); }

void ReplyError(const QDBusMessage& message, const QDBusConnection& connection, const QString& name,
                const QString& text) {
  connection.send(message.createErrorReply(name, text));
}

// The list an "av" argument arrived as.
QVariantList ListOf(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    QVariantList list;
    value.value<QDBusArgument>() >> list;
    return list;
  }
  return value.toList();
}

}  // namespace

CDBusAutomation::CDBusAutomation() {
  m_connectionName = QStringLiteral("quillon-automation-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
  m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                   [this](const QString& name) { DropClient(name); });
}

CDBusAutomation::~CDBusAutomation() {
  // What clients hold goes first: their recordsets close their textbases
  // while the program still has its engine.
  m_clients.clear();
  m_exported.clear();
  Disconnect();
}

QDBusConnection CDBusAutomation::Bus() const { return QDBusConnection(m_connectionName); }

bool CDBusAutomation::Connect() {
  // The address is read at each start rather than once per process, as the
  // bus library's own session connection would.
  const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  const QDBusConnection bus = address.isEmpty()
                                  ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
                                  : QDBusConnection::connectToBus(QString::fromUtf8(address), m_connectionName);
  m_connected = bus.isConnected();
  if (!m_connected) QDBusConnection::disconnectFromBus(m_connectionName);
  return m_connected;
}

void CDBusAutomation::Disconnect() {
  if (!m_connected) return;
  QDBusConnection bus = Bus();
  if (m_registered) bus.unregisterObject(Text(kAutomationObjectPath), QDBusConnection::UnregisterTree);
  if (m_serving) bus.unregisterService(Text(kAutomationBusName));
  m_watcher.setConnection(QDBusConnection(QString()));
  QDBusConnection::disconnectFromBus(m_connectionName);
  m_connected = m_registered = m_serving = false;
}

void CDBusAutomation::RegisterClasses() {
  if (!m_connected) return;
  QDBusConnection bus = Bus();
  m_registered = bus.registerVirtualObject(Text(kAutomationObjectPath), this, QDBusConnection::SubPath);
  m_watcher.setConnection(bus);
}

bool CDBusAutomation::ClaimName() {
  if (!m_connected) return false;
  QDBusConnectionInterface* bus = Bus().interface();
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus ? bus->registerService(Text(kAutomationBusName), QDBusConnectionInterface::DontQueueService,
                                 QDBusConnectionInterface::DontAllowReplacement)
          : QDBusReply<QDBusConnectionInterface::RegisterServiceReply>();
  m_serving = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
  // The instance that holds the name serves; this one leaves the bus.
  if (!m_serving) Disconnect();
  return m_serving;
}

// --- clients and their objects ---------------------------------------------------------------

CDBusAutomation::Client& CDBusAutomation::ClientOf(const QString& name) {
  auto it = m_clients.find(name);
  if (it != m_clients.end()) return it->second;
  Client& client = m_clients[name];
  client.bridge = std::make_unique<CScriptBridge>();
  // A client gone before the watch took hold is found by asking the bus.
  m_watcher.addWatchedService(name);
  if (QDBusConnectionInterface* bus = Bus().interface()) {
    auto* pending = new QDBusPendingCallWatcher(bus->asyncCall(QStringLiteral("NameHasOwner"), name), this);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher* call) {
      const QDBusPendingReply<bool> reply = *call;
      if (reply.isValid() && !reply.value()) DropClient(name);
      call->deleteLater();
    });
  }
  return client;
}

void CDBusAutomation::DropClient(const QString& name) {
  auto it = m_clients.find(name);
  if (it == m_clients.end()) return;
  if (it->second.calls > 0) {
    it->second.gone = true;
    return;
  }
  for (const auto& [handle, number] : it->second.paths) m_exported.erase(number);
  // Its bridge deletes what the client owned (and their locks go with them).
  Client gone = std::move(it->second);
  m_clients.erase(it);
  m_watcher.removeWatchedService(name);
}

QString CDBusAutomation::PathOf(const QString& name, Client& client, QObject* object) {
  const int handle = client.bridge->HandleOf(object);
  auto it = client.paths.find(handle);
  if (it == client.paths.end()) {
    const quint64 number = m_nextPath++;
    it = client.paths.emplace(handle, number).first;
    m_exported[number] = Exported{name, handle};
  }
  return Text(kAutomationObjectsPath) + QString::number(it->second);
}

const CDBusAutomation::Exported* CDBusAutomation::Find(const QString& caller, const QString& path) const {
  const QString prefix = Text(kAutomationObjectsPath);
  if (!path.startsWith(prefix)) return nullptr;
  bool ok = false;
  const quint64 number = path.mid(prefix.size()).toULongLong(&ok);
  const auto it = ok ? m_exported.find(number) : m_exported.end();
  if (it == m_exported.end() || it->second.client != caller) return nullptr;
  return &it->second;
}

QObject* CDBusAutomation::CreateObject(const QString& progId) {
  if (progId == QLatin1String(kApplicationClass)) {
    if (!m_application) m_application = new CApplicationObject(this);
    return m_application;
  }
  return autCreateObject(progId);
}

// --- values -----------------------------------------------------------------------------------

QJsonValue CDBusAutomation::ToBridge(const QString& caller, const QVariant& value) const {
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<QDBusVariant>()) return ToBridge(caller, value.value<QDBusVariant>().variant());
  if (type == QMetaType::fromType<QDBusObjectPath>()) {
    // Another client's object, or one released, is nothing to the caller.
    const Exported* exported = Find(caller, value.value<QDBusObjectPath>().path());
    return exported ? QJsonValue(QJsonObject{{"$o", exported->handle}}) : QJsonValue(QJsonValue::Null);
  }
  if (type == QMetaType::fromType<QDBusArgument>() || type.id() == QMetaType::QVariantList) {
    QJsonArray list;
    for (const QVariant& item : ListOf(value)) list.append(ToBridge(caller, item));
    return list;
  }
  switch (type.id()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::QString: return value.toString();
    case QMetaType::QStringList: return QJsonArray::fromStringList(value.toStringList());
    default: break;
  }
  bool number = false;
  const double numeric = value.toDouble(&number);
  return number ? QJsonValue(numeric) : QJsonValue(value.toString());
}

QVariant CDBusAutomation::ToBus(const QString& caller, Client& client, const QVariant& value) {
  const QVariant nothing = QVariant::fromValue(QDBusObjectPath(Text(kNothingPath)));
  if (!value.isValid()) return nothing;
  const QMetaType type = value.metaType();
  if (IsObjectType(type)) {
    QObject* object = *static_cast<QObject* const*>(value.constData());
    return object ? QVariant::fromValue(QDBusObjectPath(PathOf(caller, client, object))) : nothing;
  }
  switch (type.id()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::QString:
      return value;
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
      return value.toInt();
    case QMetaType::Long: return value.toLongLong();
    case QMetaType::ULong: return value.toULongLong();
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QStringList: case QMetaType::QVariantList: {
      QVariantList list;
      for (const QVariant& item : value.toList())
        list.append(QVariant::fromValue(QDBusVariant(ToBus(caller, client, item))));
      return list;
    }
    default: break;
  }
  return value.canConvert<QString>() ? QVariant(value.toString()) : nothing;
}

// --- the calls --------------------------------------------------------------------------------

void CDBusAutomation::AnswerCreate(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.signature() != QLatin1String("s")) {
    ReplyError(message, connection, Text("org.freedesktop.DBus.Error.InvalidArgs"),
               QStringLiteral("CreateObject takes the class name"));
    return;
  }
  const QString progId = message.arguments().value(0).toString();
  QObject* object = CreateObject(progId);
  if (!object) {
    ReplyError(message, connection, Text(kAutomationUnknownClass), QStringLiteral("Invalid class string: ") + progId);
    return;
  }
  const QString caller = message.service();
  Client& client = ClientOf(caller);
  connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(PathOf(caller, client, object)))));
}

void CDBusAutomation::AnswerMember(const QDBusMessage& message, const QDBusConnection& connection) {
  const QString caller = message.service();
  const Exported* exported = Find(caller, message.path());
  if (!exported) {
    ReplyError(message, connection, Text("org.freedesktop.DBus.Error.UnknownObject"),
               QStringLiteral("No such object: ") + message.path());
    return;
  }
  const QString member = message.member();
  const QString signature = message.signature();
  const QVariantList in = message.arguments();
  int kind = -1;
  QJsonArray args;
  if (member == QLatin1String("Get") && signature == QLatin1String("s")) {
    kind = kGet;
  } else if (member == QLatin1String("Set") && signature == QLatin1String("sv")) {
    kind = kSet;
    args.append(ToBridge(caller, in.value(1)));
  } else if (member == QLatin1String("Call") && signature == QLatin1String("sav")) {
    kind = kCall;
    for (const QVariant& item : ListOf(in.value(1))) args.append(ToBridge(caller, item));
  } else if (member == QLatin1String("Release") && signature.isEmpty()) {
    kind = kRelease;
  }
  if (kind < 0) {
    ReplyError(message, connection, Text("org.freedesktop.DBus.Error.UnknownMethod"),
               QStringLiteral("No method %1(%2) in %3").arg(member, signature, Text(kAutomationObjectInterface)));
    return;
  }
  const int handle = exported->handle;
  Client& client = m_clients.at(caller);
  if (kind == kRelease) {
    QVariant ignored;
    QString error;
    client.bridge->Request(kRelease, handle, QString(), QJsonArray(), ignored, error);
    if (auto it = client.paths.find(handle); it != client.paths.end()) {
      m_exported.erase(it->second);
      client.paths.erase(it);
    }
    connection.send(message.createReply());
    return;
  }
  QVariant value;
  QString error;
  // The member may run a modal dialog, where further calls arrive and the
  // client may leave: it stays until its calls have ended.
  ++client.calls;
  const bool done = client.bridge->Request(kind, handle, in.value(0).toString(), args, value, error);
  --client.calls;
  if (!done) {
    ReplyError(message, connection, Text(kAutomationScriptError), error);
  } else if (kind == kSet) {
    connection.send(message.createReply());
  } else {
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(ToBus(caller, client, value)))));
  }
  if (client.gone && client.calls == 0) DropClient(caller);
}

bool CDBusAutomation::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  // The bus's thread waits while this runs: the call is answered from the
  // event loop instead, where a member may show a modal dialog or the
  // program may call the bus itself.
  QMetaObject::invokeMethod(
      this, [this, message, connection] { Dispatch(message, connection); }, Qt::QueuedConnection);
  return true;
}

void CDBusAutomation::Dispatch(const QDBusMessage& message, const QDBusConnection& connection) {
  const QString path = message.path();
  const QString interface = message.interface();
  if (interface == QLatin1String(kIntrospectable) && message.member() == QLatin1String("Introspect")) {
    connection.send(message.createReply(Text(kIntrospectHeader) + "<node>\n" + introspect(path) + "</node>\n"));
  } else if (path == QLatin1String(kAutomationObjectPath)) {
    if (message.member() == QLatin1String("CreateObject") &&
        (interface.isEmpty() || interface == QLatin1String(kAutomationInterface))) {
      AnswerCreate(message, connection);
    } else {
      ReplyError(message, connection, Text("org.freedesktop.DBus.Error.UnknownMethod"),
                 QStringLiteral("No method %1 at %2").arg(message.member(), path));
    }
  } else if (!interface.isEmpty() && interface != QLatin1String(kAutomationObjectInterface)) {
    ReplyError(message, connection, Text("org.freedesktop.DBus.Error.UnknownInterface"),
               QStringLiteral("No interface %1 at %2").arg(interface, path));
  } else {
    AnswerMember(message, connection);
  }
}

QString CDBusAutomation::introspect(const QString& path) const {
  const QString introspectable = QStringLiteral(
      "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
      "    <method name=\"Introspect\"><arg name=\"xml\" type=\"s\" direction=\"out\"/></method>\n"
      "  </interface>\n");
  if (path == QLatin1String(kAutomationObjectPath)) {
    return introspectable + QStringLiteral(
        "  <interface name=\"%1\">\n"
        "    <method name=\"CreateObject\">\n"
        "      <arg name=\"progId\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"object\" type=\"o\" direction=\"out\"/>\n"
        "    </method>\n"
        "  </interface>\n"
        "  <node name=\"objects\"/>\n").arg(Text(kAutomationInterface));
  }
  if (!path.startsWith(Text(kAutomationObjectsPath))) return introspectable;
  return introspectable + QStringLiteral(
      "  <interface name=\"%1\">\n"
      "    <method name=\"Get\">\n"
      "      <arg name=\"member\" type=\"s\" direction=\"in\"/>\n"
      "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
      "    </method>\n"
      "    <method name=\"Set\">\n"
      "      <arg name=\"member\" type=\"s\" direction=\"in\"/>\n"
      "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
      "    </method>\n"
      "    <method name=\"Call\">\n"
      "      <arg name=\"member\" type=\"s\" direction=\"in\"/>\n"
      "      <arg name=\"arguments\" type=\"av\" direction=\"in\"/>\n"
      "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
      "    </method>\n"
      "    <method name=\"Release\"/>\n"
      "  </interface>\n").arg(Text(kAutomationObjectInterface));
}

// --- installation -----------------------------------------------------------------------------

void autInstallDBusAutomation() {
  fwSetAutomationServerMaker([] { return std::make_unique<CDBusAutomation>(); });
}

void autRemoveDBusAutomation() { fwSetAutomationServerMaker({}); }
