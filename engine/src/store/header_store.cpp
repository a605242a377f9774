// Engine store: the structure of a textbase in tables tb_info (textbase
// properties), fields (one row per field entry, its properties in the
// definition column), passwords (the master hash at index -2, the
// silent password at -1, access passwords from 0) and their record-level
// security groups (access_groups, by the same index).
#include "engine/src/store/header_store.h"

#include "engine/header.h"
#include "engine/src/header_props.h"
#include "engine/src/raise.h"
#include "engine/src/store/clean_close.h"
#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

namespace {

constexpr int64_t kMasterIndex = -2;
constexpr int64_t kSilentIndex = -1;
// Room for the fields of most textbases, so that reading them moves none.
constexpr size_t kFieldsAtFirst = 32;

bool invalid(SqliteDb& db) {
  raiseSysError(db.ErrorSink(), ERRT_INVALID, 0, db.Path());
  return false;
}

// The fields' own columns hold name, type, flags and index flags; the
// definition column holds the rest of the field's properties.
Props extraFieldProperties(const FLDDEF& f) {
  Props all = fieldProperties(f);
  all.erase(all.begin(), all.begin() + 4);
  return all;
}

bool loadFields(SqliteDb& db, CDBHeader& h) {
  Query q(db, "SELECT fno, name, type, flags, index_flags, definition, auto_next FROM fields ORDER BY fno",
          Query::Once{});
  // Each field is read into its place in the list; the columns and the
  // definition's lines are taken as they stand, without a list of
  // properties made first.
  h.fields.reserve(kFieldsAtFirst);
  while (q.Next()) {
    if (q.Int(0) != static_cast<int64_t>(h.fields.size()) + 1) return invalid(db);
    FLDDEF& f = h.fields.emplace_back();
    f.name = q.TextView(1);
    if (!setFieldColumns(f, q.Int(2), q.Int(3), q.Int(4)) || !setFieldText(f, q.TextView(5))) {
      h.fields.pop_back();
      return invalid(db);
    }
    if (auto* n = std::get_if<AUTONUMBINFO>(&f.typeInfo); n && !q.Null(6))
      n->next = static_cast<uint32_t>(q.Int(6));
  }
  return !q.Failed();
}

bool loadPasswords(SqliteDb& db, CDBHeader& h) {
  Query q(db, "SELECT pw_index, hash, rights, field_settings FROM passwords ORDER BY pw_index", Query::Once{});
  while (q.Next()) {
    const int64_t index = q.Int(0);
    FLDPASSWD p;
    p.hash = q.Text(1);
    p.rights = static_cast<uint8_t>(q.Int(2));
    p.fieldSettings = q.Blob(3);
    if (index == kMasterIndex) {
      h.masterHash = p.hash;
    } else if (index == kSilentIndex) {
      h.silentExists = 1;
      h.silent = std::move(p);
    } else if (index == static_cast<int64_t>(h.accessPasswords.size())) {
      h.accessPasswords.push_back(std::move(p));
    } else {
      return invalid(db);
    }
  }
  return !q.Failed();
}

bool insertPassword(SqliteDb& db, int64_t index, const FLDPASSWD& p) {
  return Query(db, "INSERT INTO passwords (pw_index, hash, rights, field_settings) VALUES (?, ?, ?, ?)")
      .Bind(1, index)
      .Bind(2, p.hash)
      .Bind(3, p.rights)
      .BindBlob(4, p.fieldSettings)
      .Run();
}

// Record-level security groups (table access_groups): the default under
// entry 0, then each class given another access. Every access password's
// group is kept, so that the list keeps its length.
bool loadGroups(SqliteDb& db, CDBHeader& h) {
  Query q(db, "SELECT pw_index, entry_id, flag FROM access_groups ORDER BY pw_index, entry_id", Query::Once{});
  while (q.Next()) {
    const int64_t index = q.Int(0);
    const int64_t entry = q.Int(1);
    const auto flag = static_cast<uint8_t>(q.Int(2));
    AccCtrlGroup* g = nullptr;
    if (index == kSilentIndex) {
      g = &h.silentGroup;
    } else if (index >= 0 && index < static_cast<int64_t>(h.accessPasswords.size())) {
      if (static_cast<size_t>(index) >= h.acGroups.Count()) h.acGroups.Resize(static_cast<size_t>(index) + 1);
      g = h.acGroups.Group(static_cast<size_t>(index));
    }
    if (!g || entry < 0 || entry > INT32_MAX) return invalid(db);
    if (entry == 0) g->setDefaultPermission(flag);
    else g->setItemACFlag(static_cast<int32_t>(entry), flag);
  }
  return !q.Failed();
}

bool insertGroup(SqliteDb& db, int64_t index, const AccCtrlGroup& g) {
  const auto row = [&](int64_t entry, uint8_t flag) {
    return Query(db, "INSERT INTO access_groups (pw_index, entry_id, flag) VALUES (?, ?, ?)")
        .Bind(1, index)
        .Bind(2, entry)
        .Bind(3, flag)
        .Run();
  };
  if (!row(0, g.getDefaultPermission())) return false;
  for (const auto& [entry, flag] : g.Items())
    if (!row(entry, flag)) return false;
  return true;
}

bool saveGroups(SqliteDb& db, const CDBHeader& h) {
  if (!db.Exec("DELETE FROM access_groups;")) return false;
  if (h.silentExists && !insertGroup(db, kSilentIndex, h.silentGroup)) return false;
  for (size_t i = 0; i < h.acGroups.Count() && i < h.accessPasswords.size(); ++i)
    if (!insertGroup(db, static_cast<int64_t>(i), *h.acGroups.Group(i))) return false;
  return true;
}

}  // namespace

