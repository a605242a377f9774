// Engine core: the status convention and the error descriptor.
//
// Every engine call that can fail returns a 16-bit STATUS, 0 for success,
// and leaves one ERRORDESC pending in the context it was given (the CDBCtx
// of a textbase, else the program's CTX). The error stays pending until the
// program reports it and clears it (uCheckError, uResetError). Calls that
// return a pointer return null on failure, with the error pending the same
// way. Nothing is thrown across the engine's boundary.
#pragma once

#include <cstdint>
#include <string>

#include "engine/format.h"

using STATUS = int16_t;

// Status values the program tests.
enum : STATUS {
  ST_OK = 0,
  ST_FAIL = -1,            // failure or refusal; the error is pending
  ST_NO_RECORD = -4,       // no record at that number
  ST_LOCKED = -10,         // another session holds the lock (record, object, semaphore)
  ST_NOT_IN_LIST = -11,    // entry not in the validation list
  ST_LINK_NOT_FOUND = -12, // link entry not found in the secondary textbase
  ST_FIELD_KILLED = -16,   // the record (or a field entry) was deleted since the search
  ST_END = -18,            // end of an enumeration; sort kept the set order
  ST_PASSED_OVER = -25,    // file passed over in an enumeration
  ST_NO_THESAURUS = -27,   // thesaurus textbase not found
  ST_NO_SILENT_PW = -28,   // no silent password for the thesaurus
  ST_NO_WRITE_ACCESS = -29,   // the user may not write the record (read-only access)
  ST_DEFERRED_DELETED = -30,  // the record was deleted under deferred indexing
  ST_NO_READ_ACCESS = -31,    // record-level security hides the record from the user
  ST_CHANGED = -32,           // the record was written by someone else since it was read
};

// What uCheckError answers for a pending error: its severity. The program
// puts its own errors in with 2, 3 or 4; the engine uses all of them.
enum : uint16_t {
  ERRSEV_NONE = 0,     // nothing pending
  ERRSEV_INPUT = 2,    // refused input or data; a run may go on
  ERRSEV_ERROR = 3,    // an operation failed
  ERRSEV_SYSTEM = 4,   // a file or system call failed; a run may go on
  ERRSEV_FATAL = 5,    // ends a run (a write failed: the disk is full or not writable)
  ERRSEV_CALLER = 6,   // left pending: the caller decides
  ERRSEV_UPGRADE = 7,  // left pending: the textbase must be upgraded
};

// Error types of system errors (ERRORDESC::errType); 0 is a message by
// string id. Each type has its message text in the string table
// (uErrTypeStringId); the first argument of those texts is the file name and
// the second the system text of sysCode.
enum : uint16_t {
  ERRT_MESSAGE = 0,
  ERRT_UNREADABLE = 1,   // the file cannot be read by the software
  ERRT_OPEN = 2,
  ERRT_SEEK = 3,
  ERRT_READ = 4,
  ERRT_WRITE = 5,        // the data did not all reach the file
  ERRT_LOCK = 6,
  ERRT_CORRUPT = 7,
  ERRT_CLOSE = 8,
  ERRT_PAST_EOF = 9,
  ERRT_DELETE = 10,
  ERRT_INVALID = 12,     // invalid information found in the file
  ERRT_LOCK_HELD = 15,   // another user holds a lock; sysCode is the semaphore
  ERRT_LOCK_REFUSED = 17,// the lock cannot be taken; sysCode is the semaphore
  ERRT_FLUSH = 18,
  ERRT_NOT_WRITEABLE = 23,
  ERRT_RENAME = 24,
  ERRT_DAMAGED = 25,
  ERRT_MKDIR = 27,
  ERRT_NEEDS_UPGRADE = 29,
};

// System codes (ERRORDESC::sysCode). The engine maps the operating system's
// errno onto the codes below, which have texts in the string table; any
// other errno is kept as SYSCODE_ERRNO_BASE + errno, whose text is the C
// library's (uGetSysErrMessage).
enum : uint32_t {
  SYSCODE_FILE_NOT_FOUND = 2,
  SYSCODE_PATH_NOT_FOUND = 3,
  SYSCODE_TOO_MANY_OPEN = 4,
  SYSCODE_ACCESS_DENIED = 5,
  SYSCODE_INVALID_HANDLE = 6,
  SYSCODE_NO_MEMORY = 8,
  SYSCODE_WRITE_PROTECT = 19,
  SYSCODE_WRITE_FAULT = 29,
  SYSCODE_READ_FAULT = 30,
  SYSCODE_SHARING = 32,
  SYSCODE_LOCK_VIOLATION = 33,
  SYSCODE_FILE_EXISTS = 80,
  SYSCODE_OUT_OF_SPACE = 112,
  SYSCODE_BAD_PATH = 161,
  SYSCODE_ERRNO_BASE = 0x20000000,
};

// The error pending in a context. Arguments are kept as FmtArg, so a text
// argument is owned by the descriptor and a number stays a number.
struct ERRORDESC {
  uint16_t stringId = 0;   // message by string id (errType 0); 0 = none
  uint32_t mbFlags = 0;    // message box flags for the report; 0 = error icon
  uint16_t fieldNo = 0;    // field the error is about; 0 = none
  uint8_t reported = 0;    // set by the program's error check once shown
  FmtArg arg1;             // first message argument (a text or a number)
  FmtArg arg2;             // second message argument
  uint16_t errType = 0;    // ERRT_*: 0 = message by string id, else a system error
  uint32_t sysCode = 0;    // SYSCODE_* or the semaphore of a lock conflict
  uint16_t severity = 0;   // ERRSEV_*: what uCheckError answers; 0 = nothing pending
  std::string text;        // a finished message text (SetErrStg); empty = build it from the rest

  bool Pending() const { return severity != ERRSEV_NONE; }
  void Clear() { *this = ERRORDESC(); }

  // Sets a message by string id, replacing whatever was pending.
  void SetError(uint16_t id, uint16_t field = 0, uint16_t sev = ERRSEV_ERROR, FmtArg a1 = {}, FmtArg a2 = {});
  // Sets a finished message text; a pending error keeps its other members,
  // and a descriptor with nothing pending becomes an error of its own.
  void SetErrStg(std::string message);
  // Sets a system error of `type` on `fileName` with a system code.
  void SetSysError(uint16_t type, uint32_t code, std::string fileName, uint16_t sev = ERRSEV_SYSTEM);
};

class CTX;

// String id of the message of a system error type, 0 for a type that has
// none. Lock conflicts (types 15 and 17) have one message per semaphore:
// ask uLockConflictStringId.
uint16_t uErrTypeStringId(uint16_t errType);
uint16_t uLockConflictStringId(uint16_t errType, uint32_t semaphore);

// The text of a system code: the string-table text of the codes that have
// one, the C library's text of an errno, else "System code 0x%x". False only
// when not even that can be loaded.
bool uGetSysErrMessage(const CTX& ctx, uint32_t sysCode, std::string& out);

// The finished message text of an error: its own text when set, else its
// string formatted with its arguments, else the text of its system error.
// An error type without a message of its own gets the generic file message
// (string 16391), never an empty text.
std::string uErrorText(const CTX& ctx, const ERRORDESC& err);
