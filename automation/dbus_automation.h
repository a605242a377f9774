// Other programs drive the running program over the D-Bus session bus:
// the first instance takes the name org.trellic.Quillon and serves
//
//   /org/trellic/Quillon            org.trellic.Quillon.Automation
//     CreateObject(s progId) -> o   "Fvar.Application" (one per program),
//                                   "Fvar.CommandObject", "FvarTNG.FormObject",
//                                   "Textbase.TextbaseRecordset"; another
//                                   name: org.trellic.Quillon.Error.UnknownClass
//   /org/trellic/Quillon/objects/<n>  org.trellic.Quillon.Object
//     Get(s member) -> v, Set(s member, v value),
//     Call(s member, av arguments) -> v, Release()
//   and org.trellic.Quillon.Members.<class>: the object's own methods with
//   their types, called directly, and its properties through
//   org.freedesktop.DBus.Properties (Get, Set; GetAll answers none, as
//   reading a property may change the object's Errors)
//
// Members are dispatched by the script bridge's code (script_bridge.h), so
// another program sees what pages and scripts see: a default member, a
// method read as a property (called without arguments), a failure as the
// error org.trellic.Quillon.Error.Script with the script's text, a
// failure the object model only records (a recordset's Errors, an object
// answered as nothing) as org.trellic.Quillon.Error.Failed with its
// description, a string argument beyond kLongestArgument characters as
// org.trellic.Quillon.Error.TooLong. Objects
// travel as object paths both ways; nothing (no value of a property or a
// method that has one) travels as the path "/", while a method without a
// result answers nothing at all. A read-only property refuses a value
// (org.freedesktop.DBus.Error.PropertyReadOnly).
//
// The objects handed out are the user's, not the connection's: each call
// of a shell tool (gdbus, busctl) is a connection of its own, and a script
// of such calls uses at the next call the path an earlier one was given.
// Every connection of the user who runs the program reaches the same
// objects and introspects their members; a connection of another user is
// refused (org.freedesktop.DBus.Error.AccessDenied). An object goes when it
// is released, when the user made no call for the idle time (kIdleTime),
// or, for a recordset on a document's textbase, once that textbase closed:
// a client that crashed keeps nothing alive for long.
//
// The bus's thread hands each call over and goes on; the call is answered
// from the user-interface thread's event loop, in the order the client
// sent them. A member may show a modal dialog meanwhile (other calls are
// answered inside it), and a client that leaves during one keeps its
// objects until it has ended. A call whose member opens a modal dialog is
// answered as the dialog comes up (org.trellic.Quillon.Error.DialogOpen),
// so that its caller does not wait for a user who may not be there. A
// call that arrives while a modal dialog is already up opens nothing over
// it: a dialog (or posted command) it would open is refused, and it is
// answered the same way.
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QJsonValue>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <map>
#include <memory>

#include "app/automation_server.h"

class CScriptBridge;

inline constexpr char kAutomationObjectsPath[] = "/org/trellic/Quillon/objects/";
inline constexpr char kAutomationObjectInterface[] = "org.trellic.Quillon.Object";
inline constexpr char kAutomationUnknownClass[] = "org.trellic.Quillon.Error.UnknownClass";
inline constexpr char kAutomationScriptError[] = "org.trellic.Quillon.Error.Script";
// A failure the object model keeps for scripts to read (a recordset's
// Errors, an answer of nothing), answered to a program as an error.
inline constexpr char kAutomationFailed[] = "org.trellic.Quillon.Error.Failed";
// A string argument longer than kLongestArgument characters.
inline constexpr char kAutomationTooLong[] = "org.trellic.Quillon.Error.TooLong";
// The call opened a modal dialog: answered as it came up.
inline constexpr char kAutomationDialogOpen[] = "org.trellic.Quillon.Error.DialogOpen";
// The interface of an object's own members (its class's name follows).
inline constexpr char kAutomationMembersInterface[] = "org.trellic.Quillon.Members.";
// The most characters a string argument of another program may have: a
// field's text fits many times over, while a caller cannot make the
// program hold or lay out text without end.
inline constexpr int kLongestArgument = 4 * 1024 * 1024;
// How long a user's objects are kept without a call of that user: long
// enough for a script between its calls, short enough that what a crashed
// client held does not stay.
inline constexpr std::chrono::milliseconds kIdleTime = std::chrono::minutes(5);

