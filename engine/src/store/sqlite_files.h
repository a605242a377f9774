// Engine store (internal): the file layer the SQLite back end opens its
// files through: the system's own, passed through call for call, with one
// addition for the close of a session that wrote nothing.
//
// The last connection to close a textbase copies its log into the file:
// the log synced, then its folder, the pages written and the file synced,
// then the log removed. A session that only registered and ended (it read,
// and wrote nothing else) leaves a log whose pages say no more than the
// file did before it registered. Such a log may be thrown away instead of
// copied, which touches the file not at all, if
//  - the open found the file's mark of a clean close, the log was empty
//    when the session registered on that same file (every frame in it
//    came after that), and no connection but this one has committed
//    since, nor this one but its registration and its end (the connection
//    checks this: SqliteDb);
//  - the file has not been written since the registration (its
//    modification time is still the one it had then: a checkpoint of the
//    session's frames by anything else changed it), and the log has grown
//    by nothing since the session's end was committed (another session
//    may open, write and close in between: its frames follow, and the log
//    is never written from its start again without a checkpoint); and
//  - the connection closes last: SQLite's close takes the file's exclusive
//    lock before it copies the log, and no other connection, of this
//    process or another, can hold the file open or open it meanwhile.
// The file then stays byte for byte what it was before the session, with
// its time, and so with its mark of a clean close (clean_close.h). A machine
// that stops while the log goes leaves the log, whose registration the
// next open finds (a session lost: the file is checked).
//
// A close may also learn that it is the last before the session's end is
// written (takeLastLock): it then takes the same exclusive lock early, and
// a session that wrote nothing need not write its end at all, since the
// log that would hold it is thrown away.
#pragma once

#include <sqlite3.h>
#include <time.h>

#include <cstdint>

namespace engine::store {

// The name of the file layer (registered with SQLite on first use).
const char* sqliteFilesName();

// Just before the connection `db` closes: when it closes last, its file
// still has the modification time `modified` and its log `logBytes`
// bytes, the log is thrown away uncopied, and `*discarded` set true (the
// file untouched). The log is copied as ever otherwise. A null
// `discarded` takes the request back (a close that did not happen).
void discardLogAtClose(sqlite3* db, const timespec& modified, int64_t logBytes, bool* discarded);

// Takes the exclusive lock on the database file of `db` that SQLite's close
// takes before it copies the log: true when it is had, which only the last
// connection to the file, in any process, can have; it is held until the
// connection closes (or releaseLastLock), and no other connection can open
// the file or write meanwhile. False, with the connection's lock as it was,
// while any other connection has the file open.
bool takeLastLock(sqlite3* db);
// Gives the lock back, to the shared lock every open connection holds.
void releaseLastLock(sqlite3* db);

// While `on`, the database file of `db` and its log are written without a
// sync (a new log's header, its folder), as with PRAGMA synchronous = OFF,
// which costs a statement at each change; false when the file is not one
// of this layer.
bool leaveSyncsOut(sqlite3* db, bool on);

}  // namespace engine::store
