// The Dead URL Link Checker (59711) and the File Existence Checker (59712):
// each entry of one field of the records checked (an HTTP HEAD request for
// an address, a look on disk for a file name), and a dated result line for
// each written into a second field of the same record. Both share the run
// record CDeadLinksCtx, its worker (admDeadLinksThread) and the status
// dialog "Checker Status" (2890); they differ in their options dialog, the
// section their settings are kept in, and the check of one entry.
//
// Settings are kept per textbase in its settings file (kind 26):
//   [Dead_URL_Links]  URLField, StatusField, URLStatusReplace
//   [File_Checker]    FileField, FileStatus, FileStatusReplace
// The choice between the current set and the whole textbase is not kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/intl.h"
#include "engine/worker.h"
#include "platform/framework/dialog.h"
#include "textbase/work_status_dlg.h"

class CDBCtx;
class CDBHeader;
class CFValueList;
class CFormattedValue;
class CFvarTNGDoc;
class CLinkRequests;
class CRecSet;
struct HttpHeadResult;

// Which checker a run is.
enum : int32_t {
  LINKCHECK_URL = 0,   // Dead URL Link Checker
  LINKCHECK_FILE = 1,  // File Existence Checker
};

// The run record: made on the command handler's stack, shared with the
// worker while the status dialog is up (engine/worker.h: one writer for
// each member).
class CDeadLinksCtx {
 public:
  CDeadLinksCtx();
  virtual ~CDeadLinksCtx();
  CDeadLinksCtx(const CDeadLinksCtx&) = delete;
  CDeadLinksCtx& operator=(const CDeadLinksCtx&) = delete;

  // The textbase of `context` (its document may be null: no current set),
  // and the mode (LINKCHECK_*).
  void Init(CFvarTNGDoc* document, CDBCtx& context, int32_t mode);
  // Reads the settings, shows the mode's dialog and keeps what the user
  // chose: true on OK (the settings are then stored).
  bool AskOptions();
  // The stored settings of the mode: a field number past the textbase's
  // fields, or of a field hidden for the password or deleted (flags
  // 0x181), reads as 0; without a checked field nothing more is read.
  void LoadSettings();
  void SaveSettings();
  // Forgets the settings (both fields 0, add to the existing status).
  void ClearSettings();

  // The worker's loop over the records (admDeadLinksThread runs it).
  void Run();
  // Moves to the next record to check (1), or answers 0 at the end: the
  // set's next position, else the next record number up to the highest.
  // Numbers that are not valid records, whose status cannot be read, that
  // are deleted under deferred indexing or passed over (status bits 0x40,
  // 0x80), or whose class is hidden from the user, are passed over.
  int NextRecord();
  // Checks the current record's entries and writes the results; answers
  // the status of reading it.
  STATUS CheckRecord();
  // The dead-link run from the current record on: the addresses of the
  // records ahead are asked about while the records before them are
  // written, each record once all its entries are answered, in the walk's
  // order. A record whose answers a stop cut short is left as it was.
  // Answers the status of a read that ended the run, else ST_OK.
  STATUS CheckURLRecords();
  // Checks one entry and appends its result line to `result` (CR LF
  // between lines); answer 0.
  int CheckURLEntry(const std::string& entry, std::string& result);
  // The result lines of the entries, in order: a local file (a "file:"
  // address, an absolute path) looked for on disk, every other entry
  // asked of its server, several at once. A line is "" for an address
  // whose answer a stop cut short.
  std::vector<std::string> CheckURLEntries(const std::vector<std::string>& entries);
  int CheckFileEntry(const std::string& entry, std::string& result);
  // Reads the current record's stored value of the value's field, whole.
  void LoadFullValue(CFormattedValue& value);

  // Records processed, for the reports.
  uint32_t RecordsProcessed() const { return status.processed.load(); }

  CFvarTNGDoc* document = nullptr;
  CDBCtx* context = nullptr;
  CDBHeader* header = nullptr;
  uint16_t checkedField = 0;    // the field whose entries are checked
  uint16_t statusField = 0;     // the field that receives the results
  uint8_t wholeTextbase = 0;    // 1: every record of the textbase; 0: the current set
  uint8_t replace = 0;          // 1: the results replace the status; 0: they become its first entry
  int32_t fileMode = LINKCHECK_URL;
  bool forcedWhole = false;     // the current set cannot be chosen (empty, or state 2048)
  // State word, done and interrupted flags, fraction; processed counts the
  // records read, total the records expected.
  WORKSTATUS status;
  std::atomic<uint32_t> entriesChecked{0};
  // Set by the worker when an error that ends the run stopped it (the
  // error stays pending in the textbase context for the report).
  std::atomic<int32_t> failed{0};
  const CRecSet* recordSet = nullptr;  // the set walked; null: the whole textbase
  int32_t currentRecord = 0;
  int32_t setIndex = -1;
  int32_t highestRecord = 0;    // the whole textbase: the last number walked to
  std::unique_ptr<CFValueList> values;  // the checked and the status field of the current record
  std::unique_ptr<CLinkRequests> requests;  // dead-link mode: made at the first address, kept for the run
  // Time-outs of each request: for the connection, and for all of it
  // (taken when the run record asks its first address).
  long connectTimeoutMs = 60000;
  long totalTimeoutMs = 90000;
  // The dead-link checker's time-out of each address as the options show
  // it ("TimeOut" of its settings section), 1 to 600 seconds.
  static constexpr int32_t kDefaultTimeOutSeconds = 30;
  static constexpr int32_t kMinTimeOutSeconds = 1;
  static constexpr int32_t kMaxTimeOutSeconds = 600;
  int32_t timeOutSeconds = kDefaultTimeOutSeconds;
  // Reads the time-out of the settings; makes it the requests' time-out.
  void LoadTimeOut();
  void UseTimeOut();
  // The date and time a result line gives (the current ones by default).
  std::function<void(VDATE&, VTIME&)> clock;

