// The objects scripts reach the stores through: the dictionary over one
// store map (CDictionaryObject), the script menu function
// (CFunctionDescriptorObject) and the user store's array of them
// (CMenuArrayObject).
//
// Dictionaries and descriptors share what they wrap: a dictionary holds its
// map weakly, so one kept after its store went answers empty and changes
// nothing; a descriptor object shares its function's data with the array
// that holds it, so changes through an item read from the array are the
// array's, and an item a script keeps stays usable after it left the
// array.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/consent_gate.h"
#include "app/script_stores.h"
#include "textbase/html_apps.h"

// Who the script making calls now is (a form script's textbase, the page
// being served, the program for another program's call): set for the
// length of its run or request, so that what it puts on the menus keeps
// who put it there. Scopes nest; none in force is nobody.
class CScriptCaller {
 public:
  explicit CScriptCaller(CConsentAsker asker);
  ~CScriptCaller();
  CScriptCaller(const CScriptCaller&) = delete;
  CScriptCaller& operator=(const CScriptCaller&) = delete;
  static CConsentAsker Current();

 private:
  CConsentAsker m_asker;
  CScriptCaller* m_outer;
};

// Menu ids a function can name: the submenus its item goes in.
enum : int16_t {
  MENUID_FILE = 131,
  MENUID_HELP = 133,
  MENUID_EDIT = 134,
  MENUID_RECORDS = 135,
  MENUID_DISPLAY = 136,
  MENUID_SEARCH = 137,
  MENUID_SETS = 138,
  MENUID_MAINTAIN = 139,
  MENUID_WINDOW = 140,
  MENUID_VIEW = 155,
  MENUID_TOOLS = 183,
  MENUID_MENUSCREENS = 186,
  MENUID_MANAGETEXTBASES = 187,
  MENUID_APPLICATION = 197,
  MENUID_TRELLICNET = 229,  // a new function's menu
};

// One script menu function as it is stored.
struct FunctionDescriptorData : CFunctionDescriptor {
  int32_t commandId = 0;       // the menu command the menus gave it (33139-33158); 0 before; not stored
  int16_t functionCode = 0;    // 0 none, 1 separator, 2 application view, 3 buy view, 4 catalog view
  std::string menuText;        // the item's text
  std::string action;          // the page or service action the window opens
  std::string windowTitle;
  std::string parameterString; // handed to the window
  bool disabled = false;       // the item is shown grayed
  int16_t menuID = MENUID_TRELLICNET;
  std::string groupID;         // the group removeGroup and groupItemCount name
  CConsentAsker addedBy;       // the script that put it on the menus or changed its page; nobody when not known (read from the file); not stored

  uint16_t FunctionCode() const override { return static_cast<uint16_t>(functionCode); }
  bool IsDisabled() const override { return disabled; }
  std::string WindowTitle() const override { return windowTitle; }
  std::string Action() const override { return action; }
};

using FunctionList = std::vector<std::shared_ptr<FunctionDescriptorData>>;

class CDictionaryObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "value")
  Q_PROPERTY(QString currentKey READ currentKey)
  Q_PROPERTY(QString currentValue READ currentValue)
  Q_PROPERTY(int entryCount READ entryCount)

 public:
  explicit CDictionaryObject(std::weak_ptr<StoreMap> map, QObject* parent = nullptr);

  QString currentKey() const { return m_currentKey; }
  QString currentValue() const { return m_currentValue; }
  int entryCount() const;
  // Clears the current pair; true when the map has pairs (the walk then
  // starts before the first).
  Q_INVOKABLE bool beginIteration();
  // Takes the next pair into the current key and value; false (clearing
  // them) at the end or without a walk.
  Q_INVOKABLE bool nextIteration();
  // The key's value ("" when absent); with a text, sets it, an empty text
  // removing the key.
  Q_INVOKABLE QString value(const QString& key) const;
  Q_INVOKABLE void value(const QString& key, const QString& text);

 private:
  std::weak_ptr<StoreMap> m_map;
  QString m_currentKey;
  QString m_currentValue;
  // The walk's position: none, the start of the map, or after the key
  // taken last (kept by key, so that changes of the map during a walk
  // leave it sound).
  bool m_walking = false;
  std::optional<std::string> m_last;
};

