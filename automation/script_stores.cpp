// The scripts' stores, their file and their lifecycle services.
#include "automation/script_stores.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <set>

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/frames/menu_bars.h"
#include "app/messages.h"
#include "app/profile_values.h"
#include "app/program_settings.h"
#include "automation/application_object.h"
#include "automation/store_archive.h"
#include "automation/store_objects.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/intl.h"
#include "engine/textfile.h"
#include "textbase/textbase_doc.h"

namespace {

// Saves script stores as archive files, loads them back, and puts the user store's functions on
// the main frame's menus. A save goes from file name to archive bytes to a replacing write; a load
// runs the other way, so Write and Read must handle the members in the same order. The schema in
// each class record tells Read which members to expect. autInstallScriptStores hands these paths
// to the application and the document as callbacks, and its load callback turns a missing store
// into a new empty one. Menu commands are not archived: autRebuildScriptMenus must store them in
// the functions before autFindMenuFunction can match one.
constexpr uint16_t IDS_STORE_DAMAGED = 63063;  // "The script store '%s' cannot be read ..."
constexpr char kUserStoreBase[] = "trellic";
constexpr char kLogFile[] = "Store.dmp";
constexpr char kLogSection[] = "Advanced";
constexpr char kLogKey[] = "EnableStoreLog";
constexpr char kDamagedSuffix[] = ".damaged";
// Larger files are not store files (a store holds a few maps of text).
constexpr qint64 kMostBytes = 256LL * 1024 * 1024;

// The format must take a string and then a long: "%s %ld elements" with "MenuArray" and 3 gives
// "MenuArray 3 elements". Text beyond 159 characters is cut off, since snprintf keeps the last
// byte for the terminator.
std::string Printf(const char* format, const char* name, long value) {
  char line[160];
  std::snprintf(line, sizeof line, format, name, value);
  return line;
}

// --- the members in the archive ---

void WriteMap(CStoreArchiveWriter& out, const StoreMap& map) {
  out.BeginObject(kMapClass, SCHEMA_MAP);
  out.Count(static_cast<uint32_t>(map.size()));
  for (const auto& [key, value] : map) {
    out.String(key);
    out.String(value);
  }
}

// A map member: the map class is required; no object leaves the map empty.
bool ReadMap(CStoreArchiveReader& in, StoreMap& map) {
  // Clearing first means a null object or a failed read never leaves old entries behind. On
  // failure the pairs read so far stay in the map; autStoreFromBytes then drops the whole store.
  map.clear();
  std::string name;
  uint16_t schema = 0;
  bool null = false;
  if (!in.BeginObject(name, schema, null)) return false;
  if (null) return true;
  if (name != kMapClass || schema != SCHEMA_MAP) return in.Fail();
  uint32_t count = 0;
  if (!in.Count(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key;
    std::string value;
    if (!in.String(key) || !in.String(value)) return false;
    // If a key comes twice, the later value wins.
    map[key] = std::move(value);
  }
  return true;
}

// The command and the asker of a function are not written, so they do not outlast the run. The
// item must not be null, as WriteMenuArray dereferences each one.
void WriteFunction(CStoreArchiveWriter& out, const FunctionDescriptorData& function) {
  out.BeginObject(kFunctionClass, SCHEMA_FUNCTION);
  // The cast keeps the 16 bits: -1 goes out as 65535 and ReadFunction's cast back to int16_t makes
  // it -1 again.
  out.U16(static_cast<uint16_t>(function.functionCode));
  out.U16(static_cast<uint16_t>(function.menuID));
  out.U32(function.disabled ? 1 : 0);
  // The strings have no names in the file, so this order is the format. The group comes last
  // because schema 1 ends before it.
  for (const std::string* text : {&function.menuText, &function.action, &function.windowTitle,
                                  &function.parameterString, &function.groupID})
    out.String(*text);
}

// A function of the given schema: 1 has no group, other schemas hold nothing.
bool ReadFunction(CStoreArchiveReader& in, uint16_t schema, FunctionDescriptorData& function) {
  if (schema != 1 && schema != 2) return true;
  uint16_t code = 0;
  uint16_t menu = 0;
  uint32_t disabled = 0;
  if (!in.U16(code) || !in.U16(menu) || !in.U32(disabled)) return false;
  function.functionCode = static_cast<int16_t>(code);
  function.menuID = static_cast<int16_t>(menu);
  function.disabled = disabled != 0;
  for (std::string* text : {&function.menuText, &function.action, &function.windowTitle, &function.parameterString})
    if (!in.String(*text)) return false;
  // A schema 1 record stops after the parameters; asking for a group there would eat into the next
  // object.
  return schema == 1 || in.String(function.groupID);
}

void WriteMenuArray(CStoreArchiveWriter& out, const FunctionList& items) {
  out.BeginObject(kMenuArrayClass, SCHEMA_MENU_ARRAY);
  out.U32(static_cast<uint32_t>(items.size()));
  for (const auto& item : items) WriteFunction(out, *item);
}

bool ReadMenuArray(CStoreArchiveReader& in, FunctionList& items) {
  items.clear();
  std::string name;
  uint16_t schema = 0;
  bool null = false;
  if (!in.BeginObject(name, schema, null)) return false;
  if (null) return true;
  if (name != kMenuArrayClass) return in.Fail();
  if (schema != SCHEMA_MENU_ARRAY) return true;  // an array of another schema starts empty
  uint32_t count = 0;
  if (!in.U32(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Each function brings its own class record, so name, schema and null are overwritten here and
    // schema no longer means the array's. One array may hold functions of both schemas.
    if (!in.BeginObject(name, schema, null)) return false;
    // Null entries are dropped, so the list can end up shorter than count and holds no null
    // pointers for later code to trip over.
    if (null) continue;
    if (name != kFunctionClass) return in.Fail();
    auto function = std::make_shared<FunctionDescriptorData>();
    if (!ReadFunction(in, schema, *function)) return false;
    items.push_back(std::move(function));
  }
  return true;
}

std::string MapLine(const char* member, const std::shared_ptr<StoreMap>& map) {
  return map ? Printf("%s %ld elements", member, static_cast<long>(map->size())) : std::string(member) + " is invalid (NULL)";
}

// Null while there is no application object, and also when its user store is absent or of another
// class.
CUserStore* UserStore() {
  CFvarTNGApp* app = fwGetApp();
  return app ? dynamic_cast<CUserStore*>(app->GetUserStore()) : nullptr;
}

// A store file that cannot be read is kept for inspection under another
// name, and the user is told once; the run goes on without it.
void SetAside(CTX& ctx, const std::string& file) {
  const QString path = QString::fromStdString(file);
  const QString aside = path + QLatin1String(kDamagedSuffix);
  // QFile::rename does not overwrite an existing file, so an earlier damaged copy has to go first.
  // Only the latest one is kept: "trellic.idi" becomes "trellic.idi.damaged".
  QFile::remove(aside);
  if (!QFile::rename(path, aside)) qWarning("The store file %s could not be set aside", file.c_str());
  fwReportMessage(ctx, FWMB_WARNING, IDS_STORE_DAMAGED, file, file + kDamagedSuffix);
}

}  // namespace

// --- the store log ---------------------------------------------------------------------

void CStoreBase::Log(CTX& ctx, const std::string& file, bool loading, const std::string& text) {
  // The flag is separate from the value so that a setting of 0 also counts as read. A changed
  // setting is seen only by store objects that have not logged yet.
  if (!m_logRead) {
    m_logEnabled = fwprofile::ReadInt(fwProgramIniFile(ctx), kLogSection, kLogKey, 0);
    m_logRead = 1;
  }
  if (!m_logEnabled) return;
  std::string date;
  std::string time;
  intlFormatCurrentDate(ctx, date, DATEFMT_SHORT);
  intlFormatCurrentTime(ctx, time, 0);
  // The min keeps resize from lengthening a short text with null characters; it can only cut.
  date.resize(std::min<size_t>(date.size(), 40));
  time.resize(std::min<size_t>(time.size(), 20));
  const std::string line = m_name.toStdString() + " '" + file + "' " + date + " " + time +
                           (loading ? " (loading): " : " (storing):  ") + text;
  tagTFILE* out = tOpenDebugFile(ctx, kLogFile, 1);
  // Logging is a side matter: if the log cannot be opened the line is dropped and the load or save
  // carries on.
  if (!out) return;
  txtfWriteLine(out, line);
  tclose(out);
}

// --- the textbase store ------------------------------------------------------------------

CTextbaseStore::CTextbaseStore(QObject* parent)
    : CStoreBase(QStringLiteral("TextbaseStore"), parent),
      m_dictTextbase(std::make_shared<StoreMap>()),
      m_trlDictTextbase(std::make_shared<StoreMap>()) {}

void CTextbaseStore::Write(CStoreArchiveWriter& out) const {
  WriteMap(out, *m_dictTextbase);
  WriteMap(out, *m_trlDictTextbase);
}

bool CTextbaseStore::Read(CStoreArchiveReader& in, uint16_t schema) {
  // The maps are emptied in place, not replaced, so anyone sharing the pointers sees the loaded
  // content. Both are cleared here because schema 1 never reaches the second.
  m_dictTextbase->clear();
  m_trlDictTextbase->clear();
  if (schema == 1) return ReadMap(in, *m_dictTextbase);
  if (schema == 2) return ReadMap(in, *m_dictTextbase) && ReadMap(in, *m_trlDictTextbase);
  // An unknown schema is no failure: the store starts empty, and the file is not set aside.
  return true;
}

void CTextbaseStore::LogMembers(CTX& ctx, const std::string& file, bool loading) {
  Log(ctx, file, loading, MapLine("DictTextbase", m_dictTextbase));
  Log(ctx, file, loading, MapLine("TrlDictTextbase", m_trlDictTextbase));
}

// --- the user store ------------------------------------------------------------------------

CUserStore::CUserStore(QObject* parent)
    : CStoreBase(QStringLiteral("UserStore"), parent),
      m_dictUser(std::make_shared<StoreMap>()),
      m_menuArray(new CMenuArrayObject(this)),
      m_trlDictUser(std::make_shared<StoreMap>()),
      m_dictTrellicNET(std::make_shared<StoreMap>()) {}

// Members added by later schemas stand at the end, so the data of schema 1 or 2 is a leading part
// of this sequence. A new member belongs last, with a higher schema number and a matching step in
// Read.
void CUserStore::Write(CStoreArchiveWriter& out) const {
  WriteMap(out, *m_dictUser);
  WriteMenuArray(out, m_menuArray->Items());
  WriteMap(out, *m_trlDictUser);
  WriteMap(out, *m_dictTrellicNET);
}

bool CUserStore::Read(CStoreArchiveReader& in, uint16_t schema) {
  for (const auto* map : {&m_dictUser, &m_trlDictUser, &m_dictTrellicNET}) (*map)->clear();
  m_menuArray->Items().clear();
  // A schema outside 1 to 3, such as 4, gives an empty store and counts as read.
  if (schema < 1 || schema > 3) return true;
  if (!ReadMap(in, *m_dictUser) || !ReadMenuArray(in, m_menuArray->Items())) return false;
  // Schema 2, for example, reads the user map, the menu array and this map, then returns true with
  // the last map left empty.
  if (schema >= 2 && !ReadMap(in, *m_trlDictUser)) return false;
  return schema < 3 || ReadMap(in, *m_dictTrellicNET);
}

void CUserStore::LogMembers(CTX& ctx, const std::string& file, bool loading) {
  Log(ctx, file, loading, MapLine("DictUser", m_dictUser));
  Log(ctx, file, loading, Printf("%s %ld elements", "MenuArray", static_cast<long>(m_menuArray->Items().size())));
  Log(ctx, file, loading, MapLine("TrlDictUser", m_trlDictUser));
  Log(ctx, file, loading, MapLine("DictTrellicNET", m_dictTrellicNET));
}

// --- the file ------------------------------------------------------------------------------

std::string autStoreFileName(const CTX& ctx, std::string_view textbase) {
  if (ctx.userFilePath.empty()) return std::string();
  std::string file;
  // A failed name ends as an empty string, which autLoadStore and autSaveStore both take to mean
  // that there is no file to work on.
  if (tcatfname(textbase.empty() ? std::string_view(kUserStoreBase) : textbase, ctx.userFilePath, FK_STORE, file) !=
      ST_OK)
    return std::string();
  return file;
}

QByteArray autStoreBytes(CTX& ctx, const CStoreBase& store, const std::string& file) {
  CStoreArchiveWriter out;
  // The schema follows the object's real class; a store that is not a user store is written with
  // the textbase schema.
  const bool user = dynamic_cast<const CUserStore*>(&store) != nullptr;
  out.BeginObject(store.ArchiveClass(), user ? SCHEMA_USER_STORE : SCHEMA_TEXTBASE_STORE);
  store.Write(out);
  // Logging changes the store, because the first line caches the log setting, hence the cast. The
  // lines are logged before the bytes reach the disk, so they do not prove that the save
  // succeeded.
  const_cast<CStoreBase&>(store).LogMembers(ctx, file, false);
  return out.Bytes();
}

std::unique_ptr<CStoreBase> autStoreFromBytes(CTX& ctx, const QByteArray& bytes, bool user, const std::string& file) {
  CStoreArchiveReader in(bytes);
  std::string name;
  uint16_t schema = 0;
  bool null = false;
  if (!in.BeginObject(name, schema, null) || null) return nullptr;
  std::unique_ptr<CStoreBase> store;
  // The class in the file must be the one asked for. A textbase store found under the user store's
  // name gives null, and autLoadStore then sets the file aside.
  if (user && name == kUserStoreClass)
    store = std::make_unique<CUserStore>();
  else if (!user && name == kTextbaseStoreClass)
    store = std::make_unique<CTextbaseStore>();
  else
    return nullptr;
  // Only a store read to the end is logged and returned; a partly filled one is destroyed here.
  if (!store->Read(in, schema) || in.Failed()) return nullptr;
  store->Log(ctx, file, true, "Version " + std::to_string(schema));
  store->LogMembers(ctx, file, true);
  return store;
}

std::unique_ptr<CStoreBase> autLoadStore(CTX& ctx, std::string_view textbase) {
  const std::string file = autStoreFileName(ctx, textbase);
  if (file.empty()) return nullptr;
  QFile in(QString::fromStdString(file));
  if (!in.open(QIODevice::ReadOnly)) return nullptr;
  const qint64 size = in.size();
  // An empty file holds nothing worth keeping, so it is treated like a missing one, without a
  // message.
  if (size == 0) return nullptr;
  QByteArray bytes;
  // For a file over the limit bytes stays empty, so no store comes of it and the file is set aside
  // without being loaded into memory.
  if (size <= kMostBytes) bytes = in.readAll();
  // The file must be closed before SetAside renames it, since Windows may refuse to rename an open
  // file.
  in.close();
  if (std::unique_ptr<CStoreBase> store = autStoreFromBytes(ctx, bytes, textbase.empty(), file)) return store;
  SetAside(ctx, file);
  return nullptr;
}

bool autSaveStore(CTX& ctx, std::string_view textbase, const CStoreBase& store) {
  const std::string file = autStoreFileName(ctx, textbase);
  if (file.empty()) return false;
  // The old file stays whole until the new one is: a failed write loses
  // only this run's changes.
  QSaveFile out(QString::fromStdString(file));
  if (!out.open(QIODevice::WriteOnly)) {
    qWarning("The store file %s cannot be created", file.c_str());
    return false;
  }
  const QByteArray bytes = autStoreBytes(ctx, store, file);
  // A failed write returns -1, which also differs from the size. Leaving without a commit makes
  // QSaveFile discard its temporary file.
  if (out.write(bytes) != bytes.size() || !out.commit()) {
    qWarning("The store file %s could not be written", file.c_str());
    return false;
  }
  return true;
}

// --- the script menus --------------------------------------------------------------------

void autRebuildScriptMenus(CUserStore& store) {
  CMainFrame* main = fwGetMainFrame();
  if (!main) return;
  FunctionList& items = store.MenuArray()->Items();
  std::vector<ScriptMenuEntry> entries;
  std::set<int32_t> given;
  for (const auto& item : items) {
    // A copy of a function carries its menu command; the first one keeps
    // it, the copy gets a command of its own.
    if (item->commandId && !given.insert(item->commandId).second) item->commandId = 0;
    ScriptMenuEntry entry;
    entry.functionCode = item->functionCode;
    entry.menuText = QString::fromStdString(item->menuText);
    entry.disabled = item->disabled;
    // The step through uint16_t stops sign extension: -1 becomes 65535, not 4294967295.
    entry.menuID = static_cast<UINT>(static_cast<uint16_t>(item->menuID));
    entry.commandId = static_cast<UINT>(item->commandId);
    entries.push_back(entry);
  }
  main->GetMenus().RebuildScriptMenus(entries);
  // Entries are matched to functions by position, so RebuildScriptMenus must leave their order and
  // number alone.
  for (size_t i = 0; i < items.size(); ++i) items[i]->commandId = static_cast<int32_t>(entries[i].commandId);
}

CFunctionDescriptor* autFindMenuFunction(UINT command) {
  CUserStore* store = UserStore();
  // A function without a command holds 0, so looking for 0 would wrongly match the first such
  // item.
  if (!store || command == 0) return nullptr;
  // The pointer returned belongs to the list and is good only while the item stays in it.
  for (const auto& item : store->MenuArray()->Items())
    if (static_cast<UINT>(item->commandId) == command) return item.get();
  return nullptr;
}

void autInstallScriptStores() {
  ScriptStoreServices services;
  services.load = [](CTX& ctx, std::string_view textbase) -> std::unique_ptr<CScriptStore> {
    // A null from autLoadStore, for whatever reason, falls through to a new store, so the caller
    // always gets one of the right class.
    if (std::unique_ptr<CStoreBase> store = autLoadStore(ctx, textbase)) return store;
    if (textbase.empty()) return std::make_unique<CUserStore>();
    return std::make_unique<CTextbaseStore>();
  };
  services.save = [](CTX& ctx, std::string_view textbase, const CScriptStore& store) {
    if (const auto* own = dynamic_cast<const CStoreBase*>(&store)) autSaveStore(ctx, textbase, *own);
  };
  services.buildMenus = [](CScriptStore& user) {
    if (auto* own = dynamic_cast<CUserStore*>(&user)) autRebuildScriptMenus(*own);
  };
  fwInstallScriptStores(std::move(services));
  docSetMenuFunctionFinder(autFindMenuFunction);
  // A menu item's page is asked for as the textbase whose script put the
  // item on the menus (or last changed what it opens), whichever textbase
  // it runs in; an item read from the user's store file, whose script is
  // not known, as the textbase it runs in.
  docSetMenuFunctionRunner([](CFvarTNGDoc& document, CFunctionDescriptor& function) {
    // The asker is a member of FunctionDescriptorData only; any other descriptor starts with a
    // default one.
    const auto* item = dynamic_cast<const FunctionDescriptorData*>(&function);
    CConsentAsker asker = item ? item->addedBy : CConsentAsker();
    if (asker.kind == CConsentAsker::Kind::Nobody) {
      const CDBCtx* db = document.GetDBCtx();
      // Without a database context the asker stays Nobody and is passed on like that.
      if (db) asker = CConsentAsker::Script(db->TextbaseFolder(), db->TextbaseName());
    }
    autOpenFunctionWindow(document, function, asker);
  });
}
