// The script bridge: handles, member dispatch by name, JSON values.
#include "automation/script_bridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "app/app_context.h"
#include "engine/strings.h"

namespace {

constexpr char kDefaultMember[] = "DefaultMember";
constexpr char kNoLongerThere[] = "The object is no longer there.";
constexpr uint16_t IDS_BAD_ARGUMENT = 63345;    // "Argument %d of %s: %s"
constexpr uint16_t IDS_TOO_MANY = 63346;        // "Too many arguments for %s (taken at most: %d, given: %d)."
constexpr uint16_t IDS_WRONG_TYPE = 63347;      // "expected %s, given %s"
constexpr size_t kReplacedKept = 16;  // replaced documents remembered, to answer them as lost

// The error a member raised while it ran (RaiseError); empty when none.
thread_local QString t_raised;
// The failure a member noted while it ran (NoteFailure); empty when none.
thread_local QString t_noted;

// The flag is set for a pointer to a class derived from QObject, so a value of such a type can be
// read as a QObject* in ObjectIn.
bool IsObjectType(QMetaType type) { return type.flags() & QMetaType::PointerToQObject; }

// Null stands both for a value that is no object and for an object pointer that is itself null;
// callers that must tell them apart look at the type or at isValid() as well. constData() is the
// address of the stored pointer, hence the second dereference.
QObject* ObjectIn(const QVariant& value) {
  if (!value.isValid() || !IsObjectType(value.metaType())) return nullptr;
  return *static_cast<QObject* const*>(value.constData());
}

// The members a script may reach: the object's own, not QObject's.
int FirstOwnMethod() { return QObject::staticMetaObject.methodCount(); }
// Indexes in a meta-object run on from the base class, so QObject's own count is the index of the
// first member a derived class adds.
int FirstOwnProperty() { return QObject::staticMetaObject.propertyCount(); }

// A name that belongs to QObject itself, such as objectName, is found at a lower index and comes
// back as -1, the same as an unknown name.
int PropertyIndex(const QMetaObject* meta, const QByteArray& name) {
  const int index = meta->indexOfProperty(name.constData());
  return index >= FirstOwnProperty() ? index : -1;
}

// Signals and slots have a methodType of their own and do not count, so a script sees only the
// Q_INVOKABLE methods.
bool HasMethod(const QMetaObject* meta, const QByteArray& name) {
  for (int i = FirstOwnMethod(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.methodType() == QMetaMethod::Method && method.name() == name) return true;
  }
  return false;
}

// The member's own name: the class information "alias:<name>" renames a
// member that cannot carry its script name in C++ (EOF is a macro).
QString Resolved(const QMetaObject* meta, const QString& member) {
  // For the script name "EOF" this looks up the class information "alias:EOF", whose value is the
  // C++ name to use; without such an entry the name stays as given.
  const int info = meta->indexOfClassInfo(("alias:" + member).toUtf8().constData());
  return info >= 0 ? QString::fromLatin1(meta->classInfo(info).value()) : member;
}

QString NoMember(const QString& member) {
  return QStringLiteral("Object doesn't support this property or method: ") + autEchoed(member);
}

// Empty when there is no engine context, so the callers that build a whole message test for that
// and put a plain sentence in its place.
template <typename... A>
QString LoadText(uint16_t id, const A&... args) {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, id, args...);
  return QString::fromStdString(text);
}

// What a parameter of the type takes, in a caller's words.
std::string TypeWord(QMetaType type) {
  if (type.flags() & QMetaType::PointerToQObject) {
    const QMetaObject* meta = type.metaObject();
    // A parameter of plain QObject* accepts an object of whatever class, so there is no class
    // worth naming.
    if (!meta || meta == &QObject::staticMetaObject) return "an object";
    return std::string("an object of ") + meta->className();
  }
  switch (type.id()) {
    case QMetaType::Bool: return "true or false";
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
      return "a number";
    case QMetaType::QString: return "a text";
    default: return type.name() ? type.name() : "a value";
  }
}

