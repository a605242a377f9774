// The automation server on the session bus: the creatable classes, the
// objects handed out, their members through the script bridge.
#include "automation/dbus_automation.h"

#include <QApplication>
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
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

#include <algorithm>
#include <vector>
#include <memory>
#include <optional>

#include "app/app_context.h"
#include "automation/application_object.h"
#include "automation/external_object.h"
#include "automation/recordset.h"
#include "automation/script_bridge.h"
#include "automation/store_objects.h"
#include "engine/ctx.h"
#include "engine/strings.h"
#include "platform/framework/modal_refusal.h"

namespace {

constexpr char kApplicationClass[] = "Fvar.Application";
constexpr char kNothingPath[] = "/";
constexpr char kIntrospectable[] = "org.freedesktop.DBus.Introspectable";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr uint16_t IDS_ARGUMENT_TOO_LONG = 63083;  // "An argument of %d characters is longer than ..."
constexpr uint16_t IDS_DIALOG_OPEN = 63084;        // "A dialog is open in the program: ..."
constexpr uint16_t IDS_DIALOG_REFUSED = 63702;     // "A dialog is open in the program: the call would open another ..."
constexpr uint16_t IDS_OTHER_USER = 63340;         // "The program serves only the user who runs it."
constexpr uint16_t IDS_READ_ONLY_PROPERTY = 63341; // "The property %s is read-only."
constexpr uint16_t IDS_ARGUMENT_COUNT = 63350;     // member, what it takes, the number given
constexpr uint16_t IDS_ARGUMENT_TYPES = 63351;     // member, what it takes, the signature given
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
// How often a call that runs a nested event loop looks for a modal dialog
// of its own (the caller is answered within a second of it).
constexpr int kDialogWatchMs = 100;
constexpr char kIntrospectHeader[] =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n";

// The bridge's request kinds.
enum { kGet = 0, kSet = 1, kCall = 2, kRelease = 4 };

bool IsObjectType(QMetaType type) { return type.flags() & QMetaType::PointerToQObject; }

QString Text(const char* text) { return QString::fromLatin1(text); }

// The longest error text a caller is sent: whatever a text repeats of
// what the caller gave, it comes back readable.
constexpr int kLongestErrorText = 4 * kEchoedChars;

void ReplyError(const QDBusMessage& message, const QDBusConnection& connection, const QString& name,
                const QString& text) {
  connection.send(message.createErrorReply(name, autEchoed(text, kLongestErrorText)));
}

template <typename... A>
QString LoadText(uint16_t id, const A&... args) {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, id, args...);
  return QString::fromStdString(text);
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

// The length of the longest string among the arguments, in characters,
// inside variants and lists too.
qsizetype LongestString(const QVariant& value) {
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<QDBusVariant>()) return LongestString(value.value<QDBusVariant>().variant());
  if (type.id() == QMetaType::QString) return value.toString().size();
  qsizetype longest = 0;
  if (type == QMetaType::fromType<QDBusArgument>() || type.id() == QMetaType::QVariantList ||
      type.id() == QMetaType::QStringList) {
    const QVariantList list = type.id() == QMetaType::QStringList ? value.toList() : ListOf(value);
    for (const QVariant& item : list) longest = std::max(longest, LongestString(item));
  }
  return longest;
}

// The bus's type of a value of the member's type ("v" for any other).
QString BusType(QMetaType type) {
  if (IsObjectType(type)) return QStringLiteral("o");
  switch (type.id()) {
    case QMetaType::Bool: return QStringLiteral("b");
    case QMetaType::Int: case QMetaType::Long: return QStringLiteral("i");
    case QMetaType::UInt: case QMetaType::ULong: return QStringLiteral("u");
    case QMetaType::Short: return QStringLiteral("n");
    case QMetaType::UShort: return QStringLiteral("q");
    case QMetaType::UChar: return QStringLiteral("y");
    case QMetaType::LongLong: return QStringLiteral("x");
    case QMetaType::ULongLong: return QStringLiteral("t");
    case QMetaType::Double: case QMetaType::Float: return QStringLiteral("d");
    case QMetaType::QString: return QStringLiteral("s");
    case QMetaType::QStringList: case QMetaType::QVariantList: return QStringLiteral("av");
    default: return QStringLiteral("v");
  }
}

