// The scripts' stores and their file. The user store keeps the user's maps
// (DictUser, TrlDictUser, DictTrellicNET) and script menu functions
// (MenuArray) in "trellic.idi"; each textbase store keeps a textbase's maps
// for this user (DictTextbase, TrlDictTextbase) in "<textbase>.idi"; both
// in the user file directory. The application object keeps the user store
// and the textbase document its textbase's, through the services of
// app/script_stores.h, which autInstallScriptStores installs.
//
// The file is one archived object (automation/store_archive.h): the store
// class's record (CUserStore schema 3, CTextbaseStore schema 2), then its
// members as objects (CMapStringToString schema 0: count and key/value
// strings; CMenuArrayObject schema 1: a 32-bit count and the functions,
// CFunctionDescriptorObject schema 2: code, menu, disabled, then menu text,
// action, window title, parameters and group). Older schemas load the
// members they had; members they lack start empty.
//
// A file that cannot be read is set aside as "<file>.damaged" and the user
// is told once; the run goes on with an empty store. A store is written to
// a temporary file that replaces the old one only when whole.
#pragma once

#include <QObject>
#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "app/script_stores.h"
#include "textbase/html_apps.h"

class CMenuArrayObject;
class CStoreArchiveReader;
class CStoreArchiveWriter;

// Archive class names and schemas.
inline constexpr char kUserStoreClass[] = "CUserStore";
inline constexpr char kTextbaseStoreClass[] = "CTextbaseStore";
inline constexpr char kMapClass[] = "CMapStringToString";
inline constexpr char kMenuArrayClass[] = "CMenuArrayObject";
inline constexpr char kFunctionClass[] = "CFunctionDescriptorObject";
enum : uint16_t {
  SCHEMA_USER_STORE = 3,
  SCHEMA_TEXTBASE_STORE = 2,
  SCHEMA_MENU_ARRAY = 1,
  SCHEMA_FUNCTION = 2,
  SCHEMA_MAP = 0,
};

// The common part of the stores: the store name and the store log, whose
// setting ("EnableStoreLog" of "Advanced" in quillon.ini) each store reads
// once, at its first line.
class CStoreBase : public QObject, public CScriptStore {
 public:
  explicit CStoreBase(QString name, QObject* parent = nullptr) : QObject(parent), m_name(std::move(name)) {}
  const QString& StoreName() const { return m_name; }

  // The store's archive class name and its members, written and read.
  virtual const char* ArchiveClass() const = 0;
  virtual void Write(CStoreArchiveWriter& out) const = 0;
  // Reads the members after the class record of the given schema; false
  // (the reader failed) when the data do not fit.
  virtual bool Read(CStoreArchiveReader& in, uint16_t schema) = 0;
  // The log lines of the members, after a load or a store.
  virtual void LogMembers(CTX& ctx, const std::string& file, bool loading) = 0;

  // One line of the store log: "<store> '<file>' <date> <time> (loading): text"
  // or "(storing):  text".
  void Log(CTX& ctx, const std::string& file, bool loading, const std::string& text);

 private:
  QString m_name;
  int m_logRead = 0;     // 1 once the log setting was read for this store
  int m_logEnabled = 0;  // the setting's value
};

class CTextbaseStore : public CStoreBase {
 public:
  explicit CTextbaseStore(QObject* parent = nullptr);

  const std::shared_ptr<StoreMap>& DictTextbase() const { return m_dictTextbase; }
  const std::shared_ptr<StoreMap>& TrlDictTextbase() const { return m_trlDictTextbase; }

  const char* ArchiveClass() const override { return kTextbaseStoreClass; }
  void Write(CStoreArchiveWriter& out) const override;
  bool Read(CStoreArchiveReader& in, uint16_t schema) override;
  void LogMembers(CTX& ctx, const std::string& file, bool loading) override;

 private:
  std::shared_ptr<StoreMap> m_dictTextbase;
  std::shared_ptr<StoreMap> m_trlDictTextbase;
};

class CUserStore : public CStoreBase {
 public:
  explicit CUserStore(QObject* parent = nullptr);

  const std::shared_ptr<StoreMap>& DictUser() const { return m_dictUser; }
  // The script menu functions; the same object for the store's life.
  CMenuArrayObject* MenuArray() const { return m_menuArray; }
  const std::shared_ptr<StoreMap>& TrlDictUser() const { return m_trlDictUser; }
  const std::shared_ptr<StoreMap>& DictTrellicNET() const { return m_dictTrellicNET; }

  const char* ArchiveClass() const override { return kUserStoreClass; }
  void Write(CStoreArchiveWriter& out) const override;
  bool Read(CStoreArchiveReader& in, uint16_t schema) override;
  void LogMembers(CTX& ctx, const std::string& file, bool loading) override;

 private:
  std::shared_ptr<StoreMap> m_dictUser;
  CMenuArrayObject* m_menuArray;  // a child
  std::shared_ptr<StoreMap> m_trlDictUser;
  std::shared_ptr<StoreMap> m_dictTrellicNET;
};

// The store file of a textbase (empty: the user store, "trellic"); empty
// when there is no user file directory.
std::string autStoreFileName(const CTX& ctx, std::string_view textbase);

// The file's bytes of a store, and a store from them (null when they hold
// no store of the class wanted or cannot be read).
QByteArray autStoreBytes(CTX& ctx, const CStoreBase& store, const std::string& file);
std::unique_ptr<CStoreBase> autStoreFromBytes(CTX& ctx, const QByteArray& bytes, bool user, const std::string& file);

// CFvarTNGApp::LoadStore: the store of the textbase's file (empty: the
// user's); null when the file is missing, empty or damaged (a damaged file
// is set aside and the user told).
std::unique_ptr<CStoreBase> autLoadStore(CTX& ctx, std::string_view textbase);
// CFvarTNGApp::SaveStore: false when the file could not be written (the
// old file is then as it was).
bool autSaveStore(CTX& ctx, std::string_view textbase, const CStoreBase& store);

// The user store's functions on the main frame's menus: each function's
// menu command is given by the menus and kept in the function.
void autRebuildScriptMenus(CUserStore& store);
// The function of a script menu command in the application's user store;
// null when none.
CFunctionDescriptor* autFindMenuFunction(UINT command);

// Installs the store services into the application and the document.
void autInstallScriptStores();