// A value as a caller would recognise it: an object by its class, a text
// quoted (and cut), anything else as it reads.
std::string ValueWord(const QVariant& value) {
  if (!value.isValid()) return "nothing";
  if (value.metaType().flags() & QMetaType::PointerToQObject) {
    const QObject* object = *static_cast<QObject* const*>(value.constData());
    return object ? std::string("an object of ") + object->metaObject()->className() : "nothing";
  }
  if (value.metaType().id() == QMetaType::QString) {
    const QString text = value.toString();
    // A text of 45 characters shows its first 40 and then "...", all inside the quotes; one of
    // exactly 40 is shown whole.
    return "\"" + (text.size() > 40 ? text.left(40) + QStringLiteral("...") : text).toStdString() + "\"";
  }
  return value.toString().toStdString();
}

// A value converted to a parameter's type; false when it cannot be.
bool ConvertTo(QVariant& value, QMetaType type) {
  // A QVariant parameter takes the value as it is, an invalid one included, so the member can see
  // that nothing was given.
  if (type.id() == QMetaType::QVariant) return true;
  if (IsObjectType(type)) {
    QObject* object = ObjectIn(value);
    // Nothing at all passes as a null pointer, but a number, a text or a reference whose handle
    // finds no object is refused: Decode turns the last into a valid value holding a null pointer.
    if (value.isValid() && !object) return false;
    const QMetaObject* wanted = type.metaObject();
    if (object && wanted && !object->inherits(wanted->className())) return false;
    // Stored as the parameter's own pointer type.
    value = QVariant(type, &object);
    return true;
  }
  // An argument left out or given as null becomes the type's default value, such as 0, false or an
  // empty text.
  if (!value.isValid()) {
    value = QVariant(type);
    return true;
  }
  // Decode delivers numbers as doubles, so an int parameter depends on this conversion. The value
  // is changed in place, which is why Invoke works on copies of the arguments.
  return value.convert(type);
}

}  // namespace

CScriptBridge::CScriptBridge(QObject* root) {
  // The root is its owner's (the page's window keeps it).
  m_handles.resize(1);
  // Handle 1 is taken even when root is null: Release and Reset leave it alone, and Answer reports
  // a missing object there as lost. It is not marked as owned, so the bridge does not delete it.
  m_handles.push_back(Entry{root, false});
  if (root) m_byObject[root] = 1;
}

// Owned objects are also children of this QObject. Releasing them here deletes them while the
// tables still exist, ahead of the base class destructor, which deletes the children that remain.
CScriptBridge::~CScriptBridge() { Reset(); }

int CScriptBridge::HandleOf(QObject* object) {
  if (!object) return 0;
  // The map is keyed by address, and an address can be used again once its object is gone, so a
  // match counts only while the table's QPointer is still set.
  if (const auto it = m_byObject.find(object); it != m_byObject.end() && m_handles[it->second].object)
    return it->second;
  Entry entry;
  entry.object = object;
  // What no one else keeps is the page's.
  if (!object->parent()) {
    // Ownership is settled here, when the handle is made; the flag is what Release goes by, not
    // the parent the object has later.
    object->setParent(this);
    entry.owned = true;
  }
  // A new handle goes at the end and a released slot is not filled again, so within one document
  // an old number finds an empty entry rather than a different object.
  m_handles.push_back(entry);
  const int handle = static_cast<int>(m_handles.size() - 1);
  m_byObject[object] = handle;
  return handle;
}

QObject* CScriptBridge::ObjectOf(int handle) const {
  if (handle <= 0 || handle >= static_cast<int>(m_handles.size())) return nullptr;
  // The QPointer turns null when the object is destroyed elsewhere, so a dead object, a released
  // handle and a number out of range look the same to the caller.
  return m_handles[static_cast<size_t>(handle)].object;
}

void CScriptBridge::Release(int handle) {
  // Handle 0 means no object and 1 is the root; a request to release either does nothing.
  if (handle <= 1 || handle >= static_cast<int>(m_handles.size())) return;
  Entry& entry = m_handles[static_cast<size_t>(handle)];
  if (QObject* object = entry.object) {
    // The address is taken out of the map before the object is deleted, and an object that is not
    // owned only loses its handle.
    m_byObject.erase(object);
    if (entry.owned) delete object;
  }
  entry = Entry();
}

