// dbus_client: another program driving quillon over the session bus of
// DBUS_SESSION_BUS_ADDRESS, as the automation tests run it. It reads one
// request a line on standard input and writes one answer a line:
//
//   {"op":"create","class":"Fvar.Application"}               -> {"v":{"$p":"/org/..."}}
//   {"op":"get","o":"/org/...","m":"applicationVersion"}     -> {"v":"16.00"}
//   {"op":"set","o":"/org/...","m":"Value","v":"Pear"}       -> {"v":null}
//   {"op":"call","o":"/org/...","m":"Open","a":["find ..."]} -> {"v":...}
//   {"op":"release","o":"/org/..."}                          -> {"v":null}
//   {"op":"member","o":"/org/...","i":"org...Members.X","m":"Open","a":[...]}
//                                      a member called on the object's own
//                                      interface, the arguments as themselves
//   {"op":"property","o":"/org/...","m":"RecordCount"}      -> its value
//                                      (org.freedesktop.DBus.Properties.Get)
//
// An object path travels as {"$p": path}; a whole number is sent as a
// 32-bit integer, another as a double. A failure answers
// {"e": error name, "m": its text}. The calls go to the well-known name,
// so a call with no instance running is answered by the bus.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <iostream>
#include <string>

namespace {

constexpr char kService[] = "org.trellic.Quillon";
constexpr char kRoot[] = "/org/trellic/Quillon";
constexpr char kAutomation[] = "org.trellic.Quillon.Automation";
constexpr char kObject[] = "org.trellic.Quillon.Object";

QVariant ToBus(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::Double: {
      const double number = value.toDouble();
      if (std::floor(number) == number && std::fabs(number) < 2147483648.0) return static_cast<int>(number);
      return number;
    }
    case QJsonValue::String: return value.toString();
    case QJsonValue::Object:
      if (value.toObject().contains("$p")) return QVariant::fromValue(QDBusObjectPath(value.toObject()["$p"].toString()));
      break;
    default: break;
  }
  return QVariant::fromValue(QDBusObjectPath("/"));
}

QJsonValue FromBus(const QVariant& value) {
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<QDBusVariant>()) return FromBus(value.value<QDBusVariant>().variant());
  if (type == QMetaType::fromType<QDBusObjectPath>()) {
    const QString path = value.value<QDBusObjectPath>().path();
    return path == "/" ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonObject{{"$p", path}});
  }
  if (type == QMetaType::fromType<QDBusArgument>()) {
    QVariantList list;
    value.value<QDBusArgument>() >> list;
    QJsonArray array;
    for (const QVariant& item : list) array.append(FromBus(item));
    return array;
  }
  switch (type.id()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::QString: return value.toString();
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Short: case QMetaType::UShort: case QMetaType::UChar:
      return value.toDouble();
    default: return value.toString();
  }
}

QJsonObject Answer(QDBusConnection& bus, const QJsonObject& request) {
  const QString op = request["op"].toString();
  QDBusMessage call;
  if (op == "create") {
    call = QDBusMessage::createMethodCall(kService, kRoot, kAutomation, "CreateObject");
    call << request["class"].toString();
  } else {
    const QString path = request["o"].toString();
    if (op == "get") {
      call = QDBusMessage::createMethodCall(kService, path, kObject, "Get");
      call << request["m"].toString();
    } else if (op == "set") {
      call = QDBusMessage::createMethodCall(kService, path, kObject, "Set");
      call << request["m"].toString() << QVariant::fromValue(QDBusVariant(ToBus(request["v"])));
    } else if (op == "call") {
      call = QDBusMessage::createMethodCall(kService, path, kObject, "Call");
      QVariantList args;
      for (const QJsonValue& arg : request["a"].toArray()) args.append(QVariant::fromValue(QDBusVariant(ToBus(arg))));
      call << request["m"].toString() << QVariant::fromValue(args);
    } else if (op == "member") {
      call = QDBusMessage::createMethodCall(kService, path, request["i"].toString(), request["m"].toString());
      for (const QJsonValue& arg : request["a"].toArray()) call << ToBus(arg);
    } else if (op == "property") {
      call = QDBusMessage::createMethodCall(kService, path, "org.freedesktop.DBus.Properties", "Get");
      call << QString() << request["m"].toString();
    } else if (op == "release") {
      call = QDBusMessage::createMethodCall(kService, path, kObject, "Release");
    } else {
      return QJsonObject{{"e", "client.UnknownRequest"}, {"m", op}};
    }
  }
  const QDBusMessage reply = bus.call(call, QDBus::Block, 20000);
  if (reply.type() == QDBusMessage::ErrorMessage) return QJsonObject{{"e", reply.errorName()}, {"m", reply.errorMessage()}};
  const QVariantList values = reply.arguments();
  return QJsonObject{{"v", values.isEmpty() ? QJsonValue(QJsonValue::Null) : FromBus(values.first())}};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::cerr << "dbus_client: no session bus: " << bus.lastError().message().toStdString() << "\n";
    return 2;
  }
  // The first line says the client is on the bus, with its name.
  std::cout << QJsonDocument(QJsonObject{{"name", bus.baseService()}}).toJson(QJsonDocument::Compact).toStdString()
            << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    std::cout << QJsonDocument(Answer(bus, request)).toJson(QJsonDocument::Compact).toStdString() << std::endl;
  }
  return 0;
}
