// The Application object as scripts and pages see it: the members the
// thesaurus pages call (Part of the object model that scripting extends):
// messages to the user, the status bar, the entry separator, the form
// background colour, the current textbase, and recordsets on textbases of
// their own.
#pragma once

#include <QObject>
#include <QString>

class CTextbaseObject;

class CApplicationObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString applicationVersion READ applicationVersion)
  Q_PROPERTY(QString entrySeparator READ entrySeparator)
  Q_PROPERTY(int defaultBackgroundColor READ defaultBackgroundColor)
  Q_PROPERTY(QObject* activeTextbase READ activeTextbase)

 public:
  explicit CApplicationObject(QObject* parent = nullptr);

  static QString applicationVersion() { return QStringLiteral("16.00"); }
  // The byte 0x1F that separates the entries of a field value.
  static QString entrySeparator() { return QString(QChar(0x1F)); }
  // The preferences' form background colour when they ask for it (flag
  // 0x2000), else the window colour; 0xBBGGRR.
  static int defaultBackgroundColor();
  // The current textbase document's textbase; nothing when none is open.
  QObject* activeTextbase();

  // A box with the text and OK (exclamation icon), and Yes/No (question
  // icon), captioned with the program's title.
  Q_INVOKABLE void message(const QString& text);
  Q_INVOKABLE bool messageYesNo(const QString& text);
  // The text in the status bar's first slot while a textbase is open.
  Q_INVOKABLE void statusMessage(const QString& text);
  // A recordset that has opened the textbase `name` in `path` with the
  // password; nothing when it cannot be opened.
  Q_INVOKABLE QObject* newRecordset(const QString& name, const QString& path, const QString& password);

 private:
  CTextbaseObject* m_active = nullptr;
};
