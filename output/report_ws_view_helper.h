// CReportWSViewHelper: a form applied to one record of a set at a time, the
// base of every output helper (the report window and its record panes,
// printing, writing to files). It keeps what output needs beside the
// form: the record spacing in pixels, the sort the output runs in and its
// group breaks, and the layout snapshot of a formatted record.
//
// Layout snapshot of a record (little-endian, one allocation, zero-filled):
//    0  u32  length: 69 + the sum of the box chunks' lengths
//    4  u32  record number
//    8  u32  hit count: the sum of the chunks' hit counts
//   12  u32  the constant 1
//   16  u16  box count: the boxes of the record-area list
//   18       one chunk per record-area box, in list order, each beginning
//            with its own u32 length (the rest is the box's, CBox::SaveSnapshot)
//   ...      51 zero bytes of reserve
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/sortdesc.h"
#include "forms/persistent_view_helper.h"

class CRecSet;
class CTBRSet;
struct SORTSETCTX;
struct WSRECORD;

// The snapshot's header and reserve.
constexpr size_t kSnapshotHeader = 18;
constexpr size_t kSnapshotReserve = 51;
constexpr size_t kSnapshotHitsAt = 8;

// The height cap of a formatted record: a taller record has its tallest
// boxes shrunk, none below the smallest height.
constexpr int32_t kMaxRecordHeight = 30000;
constexpr int32_t kMinShrunkBoxHeight = 2000;

// What SortSetForReport answers besides ST_OK (sorted), ST_END (no sort)
// and ST_FAIL (failed, the error pending): the user stopped the sort.
constexpr int16_t kSortStopped = -3;

// The engine's sort as the report runs it; tests put another in its place
// (null: the engine's rsSortSet).
using ReportSortRunner = std::function<int16_t(SORTSETCTX*)>;
void rptSetSortRunner(ReportSortRunner runner);

class CReportWSViewHelper : public CPersistentViewHelper {
 public:
  explicit CReportWSViewHelper(uint32_t windowKind);
  ~CReportWSViewHelper() override;

  // --- Overrides --------------------------------------------------------------------

  // The form's record spacing in pixels (StartFormatting converts it).
  uint16_t GetRecordSpacing() const override { return m_recordSpacingPixels; }
  // The base factory, else a display box; a rich-text box shows its field
  // as rich text.
  std::unique_ptr<CBox> CreateBox(uint16_t kind) override;
  // "onReportInitialize" when form events are on, else 1.
  int FireReportInitialize() override;
  // Nothing with `skip`; otherwise the default boxes of a new form.
  int CreateDefaultBoxes(int skip) override;
  bool NumbersMarginBoxes() const override { return true; }
  // The sort the output runs in: the one used by the last sort, none when
  // the set keeps its order.
  const SORTDESC* GetActiveSortSpec() const override { return m_usedSort ? &*m_usedSort : nullptr; }

  // --- Added operations -------------------------------------------------------------

  // A record pane puts itself where the entry lies; nothing here.
  virtual void PlacePane(const WSRECORD& entry) {}
  // The record at the helper's set position for the move (MOVE_*) in the
  // set's ordered copy; it becomes the helper's record. -1 past the end.
  virtual int32_t SetSetRecord(int move);

  // --- Sorting before output (report_sort.cpp) --------------------------------------

  // Sorts the current set for the output by the form's sort (or `sortOrder`),
  // `kindOverride` (SORTK_*, 0 none) in place of its kind. ST_OK sorted,
  // ST_END kept in its own order, ST_FAIL failed (the error pending),
  // kSortStopped stopped by the user. The set's ordered copy is then what
  // the output walks.
  int16_t SortSetForReport(uint8_t kindOverride, const SORTDESC* sortOrder);
  // Printing and writing: the set's ordered copy put aside and the set
  // sorted; 1, or 0 when the sort failed (the copy is back).
  int BeginSortedOutput(uint8_t kindOverride, const SORTDESC* sortOrder);
  void EndSortedOutput();
  // The band flags (m_bandsNow) and sort-key texts of the record at a
  // position of the ordered copy: group starts against the previous
  // record, group ends against the next, or first and last record.
  void ComputeSortBreaks(int32_t position, int32_t count);
  bool SortedByIndex() const { return m_sortedByIndex; }
  // The group breaks start again: the next record output is the first.
  void RestartSortBreaks();

  // --- Layout snapshots ---------------------------------------------------------------

  // The record's layout into the entry (see the file comment).
  int SaveLayoutSnapshot(WSRECORD& entry);
  // The entry's layout into this helper's boxes; 0 when the snapshot does
  // not fit the form (nothing restored).
  int RestoreLayoutSnapshot(const WSRECORD& entry);

  // --- Height cap ---------------------------------------------------------------------

  // The laid-out record's height (the form's extent).
  int32_t RecordHeight() const { return m_extent.bottom; }
  int32_t RecordWidth() const { return m_extent.right; }
  // Shrinks the tallest visible boxes of a record taller than
  // kMaxRecordHeight, marking each (BOXF_VSCROLL: it scrolls) and never
  // below kMinShrunkBoxHeight; a record of small boxes keeps its height.
  void CapRecordHeight();

 protected:
  // The current set's ordered copy (its sort set), or null.
  CRecSet* OrderedCopy() const;
  // The document's report sort (Display > Sort Report), or null.
  const SORTDESC* DocumentReportSort() const;
  // The record spacing converted from the form's units.
  void ConvertRecordSpacing();
  // A record of the ordered copy that could not be read: marked in the
  // copy and in the set, to leave the set once output ends (17227).
  void MarkSkipped(int32_t position);

  uint16_t m_recordSpacingPixels = 0;
  bool m_sortedByIndex = false;      // keys can be read from the sort index
  bool m_sortInProgress = false;     // BeginSortedOutput put the ordered copy aside
  std::unique_ptr<CRecSet> m_savedOrderedSet;
  int32_t m_sortIndexPosition = 0;   // of the next key in the sort index
  std::string m_previousKey;         // split into its levels
  bool m_hasPreviousKey = false;
  bool m_forceHeading = false;       // the next record output starts a group (the first)
  std::optional<SORTDESC> m_usedSort;

 private:
  // Runs the sort on a worker, the status dialog up after half a second.
  int16_t RunSort(SORTSETCTX& job);
};