void CScriptBridge::Reset() {
  // Goes from the newest handle down and stops before the root.
  for (int handle = static_cast<int>(m_handles.size()) - 1; handle > 1; --handle) Release(handle);
  // Numbering starts again at 2 afterwards, so the same number can mean another object in the next
  // document. That is why EnterDocument has to turn a replaced document away before its handles
  // are looked up.
  if (m_handles.size() > 2) m_handles.resize(2);
}

bool CScriptBridge::EnterDocument(const QString& document) {
  // An empty name, which Request passes, means whichever document is current: its handles are used
  // and nothing is reset.
  if (document.isEmpty() || document == m_document) return true;
  if (std::find(m_replaced.begin(), m_replaced.end(), document) != m_replaced.end()) return false;
  // A new document: what the one before held goes with it.
  if (!m_document.isEmpty()) {
    m_replaced.push_back(m_document);
    // The oldest name goes first: when a seventeenth is added, the first is dropped.
    if (m_replaced.size() > kReplacedKept) m_replaced.erase(m_replaced.begin());
  }
  // This also runs for the first document ever named, so handles given out earlier to requests
  // without a document are released too.
  Reset();
  m_document = document;
  return true;
}

QJsonValue CScriptBridge::Encode(const QVariant& value) {
  if (!value.isValid()) return QJsonValue::Null;
  if (IsObjectType(value.metaType())) {
    QObject* object = ObjectIn(value);
    if (!object) return QJsonValue::Null;
    QJsonObject handle;
    // Encoding is more than a read: an object met for the first time gets a handle here, and with
    // it the bridge as its parent if it had none.
    handle["$o"] = HandleOf(object);
    handle["c"] = QString::fromLatin1(object->metaObject()->className());
    return handle;
  }
  switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Long: case QMetaType::ULong:
      // JSON numbers are doubles here, so a 64-bit integer beyond 2^53 may be rounded:
      // 9007199254740993 goes out as 9007199254740992.
      return value.toDouble();
    case QMetaType::QVariantList: case QMetaType::QStringList: {
      QJsonArray list;
      // Items are encoded one by one, so an object inside a list gets a handle of its own.
      for (const QVariant& item : value.toList()) list.append(Encode(item));
      return list;
    }
    // Other types go as the text QVariant makes of them; a type with no conversion to text gives
    // an empty string.
    default: return value.toString();
  }
}

QVariant CScriptBridge::Decode(const QJsonValue& value) const {
  switch (value.type()) {
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::Double: return value.toDouble();
    case QJsonValue::String: return value.toString();
    case QJsonValue::Array: {
      QVariantList list;
      for (const QJsonValue& item : value.toArray()) list.append(Decode(item));
      return list;
    }
    case QJsonValue::Object: {
      const QJsonObject object = value.toObject();
      // A handle that finds no object gives a valid value holding a null QObject*, not an invalid
      // one; ConvertTo treats the two differently.
      if (object.contains("$o")) return QVariant::fromValue(ObjectOf(object["$o"].toInt()));
      return object.toVariantMap();
    }
    // Null and undefined become an invalid QVariant, which ConvertTo takes as an argument left
    // out.
    default: return QVariant();
  }
}

// The reference stays good while other members are looked up, because a std::map does not move its
// entries. Invoke relies on that when it fills in the entry's chosen list.
CScriptBridge::Lookup& CScriptBridge::Find(const QMetaObject* meta, const QString& member) {
  // Scripts use the same few members over and over: each is looked up in
  // its class once.
  auto key = std::make_pair(meta, member);
  auto it = m_lookups.find(key);
  if (it == m_lookups.end()) {
    Lookup lookup;
    lookup.name = Resolved(meta, member).toUtf8();
    // Both searches use the resolved name, and a name that is neither property nor method is
    // remembered as well, with -1 and false.
    lookup.property = PropertyIndex(meta, lookup.name);
    lookup.method = HasMethod(meta, lookup.name);
    it = m_lookups.emplace(std::move(key), std::move(lookup)).first;
  }
  return it->second;
}

const QString& CScriptBridge::DefaultMember(const QMetaObject* meta) {
  auto it = m_defaultMembers.find(meta);
  if (it == m_defaultMembers.end()) {
    // indexOfClassInfo searches the base classes too, so a class can inherit its default member.
    // An empty result is kept like any other and makes Answer refuse the "apply".
    const int info = meta->indexOfClassInfo(kDefaultMember);
    it = m_defaultMembers.emplace(meta, info >= 0 ? QString::fromLatin1(meta->classInfo(info).value()) : QString())
             .first;
  }
  return it->second;
}