class CFunctionDescriptorObject : public QObject, public CFunctionDescriptor {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "functionCode")
  Q_PROPERTY(int functionCode READ functionCode WRITE setFunctionCode)
  Q_PROPERTY(QString menuText READ menuText WRITE setMenuText)
  Q_PROPERTY(QString action READ action WRITE setAction)
  Q_PROPERTY(QString windowTitle READ windowTitle WRITE setWindowTitle)
  Q_PROPERTY(QString parameterString READ parameterString WRITE setParameterString)
  Q_PROPERTY(bool disabled READ disabled WRITE setDisabled)
  Q_PROPERTY(int menuID READ menuID WRITE setMenuID)
  Q_PROPERTY(QString groupID READ groupID WRITE setGroupID)
  Q_PROPERTY(int FunctionCodeNONE READ FunctionCodeNONE CONSTANT)
  Q_PROPERTY(int FunctionCodeSEPARATOR READ FunctionCodeSEPARATOR CONSTANT)
  Q_PROPERTY(int FunctionCodeAPPLICATIONVIEW READ FunctionCodeAPPLICATIONVIEW CONSTANT)
  Q_PROPERTY(int FunctionCodeBUYVIEW READ FunctionCodeBUYVIEW CONSTANT)
  Q_PROPERTY(int FunctionCodeCATALOGVIEW READ FunctionCodeCATALOGVIEW CONSTANT)
  Q_PROPERTY(int MenuIDFILE READ MenuIDFILE CONSTANT)
  Q_PROPERTY(int MenuIDMENUSCREENS READ MenuIDMENUSCREENS CONSTANT)
  Q_PROPERTY(int MenuIDEDIT READ MenuIDEDIT CONSTANT)
  Q_PROPERTY(int MenuIDMANAGETEXTBASES READ MenuIDMANAGETEXTBASES CONSTANT)
  Q_PROPERTY(int MenuIDTOOLS READ MenuIDTOOLS CONSTANT)
  Q_PROPERTY(int MenuIDVIEW READ MenuIDVIEW CONSTANT)
  Q_PROPERTY(int MenuIDWINDOW READ MenuIDWINDOW CONSTANT)
  Q_PROPERTY(int MenuIDHELP READ MenuIDHELP CONSTANT)
  Q_PROPERTY(int MenuIDRECORDS READ MenuIDRECORDS CONSTANT)
  Q_PROPERTY(int MenuIDDISPLAY READ MenuIDDISPLAY CONSTANT)
  Q_PROPERTY(int MenuIDSEARCH READ MenuIDSEARCH CONSTANT)
  Q_PROPERTY(int MenuIDSETS READ MenuIDSETS CONSTANT)
  Q_PROPERTY(int MenuIDMAINTAIN READ MenuIDMAINTAIN CONSTANT)
  Q_PROPERTY(int MenuIDTRELLICNET READ MenuIDTRELLICNET CONSTANT)
  Q_PROPERTY(int MenuIDAPPLICATION READ MenuIDAPPLICATION CONSTANT)

 public:
  // A new function (menu 229, code 0).
  explicit CFunctionDescriptorObject(QObject* parent = nullptr);
  // The object of a stored function: changes through it are the function's.
  explicit CFunctionDescriptorObject(std::shared_ptr<FunctionDescriptorData> data, QObject* parent = nullptr);

  const std::shared_ptr<FunctionDescriptorData>& Data() const { return m_data; }
  // A copy of every member, the menu command included.
  // A copy for the menu array, put there by the script calling now.
  std::shared_ptr<FunctionDescriptorData> Copy() const {
    auto copy = std::make_shared<FunctionDescriptorData>(*m_data);
    copy->addedBy = CScriptCaller::Current();
    return copy;
  }

  uint16_t FunctionCode() const override { return m_data->FunctionCode(); }
  bool IsDisabled() const override { return m_data->disabled; }
  std::string WindowTitle() const override { return m_data->windowTitle; }
  std::string Action() const override { return m_data->action; }

  int functionCode() const { return m_data->functionCode; }
  // What the item opens changed: it is the changing script's from then on.
  void setFunctionCode(int code) {
    m_data->functionCode = static_cast<int16_t>(code);
    m_data->addedBy = CScriptCaller::Current();
  }
  QString menuText() const { return QString::fromStdString(m_data->menuText); }
  void setMenuText(const QString& text) { m_data->menuText = text.toStdString(); }
  QString action() const { return QString::fromStdString(m_data->action); }
  void setAction(const QString& text) {
    m_data->action = text.toStdString();
    m_data->addedBy = CScriptCaller::Current();
  }
  QString windowTitle() const { return QString::fromStdString(m_data->windowTitle); }
  void setWindowTitle(const QString& text) { m_data->windowTitle = text.toStdString(); }
  QString parameterString() const { return QString::fromStdString(m_data->parameterString); }
  void setParameterString(const QString& text) { m_data->parameterString = text.toStdString(); }
  bool disabled() const { return m_data->disabled; }
  void setDisabled(bool disabled) { m_data->disabled = disabled; }
  int menuID() const { return m_data->menuID; }
  void setMenuID(int id) { m_data->menuID = static_cast<int16_t>(id); }
  QString groupID() const { return QString::fromStdString(m_data->groupID); }
  void setGroupID(const QString& text) { m_data->groupID = text.toStdString(); }

  static int FunctionCodeNONE() { return 0; }
  static int FunctionCodeSEPARATOR() { return 1; }
  static int FunctionCodeAPPLICATIONVIEW() { return 2; }
  static int FunctionCodeBUYVIEW() { return 3; }
  static int FunctionCodeCATALOGVIEW() { return 4; }
  static int MenuIDFILE() { return MENUID_FILE; }
  static int MenuIDMENUSCREENS() { return MENUID_MENUSCREENS; }
  static int MenuIDEDIT() { return MENUID_EDIT; }
  static int MenuIDMANAGETEXTBASES() { return MENUID_MANAGETEXTBASES; }
  static int MenuIDTOOLS() { return MENUID_TOOLS; }
  static int MenuIDVIEW() { return MENUID_VIEW; }
  static int MenuIDWINDOW() { return MENUID_WINDOW; }
  static int MenuIDHELP() { return MENUID_HELP; }
  static int MenuIDRECORDS() { return MENUID_RECORDS; }
  static int MenuIDDISPLAY() { return MENUID_DISPLAY; }
  static int MenuIDSEARCH() { return MENUID_SEARCH; }
  static int MenuIDSETS() { return MENUID_SETS; }
  static int MenuIDMAINTAIN() { return MENUID_MAINTAIN; }
  static int MenuIDTRELLICNET() { return MENUID_TRELLICNET; }
  static int MenuIDAPPLICATION() { return MENUID_APPLICATION; }

 private:
  std::shared_ptr<FunctionDescriptorData> m_data;
};

class CMenuArrayObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "item")
  Q_PROPERTY(int itemCount READ itemCount)

 public:
  explicit CMenuArrayObject(QObject* parent = nullptr);

  FunctionList& Items() { return m_items; }
  const FunctionList& Items() const { return m_items; }

  int itemCount() const { return static_cast<int>(m_items.size()); }
  // A copy of the function at the end; another object is ignored.
  Q_INVOKABLE void add(const QVariant& descriptor);
  // A copy before `index` (at the end for an index at or past it).
  Q_INVOKABLE void insertAt(int index, const QVariant& descriptor);
  Q_INVOKABLE void removeAll();
  Q_INVOKABLE void removeAt(int index);
  // Removes the items of the group (exact comparison), from the end; the
  // number removed.
  Q_INVOKABLE int removeGroup(const QString& group);
  Q_INVOKABLE int groupItemCount(const QString& group) const;
  // The stored function itself; with a descriptor, replaces it by a copy.
  Q_INVOKABLE QObject* item(int index);
  Q_INVOKABLE void item(int index, const QVariant& descriptor);

 private:
  // False, raising the script's error, for an index outside the items.
  bool CheckIndex(int index) const;

  FunctionList m_items;
};
