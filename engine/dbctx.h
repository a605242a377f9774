// Engine core: CDBCtx, the engine context of one open textbase.
//
// Each open textbase (a document, a script recordset, an administrative run)
// has its own CDBCtx, bound to the program's CTX with Init. It owns the open
// textbase (its header, through which its database is reached; see
// engine/textbase.h for opening and closing), keeps the error pending for
// calls on that textbase, the state word (engine/state.h) and the abort
// flag that long engine operations poll. A CDBCtx is used by one thread at
// a time; only the abort flag may be set from another thread while a long
// operation runs.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "engine/state.h"

class CTX;
class CDBHeader;
class CDispDCtx;
class CTrlSQLServer;
struct TBCOPYRENAME;
namespace engine {
struct DbCtxAccess;  // the open and close calls' way in (engine/src/textbase.cpp)
struct LinkTable;    // the linked textbases reached from this one (engine/src/links/)
}

// The run-mode byte of a textbase context (CDBCtx::runMode).
enum : uint8_t {
  RUNMODE_INTERACTIVE = 'I',  // the user works through the context
  RUNMODE_BATCH = 'B',        // a batch run (batch modify or delete, a script's write) works through it
};

// The update byte of a textbase context (CDBCtx::updateByte): what a batch
// change writes in each record.
enum : uint8_t {
  UPDATE_NONE = 0,        // no batch change runs
  UPDATE_RECORDS = 1,     // any field of the record may change
  UPDATE_ONE_FIELD = 2,   // one named field changes
};

class CDBCtx {
 public:
  CDBCtx();
  CDBCtx(const CDBCtx&) = delete;
  CDBCtx& operator=(const CDBCtx&) = delete;
  // Closes the textbase when one is still open.
  virtual ~CDBCtx();

  // Binds the textbase context to the program's context.
  void Init(CTX& ctx) { ctx_ = &ctx; }
  CTX* Ctx() const { return ctx_; }

  // The header of the open textbase; null when none is open. While a
  // secondary record is active (below), the secondary textbase's header.
  CDBHeader* engPrimaryDBh() const {
    return secondary_.active && secondary_.header ? secondary_.header : header_.get();
  }
  // The server holding the primary textbase (its header's instance), made
  // on first use with the context's timeouts; null when no textbase is open
  // or it lives in a local file.
  CTrlSQLServer* engPrimarySQLServer();
  // Name, folder and open mode of the open textbase (empty and 0 when none).
  const std::string& TextbaseName() const { return name_; }
  const std::string& TextbaseFolder() const { return folder_; }
  uint8_t OpenMode() const { return openMode_; }

  // The state word: a plain code tests (any bit) or changes its bits; a
  // condition code (COND_*) tests or changes the condition. Computed
  // conditions answer from the open textbase and ignore SetState.
  uint32_t TestState(uint32_t code) const;
  void SetState(uint32_t code, bool on);
  // Back to the state of a context with no textbase: state bits and kept
  // conditions cleared. Called by the program after a close.
  void SetInitialState();

  // The maintenance lock of a thesaurus textbase: whoever opens a thesaurus
  // textbase to write it maintains the thesaurus, and one session at a time
  // may (the lock is the thesaurus's .thl file, locked while it is held).
  // 0 when this context holds it, or needs none: no textbase open, no
  // thesaurus, open read-only, or no lock file can be made beside the
  // textbase (nobody can take it there). -1, with nothing pending, while
  // another session holds it. Released when the textbase closes.
  int acquireThesaurusMaintenanceLock();

  // The display context through which form boxes assemble their text from
  // this textbase's records (engine/display.h); made on first use.
  CDispDCtx& DisplayContext();

  // The error pending for calls on this textbase.
  ERRORDESC& ErrorDesc() { return error_; }
  const ERRORDESC& ErrorDesc() const { return error_; }

  // Asks a long engine operation on this textbase to stop at its next unit
  // boundary. Any thread may set it; the operation's thread polls it.
  void SetAbortFlag() { abort_.store(true, std::memory_order_relaxed); }
  void ResetAbortFlag() { abort_.store(false, std::memory_order_relaxed); }
  bool TestAbortFlag() const { return abort_.load(std::memory_order_relaxed); }