// Gives the same types Decode would, so that a member behaves alike whether the request came as
// text or from the engine.
QVariant CScriptBridge::FromEngine(const QVariant& value) const {
  // The plain values directly; anything else by way of its JSON, as the
  // text request carries it.
  switch (value.metaType().id()) {
    case QMetaType::UnknownType: case QMetaType::Nullptr: return QVariant();
    case QMetaType::Bool: return value.toBool();
    case QMetaType::QString: return value;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
      // Integers become doubles because that is what Decode makes of a JSON number.
      return value.toDouble();
    case QMetaType::Double: return Decode(QJsonValue(value.toDouble()));
    default: break;
  }
  // A map holding "$o": 3 becomes a JSON object on this way, and Decode then replaces it by the
  // object behind handle 3.
  return Decode(QJsonValue::fromVariant(value));
}

QVariantList CScriptBridge::Decoded(const QJsonArray& args) const {
  QVariantList values;
  values.reserve(args.size());
  for (const QJsonValue& arg : args) values.append(Decode(arg));
  return values;
}

CScriptBridge::Outcome CScriptBridge::Failure(QString text) {
  Outcome outcome;
  outcome.kind = Outcome::kFailure;
  outcome.error = std::move(text);
  return outcome;
}

CScriptBridge::Outcome CScriptBridge::Get(QObject* object, const QString& member) {
  const QMetaObject* meta = object->metaObject();
  const Lookup& lookup = Find(meta, member);
  Outcome outcome;
  // A property comes before a method of the same name. The read happens at once, while a method is
  // only reported: the page then sends a "call", and Request makes the call itself.
  if (lookup.property >= 0) {
    const QMetaProperty property = meta->property(lookup.property);
    outcome.value = property.read(object);
    outcome.constant = property.isConstant();
    return outcome;
  }
  if (lookup.method) {
    outcome.kind = Outcome::kMethod;
    return outcome;
  }
  return Failure(NoMember(member));
}

CScriptBridge::Outcome CScriptBridge::Set(QObject* object, const QString& member, const QVariant& value) {
  const QMetaObject* meta = object->metaObject();
  // A name that only methods carry has no property index and is refused like an unknown one.
  const int index = Find(meta, member).property;
  if (index < 0) return Failure(NoMember(member));
  const QMetaProperty property = meta->property(index);
  // A read-only property takes the value and keeps its own.
  QVariant converted = value;
  // A value that cannot be converted is dropped in the same way as one for a read-only property:
  // the property keeps what it had and the answer is null, not a failure.
  if (property.isWritable() && ConvertTo(converted, property.metaType())) property.write(object, converted);
  return Outcome();  // null
}