bool SqliteHeaderTable::loadHeader(Db& dbAny, CDBHeader& h) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // The structure is read once a session (and again after a change of it):
  // its statements are not kept. The properties the open's check has just
  // read are not read again.
  SqliteDb::InfoRows kept;
  if (db.TakeInfoRows(kept)) {
    for (const auto& [key, value] : kept)
      if (!setTextbaseProperty(h, key, value)) return invalid(db);
  } else {
    Query q(db, "SELECT key, value FROM tb_info WHERE key <> ?", Query::Once{});
    q.Bind(1, kCleanCloseKey);
    while (q.Next())
      if (!setTextbaseProperty(h, q.TextView(0), q.TextView(1))) return invalid(db);
    if (q.Failed()) return false;
  }
  if (!loadFields(db, h) || !loadPasswords(db, h) || !loadGroups(db, h)) return false;
  h.setACFldNo();
  return true;
}

bool SqliteHeaderTable::saveHeader(Db& dbAny, const CDBHeader& h) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  // The mark of a clean close is no property: it stays.
  if (!txn.Ok() || !Query(db, "DELETE FROM tb_info WHERE key <> ?").Bind(1, kCleanCloseKey).Run() ||
      !db.Exec("DELETE FROM passwords;"))
    return false;
  for (const auto& [key, value] : textbaseProperties(h, true))
    if (!Query(db, "INSERT INTO tb_info (key, value) VALUES (?, ?)").Bind(1, key).Bind(2, value).Run()) return false;
  for (size_t i = 0; i < h.fields.size(); ++i) {
    const FLDDEF& f = h.fields[i];
    const auto* n = std::get_if<AUTONUMBINFO>(&f.typeInfo);
    Query q(db,
            "INSERT INTO fields (fno, name, type, flags, index_flags, definition, auto_next) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (fno) DO UPDATE SET "
            "name = ?2, type = ?3, flags = ?4, index_flags = ?5, definition = ?6, "
            "auto_next = CASE WHEN ?7 IS NULL THEN NULL ELSE max(coalesce(auto_next, 0), ?7) END");
    q.Bind(1, static_cast<int64_t>(i + 1))
        .Bind(2, f.name)
        .Bind(3, f.type)
        .Bind(4, f.flags & ~FF_ACCESS_MASK)
        .Bind(5, f.indexFlags)
        .Bind(6, propsToText(extraFieldProperties(f)));
    if (n) q.Bind(7, static_cast<int64_t>(n->next));
    else q.BindNull(7);
    if (!q.Run()) return false;
  }
  if (!Query(db, "DELETE FROM fields WHERE fno > ?").Bind(1, static_cast<int64_t>(h.fields.size())).Run())
    return false;
  if (!h.masterHash.empty() && !insertPassword(db, kMasterIndex, FLDPASSWD{h.masterHash, 0, {}})) return false;
  if (h.silentExists && !insertPassword(db, kSilentIndex, h.silent)) return false;
  for (size_t i = 0; i < h.accessPasswords.size(); ++i)
    if (!insertPassword(db, static_cast<int64_t>(i), h.accessPasswords[i])) return false;
  if (!saveGroups(db, h)) return false;
  return txn.Commit();
}

