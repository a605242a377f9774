// Dump Textbase (32843) and Load New Textbase (32844): every record of a
// textbase written to a dump file in the tagged format under its number,
// with the image-annotation keys after a ":::" line; and a dump file read
// back into a textbase, each record under its number where no record ever
// had it, the annotation keys restored, the automatic numbers moved past
// the highest. Both run on a worker under their status dialogs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/worker.h"
#include "textbase/work_status_dlg.h"

class CDBCtx;
class CFvarTNGApp;
class CFvarTNGDoc;
class CTX;
class CTrlSQLServer;
struct IMPDESC;
struct tagTFILE;

// String ids of the runs' messages.
enum : uint16_t {
  IDS_DUMP_DONE = 17206,         // "The Dump Textbase operation successfully dumped %li records to file '%s'."
  IDS_DUMP_STOPPED = 18121,      // "... was stopped after dumping %li records to file '%s'."
  IDS_DUMP_UNREADABLE = 18122,   // "%li records could not be read and were left out."
  IDS_DUMP_STOPPED_KEPT = 64270,   // "... was stopped after dumping %li records. The file '%s' was left as it was ..."
  IDS_DUMP_NOT_WHOLE = 64271,      // "The dump is not whole: it has no end line, ..."
  IDS_LOAD_WORD = 17953,         // "Load"
  IDS_LOAD_PRIVILEGES = 21421,
  IDS_LOAD_NO_END_MARK = 62975,    // "The dump has no end line, so it may not be whole: ..."
  IDS_LOAD_COUNT_DIFFERS = 62976,  // "The dump's end line says it holds %li records, but %li were read: ..."
  IDS_LOAD_MAKE_TEXTBASE_FIRST = 65100,  // "The textbase '%s' does not exist. ... Make it now with File > New?"
  IDS_LOAD_NOT_WHOLE = 64272,      // "%s of '%s' read the dump to its end, but the dump is not whole. ..."
};

// One dump run. The records the dump could not read are left out, counted
// and named; only a failed write of the dump ends the run early.
struct DUMPTBCTX {
  CDBCtx* dbctx = nullptr;
  tagTFILE* file = nullptr;
  WORKSTATUS status;                       // processed: records dumped
  std::atomic<int32_t> failed{0};          // a write of the dump failed (the error is pending)
  std::atomic<int32_t> complete{0};        // the dump ended whole: its end line is written
  std::vector<int32_t> unreadable;         // worker's; read once the run is done
  bool earlierKept = false;                // the dump did not end whole and was dropped: the file it
                                           // would have replaced stays (admCloseDumpFile)
};

// The worker: records 1 to the highest through DumpRecord, then ":::" and
// the annotation keys when the pass was complete and the table has keys,
// then the end line with the number of records dumped. Answers 0.
int admDumpWorker(DUMPTBCTX* run);

// The dump's file as the command opens it: written aside (TFO_REPLACE), in
// the user's encoding with a byte-order mark, so that a dump that is
// stopped, fails or is killed leaves the file it would replace as it was
// (what killed dumps left aside goes with the next open of the name).
// Null with the error pending.
tagTFILE* admOpenDumpFile(CTX& ctx, const std::string& path);
// Closes a run's dump file. Only a dump that ended whole replaces an
// earlier file. A stopped one is kept, without its end line, only where
// there was no file of its name (else `earlierKept`); a failed one is never
// kept. False when a write or the close failed.
bool admCloseDumpFile(DUMPTBCTX& run);

// "Dump Textbase Operation Status" (2434).
class CDumpTBStatus : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2434;
  CDumpTBStatus(DUMPTBCTX& run, CTX& ctx, CWnd* parent = nullptr);
};

// What a dump did.
struct DUMPRESULT {
  uint32_t dumped = 0;
  uint32_t unreadable = 0;
  bool stopped = false;
  bool failed = false;
};

// The dump of a document's textbase into an open file, which it closes
// (admCloseDumpFile; CFvarTNGApp::DumpTextbase). Unless silent, tells the
// result: 17206; after a stop 18121 with 64271 (the dump kept, not whole)
// or 64270 (the earlier file left as it was); each with 18122 when records
// were left out. 1 when the dump ran to its end and its file is whole; 0
// after a stop or a failed write.
int admDumpTextbase(CFvarTNGDoc& document, tagTFILE* file, int silent, DUMPRESULT* result = nullptr);

// "Load Textbase Operation Status" (2834): records added (3085) and
// rejected (3086), the load's phase lines 1229 to 1231.
class CReloadTBStatus : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2834;
  enum : int { IDC_REJECTED = 3086, IDC_PHASE_RECORDS = 1229, IDC_PHASE_TERMS = 1230, IDC_PHASE_WORDS = 1231 };
  CReloadTBStatus(IMPDESC& desc, CDBCtx& dbctx, CWnd* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void ShowProgress() override;
  void OnStopConfirmed() override;

 private:
  IMPDESC& m_desc;
  CDBCtx& m_dbctx;
};

// The load's worker: the dump's records into the description's textbase,
// each under its number where no record ever had it, in write groups of
// the description's size; then the annotation keys after ":::". A record
// the textbase refuses goes to the exception file. `complete` becomes 1
// when the run reached the end of the dump without a stop or a failure.
// Answers 0.
int admLoadWorker(CDBCtx* dbctx, IMPDESC* desc, tagTFILE* dump, std::atomic<int32_t>* complete);

// The load of a dump file (the description's import file) into a
// document's textbase (CFvarTNGApp::LoadTextbase). Silent: no fast-load
// options dialog. 1 when the load ran (`complete` then tells whether it ran
// to the end of the file without a stop or a failure), 0 when it did not
// start. The document is closed unless it shows the exception file. The
// report names `shownAs` as what was loaded when given (a copy names its
// source textbase, not the dump it passes through), else the dump file.
int admLoadTextbase(CFvarTNGDoc& document, IMPDESC& desc, int silent, bool* complete = nullptr,
                    const std::string& shownAs = {});

// The commands.
void admOnDumpTextbase(CFvarTNGApp& app);
void admOnLoadNewTextbase(CFvarTNGApp& app);

// The login's privileges on a textbase (the header's as the embedded
// instance fills them): 0x1 owns the file, counted as sysadmin; 0x2 may
// write it, counted as db_owner with bulkadmin. Load, Recover, Delete and
// Clear Textbase Record Locks ask for either.
bool admMayAdminister(const CDBCtx& dbctx);
// The embedded store's instance: this computer's name.
std::string admComputerName();
// The server of the context's textbase, verified through the application's
// server cache; null for a textbase in a local file, and null with the
// error pending in `dbctx` when the server cannot be reached.
CTrlSQLServer* admTextbaseServer(CDBCtx& dbctx);
// An instance as messages show it: the embedded one as this computer, a
// server without any password.
std::string admInstanceShown(const std::string& instance);