CScriptBridge::Outcome CScriptBridge::Invoke(QObject* object, const QString& member, const QVariantList& args) {
  const QMetaObject* meta = object->metaObject();
  Lookup& lookup = Find(meta, member);
  const QByteArray& name = lookup.name;
  // The overload that takes the arguments given; missing trailing ones
  // come as nothing (a script may leave them out). Chosen once per count.
  QMetaMethod chosen;
  if (lookup.method) {
    const auto count = static_cast<size_t>(args.size());
    // Slots are indexed by argument count: -2 means not searched yet, -1 searched with no method
    // found. A first call with two arguments makes three slots, 0 to 2, all -2.
    if (count >= lookup.chosen.size()) lookup.chosen.resize(count + 1, -2);
    int& index = lookup.chosen[count];
    if (index == -2) {
      for (int i = FirstOwnMethod(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Method || method.name() != name) continue;
        if (method.parameterCount() < args.size()) continue;
        // The fewest parameters that still hold the arguments win: with overloads of one and
        // three, two arguments pick the one with three. Types play no part, and of equals the
        // first is kept. A C++ default argument appears in the meta-object as a shorter overload,
        // so leaving it out picks that one and the default applies.
        if (!chosen.isValid() || method.parameterCount() < chosen.parameterCount()) chosen = method;
      }
      index = chosen.isValid() ? chosen.methodIndex() : -1;
    } else if (index >= 0) {
      chosen = meta->method(index);
    }
  }
  if (!chosen.isValid()) {
    // A call without arguments on a name that is only a property reads it, so a script may write
    // the parentheses.
    if (lookup.property >= 0 && args.isEmpty()) return Get(object, member);
    if (!lookup.method) return Failure(NoMember(member));
    // Any method with room for the arguments would have been chosen, so at this point more were
    // given than the widest overload takes; the message names that largest number.
    int most = 0;
    for (int i = FirstOwnMethod(); i < meta->methodCount(); ++i)
      if (meta->method(i).methodType() == QMetaMethod::Method && meta->method(i).name() == name)
        most = std::max(most, meta->method(i).parameterCount());
    const QString text = LoadText(IDS_TOO_MANY, member.toStdString(), most, static_cast<int>(args.size()));
    Outcome outcome = Failure(text.isEmpty() ? QStringLiteral("Wrong number of arguments: ") + member : text);
    outcome.arguments = true;
    return outcome;
  }
  // Ten is the most arguments QMetaMethod::invoke takes in this form. The generic arguments point
  // into these values, so both arrays must live until the call has returned.
  std::array<QVariant, 10> values;
  std::array<QGenericArgument, 10> generic;
  for (int i = 0; i < chosen.parameterCount() && i < 10; ++i) {
    values[static_cast<size_t>(i)] = i < args.size() ? args[i] : QVariant();
    const QMetaType type = chosen.parameterMetaType(i);
    // Conversion is finished for all arguments before the member runs, so a refused argument
    // leaves the object untouched.
    if (!ConvertTo(values[static_cast<size_t>(i)], type)) {
      // Which argument, and why: a caller has no other way to find it.
      const std::string why = LoadText(IDS_WRONG_TYPE, TypeWord(type), ValueWord(args.value(i))).toStdString();
      // Arguments are counted from 1 for the reader. The value shown is the caller's own from
      // args, since the copy may have been altered by the failed conversion; a text "abc" for an
      // int is described as expected a number, given "abc".
      const QString text = LoadText(IDS_BAD_ARGUMENT, i + 1, member.toStdString(), why);
      Outcome outcome = Failure(text.isEmpty() ? QStringLiteral("Type mismatch: ") + member : text);
      outcome.arguments = true;
      return outcome;
    }
    // A QVariant parameter needs the address of the variant itself, the other types the address of
    // the value inside it.
    const void* data = type.id() == QMetaType::QVariant ? static_cast<const void*>(&values[static_cast<size_t>(i)])
                                                       : values[static_cast<size_t>(i)].constData();
    generic[static_cast<size_t>(i)] = QGenericArgument(type.name(), data);
  }
  const QMetaType returnType = chosen.returnMetaType();
  QVariant result;
  bool invoked = false;
  // Cleared just before the call, so that an error left from earlier is not charged to this
  // member.
  t_raised.clear();
  if (returnType.id() == QMetaType::Void) {
    // The direct connection runs the member now, in this thread, so its result and any raised
    // error are there on return. Unused places hold empty arguments, which invoke takes as the end
    // of the list.
    invoked = chosen.invoke(object, Qt::DirectConnection, generic[0], generic[1], generic[2], generic[3], generic[4],
                            generic[5], generic[6], generic[7], generic[8], generic[9]);
  } else {
    // The variant is first given a default value of the return type, so that invoke has storage of
    // the right kind to write into.
    if (returnType.id() != QMetaType::QVariant) result = QVariant(returnType);
    void* out = returnType.id() == QMetaType::QVariant ? static_cast<void*>(&result) : result.data();
    invoked = chosen.invoke(object, Qt::DirectConnection, QGenericReturnArgument(returnType.name(), out), generic[0],
                            generic[1], generic[2], generic[3], generic[4], generic[5], generic[6], generic[7],
                            generic[8], generic[9]);
  }
  if (!invoked) return Failure(QStringLiteral("The call failed: ") + member);
  // A raised error takes the place of whatever the member returned, and the exchange leaves the
  // text empty again.
  if (!t_raised.isEmpty()) return Failure(std::exchange(t_raised, QString()));
  Outcome outcome;
  outcome.value = std::move(result);
  return outcome;
}