bool SqliteHeaderTable::keepProperties(Db& dbAny, Props& props) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok()) return false;
  for (auto& [key, value] : props) {
    if (!Query(db, "INSERT OR IGNORE INTO tb_info (key, value) VALUES (?, ?)").Bind(1, key).Bind(2, value).Run())
      return false;
    Query q(db, "SELECT value FROM tb_info WHERE key = ?");
    q.Bind(1, key);
    if (!q.Next()) return false;
    value = q.Text(0);
  }
  return txn.Commit();
}

bool SqliteHeaderTable::readProperty(Db& dbAny, const std::string& key, std::string& value, bool& found) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT value FROM tb_info WHERE key = ?");
  q.Bind(1, key);
  found = q.Next();
  if (found) value = q.Text(0);
  return !q.Failed();
}

bool SqliteHeaderTable::writeProperty(Db& dbAny, const std::string& key, const std::string& value) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "INSERT INTO tb_info (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = ?2")
      .Bind(1, key)
      .Bind(2, value)
      .Run();
}

bool SqliteHeaderTable::updateBindings(Db& dbAny, const std::vector<Binding>& bindings) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok()) return false;
  for (const Binding& b : bindings) {
    Query q(db, "SELECT definition FROM fields WHERE fno = ?");
    q.Bind(1, b.fno);
    if (!q.Next()) {
      if (q.Failed()) return false;
      continue;  // a field not stored yet has nothing to bind
    }
    Props props;
    if (!textToProps(q.TextView(0), props)) return invalid(db);
    std::erase_if(props, [](const auto& p) { return p.first == "thes-folder" || p.first == "thes-name"; });
    if (!b.name.empty()) {
      props.emplace_back("thes-folder", b.folder);
      props.emplace_back("thes-name", b.name);
    }
    if (!Query(db, "UPDATE fields SET definition = ? WHERE fno = ?").Bind(1, propsToText(props)).Bind(2, b.fno).Run())
      return false;
  }
  return txn.Commit();
}

bool SqliteHeaderTable::readAutoNext(Db& dbAny, uint16_t fno, uint32_t& next) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT auto_next FROM fields WHERE fno = ?");
  q.Bind(1, fno);
  if (!q.Next() || q.Null(0)) return false;
  next = static_cast<uint32_t>(q.Int(0));
  return true;
}

bool SqliteHeaderTable::raiseAutoNext(Db& dbAny, uint16_t fno, uint32_t next) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "UPDATE fields SET auto_next = ?1 WHERE fno = ?2 AND auto_next IS NOT NULL AND auto_next < ?1")
      .Bind(1, next)
      .Bind(2, fno)
      .Run();
}

bool SqliteHeaderTable::takeAutoNumber(Db& dbAny, uint16_t fno, uint32_t increment, uint32_t& value) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!readAutoNext(db, fno, value)) return false;
  return Query(db, "UPDATE fields SET auto_next = ? WHERE fno = ?")
      .Bind(1, static_cast<int64_t>(value) + increment)
      .Bind(2, fno)
      .Run();
}

}  // namespace engine::store
