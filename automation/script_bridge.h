// The script bridge: how a page's scripts reach the program's automation
// objects by name, synchronously. Every object the scripts hold is a
// handle into the bridge's table; each use of a member is one call of
// Call() with a small JSON request, answered at once with the value:
//
//   {"k":"get","o":3,"m":"EOF"}            -> {"v":false}
//   {"k":"get","o":3,"m":"MoveNext"}       -> {"f":1}          (a method)
//   {"k":"call","o":3,"m":"Fields","a":[]} -> {"o":7,"c":"CTextbaseFields"}
//   {"k":"apply","o":7,"a":["Term"]}       -> the default member's result
//   {"k":"set","o":9,"m":"Value","v":"Apple"}
//   {"k":"release","o":9}                  (the page's last reference went)
//
// Arguments and values are JSON; an object travels as {"$o": handle}. A
// failure answers {"e": text}, which the page's script raises; with
// "lost": true the page has lost the program (its window's objects are
// gone, or it is a document that has been replaced) and says so.
//
// Every request names its document ("d", made by the page side as the
// document starts). Handles belong to the document that got them: the
// first request of a new document forgets the handles of the one before
// (deleting what they owned), and a replaced document is answered as lost.
// So the handles change only with the document, never because the browser
// reports a load, a resize or a re-shown window. Objects are
// QObjects: their Q_PROPERTYs are properties, their Q_INVOKABLE methods
// methods, and the class information "DefaultMember" names the member a
// call of the object itself means ("Item" for the collections, so that
// rs.Fields("Term") is rs.Fields.Item("Term")); "alias:<name>" renames a
// member whose script name C++ cannot carry.
//
// The page side of the bridge is ":/pages/bridge.js"; in a browser page the
// transport is the page's prompt hook (automation/bridge_page.h), in a
// script engine a function object (automation/page_script_host.h).
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class CScriptBridge : public QObject {
 public:
  // The table starts with `root` as handle 1 (window.external), which stays
  // its owner's.
  explicit CScriptBridge(QObject* root = nullptr);
  ~CScriptBridge() override;

  // One request of the page, answered.
  QString Call(const QString& request);
  // A member request without its JSON (a script engine's transport, where
  // JSON text both ways is most of a member's cost): kind 0 get, 1 set (the
  // value first in `values`), 2 call, 3 apply, 4 release; the arguments as
  // the engine gives them. The answer is a code, and for some a text or a
  // number: kMemberNull, kMemberMethod, kMemberFalse, kMemberTrue,
  // kMemberString (the text), kMemberNumber (the number), kMemberJson (the
  // text is the answer Call would give), or kMemberObject plus the handle
  // of an object (the text is its class), negated for the object of a
  // CONSTANT property (the page may keep it).
  enum : int {
    kMemberNull, kMemberMethod, kMemberFalse, kMemberTrue, kMemberString, kMemberNumber, kMemberJson,
    kMemberObject = 8
  };
  int Member(int kind, int handle, const QString& name, const QVariantList& values, const QString& document,
             QString& text, double& number);

  // A member request of another program's (kinds as Member's; a set's
  // value is the first argument): true with the member's value as it gave
  // it (an object as its QObject*, nothing for a release), or false with
  // the failure's text. A get of a method calls it without arguments, as a
  // program that cannot tell the two apart means.
  // A failure the member only noted (NoteFailure) answers false as well,
  // with `noted` set when the caller asks.
  // `arguments` is set when the member refused the arguments themselves
  // (too many, or one of a type it cannot take).
  bool Request(int kind, int handle, const QString& name, const QJsonArray& args, QVariant& value, QString& error,
               bool* noted = nullptr, bool* arguments = nullptr);

  // The handle of an object (the same object keeps its handle). An object
  // without a parent becomes the bridge's: it goes when the page releases
  // its handle or the bridge goes.
  int HandleOf(QObject* object);
  QObject* ObjectOf(int handle) const;
  // Forgets every handle but the root's, deleting the objects it owns
  // (a new page starts).
  void Reset();

  // Requests of another kind than the members' ("dialog", "store", ...) go
  // to the page that owns the bridge: the request, and the answer to give.
  using Extension = std::function<QJsonValue(const QString& kind, const QJsonObject& request)>;
  void SetExtension(Extension extension) { m_extension = std::move(extension); }

  // Values between JSON and the objects' types.
  QJsonValue Encode(const QVariant& value);
  QVariant Decode(const QJsonValue& value) const;

  // The text of the last failure (for tests).
  const QString& LastError() const { return m_lastError; }

  // Called by a member while it runs: the call fails with the text (an
  // automation exception the script raises) once the member returns.
  static void RaiseError(const QString& text);
  // Called by a member whose object model keeps its failures for the
  // script to read (a recordset's Errors, an answer of nothing): scripts
  // and pages go on as the model says, while another program's request
  // (Request) is answered as failed with the text.
  static void NoteFailure(const QString& text);

 private:
  // What a request came to: a value (encoded only as it is sent), a
  // method, a failure, or an answer as it stands (release, extensions).
  struct Outcome {
    enum Kind { kValue, kMethod, kFailure, kObject } kind = kValue;
    QVariant value;
    QString error;
    bool lost = false;  // the page can reach nothing of the program any more
    bool constant = false;  // the value of a CONSTANT property
    bool arguments = false;  // a failure: the member refused the arguments given
    QJsonObject object;
  };
  // A member of a class as scripts name it: its own name, its property
  // (-1 none), whether methods have the name.
  struct Lookup {
    QByteArray name;
    int property = -1;
    bool method = false;
    std::vector<int> chosen;  // by argument count: the method a call takes (-1 none), once found
  };
  Lookup& Find(const QMetaObject* meta, const QString& member);
  // The member a call of the object itself means (empty: none), per class.
  const QString& DefaultMember(const QMetaObject* meta);
  // A value as the engine handed it, as Decode reads its JSON.
  QVariant FromEngine(const QVariant& value) const;
  static Outcome Failure(QString text);
  // The answer to a request of the kind: Call's and Member's.
  // Arguments and the value to set come decoded.
  Outcome Answer(const QString& kind, const QString& document, int handle, const QString& name,
                 const QVariantList& args, const QVariant& value, const QJsonObject* request);
  QJsonObject ToJson(const Outcome& outcome);
  Outcome Get(QObject* object, const QString& member);
  Outcome Set(QObject* object, const QString& member, const QVariant& value);
  Outcome Invoke(QObject* object, const QString& member, const QVariantList& args);
  QVariantList Decoded(const QJsonArray& args) const;
  void Release(int handle);
  // Takes the request's document: false for a document already replaced.
  bool EnterDocument(const QString& document);

  struct Entry {
    QPointer<QObject> object;
    bool owned = false;
  };
  std::vector<Entry> m_handles;  // index = handle; 0 unused
  std::map<const QObject*, int> m_byObject;
  std::map<std::pair<const QMetaObject*, QString>, Lookup> m_lookups;
  std::map<const QMetaObject*, QString> m_defaultMembers;
  Extension m_extension;
  QString m_lastError;
  QString m_document;                 // the document the handles belong to
  std::vector<QString> m_replaced;    // documents replaced since (the latest few)
};