// A later error replaces an earlier one, unlike NoteFailure. An empty text raises nothing, since
// Invoke tests for an empty one.
void CScriptBridge::RaiseError(const QString& text) { t_raised = text; }

QString autEchoed(const QString& value, int most) {
  if (value.size() <= most) return value;
  // With the usual limit, a text of 250 characters comes back as its first 200 followed by "...
  // (250 characters)".
  return value.left(most) + QStringLiteral("... (%1 characters)").arg(value.size());
}

void CScriptBridge::NoteFailure(const QString& text) {
  // The first failure of a request is its reason.
  if (t_noted.isEmpty()) t_noted = text;
}

CScriptBridge::Outcome CScriptBridge::Answer(const QString& kind, const QString& document, int handle,
                                             const QString& name, const QVariantList& args, const QVariant& value,
                                             const QJsonObject* request) {
  Outcome outcome;
  // This has to come before the handle is looked up, because entering a new document empties the
  // table.
  if (!EnterDocument(document)) {
    // A document already replaced: its objects went with it.
    if (kind == QLatin1String("release")) {
      // Reset has already let the object go, so the page gets the empty answer of an ordinary
      // release instead of a failure.
      outcome.kind = Outcome::kObject;
      return outcome;
    }
    outcome = Failure(QString::fromLatin1(kNoLongerThere));
    outcome.lost = true;
  } else if (kind == QLatin1String("release")) {
    Release(handle);
    outcome.kind = Outcome::kObject;
  } else if (kind == QLatin1String("get") || kind == QLatin1String("set") || kind == QLatin1String("call") ||
             kind == QLatin1String("apply")) {
    QObject* object = ObjectOf(handle);
    if (!object) {
      outcome = Failure(QString::fromLatin1(kNoLongerThere));
      // Without its root (window.external) the page has lost the program.
      outcome.lost = handle == 1;
    } else if (kind == QLatin1String("get")) {
      outcome = Get(object, name);
    } else if (kind == QLatin1String("set")) {
      outcome = Set(object, name, value);
    } else {
      const QString& member = kind == QLatin1String("apply") ? DefaultMember(object->metaObject()) : name;
      // Empty means a class without a default member, or a call that named none.
      outcome = member.isEmpty() ? Failure(QStringLiteral("Object doesn't support this action"))
                                 : Invoke(object, member, args);
    }
  } else if (m_extension && request) {
    outcome.kind = Outcome::kObject;
    outcome.object = QJsonObject{{"v", m_extension(kind, *request)}};
  } else {
    outcome = Failure(QStringLiteral("Unknown request: ") + kind);
  }
  // A later success does not clear the text.
  if (outcome.kind == Outcome::kFailure) m_lastError = outcome.error;
  return outcome;
}

QJsonObject CScriptBridge::ToJson(const Outcome& outcome) {
  switch (outcome.kind) {
    // The value is encoded only now, so an object gets its handle when the answer is written.
    // Request does not come here and hands out the bare pointer.
    case Outcome::kValue: return QJsonObject{{"v", Encode(outcome.value)}};
    case Outcome::kMethod: return QJsonObject{{"f", 1}};
    case Outcome::kObject: return outcome.object;
    case Outcome::kFailure: break;
  }
  QJsonObject failure{{"e", outcome.error}};
  if (outcome.lost) failure["lost"] = true;
  return failure;
}

QString CScriptBridge::Call(const QString& request) {
  // Text that is not a JSON object gives an empty one, so the kind, the document and the member
  // name are all empty strings.
  const QJsonObject in = QJsonDocument::fromJson(request.toUtf8()).object();
  // A page's failures stay in its object model: none is left for a
  // program's request this one may run inside.
  const QString outer = std::exchange(t_noted, QString());
  const Outcome outcome = Answer(in["k"].toString(), in["d"].toString(), in["o"].toInt(), in["m"].toString(),
                                 Decoded(in["a"].toArray()), Decode(in["v"]), &in);
  // Whatever this request noted is dropped, and the enclosing request gets its own note back.
  t_noted = outer;
  return QString::fromUtf8(QJsonDocument(ToJson(outcome)).toJson(QJsonDocument::Compact));
}