// A value as the member's own type travels: an object as its path, a
// number or a text as itself, anything else (and any value of "v") in a
// variant.
QVariant Typed(const QVariant& value, QMetaType type) {
  const QString bus = BusType(type);
  if (bus == QLatin1String("v")) return QVariant::fromValue(QDBusVariant(value));
  QVariant converted = value;
  if (bus != QLatin1String("o") && bus != QLatin1String("av") && converted.metaType() != type) converted.convert(type);
  return converted;
}

// The script's name of a member: "alias:<name>" names one C++ cannot carry.
QByteArray ScriptName(const QMetaObject* meta, const QByteArray& name) {
  for (int i = 0; i < meta->classInfoCount(); ++i) {
    const QByteArray key = meta->classInfo(i).name();
    if (key.startsWith("alias:") && name == meta->classInfo(i).value()) return key.mid(6);
  }
  return name;
}

QString MembersInterface(const QMetaObject* meta) {
  return Text(kAutomationMembersInterface) + QString::fromLatin1(meta->className());
}

QString Escaped(const QByteArray& name) { return QString::fromLatin1(name).toHtmlEscaped(); }

// The object's own methods (one of each name: the one with the most
// parameters) and properties, as introspection data.
QString MembersXml(const QMetaObject* meta) {
  QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(MembersInterface(meta));
  std::map<QByteArray, QMetaMethod> methods;
  for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.methodType() != QMetaMethod::Method || method.access() != QMetaMethod::Public) continue;
    auto [it, added] = methods.emplace(method.name(), method);
    if (!added && method.parameterCount() > it->second.parameterCount()) it->second = method;
  }
  for (const auto& [name, method] : methods) {
    xml += QStringLiteral("    <method name=\"%1\">\n").arg(Escaped(ScriptName(meta, name)));
    const QList<QByteArray> names = method.parameterNames();
    for (int p = 0; p < method.parameterCount(); ++p) {
      const QByteArray given = names.value(p);
      xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n")
                 .arg(given.isEmpty() ? QStringLiteral("arg%1").arg(p) : Escaped(given),
                      BusType(method.parameterMetaType(p)));
    }
    if (method.returnMetaType().id() != QMetaType::Void)
      xml += QStringLiteral("      <arg name=\"value\" type=\"%1\" direction=\"out\"/>\n")
                 .arg(BusType(method.returnMetaType()));
    xml += QStringLiteral("    </method>\n");
  }
  for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
               .arg(Escaped(ScriptName(meta, property.name())), BusType(property.metaType()),
                    property.isWritable() ? QStringLiteral("readwrite") : QStringLiteral("read"));
  }
  return xml + QStringLiteral("  </interface>\n");
}

// The member's type of a property or method, for a typed answer; an
// invalid type when the class has no such member.
QMetaType MemberType(const QMetaObject* meta, const QString& member, bool property) {
  QByteArray name = member.toUtf8();
  const int alias = meta->indexOfClassInfo(("alias:" + name).constData());
  if (alias >= 0) name = meta->classInfo(alias).value();
  if (property) {
    const int index = meta->indexOfProperty(name.constData());
    return index >= 0 ? meta->property(index).metaType() : QMetaType();
  }
  QMetaType type;
  int most = -1;
  for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.methodType() == QMetaMethod::Method && method.name() == name && method.parameterCount() > most) {
      most = method.parameterCount();
      type = method.returnMetaType();
    }
  }
  return type;
}

