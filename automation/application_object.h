// The Application object as scripts, pages and other programs see it
// ("Fvar.Application"): the program's title and version, the installation's
// user and organisation, messages to the user, the status bar, the entry
// separator, the form background colour, the current textbase, the stores,
// the current menu screen, recordsets on textbases of their own, files and
// pages opened, script menu functions run.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "app/consent_gate.h"

class CTextbaseObject;
class CDBusAutomation;
class CFunctionDescriptor;
class CFvarTNGDoc;

class CApplicationObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString applicationTitle READ applicationTitle)
  Q_PROPERTY(QString applicationVersion READ applicationVersion)
  Q_PROPERTY(QString organizationName READ organizationName)
  Q_PROPERTY(QString userName READ userName)
  Q_PROPERTY(QString userInitials READ userInitials)
  Q_PROPERTY(QString entrySeparator READ entrySeparator)
  Q_PROPERTY(int defaultBackgroundColor READ defaultBackgroundColor)
  Q_PROPERTY(QObject* activeTextbase READ activeTextbase)
  Q_PROPERTY(QObject* sessionStore READ sessionStore)
  Q_PROPERTY(QObject* userStore READ userStore)
  Q_PROPERTY(QObject* menuArray READ menuArray)
  Q_PROPERTY(QObject* trlSessionStore READ trlSessionStore)
  Q_PROPERTY(QObject* trlUserStore READ trlUserStore)
  Q_PROPERTY(QString userPath READ userPath)
  Q_PROPERTY(QObject* trellicNETStore READ trellicNETStore)
  Q_PROPERTY(QString currentMenuName READ currentMenuName)
  Q_PROPERTY(QString currentMenuPath READ currentMenuPath)

 public:
  // Who asks, at the time of each call, for what the object starts or
  // opens (CConsentGate): a form script's textbase, the page being served.
  using AskerFn = std::function<CConsentAsker()>;
  explicit CApplicationObject(AskerFn asker, QObject* parent = nullptr);
  // Asked before each dialog of the caller's own (the message boxes,
  // promptForInput, showDebugString): false opens nothing, and the call
  // answers as cancelled. A form script's host counts them there.
  void SetOwnDialogGate(std::function<bool()> gate) { m_ownDialogGate = std::move(gate); }

  // The program's one name, as its windows and message boxes bear it.
  static QString applicationTitle();
  static QString applicationVersion() { return QStringLiteral("16.00"); }
  // The installation's, "<organization name>" and "<user name>" when none
  // was recorded.
  static QString organizationName();
  static QString userName();
  // The first character of the user name, then each character that follows
  // a blank and is not one; at most 9.
  static QString userInitials() { return InitialsOf(userName()); }
  static QString InitialsOf(const QString& name);
  // The byte 0x1F that separates the entries of a field value.
  static QString entrySeparator() { return QString(QChar(0x1F)); }
  // The preferences' form background colour when they ask for it (flag
  // 0x2000), else the window colour; 0xBBGGRR.
  static int defaultBackgroundColor();
  // The current textbase document's textbase; nothing when none is open.
  QObject* activeTextbase();
  // New dictionaries over the application's two maps of the run and the
  // user store's maps; the user store's menu array itself. None without
  // an application.
  QObject* sessionStore();
  QObject* userStore();
  QObject* menuArray();
  QObject* trlSessionStore();
  QObject* trlUserStore();
  QObject* trellicNETStore();
  // The user file directory; the name and folder of the current menu
  // screen.
  static QString userPath();
  static QString currentMenuName();
  static QString currentMenuPath();

  // A box with the text and OK (exclamation icon), and Yes/No (question
  // icon), captioned with the program's title.
  Q_INVOKABLE void message(const QString& text);
  Q_INVOKABLE bool messageYesNo(const QString& text);
  // OK/Cancel (exclamation icon): true for OK.
  Q_INVOKABLE bool messageOkCancel(const QString& text);
  // Yes/No/Cancel (question icon): 1 Yes, 0 No, -1 Cancel or Escape.
  Q_INVOKABLE int messageYesNoCancel(const QString& text);
  // The text in the status bar's first slot while a textbase is open.
  Q_INVOKABLE void statusMessage(const QString& text);
  // A recordset that has opened the textbase `name` in `path` with the
  // password; nothing when it cannot be opened. A textbase other than the
  // asker's own is opened only with the consent gate's yes.
  Q_INVOKABLE QObject* newRecordset(const QString& name, const QString& path, const QString& password);
  // Opens the file (a program started with the parameters when there are
  // any, else the desktop's handler); true when it started. The consent
  // gate is asked first: a refusal starts nothing.
  Q_INVOKABLE bool shellExecute(const QString& file, const QString& parameters);
  // Opens or brings forward the current textbase's HTML window (kind 169)
  // on the page; those windows offer no object of their own: none. A page
  // that is not a local file of the asker's own textbase is opened only
  // with the consent gate's yes.
  Q_INVOKABLE QObject* appWindow(const QString& page);
  // The text in the Enlarged Text Editor captioned "Debugging String".
  Q_INVOKABLE void showDebugString(const QString& text);
  Q_INVOKABLE QObject* newFunctionDescriptor();
  // Runs the function in a window of the current textbase; nothing for
  // another object or with no textbase open.
  Q_INVOKABLE void doFunction(QObject* function);
  // The script menu items again from the user store's menu array.
  Q_INVOKABLE void refreshMenus();
  // Asks for a text ("Information Needed"); "" when not ended with OK.
  Q_INVOKABLE QString promptForInput(const QString& prompt);

 private:
  // The program's one, for other programs of the user on the session bus:
  // they ask as the program does. Nothing else makes an object without
  // saying who asks.
  friend class CDBusAutomation;
  explicit CApplicationObject(QObject* parent);

  CConsentAsker Asker() const { return m_asker ? m_asker() : CConsentAsker(); }
  // A message box captioned with the program's title, its buttons and icon
  // by `flags`; the answer's id.
  int Ask(const QString& text, unsigned flags) const;
  bool MayOpenOwnDialog() const { return !m_ownDialogGate || m_ownDialogGate(); }

  CTextbaseObject* m_active = nullptr;
  AskerFn m_asker;
  std::function<bool()> m_ownDialogGate;
};

// Opens the window of a script menu function in the document, as
// Application.doFunction and the function's menu item do: its page is
// asked for at the consent gate as `asker`'s first (a file in the folder of
// the asker's textbase is not asked for); a refusal opens nothing. False
// when no window opened.
bool autOpenFunctionWindow(CFvarTNGDoc& document, CFunctionDescriptor& function, const CConsentAsker& asker);