namespace {

// The request kinds by Member's numbers.
QString KindName(int kind) {
  // The order is the contract: Member and Request pass these numbers, and both test for 1 to
  // recognise a set.
  static const QString kKinds[] = {QStringLiteral("get"), QStringLiteral("set"), QStringLiteral("call"),
                                   QStringLiteral("apply"), QStringLiteral("release")};
  // A number outside the list gives an empty kind, which Answer refuses as unknown.
  return kind >= 0 && kind < static_cast<int>(std::size(kKinds)) ? kKinds[kind] : QString();
}

}  // namespace

bool CScriptBridge::Request(int kind, int handle, const QString& name, const QJsonArray& args, QVariant& value,
                           QString& error, bool* noted, bool* arguments) {
  const bool setting = kind == 1;
  // A request answered inside a member (a modal dialog's loop) keeps the
  // outer request's note.
  const QString outer = std::exchange(t_noted, QString());
  Outcome outcome = Answer(KindName(kind), QString(), handle, name, setting ? QVariantList() : Decoded(args),
                           setting && !args.isEmpty() ? Decode(args.first()) : QVariant(), nullptr);
  // The get found a method, so it is called without arguments; overloads that have parameters then
  // receive default values.
  if (outcome.kind == Outcome::kMethod)
    outcome = Answer(KindName(2), QString(), handle, name, QVariantList(), QVariant(), nullptr);
  // Read after both steps, so a note made in either counts, and the outer request's note is put
  // back in the same move.
  const QString note = std::exchange(t_noted, outer);
  if (noted) *noted = false;
  if (arguments) *arguments = outcome.kind == Outcome::kFailure && outcome.arguments;
  if (outcome.kind == Outcome::kFailure) {
    error = outcome.error;
    return false;
  }
  // The member did return, but its value is withheld: the caller gets the note as the error and
  // its own value variable stays as it was.
  if (!note.isEmpty()) {
    error = note;
    if (noted) *noted = true;
    return false;
  }
  value = outcome.kind == Outcome::kValue ? outcome.value : QVariant();
  return true;
}

int CScriptBridge::Member(int kind, int handle, const QString& name, const QVariantList& values,
                          const QString& document, QString& text, double& number) {
  const QString what = KindName(kind);
  // The values as the text request would have carried them.
  QVariantList args;
  args.reserve(values.size());
  // For a set, the first of these is the value and no arguments are passed on.
  for (const QVariant& value : values) args.append(FromEngine(value));
  const bool setting = kind == 1;
  const QString outer = std::exchange(t_noted, QString());
  const Outcome outcome = Answer(what, document, handle, name, setting ? QVariantList() : args,
                                 setting && !args.isEmpty() ? args.first() : QVariant(), nullptr);
  t_noted = outer;
  // The text is emptied for each request, while number is written only for a numeric value, so it
  // means something only with kMemberNumber.
  text.clear();
  // The usual answers by their code, as Encode would give them; any other
  // as the answer Call would give.
  if (outcome.kind == Outcome::kMethod) return kMemberMethod;
  if (outcome.kind == Outcome::kValue) {
    const QVariant& value = outcome.value;
    if (!value.isValid()) return kMemberNull;
    if (IsObjectType(value.metaType())) {
      QObject* object = ObjectIn(value);
      if (!object) return kMemberNull;
      text = QString::fromLatin1(object->metaObject()->className());
      // Handle 3 gives 8 + 3 = 11, or -11 for a constant property. Starting at 8 keeps objects
      // clear of the plain codes, which end at 6.
      const int code = kMemberObject + HandleOf(object);
      return outcome.constant ? -code : code;
    }
    switch (value.metaType().id()) {
      case QMetaType::Bool: return value.toBool() ? kMemberTrue : kMemberFalse;
      case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
      case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
      case QMetaType::Long: case QMetaType::ULong:
        number = value.toDouble();
        // JSON has no infinity or NaN, so those take the JSON answer below and come out just as
        // Call would give them.
        if (std::isfinite(number)) return kMemberNumber;
        break;
      // A list may hold objects that need handles, so it is left to Encode.
      case QMetaType::QVariantList: case QMetaType::QStringList: break;
      default: text = value.toString(); return kMemberString;
    }
  }
  // Lists, failures, releases and numbers that are not finite end here.
  text = QString::fromUtf8(QJsonDocument(ToJson(outcome)).toJson(QJsonDocument::Compact));
  return kMemberJson;
}