// The member's own methods, by its script name (one per parameter count:
// a C++ default argument gives a method for each count).
std::vector<QMetaMethod> Overloads(const QMetaObject* meta, const QString& member) {
  QByteArray name = member.toUtf8();
  const int alias = meta->indexOfClassInfo(("alias:" + name).constData());
  if (alias >= 0) name = meta->classInfo(alias).value();
  std::vector<QMetaMethod> methods;
  for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.methodType() == QMetaMethod::Method && method.access() == QMetaMethod::Public &&
        method.name() == name)
      methods.push_back(method);
  }
  std::sort(methods.begin(), methods.end(),
            [](const QMetaMethod& a, const QMetaMethod& b) { return a.parameterCount() < b.parameterCount(); });
  return methods;
}

// The bus's signature of a method's parameters.
QString Signature(const QMetaMethod& method) {
  QString signature;
  for (int p = 0; p < method.parameterCount(); ++p) signature += BusType(method.parameterMetaType(p));
  return signature;
}

// What a method takes, as a caller reads it: "(s name, s path, s password)".
QString Takes(const std::vector<QMetaMethod>& methods) {
  QStringList forms;
  for (const QMetaMethod& method : methods) {
    QStringList parameters;
    const QList<QByteArray> names = method.parameterNames();
    for (int p = 0; p < method.parameterCount(); ++p)
      parameters << BusType(method.parameterMetaType(p)) + u' ' + QString::fromLatin1(names.value(p));
    forms << u'(' + parameters.join(QStringLiteral(", ")) + u')';
  }
  forms.removeDuplicates();
  return forms.join(QStringLiteral(" or "));
}

// Why a call's arguments fit none of the member's methods; empty when one
// takes them, or when the member is no method (the bridge answers that: a
// property named is read). The members' own interface also checks the
// types against the method's signature, which introspection gave the
// caller; a call through Call has its values converted as a script's are.
QString ArgumentsRefused(const QMetaObject* meta, const QString& member, int count, const QString* signature) {
  const std::vector<QMetaMethod> methods = Overloads(meta, member);
  if (methods.empty()) return QString();
  const auto fits = std::find_if(methods.begin(), methods.end(),
                                 [count](const QMetaMethod& method) { return method.parameterCount() == count; });
  if (fits == methods.end())
    return LoadText(IDS_ARGUMENT_COUNT, member.toStdString(), Takes(methods).toStdString(), count);
  if (signature && *signature != Signature(*fits))
    return LoadText(IDS_ARGUMENT_TYPES, member.toStdString(), Takes(methods).toStdString(), signature->toStdString());
  return QString();
}

// A property of the class that takes no value (the constants that ignore a
// value written take it).
bool ReadOnly(const QMetaObject* meta, const QString& member) {
  QByteArray name = member.toUtf8();
  const int alias = meta->indexOfClassInfo(("alias:" + name).constData());
  if (alias >= 0) name = meta->classInfo(alias).value();
  const int index = meta->indexOfProperty(name.constData());
  return index >= 0 && !meta->property(index).isWritable();
}

}  // namespace

CDBusAutomation::CDBusAutomation() {
  m_connectionName = QStringLiteral("quillon-automation-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
  m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                   [this](const QString& name) {
                     // What it held stays the user's.
                     m_users.erase(name);
                     m_watcher.removeWatchedService(name);
                   });
}

