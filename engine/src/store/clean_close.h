// Engine store (internal): whether a textbase was left whole by the last
// session that closed it, so that an open can trust it without reading it
// all.
//
// The mark is one row of tb_info (kCleanCloseKey). While a session has the
// textbase open there is none. The last session to close writes the time
// of its close there, in the transaction that ends the session, and once
// its connection has closed (SQLite then copies its log into the file)
// gives the file that time as its modification time (Db::StampOnClose).
// The file is as that close left it while the two still agree and no log
// with pages lies beside it: any later write, by this engine or anything
// else, gives the file a time of its own. A session found dead (its process
// ended without closing) leaves "lost", which no time matches. A last
// session that wrote nothing but its registration throws its log away
// instead (sqlite_files.h): the file, untouched, keeps the mark and the
// time the close before it left.
#pragma once

#include <cstdint>
#include <string>

#include "engine/src/store/db.h"

namespace engine::store {

// The key of the mark in tb_info (not a textbase property).
constexpr const char* kCleanCloseKey = "clean-close";

// At open, before anything is written: whether the last session closed
// the file cleanly and nothing has written it since. `walPath` is the
// file's write-ahead log.
inline bool closedClean(Db& db, const std::string& walPath);

// In the transaction that registers a session: the mark goes, since the
// file is in use from now on (and an open that found it missing or "lost"
// has checked the file).
inline bool forgetCleanClose(Db& db);

// In the transaction that clears sessions found dead: the next open checks
// the file.
inline bool markSessionLost(Db& db);

// In the transaction that ends a session: when no other session is left
// and none was lost, the mark with the time of this close; `stamp` gets
// that time (0: no mark), for the connection to give the file once the
// transaction has committed (Db::StampOnClose).
inline bool markCleanClose(Db& db, int64_t& stamp);

// The CleanClose family of a back end (db.h).
class CleanClose {
 public:
  virtual ~CleanClose() = default;
  virtual bool closedClean(Db& db, const std::string& walPath) = 0;
  virtual bool forgetCleanClose(Db& db) = 0;
  virtual bool markSessionLost(Db& db) = 0;
  virtual bool markCleanClose(Db& db, int64_t& stamp) = 0;
};

inline bool closedClean(Db& db, const std::string& walPath) { return db.Tab().cleanClose->closedClean(db, walPath); }
inline bool forgetCleanClose(Db& db) { return db.Tab().cleanClose->forgetCleanClose(db); }
inline bool markSessionLost(Db& db) { return db.Tab().cleanClose->markSessionLost(db); }
inline bool markCleanClose(Db& db, int64_t& stamp) { return db.Tab().cleanClose->markCleanClose(db, stamp); }

}  // namespace engine::store