// A value a caller gave, as a failure's text repeats it: cut after
// kEchoedChars characters, with the length it had, so that a name of
// megabytes does not come back whole.
inline constexpr int kEchoedChars = 200;
QString autEchoed(const QString& value, int most = kEchoedChars);

// A script engine's end of the bridge, the page side's transport: the text
// requests, and the member requests, answered by a string answer itself or
// by a code whose text or number is fetched after (a string handed to the
// engine costs it a collection's share, so only the answers that are
// strings make one).
class CBridgeTransport : public QObject {
  Q_OBJECT
 public:
  explicit CBridgeTransport(CScriptBridge& bridge) : m_bridge(bridge) {}
  Q_INVOKABLE QString call(const QString& request) { return m_bridge.Call(request); }
  // A string answer comes as the string itself (the engine makes one
  // string of it either way; fetching it would be a second call), any
  // other as its code.
  Q_INVOKABLE QVariant member(int kind, int handle, const QString& name, const QVariantList& values,
                              const QString& document) {
    const int code = m_bridge.Member(kind, handle, name, values, document, m_text, m_number);
    return code == CScriptBridge::kMemberString ? QVariant(m_text) : QVariant(code);
  }
  // The same without values (most requests: the engine's conversion of
  // even an empty list is a good part of a member's cost).
  Q_INVOKABLE QVariant bare(int kind, int handle, const QString& name, const QString& document) {
    return member(kind, handle, name, QVariantList(), document);
  }
  // The text and the number of the last member answer (a JSON answer, an
  // object's class, a number).
  Q_INVOKABLE QString text() const { return m_text; }
  Q_INVOKABLE double number() const { return m_number; }

 private:
  CScriptBridge& m_bridge;
  QString m_text;
  double m_number = 0;
};