CDBusAutomation::~CDBusAutomation() {
  // What users hold goes first: their recordsets close their textbases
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

bool CDBusAutomation::UserOf(const QString& connection, uint& user) {
  if (const auto it = m_users.find(connection); it != m_users.end()) {
    user = it->second;
    return true;
  }
  QDBusConnectionInterface* bus = Bus().interface();
  if (!bus) return false;
  const QDBusReply<uint> reply = bus->serviceUid(connection);
  if (!reply.isValid()) return false;
  user = reply.value();
  m_users[connection] = user;
  m_watcher.addWatchedService(connection);
  return true;
}

CDBusAutomation::Client& CDBusAutomation::ClientOf(uint user) {
  auto it = m_clients.find(user);
  if (it != m_clients.end()) return it->second;
  Client& client = m_clients[user];
  client.bridge = std::make_unique<CScriptBridge>();
  client.idle = std::make_unique<QTimer>();
  client.idle->setSingleShot(true);
  QObject::connect(client.idle.get(), &QTimer::timeout, this, [this, user] {
    const auto found = m_clients.find(user);
    if (found != m_clients.end() && found->second.calls == 0) DropClient(user);
  });
  Rearm(user, client);
  return client;
}

void CDBusAutomation::Rearm(uint, Client& client) {
  if (client.calls == 0) client.idle->start(m_idleTime);
}

void CDBusAutomation::Sweep(Client& client) {
  for (auto it = client.paths.begin(); it != client.paths.end();) {
    QObject* object = client.bridge->ObjectOf(it->first);
    const auto* recordset = qobject_cast<CTextbaseRecordset*>(object);
    if (object && !(recordset && recordset->TextbaseClosed())) {
      ++it;
      continue;
    }
    if (object) {
      QVariant ignored;
      QString error;
      client.bridge->Request(kRelease, it->first, QString(), QJsonArray(), ignored, error);
    }
    m_exported.erase(it->second);
    it = client.paths.erase(it);
  }
}

void CDBusAutomation::DropClient(uint user) {
  auto it = m_clients.find(user);
  if (it == m_clients.end() || it->second.calls > 0) return;
  for (const auto& [handle, number] : it->second.paths) m_exported.erase(number);
  // Its bridge deletes what the user owned (and their locks go with them);
  // its timer, whose signal may be running this, goes once it has ended.
  Client gone = std::move(it->second);
  m_clients.erase(it);
  if (gone.idle) gone.idle.release()->deleteLater();
}

QString CDBusAutomation::PathOf(uint user, Client& client, QObject* object) {
  const int handle = client.bridge->HandleOf(object);
  auto it = client.paths.find(handle);
  if (it == client.paths.end()) {
    const quint64 number = m_nextPath++;
    it = client.paths.emplace(handle, number).first;
    m_exported[number] = Exported{user, handle};
  }
  return Text(kAutomationObjectsPath) + QString::number(it->second);
}

const CDBusAutomation::Exported* CDBusAutomation::Find(uint user, const QString& path) const {
  const QString prefix = Text(kAutomationObjectsPath);
  if (!path.startsWith(prefix)) return nullptr;
  bool ok = false;
  const quint64 number = path.mid(prefix.size()).toULongLong(&ok);
  const auto it = ok ? m_exported.find(number) : m_exported.end();
  if (it == m_exported.end() || it->second.user != user) return nullptr;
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

QJsonValue CDBusAutomation::ToBridge(uint user, const QVariant& value) const {
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<QDBusVariant>()) return ToBridge(user, value.value<QDBusVariant>().variant());
  if (type == QMetaType::fromType<QDBusObjectPath>()) {
    // Another user's object, or one released, is nothing to the caller.
    const Exported* exported = Find(user, value.value<QDBusObjectPath>().path());
    return exported ? QJsonValue(QJsonObject{{"$o", exported->handle}}) : QJsonValue(QJsonValue::Null);
  }
  if (type == QMetaType::fromType<QDBusArgument>() || type.id() == QMetaType::QVariantList) {
    QJsonArray list;
    for (const QVariant& item : ListOf(value)) list.append(ToBridge(user, item));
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

QVariant CDBusAutomation::ToBus(uint user, Client& client, const QVariant& value) {
  const QVariant nothing = QVariant::fromValue(QDBusObjectPath(Text(kNothingPath)));
  if (!value.isValid()) return nothing;
  const QMetaType type = value.metaType();
  if (IsObjectType(type)) {
    QObject* object = *static_cast<QObject* const*>(value.constData());
    return object ? QVariant::fromValue(QDBusObjectPath(PathOf(user, client, object))) : nothing;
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
        list.append(QVariant::fromValue(QDBusVariant(ToBus(user, client, item))));
      return list;
    }
    default: break;
  }
  return value.canConvert<QString>() ? QVariant(value.toString()) : nothing;
}

// --- the calls --------------------------------------------------------------------------------

void CDBusAutomation::AnswerCreate(const QDBusMessage& message, const QDBusConnection& connection, uint user) {
  if (message.signature() != QLatin1String("s")) {
    ReplyError(message, connection, Text("org.freedesktop.DBus.Error.InvalidArgs"),
               QStringLiteral("CreateObject takes the class name"));
    return;
  }
  const QString progId = message.arguments().value(0).toString();
  QObject* object = CreateObject(progId);
  if (!object) {
    ReplyError(message, connection, Text(kAutomationUnknownClass),
               QStringLiteral("Invalid class string: ") + autEchoed(progId));
    return;
  }
  Client& client = ClientOf(user);
  connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(PathOf(user, client, object)))));
  Rearm(user, client);
}

