// The script bridge's two ways in: a member request made without JSON (a
// script engine's transport) answers as its text request does.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <limits>

#include "automation/script_bridge.h"

namespace {

// Answers script requests in the ways a bridge has to tell apart: strings, numbers, booleans,
// nothing, lists, objects and errors. One test sends the same requests to two bridges on one such
// object, as JSON text through Call and directly through Member, turns the direct answer back into
// JSON and expects both to agree. The other checks the type in which the transport returns an
// answer. Requests change state that later ones see, such as the text and the object handles, so
// their order matters.
class BridgeRoot : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText)
  Q_PROPERTY(double ratio READ ratio)
  Q_PROPERTY(double broken READ broken)
  Q_PROPERTY(bool on READ on)
  Q_PROPERTY(QVariant nothing READ nothing)
  Q_PROPERTY(QStringList names READ names)
  Q_PROPERTY(QObject* fixed READ fixed CONSTANT)
  Q_PROPERTY(QObject* fresh READ fresh)

 public:
  QString text() const { return m_text; }
  void setText(const QString& text) { m_text = text; }
  double ratio() const { return 0.1; }
  // JSON has no way to write NaN, so this shows whether both ways settle on the same answer for
  // it.
  double broken() const { return std::numeric_limits<double>::quiet_NaN(); }
  bool on() const { return true; }
  QVariant nothing() const { return {}; }
  QStringList names() const { return {"a", "b"}; }
  QObject* fixed() { return &m_fixed; }
  // A new object at each read, in contrast to fixed, which is declared CONSTANT and returns the
  // same one.
  QObject* fresh() { return new QObject; }
  // Puts the type's name before the value, so an argument that arrives as another type shows up
  // even when its text is equal: "int:21" is not "double:21".
  Q_INVOKABLE QString echo(const QVariant& value) const {
    return QString::fromLatin1(value.metaType().name()) + ":" + value.toString();
  }
  Q_INVOKABLE int twice(int value) const { return 2 * value; }
  Q_INVOKABLE void fail() const { CScriptBridge::RaiseError("It failed."); }

 private:
  // Holds a letter outside ASCII and quotation marks, which the JSON way must encode and escape
  // while the direct way passes the string as it is.
  QString m_text = "caf\u00e9 \"quoted\"";
  QObject m_fixed{this};
};

// Member's answer as the JSON answer it stands for.
QJsonObject AsJson(int code, const QString& text, double number, bool& constant) {
  // A constant object comes as the negated object code. For handle 2 that is -(kMemberObject + 2),
  // which the next line turns back into kMemberObject + 2.
  constant = code <= -CScriptBridge::kMemberObject;
  if (constant) code = -code;
  // Codes from kMemberObject up carry the handle as the difference, and text then fills the "c"
  // entry.
  if (code >= CScriptBridge::kMemberObject)
    return {{"v", QJsonObject{{"$o", code - CScriptBridge::kMemberObject}, {"c", text}}}};
  switch (code) {
    case CScriptBridge::kMemberNull: return {{"v", QJsonValue::Null}};
    case CScriptBridge::kMemberMethod: return {{"f", 1}};
    case CScriptBridge::kMemberFalse: return {{"v", false}};
    case CScriptBridge::kMemberTrue: return {{"v", true}};
    case CScriptBridge::kMemberString: return {{"v", text}};
    case CScriptBridge::kMemberNumber: return {{"v", number}};
    // For any other code text is already the complete JSON answer.
    default: return QJsonDocument::fromJson(text.toUtf8()).object();
  }
}

