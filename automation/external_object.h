// The objects a hosted page's window gives its scripts: window.external
// (CExternalObject) with the Application, the window's Form, Command and
// Window objects and the thesaurus it works on; the form's target box
// (CBoxObject) with the members that paste a term into it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class CBox;

// The box that receives what the window chooses: the box as it is when a
// member is called (a box that went is no box).
class CBoxObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString thesaurusTBName READ thesaurusTBName)
  Q_PROPERTY(QString thesaurusTBPath READ thesaurusTBPath)

 public:
  explicit CBoxObject(std::function<CBox*()> box, QObject* parent = nullptr);
  QString thesaurusTBName() const;
  QString thesaurusTBPath() const;
  // A term into an edit box as the choices browser's Paste and Replace put
  // it; into a query box as an exact term.
  Q_INVOKABLE void termEditPaste(const QString& term);
  Q_INVOKABLE void termEditReplace(const QString& term);
  Q_INVOKABLE void termQueryPaste(const QString& term);

 private:
  std::function<CBox*()> m_box;
};

class CFormObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* targetBox READ targetBox)

 public:
  // `box` finds the window's target box (null: none).
  explicit CFormObject(std::function<CBox*()> box, QObject* parent = nullptr);
  QObject* targetBox();

 private:
  std::function<CBox*()> m_box;
  CBoxObject* m_target = nullptr;
};

class CWindowObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString type READ type)

 public:
  CWindowObject(unsigned kind, std::function<void()> refresh, QObject* parent = nullptr);
  // The window kind's name ("EditBrowseThesaurus", "QueryBrowseThesaurus",
  // "MaintainThesaurus", ...; "unknown" for another).
  QString type() const;
  Q_INVOKABLE void refresh();
  static QString TypeName(unsigned kind);

 private:
  unsigned m_kind;
  std::function<void()> m_refresh;
};

class CCommandObject : public QObject {
  Q_OBJECT

 public:
  explicit CCommandObject(std::function<void()> closeWindow, QObject* parent = nullptr);
  // Closes the page's window once the call has returned.
  Q_INVOKABLE void closeWindow();

 private:
  std::function<void()> m_closeWindow;
};

class CExternalObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* Application READ Application)
  Q_PROPERTY(QObject* Form READ Form)
  Q_PROPERTY(QObject* Command READ Command)
  Q_PROPERTY(QObject* Window READ Window)
  Q_PROPERTY(QString thesaurusTBName READ thesaurusTBName)
  Q_PROPERTY(QString thesaurusTBPath READ thesaurusTBPath)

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