void CDBusAutomation::AnswerMember(const QDBusMessage& message, const QDBusConnection& connection, uint user) {
  if (message.interface() == QLatin1String(kProperties) && message.member() == QLatin1String("GetAll")) {
    // What introspection tools ask of any object they list: no values, as
    // reading one may change the object's Errors.
    connection.send(message.createReply(QVariant::fromValue(QVariantMap())));
    return;
  }
  if (const auto found = m_clients.find(user); found != m_clients.end()) Sweep(found->second);
  const Exported* exported = Find(user, message.path());
  if (!exported) {
    ReplyError(message, connection, Text("org.freedesktop.DBus.Error.UnknownObject"),
               QStringLiteral("No such object: ") + autEchoed(message.path()));
    return;
  }
  const int handle = exported->handle;
  Client& client = m_clients.at(user);
  const QString member = message.member();
  const QString signature = message.signature();
  const QString interface = message.interface();
  const QVariantList in = message.arguments();
  auto args = [&](const QVariantList& values) {
    QJsonArray list;
    for (const QVariant& item : values) list.append(ToBridge(user, item));
    return list;
  };
  // A value for a read-only property is refused: a program is told, where
  // a script's assignment is ignored as it always was.
  auto set = [&](const QString& property, const QVariant& value) {
    const QObject* object = client.bridge->ObjectOf(handle);
    if (object && ReadOnly(object->metaObject(), property)) {
      ReplyError(message, connection, Text("org.freedesktop.DBus.Error.PropertyReadOnly"),
                 LoadText(IDS_READ_ONLY_PROPERTY, autEchoed(property).toStdString()));
      return;
    }
    AnswerRequest(message, connection, user, kSet, handle, property, args({value}), false);
  };
  // A call whose arguments fit none of the member's methods is refused
  // before it runs, naming what the member takes: a script may leave
  // arguments out, another program has said what it means to pass.
  const auto refused = [&](const QString& name, int count, const QString* types) {
    const QObject* object = client.bridge->ObjectOf(handle);
    const QString why = object ? ArgumentsRefused(object->metaObject(), name, count, types) : QString();
    if (!why.isEmpty()) ReplyError(message, connection, Text(kInvalidArgs), why);
    return !why.isEmpty();
  };
  // A method read as a property is called without arguments: one that
  // takes some is refused as such a call would be.
  const auto refusedRead = [&](const QString& name) {
    const QObject* object = client.bridge->ObjectOf(handle);
    return object && !MemberType(object->metaObject(), name, true).isValid() && refused(name, 0, nullptr);
  };
  if (interface == QLatin1String(kProperties)) {
    // The members' properties (the interface named is not checked: an
    // object has one).
    if (member == QLatin1String("Get") && signature == QLatin1String("ss")) {
      if (!refusedRead(in.value(1).toString()))
        AnswerRequest(message, connection, user, kGet, handle, in.value(1).toString(), QJsonArray(), false);
    } else if (member == QLatin1String("Set") && signature == QLatin1String("ssv")) {
      set(in.value(1).toString(), in.value(2));
    } else {
      ReplyError(message, connection, Text("org.freedesktop.DBus.Error.UnknownMethod"),
                 QStringLiteral("No method %1(%2) in %3").arg(member, signature, Text(kProperties)));
    }
    return;
  }
  if (interface.startsWith(QLatin1String(kAutomationMembersInterface))) {
    if (!refused(member, static_cast<int>(in.size()), &signature))
      AnswerRequest(message, connection, user, kCall, handle, member, args(in), true);
    return;
  }
  if (member == QLatin1String("Get") && signature == QLatin1String("s")) {
    if (!refusedRead(in.value(0).toString()))
      AnswerRequest(message, connection, user, kGet, handle, in.value(0).toString(), QJsonArray(), false);
  } else if (member == QLatin1String("Set") && signature == QLatin1String("sv")) {
    set(in.value(0).toString(), in.value(1));
  } else if (member == QLatin1String("Call") && signature == QLatin1String("sav")) {
    const QVariantList values = ListOf(in.value(1));
    if (!refused(in.value(0).toString(), static_cast<int>(values.size()), nullptr))
      AnswerRequest(message, connection, user, kCall, handle, in.value(0).toString(), args(values), false);
  } else if (member == QLatin1String("Release") && signature.isEmpty()) {
    QVariant ignored;
    QString error;
    client.bridge->Request(kRelease, handle, QString(), QJsonArray(), ignored, error);
    if (auto it = client.paths.find(handle); it != client.paths.end()) {
      m_exported.erase(it->second);
      client.paths.erase(it);
    }
    connection.send(message.createReply());
    Rearm(user, client);
  } else {
    ReplyError(message, connection, Text("org.freedesktop.DBus.Error.UnknownMethod"),
               QStringLiteral("No method %1(%2) in %3").arg(member, signature, Text(kAutomationObjectInterface)));
  }
}

