// Applying a confirmed structure edit, and Rebuild a Field Index (command
// 32831). A structure edit is one engine change: the indexes that go are
// removed, the new structure is written, every record is rewritten or
// reindexed on a worker thread under "Re-Indexing Status" (template 2027),
// and only then is everything committed; a stop or a failure anywhere
// rolls all of it back, so the textbase keeps its old structure, records,
// indexes and lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "textbase/work_status_dlg.h"

class CBackupXList;
class CDBHeader;
class CFVDatabase;
class CFvarTNGDoc;
class CTX;
struct DBEDIT;

// The status dialog of the reindex run: the base's percent and count.
class CReindexStatus : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2027;
  CReindexStatus(DBEDIT& edit, CTX& ctx, CWnd* parent = nullptr);
  // The run the dialog shows.
  DBEDIT& Run() const { return m_edit; }

 private:
  DBEDIT& m_edit;
};

// The write mode in force (UPD_EXCLUSIVE, UPD_SHARED, UPD_DEFERRED; 0 none).
uint8_t admCurrentUpdateMode(const CFVDatabase& database);

// Applies the edit to the document's textbase: 0 when the new structure was
// committed (or a stop kept the old one, which a message says), -1 when
// the engine failed (the error pending; the textbase as it was). The list
// backup is given up after a commit and put back otherwise.
int admApplyStructureChanges(CFvarTNGDoc& document, DBEDIT& edit, CBackupXList* backup);

// The worker of the run: rewrites or reindexes records 1 to the highest by
// the edit's update map; counts in the edit's status record the records
// passed, and in `failed` those the engine could not convert or index.
// Answers 0, or -1 when a step failed (the error pending).
int admReindexThreadProc(DBEDIT& edit, uint32_t& failed);

// Removing indexes before the change (status texts 16767 and 16754 in the
// main frame's message pane, under the wait cursor); index kind 1 term, 2
// word.
int admRemoveFieldIndex(CDBHeader& header, uint16_t fno, int kind);
int admRemoveCurrentIndex(CDBHeader& header, uint16_t fno, int kind);
int admRemoveDeletedField(CDBHeader& header, uint16_t fno);

// "%d:%02d:%02d" of a number of seconds: hours, minutes, seconds.
void admSplitElapsed(int64_t seconds, int& hours, int& minutes, int& secondsLeft);

// The entry point of command 32831 on the document.
void admRebuildFieldIndex(CFvarTNGDoc& document);

// Tests: called by the worker after each record it passed (on the worker
// thread), to pause or stop the run at a known point.
void admSetReindexObserver(std::function<void(DBEDIT&, uint32_t passed)> observer);
// Tests: the seconds a run is reported to have taken (none: measured).
void admSetElapsedOverride(std::function<int64_t()> seconds);