 private:
  // The date and time as a result line writes them: "date time".
  std::string CheckedWhen() const;
  // Begins the check of one entry of the dead-link checker: a local file is
  // looked for at once and `line` is its result (true); any other entry is
  // asked of its server and `ticket` is its request (false).
  bool BeginURLEntry(const std::string& entry, const std::string& when, std::string& line, size_t& ticket);
  // The result line of an answer to a request for `address` ("" for one a
  // stop cut short).
  std::string LineOfAnswer(const HttpHeadResult& answer, const std::string& address, const std::string& when) const;
  CLinkRequests& Requests();
  // Counts the entries whose lines are there (a stop leaves some out).
  void CountChecked(const std::vector<std::string>& lines);
  // Logs why the current record was left alone (event 19); a fatal error
  // stops the run and stays pending for the report.
  void LogRecordStatus(STATUS status);
  void LogRecordError();
  // Reads the current record's checked and status fields (a failure is
  // logged); ReadEntries also gives its entries.
  STATUS ReadValues();
  STATUS ReadEntries(std::vector<std::string>& entries);
  // Writes the result lines into the status field of the record read.
  void WriteLines(const std::vector<std::string>& lines);

  std::unique_ptr<CFormattedValue> m_checked;
  std::unique_ptr<CFormattedValue> m_result;
};

// The worker: runs the loop and sets the done flag; answers 0.
int admDeadLinksThread(CDeadLinksCtx* run);

// "Dead URL Link Checker" (2889) and "File Existence Checker" (2893): the
// field to check (1321), the field to receive the status (1322), current
// set (1319) or the whole textbase (1320), add (1335) or replace (1336);
// the dead-link checker's time-out of each address in seconds (1337).
class CAskDeadLinkCheckDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2889;
  enum : int {
    IDC_CHECKED_FIELD = 1321,
    IDC_STATUS_FIELD = 1322,
    IDC_CURRENT_SET = 1319,
    IDC_WHOLE_TEXTBASE = 1320,
    IDC_ADD = 1335,
    IDC_REPLACE = 1336,
    IDC_TIME_OUT = 1337,  // the dead-link checker's seconds for each address
  };
  explicit CAskDeadLinkCheckDlg(CDeadLinksCtx& run, CWnd* parent = nullptr);

 protected:
  CAskDeadLinkCheckDlg(UINT templateId, int checkedFilter, CDeadLinksCtx& run, CWnd* parent);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // The field a list has selected, 0 for none.
  uint16_t SelectedField(int id) const;
  bool Refuse(int control, uint16_t stringId, const std::string& name = {});

  CDeadLinksCtx& m_run;
  int m_checkedFilter;
};

class CAskFileLinkCheckDlg : public CAskDeadLinkCheckDlg {
 public:
  static constexpr UINT IDD = 2893;
  explicit CAskFileLinkCheckDlg(CDeadLinksCtx& run, CWnd* parent = nullptr);
};

// "Checker Status" (2890): field entries checked (1325), the percent, and
// "&Stop Checker".
class CCheckLinksStatusDlg : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2890;
  enum : int { IDC_ENTRIES = 1325 };
  CCheckLinksStatusDlg(CDeadLinksCtx& run, CTX& ctx, CWnd* parent = nullptr);
  const CDeadLinksCtx& Run() const { return m_run; }

 protected:
  void ShowProgress() override;

 private:
  CDeadLinksCtx& m_run;
};

// The two commands on a document (its tool entries 59711 and 59712).
void admRunLinkChecker(CFvarTNGDoc& document, int32_t mode);
namespace admindoc {
// Tools > Dead URL Link Checker (59711) and File Existence Checker (59712).
void OnDeadURLLinkChecker(CFvarTNGDoc& document);
void OnFileExistenceChecker(CFvarTNGDoc& document);
}  // namespace admindoc
// Installs the two tool entries.
void admInstallLinkCheckers();