  // The secondary-record state: a record of a linked textbase edited
  // through a link field of this one: the secondary textbase's header (one
  // lnkGetLinkedTB gave), the record's number (0 while a new one is made)
  // and the link field. While the secondary is active, calls made through
  // this context address the secondary textbase (engPrimaryDBh answers its
  // header) and its errors are left pending here. The state goes with the
  // textbase (and with ResetSecondaryRecord).
  void SetSecondaryRecord(CDBHeader* header, int32_t recno, uint16_t linkField);
  void ResetSecondaryRecord();
  CDBHeader* SecondaryHeader() const { return secondary_.header; }
  int32_t SecondaryRecno() const { return secondary_.recno; }
  uint16_t SecondaryLinkField() const { return secondary_.linkField; }
  void SetSecondaryActive(bool active);
  bool SecondaryActive() const { return secondary_.active; }

  // Set while a worker thread has this context to itself (a query or sort
  // run on a worker). The user-interface thread must then leave the
  // textbase alone: its timers (the network re-check) test this first.
  void SetBusy(bool busy) { busy_.store(busy, std::memory_order_release); }
  bool IsBusy() const { return busy_.load(std::memory_order_acquire); }

  // Bytes the program sets around its runs and the engine keeps for it:
  // they tell what works through the context; no engine call changes its
  // behaviour by them. runMode is RUNMODE_BATCH while a batch run or a
  // script's write works through the context (RUNMODE_INTERACTIVE
  // otherwise), updateByte says what a batch change writes (UPDATE_*),
  // validationMode is the validation choice of the import or script that
  // writes (0 entries are not validated, else they are). longRun is 1 while
  // a long run (analyze, dump, load, upgrade, export) works through the
  // context, 0 otherwise.
  uint8_t runMode = RUNMODE_INTERACTIVE;
  uint8_t updateByte = UPDATE_NONE;
  uint8_t validationMode = 0;
  uint8_t longRun = 0;

  // Renaming and deleting a textbase's files (engine/maintenance.h): every
  // file or none (a failed rename puts back what it moved), refused while
  // another session has the textbase open; the log is copied into the file
  // first; the user file goes only when asked. The textbase must not be open
  // in this context. Nonzero on success; 0 with the error pending here.
  int doTextbaseRename(const TBCOPYRENAME& request);
  int doTextbaseDelete(const TBCOPYRENAME& request);
  // Opens the user file `name` (kind 2) in `folder` as the open textbase's
  // user file (an upgrade fills a new one; tbuCreate makes it); `mode` 1
  // for writing. 0, or ST_FAIL with the error pending.
  STATUS OpenDBFile(std::string_view folder, std::string_view name, int kind, int mode);

  // True when the last failure on this textbase was a write that found the
  // disk full; message output then falls back to a message box.
  bool NoSpace() const {
    return error_.Pending() && error_.errType == ERRT_WRITE && error_.sysCode == SYSCODE_OUT_OF_SPACE;
  }

 private:
  friend struct engine::DbCtxAccess;

  struct SecondaryRecord {
    CDBHeader* header = nullptr;  // the secondary textbase's (its context is in links_)
    int32_t recno = 0;
    uint16_t linkField = 0;
    bool active = false;
  };

  CTX* ctx_ = nullptr;
  ERRORDESC error_;
  SecondaryRecord secondary_;
  std::unique_ptr<engine::LinkTable> links_;  // made on first use
  std::atomic<bool> abort_{false};
  std::atomic<bool> busy_{false};
  std::unique_ptr<CDBHeader> header_;
  std::unique_ptr<CDispDCtx> display_;
  std::unique_ptr<CTrlSQLServer> server_;  // engPrimarySQLServer
  std::string name_;
  std::string folder_;
  uint8_t openMode_ = 0;
  uint32_t state_ = 0;
  std::bitset<(COND_LAST & 0xFF) + 1> conditions_;  // kept conditions by their low byte
};
