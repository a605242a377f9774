// The import as the program runs it: a filled import record (engine/
// import.h) run on a worker under the import status dialog, with the XML
// conversion first, the result message and the exception file opened
// afterwards. File > Import fills the record through its dialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/import.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/work_status_dlg.h"

class CDBCtx;
class CFvarTNGDoc;
class CTX;

// String ids of the run's messages.
enum : uint16_t {
  IDS_IMPORT_DONE = 16592,             // "%s of '%s' complete.\n\n%li added, ..."
  IDS_IMPORT_DONE_EXCEPTIONS = 16593,  // ... "\nSee your exception file '%s'"
  IDS_IMPORT_DONE_LOG = 16594,         // ... "\nSee your textbase log file."
  IDS_IMPORT_FIRST_REASONS = 24852,    // "\n\nThe first rejected records, and why:%s"
  IDS_IMPORT_RESULT_OPEN = 24853,      // the result, its reasons, "Open the exception file now?"
  IDS_IMPORT_RESULT = 24854,           // the result and its reasons
  IDS_IMPORT_NOT_ALL_UPDATED = 16600,
  IDS_IMPORT_NO_FREE_EXCEPTION_NAME = 16627,
  IDS_IMPORT_WORD = 17952,             // "Import"
  IDS_IMPORT_NEVER_SHOWN = 16400,      // an end message id never shown after a run
  IDS_IMPORT_THIRD_REPLACED = 21612,   // the third count's word
  IDS_IMPORT_THIRD_AMENDED = 21613,
  IDS_IMPORT_THIRD_DELETED = 21614,
  IDS_IMPORT_STOPPED_ERROR = 62977,    // "%s of '%s' stopped after an error.\n\n%li added, ..."
  IDS_IMPORT_SEE_EXCEPTIONS = 62978,   // "See your exception file '%s'"
  IDS_IMPORT_SEE_LOG = 62979,          // "See your textbase log file."
  IDS_IMPORT_NOT_KEPT = 62980,         // "%li rejected records could not be kept in the exception file."
  IDS_IMPORT_SKIPPED = 63855,          // "%li skipped, holding nothing to store:%s" (the first, with why)
};

// The result message of a finished run: 16592 with no rejected record,
// 16593 when rejected ones went to an exception file (at least one was
// kept there), 16594 when the textbase keeps a log, else 16592. The run
// always writes an exception file, so it tells 16593 with the first
// reasons and their lines, and asks whether to open the file.
uint16_t imxImportResultId(const IMPDESC& desc, bool textbaseLogs);
// The result's text: the message above, or after a run that ended on an
// error 62977 (the counts: what was stored) with the same pointer to the
// exception file or log; then 63855 with the lines or records skipped
// for holding nothing to store (so that the counts add up to all that was
// read), and 62980 when rejected records were not kept.
// `notCompleteId`, when not 0, takes the place of the message above for a
// run that read all it was given but must not be called complete (the
// same arguments as 62977).
std::string imxImportResultText(CTX& ctx, const IMPDESC& desc, const std::string& word, const std::string& file,
                                bool textbaseLogs, bool endedOnError, uint16_t notCompleteId = 0);
// The third count's word (string id) for the record's third-count kind.
uint16_t imxThirdCountWord(const IMPDESC& desc);

// "Import Operation Status" (2836; 2838 for an express import with the
// express phase lines): the added, rejected and third counts, the third
// label by match kind, and the worker's questions.
class CImportStatus : public CWorkStatusDlg {
 public:
  CImportStatus(IMPDESC& desc, CTX& ctx, CWnd* parent = nullptr);
  static UINT TemplateFor(const IMPDESC& desc);

 protected:
  bool OnInitDialog() override;
  void ShowProgress() override;
  void OnStopConfirmed() override;

 private:
  IMPDESC& m_desc;
  // The busy pointer while an express group loads (states 1 to 3).
  std::unique_ptr<CWaitCursor> m_wait;
};

// The worker: the engine's import loop, paced by "RecordDelay"
// (milliseconds after a chunk that added records); answers 0.
int imxImportThreadProc(CImportCtx* import, IMPDESC* desc);

// Opens the exception file in the program the desktop has for it; false
// when none took it, and the program's own window (kind 146) shows it.
// Tests replace it; an empty opener puts the desktop's back.
using IMPORTFILEOPENER = std::function<bool(const std::string& path)>;
void imxSetExceptionFileOpener(IMPORTFILEOPENER opener);

// Runs a filled record on the document's textbase: the XML conversion,
// then `prepare` (the express options and exclusive access; false ends the
// run before anything is imported), the import under the status dialog,
// the messages and the exception file. 1 when the import ran, 0 when it
// could not start (said so, unless `prepare` declined).
int imxImportWithStatus(CFvarTNGDoc* document, CDBCtx& dbctx, IMPDESC& desc,
                        const std::function<bool()>& prepare = {});