void CDBusAutomation::AnswerRequest(const QDBusMessage& message, const QDBusConnection& connection, uint user,
                                    int kind, int handle, const QString& member, const QJsonArray& args, bool typed) {
  Client& client = m_clients.at(user);
  QObject* object = client.bridge->ObjectOf(handle);
  const QMetaType type = typed && object ? MemberType(object->metaObject(), member, false) : QMetaType();
  // A member that opens a modal dialog answers its caller as the dialog
  // comes up: the dialog waits for a user, who may not be there. The watch
  // runs only while the member runs an event loop of its own.
  auto answered = std::make_shared<bool>(false);
  QTimer watch;
  const QPointer<QWidget> modalBefore = QApplication::activeModalWidget();
  QObject::connect(&watch, &QTimer::timeout, [&watch, answered, modalBefore, message, connection] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == modalBefore) return;
    *answered = true;
    watch.stop();
    ReplyError(message, connection, Text(kAutomationDialogOpen), LoadText(IDS_DIALOG_OPEN));
  });
  watch.start(kDialogWatchMs);
  // A call that arrives while a modal dialog is up (the user's own, or one
  // an earlier call left to the user) opens nothing over it: a dialog it
  // would open is refused, and it is answered as one that opened a dialog.
  std::optional<platform::ModalRefusal> refusal;
  if (modalBefore) refusal.emplace();
  QVariant value;
  QString error;
  bool noted = false;
  bool arguments = false;
  // The member may run a modal dialog, where further calls arrive: the
  // user's objects stay until its calls have ended.
  ++client.calls;
  client.idle->stop();
  const CScriptCaller caller(CConsentAsker::Program());
  const bool done = client.bridge->Request(kind, handle, member, args, value, error, &noted, &arguments);
  --client.calls;
  watch.stop();
  const bool refused = refusal && refusal->refused();
  refusal.reset();
  if (*answered) {
    // Answered already.
  } else if (refused) {
    ReplyError(message, connection, Text(kAutomationDialogOpen), LoadText(IDS_DIALOG_REFUSED));
  } else if (!done) {
    ReplyError(message, connection,
               Text(arguments ? kInvalidArgs : noted ? kAutomationFailed : kAutomationScriptError), error);
  } else if (kind == kSet || (typed && type.id() == QMetaType::Void)) {
    connection.send(message.createReply());
  } else if (typed && type.isValid()) {
    connection.send(message.createReply(Typed(ToBus(user, client, value), type)));
  } else {
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(ToBus(user, client, value)))));
  }
  Rearm(user, client);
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
  // Only the user who runs the program reaches it: the objects act with
  // that user's rights and textbases.
  uint user = 0;
  if (!UserOf(message.service(), user) || user != static_cast<uint>(::getuid())) {
    ReplyError(message, connection, Text("org.freedesktop.DBus.Error.AccessDenied"), LoadText(IDS_OTHER_USER));
    return;
  }
  // No string beyond the bound reaches a member: a caller cannot make the
  // program hold or lay out text without end.
  qsizetype longest = 0;
  for (const QVariant& argument : message.arguments()) longest = std::max(longest, LongestString(argument));
  if (longest > kLongestArgument) {
    ReplyError(message, connection, Text(kAutomationTooLong),
               LoadText(IDS_ARGUMENT_TOO_LONG, static_cast<int>(longest), kLongestArgument));
    return;
  }
  if (interface == QLatin1String(kIntrospectable) && message.member() == QLatin1String("Introspect")) {
    if (const auto found = m_clients.find(user); found != m_clients.end()) Sweep(found->second);
    connection.send(message.createReply(Text(kIntrospectHeader) + "<node>\n" + introspect(path) + "</node>\n"));
  } else if (path == QLatin1String(kAutomationObjectPath)) {
    if (message.member() == QLatin1String("CreateObject") &&
        (interface.isEmpty() || interface == QLatin1String(kAutomationInterface))) {
      AnswerCreate(message, connection, user);
    } else {
      ReplyError(message, connection, Text("org.freedesktop.DBus.Error.UnknownMethod"),
                 QStringLiteral("No method %1 at %2").arg(message.member(), autEchoed(path)));
    }
  } else if (!interface.isEmpty() && interface != QLatin1String(kAutomationObjectInterface) &&
             interface != QLatin1String(kProperties) &&
             !interface.startsWith(QLatin1String(kAutomationMembersInterface))) {
    ReplyError(message, connection, Text("org.freedesktop.DBus.Error.UnknownInterface"),
               QStringLiteral("No interface %1 at %2").arg(interface, autEchoed(path)));
  } else {
    AnswerMember(message, connection, user);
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
  // The object's own members, for any connection of the user.
  const QObject* object = ObjectAt(path);
  const QString members = object ? MembersXml(object->metaObject()) +
                                       QStringLiteral(
                                           "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
                                           "    <method name=\"Get\"><arg name=\"interface\" type=\"s\" direction=\"in\"/>"
                                           "<arg name=\"name\" type=\"s\" direction=\"in\"/>"
                                           "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>\n"
                                           "    <method name=\"Set\"><arg name=\"interface\" type=\"s\" direction=\"in\"/>"
                                           "<arg name=\"name\" type=\"s\" direction=\"in\"/>"
                                           "<arg name=\"value\" type=\"v\" direction=\"in\"/></method>\n"
                                           "    <method name=\"GetAll\"><arg name=\"interface\" type=\"s\" direction=\"in\"/>"
                                           "<arg name=\"values\" type=\"a{sv}\" direction=\"out\"/></method>\n"
                                           "  </interface>\n")
                                 : QString();
  return introspectable + members + QStringLiteral(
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

QObject* CDBusAutomation::ObjectAt(const QString& path) const {
  const QString prefix = Text(kAutomationObjectsPath);
  bool ok = false;
  const quint64 number = path.mid(prefix.size()).toULongLong(&ok);
  const auto it = ok ? m_exported.find(number) : m_exported.end();
  if (it == m_exported.end()) return nullptr;
  const auto client = m_clients.find(it->second.user);
  return client == m_clients.end() ? nullptr : client->second.bridge->ObjectOf(it->second.handle);
}

// --- installation -----------------------------------------------------------------------------

void autInstallDBusAutomation() {
  fwSetAutomationServerMaker([] { return std::make_unique<CDBusAutomation>(); });
}

void autRemoveDBusAutomation() { fwSetAutomationServerMaker({}); }
