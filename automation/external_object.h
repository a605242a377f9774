// The objects of a window that scripts reach: window.external
// (CExternalObject) with the Application, the window's Form, Command and
// Window objects and the thesaurus it works on; the window (CWindowObject)
// of a form window or an HTML application window; the form (CFormObject)
// with its box collection (CBoxesObject) and target box; and a box
// (CBoxObject) with the members form scripts use.
//
// None of them keeps a plain pointer to a window that may go before it: a
// form window is reached through its view helper's life token (a
// QPointer), a box through its window's record boxes, so an object whose window or box went
// answers as bound to nothing ("", false, no object, -1) and changes
// nothing. An HTML view's objects are its own (through the window.external
// it owns) and go with it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>

#include "automation/command_object.h"

class CBox;
class CFormWindowViewHelper;
class CHTMLAppView;

// A form window's view helper for as long as it lives.
class CFormWindowRef {
 public:
  CFormWindowRef() = default;
  explicit CFormWindowRef(CFormWindowViewHelper* helper);
  CFormWindowViewHelper* Get() const;

 private:
  QPointer<QObject> m_token;  // the helper's life token
  CFormWindowViewHelper* m_helper = nullptr;
};

// A box: the box as it is when a member is called (a box that went is no
// box).
class CBoxObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "content")
  Q_PROPERTY(QString content READ content WRITE setContent)
  Q_PROPERTY(QString name READ name)
  Q_PROPERTY(QString thesaurusTBName READ thesaurusTBName)
  Q_PROPERTY(QString thesaurusTBPath READ thesaurusTBPath)
  Q_PROPERTY(int booleanValue READ booleanValue WRITE setBooleanValue)
  Q_PROPERTY(int BooleanOR READ BooleanOR CONSTANT)
  Q_PROPERTY(int BooleanAND READ BooleanAND CONSTANT)
  Q_PROPERTY(int BooleanNOT READ BooleanNOT CONSTANT)

 public:
  explicit CBoxObject(std::function<CBox*()> box, QObject* parent = nullptr);
  // A box of a form window's record area.
  CBoxObject(const CFormWindowRef& window, CBox* box, QObject* parent = nullptr);

  // The box's text, entries separated by 0x1F; a text written becomes it.
  QString content() const;
  void setContent(const QString& text);
  QString name() const;
  QString thesaurusTBName() const;
  QString thesaurusTBPath() const;
  // A query box's connector (OR 1, AND 0, NOT 2); 0 for other boxes.
  int booleanValue() const;
  void setBooleanValue(int value);
  static int BooleanOR();
  static int BooleanAND();
  static int BooleanNOT();
  Q_INVOKABLE void setFocus();
  // A term into an edit box as the choices browser's Paste and Replace put
  // it; into a query box as an exact term.
  Q_INVOKABLE void termEditPaste(const QString& term);
  Q_INVOKABLE void termEditReplace(const QString& term);
  Q_INVOKABLE void termQueryPaste(const QString& term);

 private:
  CBox* Box() const { return m_box ? m_box() : nullptr; }
  std::function<CBox*()> m_box;
};

// A form's record-area boxes (CBoxes): Count counts every box of the list,
// Item reaches each by its number, or by its name or else its field's name
// (the boxes of a form the designer made have no names of their own).
class CBoxesObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(int Count READ Count)

 public:
  explicit CBoxesObject(const CFormWindowRef& window, QObject* parent = nullptr);
  int Count() const;
  // No enumerator is offered.
  Q_INVOKABLE QObject* NewEnum() const { return nullptr; }
  // The box's object (the same one for the same box); none when no box
  // answers.
  Q_INVOKABLE QObject* Item(const QVariant& nameOrIndex) const;

 private:
  CFormWindowRef m_window;
  mutable std::map<CBox*, QPointer<CBoxObject>> m_items;
};

class CFormObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* Boxes READ Boxes CONSTANT)
  Q_PROPERTY(QObject* targetBox READ targetBox)
  Q_PROPERTY(int CurrentRecordsetPosition READ CurrentRecordsetPosition)

 public:
  // Bound to nothing (made by the class factory, "FvarTNG.FormObject").
  Q_INVOKABLE explicit CFormObject(QObject* parent = nullptr);
  // Bound to a form window; `targetBox` finds the box that receives what
  // the window chooses (none when not given).
  CFormObject(CFormWindowViewHelper* helper, std::function<CBox*()> targetBox, QObject* parent = nullptr);
  // The form of a window that serves another window's box (the thesaurus
  // windows): its target box alone.
  explicit CFormObject(std::function<CBox*()> targetBox, QObject* parent = nullptr);
  // Each form object holds the application lock for its life.
  ~CFormObject() override;

  // The collection of the form's record boxes.
  QObject* Boxes();
  QObject* targetBox();
  // The window's position in the current set plus 1; -1 when unbound or
  // when the window has no position.
  int CurrentRecordsetPosition() const;

 private:
  CFormWindowRef m_window;
  std::function<CBox*()> m_box;
  CBoxObject* m_target = nullptr;
  CBoxesObject* m_boxes = nullptr;
};

class CWindowObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString thesaurusTBName READ thesaurusTBName)
  Q_PROPERTY(QString thesaurusTBPath READ thesaurusTBPath)
  Q_PROPERTY(QVariant type READ type)
  Q_PROPERTY(QObject* document READ document)
  Q_PROPERTY(QString scriptURL READ scriptURL WRITE setScriptURL)
  Q_PROPERTY(QString pageURL READ pageURL WRITE setPageURL)
  Q_PROPERTY(bool helpEnabled READ helpEnabled WRITE setHelpEnabled)
  Q_PROPERTY(QString formName READ formName)

 public:
  // Bound to nothing.
  Q_INVOKABLE explicit CWindowObject(QObject* parent = nullptr);
  // Bound to a form window.
  explicit CWindowObject(CFormWindowViewHelper* helper, QObject* parent = nullptr);
  // Bound to an HTML view, which owns the object (through its
  // window.external).
  explicit CWindowObject(CHTMLAppView* view, QObject* parent = nullptr);

  // The maintenance window's thesaurus; "" for other windows.
  QString thesaurusTBName() const;
  QString thesaurusTBPath() const;
  // The window kind's name ("unknown" for a kind without one); no string
  // when bound to nothing.
  QVariant type() const;
  // The page's own document is answered by the page itself; here none.
  QObject* document() const { return nullptr; }
  // The HTML view's; "" (false) and no effect for form windows.
  QString scriptURL() const;
  void setScriptURL(const QString& url);
  QString pageURL() const;
  void setPageURL(const QString& url);
  bool helpEnabled() const;
  void setHelpEnabled(bool enabled);
  // The form the form window shows; "" for HTML views.
  QString formName() const;
  // Form window: the title's suffix; HTML view: the title.
  Q_INVOKABLE void appendToTitle(const QString& text);
  // Repaints the window at once.
  Q_INVOKABLE void refresh();
  // The XML objects are the hosted browser's own (DOMParser, XMLHttpRequest,
  // XSLTProcessor): these answer none, as a class that cannot be created.
  Q_INVOKABLE QObject* newXMLDOMDocument() { return nullptr; }
  Q_INVOKABLE QObject* newXMLHTTPRequest() { return nullptr; }
  Q_INVOKABLE QObject* newXSLTemplate() { return nullptr; }
  Q_INVOKABLE QObject* newDSOControl() { return nullptr; }
  Q_INVOKABLE QObject* newXMLDOMSchemaCollection() { return nullptr; }
  // No effect.
  Q_INVOKABLE void reloadScript() {}
  // An item of the HTML view's context menu (item n: command 33085 + n).
  Q_INVOKABLE void addContextMenuItem(const QString& text);

  static QString TypeName(unsigned kind);

 private:
  CFormWindowRef m_form;
  CHTMLAppView* m_view = nullptr;
};

class CExternalObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Application")
  Q_PROPERTY(QObject* Application READ Application)
  Q_PROPERTY(QObject* Form READ Form)
  Q_PROPERTY(QObject* Command READ Command)
  Q_PROPERTY(QString thesaurusTBName READ thesaurusTBName)
  Q_PROPERTY(QString thesaurusTBPath READ thesaurusTBPath)
  Q_PROPERTY(QObject* Window READ Window)

 public:
  explicit CExternalObject(QObject* parent = nullptr);
  // The objects it hands out (it keeps them).
  void SetObjects(QObject* application, QObject* form, QObject* command, QObject* window);
  // The thesaurus textbase the page maintains (empty: the target box's).
  void SetThesaurus(const QString& name, const QString& path);

  QObject* Application() const { return m_application; }
  QObject* Form() const { return m_form; }
  QObject* Command() const { return m_command; }
  QObject* Window() const { return m_window; }
  QString thesaurusTBName() const { return m_thesaurusName; }
  QString thesaurusTBPath() const { return m_thesaurusPath; }

 private:
  QObject* m_application = nullptr;
  QObject* m_form = nullptr;
  QObject* m_command = nullptr;
  QObject* m_window = nullptr;
  QString m_thesaurusName;
  QString m_thesaurusPath;
};

// A new object of a class that scripts and other programs create by name
// ("FvarTNG.FormObject" bound to nothing, "Fvar.CommandObject" with no
// owner, "Textbase.TextbaseRecordset" closed on no textbase); null for
// other names. The caller owns it.
QObject* autCreateObject(const QString& className);