class CDBusAutomation : public QDBusVirtualObject, public CAutomationServer {
 public:
  CDBusAutomation();
  // Releases what clients still hold and leaves the bus.
  ~CDBusAutomation() override;

  // A connection of its own to the session bus of DBUS_SESSION_BUS_ADDRESS
  // (the bus's default when unset).
  bool Connect() override;
  void RegisterClasses() override;
  // Takes the name without queueing for it; an instance that cannot have it
  // leaves the bus, so that nothing reaches it.
  bool ClaimName() override;
  bool Serving() const override { return m_serving; }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  // The number of users with objects (the tests watch them go).
  size_t ClientCount() const { return m_clients.size(); }
  // The idle time after which a user's objects go (the tests shorten it).
  void SetIdleTime(std::chrono::milliseconds idle) { m_idleTime = idle; }

 private:
  // A user's objects, whichever connection of the user asks.
  struct Client {
    std::unique_ptr<CScriptBridge> bridge;
    std::map<int, quint64> paths;  // the bridge's handle -> the path's number
    int calls = 0;                 // its calls running (a member may wait in a modal dialog)
    std::unique_ptr<QTimer> idle;  // runs from the end of its last call
  };
  struct Exported {
    uint user = 0;  // the user id of the connections that reach it
    int handle = 0;
  };

  QDBusConnection Bus() const;
  void Disconnect();
  // The user id of a connection, asked of the bus once; false when the bus
  // cannot tell.
  bool UserOf(const QString& connection, uint& user);
  Client& ClientOf(uint user);
  // The user's path of an object, made at its first passage.
  QString PathOf(uint user, Client& client, QObject* object);
  // What a path names for the user: null when it is no object of the user's.
  const Exported* Find(uint user, const QString& path) const;
  // Forgets the user's paths of objects gone, and releases the recordsets
  // whose document closed its textbase.
  void Sweep(Client& client);
  void DropClient(uint user);
  // The idle time runs again from now (not while a call runs).
  void Rearm(uint user, Client& client);
  QObject* CreateObject(const QString& progId);

  void Dispatch(const QDBusMessage& message, const QDBusConnection& connection);
  void AnswerCreate(const QDBusMessage& message, const QDBusConnection& connection, uint user);
  void AnswerMember(const QDBusMessage& message, const QDBusConnection& connection, uint user);
  // A member request of an object the caller holds, answered: kind and
  // arguments as the bridge takes them; `typed` answers the value as the
  // member's own type rather than as a variant.
  void AnswerRequest(const QDBusMessage& message, const QDBusConnection& connection, uint user, int kind,
                     int handle, const QString& member, const QJsonArray& args, bool typed);
  // The object a path names, for any caller (introspection); null when none.
  QObject* ObjectAt(const QString& path) const;
  // Values between the bus's types and the bridge's.
  QJsonValue ToBridge(uint user, const QVariant& value) const;
  QVariant ToBus(uint user, Client& client, const QVariant& value);

  QString m_connectionName;
  bool m_connected = false;
  bool m_registered = false;
  bool m_serving = false;
  QDBusServiceWatcher m_watcher;
  std::map<uint, Client> m_clients;      // by user id
  std::map<QString, uint> m_users;       // a connection's unique name -> its user id
  std::chrono::milliseconds m_idleTime = kIdleTime;
  std::map<quint64, Exported> m_exported;
  quint64 m_nextPath = 1;
  QObject* m_application = nullptr;  // "Fvar.Application", the program's one, made when first asked for
};

// Gives the application the bus server as its automation server.
void autInstallDBusAutomation();
void autRemoveDBusAutomation();