TEST(ScriptBridge, AMemberRequestAnswersAsItsTextRequest) {
  // One request and whether its answer should be marked constant. The kind is also the index into
  // kinds, which gives the name the text request uses.
  struct Case {
    int kind;  // Member's kinds: get, set, call, apply, release
    int handle;
    const char* member;
    QVariantList values;
    bool constant = false;
  };
  const char* kinds[] = {"get", "set", "call", "apply", "release"};
  // The rows run in order on the same bridges: the second get of text reads what the set before it
  // wrote, and the release comes last. Among the arguments are a handle that is not a whole
  // number, an integer beyond 32 bits, negative zero and an invalid variant, where the two ways
  // could easily differ.
  const Case cases[] = {
      {0, 1, "text", {}},
      {0, 1, "ratio", {}},
      {0, 1, "broken", {}},
      {0, 1, "on", {}},
      {0, 1, "nothing", {}},
      {0, 1, "names", {}},
      {0, 1, "fixed", {}, true},
      {0, 1, "fresh", {}},
      {0, 1, "echo", {}},
      {0, 1, "missing", {}},
      {1, 1, "text", {QString("new text")}},
      {0, 1, "text", {}},
      {2, 1, "echo", {QString("x")}},
      {2, 1, "echo", {2.5}},
      {2, 1, "echo", {true}},
      {2, 1, "echo", {QVariant::fromValue(nullptr)}},
      {2, 1, "echo", {QVariantMap{{"$o", 2}}}},
      {2, 1, "echo", {QVariantMap{{"$o", 1.5}}}},
      {2, 1, "echo", {21}},
      {2, 1, "echo", {QVariant::fromValue<qlonglong>(1LL << 40)}},
      {2, 1, "echo", {-0.0}},
      {2, 1, "echo", {QVariant()}},
      {2, 1, "echo", {QVariantList{1, "a"}}},
      {2, 1, "twice", {21}},
      {2, 1, "twice", {QString("many")}},
      {2, 1, "twice", {1, 2}},
      {2, 1, "fail", {}},
      {3, 1, "", {}},
      {0, 99, "text", {}},
      {4, 3, "", {}},
  };
  BridgeRoot root;
  // Separate bridges, so that a handle given out or released on one does not shift the other's;
  // the handles in the answers are compared too.
  CScriptBridge byText(&root), byMember(&root);
  QString text;
  double number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kinds[c.kind]) + " " + c.member);
    QJsonObject request{{"k", kinds[c.kind]}, {"o", c.handle}, {"d", "page"}};
    // Apply and release name no member, so the entry is left out and not sent empty.
    if (*c.member) request["m"] = c.member;
    QJsonArray args;
    for (const QVariant& value : c.values) args.append(QJsonValue::fromVariant(value));
    // A set carries its single value as "v", a call or apply its list as "a", even when that is
    // empty; get and release send neither.
    if (c.kind == 1)
      request["v"] = args.first();
    else if (c.kind == 2 || c.kind == 3)
      request["a"] = args;
    const QJsonObject expected = QJsonDocument::fromJson(
        byText.Call(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))).toUtf8()).object();
    bool constant = false;
    const int code = byMember.Member(c.kind, c.handle, c.member, c.values, "page", text, number);
    const QJsonObject got = AsJson(code, text, number, constant);
    // As the page's JSON.parse would read them.
    EXPECT_EQ(QJsonDocument(got).toJson(QJsonDocument::Compact).toStdString(),
              QJsonDocument(expected).toJson(QJsonDocument::Compact).toStdString());
    // Being constant is told by the sign of the code alone and is not part of the JSON compared
    // above, so it is checked against the row.
    EXPECT_EQ(constant, c.constant);
    // Compared after successful requests as well, so an error left over on one side alone would be
    // noticed.
    EXPECT_EQ(byMember.LastError(), byText.LastError());
  }
}

// The transport hands a string answer over as the string itself, the empty
// one too (the page side tells it from a code by its type), and any other
// answer as its code.
TEST(ScriptBridge, TheTransportAnswersAStringAsItselfAndAnythingElseByItsCode) {
  BridgeRoot root;
  CScriptBridge bridge(&root);
  CBridgeTransport transport(bridge);
  const QVariant text = transport.member(0, 1, "text", {}, "page");
  // The type is checked apart from the value, because a code converted to text would also pass as
  // a string.
  EXPECT_EQ(text.metaType().id(), QMetaType::QString);
  EXPECT_EQ(text.toString(), root.text());
  // Sets the text to a null QString; the answer to the next get must still be of string type and
  // not a code for nothing.
  transport.member(1, 1, "text", {QString()}, "page");
  const QVariant empty = transport.member(0, 1, "text", {}, "page");
  EXPECT_EQ(empty.metaType().id(), QMetaType::QString);
  EXPECT_EQ(empty.toString(), "");
  const QVariant on = transport.member(0, 1, "on", {}, "page");
  EXPECT_EQ(on.metaType().id(), QMetaType::Int);
  EXPECT_EQ(on.toInt(), CScriptBridge::kMemberTrue);
  const QVariant names = transport.member(0, 1, "names", {}, "page");
  // A list has no code of its own: the answer says that it is JSON, and the JSON itself is then
  // fetched with text().
  EXPECT_EQ(names.toInt(), CScriptBridge::kMemberJson);
  EXPECT_EQ(transport.text(), R"({"v":["a","b"]})");
}

}  // namespace

#include "script_bridge_test.moc"
