// Engine records: who holds a record's lock, for the message that refuses
// the record to another session (CFVDatabase::LockRecord answers only
// ST_LOCKED, which the caller reports in its own words), and whether the
// session's locks are to be asked after.
#pragma once

#include <cstdint>
#include <string>

class CFVDatabase;

// Who holds record `recno`'s lock when another session does: the holder's
// user (the user part of its "computer:user"; 21492 "someone else" when
// its session has none), its machine, and since when it holds the lock
// (by the holder's clock, in the context's locale; empty for a lock taken
// by an engine that did not keep the time). False when no other session
// holds the lock, or the store cannot say. One read of the store.
bool dbRecordLockHolder(CFVDatabase& database, int32_t recno, std::string& user, std::string& machine,
                        std::string& since);

// True once after the session was renewed on a connection made again (its
// server went away or ended the connection): each record lock the program
// holds is to be asked after at once (RefreshLockedRecord), as another
// user may have taken it while the session was away too long.
bool dbTakeSessionRenewed(CFVDatabase& database);
