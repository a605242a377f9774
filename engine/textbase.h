// Engine textbases: opening and closing a textbase, its header alone, the
// access checks on its files, the structure definition file (.cbb) and
// the files made when a textbase is created.
//
// A textbase is its .cba file: a SQLite database (WAL) holding the
// structure, the records, the public stored objects and the multi-user
// state; each user's private objects are in a user file (.cbu) in that
// user's user file directory. engine/README.md describes the schema and the
// formats.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/errors.h"

class CDBCtx;
class CDBHeader;
class CTX;
struct tagTFILE;

// Open flags of dbOpenTextbase; other bits are accepted and ignored.
enum : uint16_t {
  OPENF_EXCLUSIVE = 0x0001,  // take exclusive access (refused while another session is open)
  OPENF_READ_ONLY = 0x0004,  // open read-only
  OPENF_SALVAGE = 0x0020,    // read what can be read: read-only, no session registered
  OPENF_COPY_SOURCE = 0x0200,// the source of a copy: read-only
  OPENF_UPGRADE = 0x0400,    // accept a textbase of an older schema (to upgrade it)
};

// Open modes the engine treats specially (the others open normally).
enum : uint8_t {
  OPENMODE_FILE_OPEN = 1,
  OPENMODE_CLEAR_LOCKS = 20,  // Clear Textbase Record Locks
  OPENMODE_UPGRADE = 24,
};

// Flags of the access callback.
enum : uint16_t {
  ACCESSF_MASTER = 0x1,       // the master password is needed (administrative open modes)
  ACCESSF_EMPTY_OK = 0x4,     // ask whether no password is needed; no prompt
  ACCESSF_SECONDARY = 0x8,    // a secondary textbase reached through a link field (engine/links.h)
};

// The question callback: asks string `id` as a Yes/No question with up to
// two text arguments (null: none); nonzero for Yes.
using ASKQUESTIONPROC = std::function<int(CDBCtx& dbctx, uint16_t id, const char* arg1, const char* arg2)>;
// The access callback: decides the access to a textbase that has a master
// password (matchPsWd, ASKPASSWD) and sets the header's accessLevel and
// passwordIndex; nonzero lets the open go on.
using ACCESSPROC = std::function<int(CDBHeader& header, uint16_t flags, int32_t extra)>;

// Opens the textbase `name` (no extension) in `folder` into the context:
// checks the file, loads the header, registers a session, decides the
// access (through `access` when the textbase has a master password;
// without a callback the silent password is used when there is one), opens
// the user file and the log, and sets COND_TEXTBASE_OPEN. A textbase still
// open in the context is closed first. Failures leave the context without a
// textbase and the error pending; a textbase of an older schema answers
// with severity 7 (must be upgraded) unless OPENF_UPGRADE is given. A
// refused password ends the open with ST_FAIL and nothing pending.
STATUS dbOpenTextbase(CDBCtx& dbctx, std::string_view folder, std::string_view name, uint16_t openFlags,
                      uint8_t docFlags, uint8_t openMode, const ASKQUESTIONPROC& ask,
                      const ACCESSPROC& access, int32_t extra);
// Closes the context's textbase: its session, locks, log and files.
void dbCloseTextbase(CDBCtx& dbctx);

// Applies the access level in the header (after an open or a password
// change): the rights, the per-field hidden and read-only flags, and
// read-only access (STATE_READ_ONLY, no write mode).
STATUS dbSetDBAccess(CDBHeader& header);

// Opens only the structure header of a textbase, with no session (the
// caller deletes it, or dbCloseDbd). Null with the error pending in `ctx`.
enum : int { DBH_READ = 4, DBH_UPGRADE = 8 };
std::unique_ptr<CDBHeader> dbGetDBh(CTX& ctx, std::string_view folder, std::string_view name, int32_t extra,
                                    int mode);
void dbCloseDbd(std::unique_ptr<CDBHeader>& header);

// Access checks (no error left pending). Modes: 1 the textbase file
// exists, 4 it and its folder can be written, 5 no textbase of that name
// exists (true when none does). `path` gets the textbase file's name.
enum : int { DBACC_EXISTS = 1, DBACC_WRITE = 4, DBACC_NONE = 5 };
bool dbCheckAccess(CTX* ctx, int mode, std::string_view folder, std::string_view name, std::string* path = nullptr);
// The user may write the textbase's files (upgrade, rename, recover).
bool tTBWriteable(std::string_view name, std::string_view folder, int flag = 0);

// Creates the user file of a textbase in the user file directory of the
// context (an existing one is kept). 0 or -1 with the error pending.
int tbfCreate(CTX& ctx, std::string_view folder, std::string_view name);

// The structure definition file (.cbb, UTF-8 text; format in
// engine/README.md). dbBackup writes the header's structure, properties,
// passwords (as hashes) and word lists; dbRestore reads them into a new
// header. A definition with a master password is accepted only when the
// access callback (called with ACCESSF_MASTER) agrees and leaves the
// master level in the header; without a callback it is accepted. Errors: ERRT_INVALID on the file, with its line.
STATUS dbBackup(CTX& ctx, const CDBHeader& header, tagTFILE* file);
STATUS dbRestore(CTX& ctx, CDBHeader& header, tagTFILE* file, const ACCESSPROC& access);
