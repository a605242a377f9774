// The message that refuses a record another session holds: who holds it,
// on which machine and since when.
#pragma once

#include <cstdint>

class CTX;
class CFVDatabase;

// Reports, with the error icon, that record `recno` cannot be edited or
// deleted because another session holds its lock: that session's user and
// machine, and since when (when the lock keeps it). A holder gone by the
// time it is asked about is "someone else".
void reportRecordHeld(CTX& ctx, CFVDatabase& database, int32_t recno);
