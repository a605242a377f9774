// Upgrade Textbase (32774) and the user-file upgrade after an open: a
// textbase the engine answers "must be upgraded" for is rebuilt beside
// itself under an intermediate name (its structure, lists, elements, user
// file and records, read through the engine's reading of the older
// format), and only then do the names change: the old textbase goes aside
// under "%s_old_%d" and the intermediate one takes its name. A user file
// of the older format found at an open is converted the same way. Every
// step is logged to the upgrade log ("%s_%d.txt" beside the textbase) and
// shown live in CV150UpgradeStatusDlg.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "engine/dbctx.h"
#include "engine/worker.h"
#include "textbase/work_status_dlg.h"

class CDBHeader;
class CFvarTNGApp;
class CFvarTNGDoc;
class CTextbaseDocBase;
class CTX;
struct tagTFILE;

enum : int { UPGRADE_TEXTBASE = 1, UPGRADE_USER_FILE = 2 };
// What a step answers.
enum : int { UPGRADE_OK = 0, UPGRADE_FAILED = -1, UPGRADE_STOPPED = -20 };

// One upgrade run: the starter's, shared with the worker and the dialog.
struct UPGRADECTX {
  UPGRADECTX(CTX& ctx, int mode, std::string folder, std::string name);
  ~UPGRADECTX();
  UPGRADECTX(const UPGRADECTX&) = delete;
  UPGRADECTX& operator=(const UPGRADECTX&) = delete;

  CTX& ctx;
  int mode;                      // UPGRADE_*
  std::string folder, name;      // the textbase (mode 1) or the user file (mode 2), no extension
  CDBCtx oldCtx;                 // the textbase being upgraded (mode 2: a second session on it)
  CDBCtx newCtx;                 // the intermediate textbase (mode 1)
  CDBCtx* userFileCtx = nullptr; // mode 2: the document's context, whose user file is upgraded
  std::string intermediate;      // "%s_%d"
  std::string aside;             // "%s_old_%d": the old textbase or user file once done
  std::string logPath;
  tagTFILE* log = nullptr;       // the upgrade log
  WORKSTATUS status;             // processed: records upgraded; fraction done
  std::atomic<int32_t> cancelled{0};
  std::atomic<int32_t> failed{0};
  int logNameShown = 0;          // the dialog's
  // The pause after a run that was not stopped, so that the finished log
  // stays readable in the dialog (tests set 0).
  int finalWaitMs = 10000;
  // Written by the worker, read by the dialog.
  std::string OperationLog() const;
  void AppendOperationLog(const std::string& text);

 private:
  mutable std::mutex m_lock;
  std::string m_operationLog;    // every logged text followed by CR LF
};

// The upgrade log: "%s_%d.txt" in `folder` with the first number whose file
// this run could create exclusively. Null with the error pending in `ctx`.
tagTFILE* admUpgradeCreateLog(CTX& ctx, const std::string& folder, const std::string& name);
// Logs one text: into the operation log, and into the log file as
// "date time:   text" (a leading CR LF dropped; further lines of the text as
// "   line").
void admUpgradeLog(UPGRADECTX& run, const std::string& text);
// Logs the error pending in `dbctx` (else the program's) and clears it.
void admUpgradeLogError(UPGRADECTX& run, CDBCtx* dbctx);

// A name formed by `pattern` ("%s_%d", "%s_old_%d") from `name` and the
// first n from 1 for which none of the textbase's files (in `folder` and
// the user file directory) exists.
std::string admUpgradeFreeName(CTX& ctx, const std::string& folder, const std::string& name, const char* pattern);

// The steps: UPGRADE_OK, UPGRADE_FAILED (logged) or UPGRADE_STOPPED.
int admUpgradeOpen(UPGRADECTX& run);
int admUpgradeStructure(UPGRADECTX& run);
int admUpgradeLists(UPGRADECTX& run);
int admUpgradeList(UPGRADECTX& run, uint16_t fno, int kind);
// The textbase's elements (APPF_TEXTBASE) or its user file's (APPF_USER_FILE).
int admUpgradeElementFiles(UPGRADECTX& run, int file);
// The elements of the old file of `oldHeader` into `target`'s file of the
// same kind, with the preferences; per-entry lines in mode 1 only.
int admUpgradeElements(UPGRADECTX& run, CDBHeader& target, CDBHeader& oldHeader, int file);
int admUpgradeRecords(UPGRADECTX& run);
// At a unit boundary: waits while paused; true when the run must stop.
bool admUpgradeCheckStop(UPGRADECTX& run);
// The whole run on the worker (both textbases open): lists, elements, user
// file, records, then the renames. Answers 0.
int admUpgradeTextbase(UPGRADECTX& run);
int admUpgradeWorker(UPGRADECTX* run);
// The user file of the run's textbase record (mode 2).
int admUpgradeUserFileRun(UPGRADECTX& run);
int admUpgradeUserFileWorker(UPGRADECTX* run);

// "Upgrade Textbase for software release 16.0: Operation Status" (2876):
// the operation log (1297), the log file (1309), records upgraded (3085).
class CV150UpgradeStatusDlg : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2876;
  enum : int { IDC_LOG = 1297, IDC_LOG_FILE = 1309 };
  CV150UpgradeStatusDlg(UPGRADECTX& run, CWnd* parent = nullptr);

 protected:
  void ShowProgress() override;

 private:
  UPGRADECTX& m_run;
  size_t m_shownLength = 0;
};

// The command (CFvarTNGApp::OnUpgradeTextbase): the textbase the document
// stored after its 18053 question.
void admOnUpgradeTextbase(CFvarTNGApp& app);
// After an open (CFvarTNGApp::UpgradeUserFiles): the user file of the
// document's textbase when the engine found it of the older format.
void admUpgradeUserFiles(CFvarTNGApp& app, CTextbaseDocBase& document);
// One user file (CFvarTNGApp::UpgradeUserFile): shows 59724 with the log.
void admUpgradeUserFile(CFvarTNGApp& app, CFvarTNGDoc& document, const std::string& path);
// One user file of the textbase open in `dbctx` (the document's, or a
// linked textbase's own context), reported as the document's is.
void admUpgradeUserFileOf(CDBCtx& dbctx, const std::string& path);
// The pause of the runs the commands start (tests set 0).
void admSetUpgradeFinalWait(int milliseconds);
// Tests: what the worker runs between the two renames of a whole run (a
// test holds the intermediate textbase open there, so that the second
// rename fails); none by default.
void admSetUpgradeBetweenRenames(std::function<void()> hook);
// Tests: makes the read of an old record fail as a damaged record's does
// (in a file small enough for the open to check whole, no damaged record
// gets that far). Asked before each read with the old textbase's session
// and the record's number; when it answers true the read fails with the
// error it left pending in that session. None by default.
void admSetUpgradeRecordFault(std::function<bool(CDBCtx& old, int32_t recno)> hook);
