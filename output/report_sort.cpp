// CReportWSViewHelper: sorting the set before output, and the group
// breaks of each record output.

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/sort.h"
#include "output/report_ws_view_helper.h"
#include "textbase/sort/sort_breaks.h"
#include "textbase/sort/sort_set_status.h"
#include "textbase/textbase_doc.h"

namespace {

// Sorts the current set before output and works out, record by record, which group bands apply.
// BeginSortedOutput puts the present sorted set aside and has SortSetForReport choose a sort and
// run it; ComputeSortBreaks then compares a record's key with its neighbours' keys;
// EndSortedOutput puts the old sorted set back. m_previousKey carries over from one
// ComputeSortBreaks call to the next, so records must come in output order, and RestartSortBreaks
// must precede a new pass.
ReportSortRunner& SortRunner() {
  static ReportSortRunner runner;
  return runner;
}

// Splits a key text of the sort index at its zero bytes (after
// docSplitSortKeys): the key of each level, then the reference.
std::vector<std::string> KeyStrings(const std::string& split) {
  std::vector<std::string> strings;
  size_t start = 0;
  // A key split into "A", "B" and "17" gives three strings; an empty text gives one empty string,
  // since the part is pushed before the end is tested.
  for (;;) {
    const size_t end = split.find('\0', start);
    strings.push_back(split.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return strings;
}

}  // namespace

// An empty runner brings back rsSortSet, which RunSort falls back on.
void rptSetSortRunner(ReportSortRunner runner) { SortRunner() = std::move(runner); }

const SORTDESC* CReportWSViewHelper::DocumentReportSort() const {
  const auto* document = dynamic_cast<const CFvarTNGDoc*>(m_document);
  return document ? document->GetReportSort() : nullptr;
}

int16_t CReportWSViewHelper::SortSetForReport(uint8_t kindOverride, const SORTDESC* sortOrder) {
  CTBRSet* set = CurrentSet();
  const CDBHeader* header = GetHeader();
  if (!set || !set->getRecSet() || !m_dbctx) return ST_FAIL;
  const SORTDESC& form = sortOrder ? *sortOrder : m_sort;
  // A kindOverride of 0 means none. Another value replaces the kind but not the keys, which still
  // come from form.
  const uint8_t kind = kindOverride ? kindOverride : form.kind;
  SORTDESC textbaseSort;
  if (header) textbaseSort.Unpack(header->defaultSort);
  textbaseSort.kind = SORTK_TEXTBASE;

  // Which sort, if any (the decision table of output sorting).
  std::optional<SORTDESC> chosen;
  const auto byTextbase = [&] {
    // Without keys chosen stays empty, and no sort is run.
    if (textbaseSort.keyCount > 0) chosen = textbaseSort;
  };
  switch (kind) {
    case SORTK_TEXTBASE:
      byTextbase();
      break;
    case SORTK_RELEVANCE:
      chosen = form;
      chosen->kind = SORTK_RELEVANCE;
      break;
    case SORTK_UNSORTED:
      break;
    default:
      // The form's own keys win, then the document's report sort, then the textbase sort. A report
      // sort of kind unsorted leaves chosen empty.
      if (form.keyCount > 0) {
        chosen = form;
      } else if (const SORTDESC* report = DocumentReportSort()) {
        if (report->kind == SORTK_RELEVANCE)
          chosen = *report;
        else if (report->kind != SORTK_UNSORTED && report->kind != SORTK_TEXTBASE && report->keyCount > 0)
          chosen = *report;
        else if (report->kind != SORTK_UNSORTED)
          byTextbase();
      } else {
        byTextbase();
      }
  }

  int16_t status = ST_END;
  m_usedSort.reset();
  if (chosen) {
    SORTSETCTX job;
    job.dbctx = m_dbctx;
    job.set = set;
    job.desc = *chosen;
    job.status.state.store(WS_RUNNING);
    status = RunSort(job);
    if (status == ST_OK) {
      CRecSet* records = set->getRecSet();
      // Records marked as skipped are taken out of both sets, so that the two keep agreeing.
      if (records->flags & CRecSet::RSF_SKIPPED) {
        records->RemoveMarkedRecnos(6);
        if (CRecSet* sorted = set->getSortSet()) sorted->RemoveMarkedRecnos(6);
      }
      m_usedSort = *chosen;
    }
  }
  // ST_END means that there was nothing to sort by or that the sort itself returned it; the output
  // then reads an ordered copy of the record set.
  if (status == ST_END) set->setSortSet(set->getRecSet()->CopySetOrdered());
  RestartSortBreaks();
  return status;
}

void CReportWSViewHelper::RestartSortBreaks() {
  m_forceHeading = true;
  m_bandsNow = SORTBREAK_START_EDGE;
  m_previousKey.clear();
  m_hasPreviousKey = false;
}

void CReportWSViewHelper::MarkSkipped(int32_t position) {
  CTBRSet* set = CurrentSet();
  if (!set) return;
  if (CRecSet* ordered = set->getSortSet()) {
    const int32_t recno = ordered->getRecno(position);
    ordered->MarkRecno(position, CRecSet::RSF_SKIPPED);
    // The same record may stand at 0 in the sorted set and at 7 in the record set, so its place
    // there is looked up by record number.
    if (CRecSet* records = set->getRecSet(); records && records != ordered && recno > 0)
      records->MarkRecno(records->getRecnoIndex(recno), CRecSet::RSF_SKIPPED);
  }
  // What the engine said of the record is told once, at the end.
  if (m_dbctx) m_dbctx->ErrorDesc().Clear();
}

int16_t CReportWSViewHelper::RunSort(SORTSETCTX& job) {
  const ReportSortRunner run = SortRunner() ? SortRunner() : ReportSortRunner(rsSortSet);
  // The worker has the textbase context to itself until it is done; this
  // thread only reads the status record and writes its state word.
  if (!m_dbctx) return run(&job);
  // A short sort shows no status dialog.
  docRunWorker(*m_dbctx, job.status, WORKER_BUSY | WORKER_DELAYED_DIALOG,
               [&run, &job] { job.result.store(run(&job)); },
               [&job] {
                 CSortSetStatus status(job);
                 status.DoModal();
               });
  // A stop wins over whatever result the worker stored.
  if (job.status.state.load() == WS_STOP) return kSortStopped;
  return job.result.load();
}

int CReportWSViewHelper::BeginSortedOutput(uint8_t kindOverride, const SORTDESC* sortOrder) {
  CTBRSet* set = CurrentSet();
  if (!set) return 0;
  m_sortInProgress = true;
  m_savedOrderedSet = set->takeSortSet();
  const int16_t status = SortSetForReport(kindOverride, sortOrder);
  // On failure the old sorted set goes back at once and m_sortInProgress is cleared, so a later
  // EndSortedOutput restores nothing.
  if (status != ST_OK && status != ST_END) {
    set->setSortSet(std::move(m_savedOrderedSet));
    m_sortInProgress = false;
    return 0;
  }
  m_sortedByIndex = status == ST_OK;
  return 1;
}

void CReportWSViewHelper::EndSortedOutput() {
  CTBRSet* set = CurrentSet();
  if (set) idxClose(*set);
  // Without this test a second call would replace the restored sorted set with the emptied
  // m_savedOrderedSet.
  if (!m_sortInProgress) return;
  if (set) set->setSortSet(std::move(m_savedOrderedSet));
  m_savedOrderedSet.reset();
  m_sortInProgress = false;
  m_sortedByIndex = false;
}

void CReportWSViewHelper::ComputeSortBreaks(int32_t position, int32_t count) {
  const CTBRSet* set = CurrentSet();
  const bool relevance = m_usedSort && m_usedSort->kind == SORTK_RELEVANCE;
  if (!set || !m_sortedByIndex || !m_usedSort || relevance) {
    // Without usable keys only the edges count: of 5 records place 0, or a forced heading, gets
    // the start and place 4 the end; a single record gets both.
    m_bandsNow = 0;
    if (position == 0 || m_forceHeading) m_bandsNow |= SORTBREAK_START_EDGE;
    if (position == count - 1) m_bandsNow |= SORTBREAK_END_EDGE;
    m_forceHeading = false;
    m_sortBreakStrings.clear();
    return;
  }
  // The index has a key per place of the sorted set: the record's place
  // is read directly, so a record passed over leaves the keys in step.
  const std::vector<std::string>& index = set->getSortIndex();
  m_sortIndexPosition = position;
  std::string key = position >= 0 && static_cast<size_t>(position) < index.size() ? index[position] : std::string();
  const int levels = docSplitSortKeys(key);
  docSetSortBreakFlags(m_bandsNow, &key, m_hasPreviousKey ? &m_previousKey : nullptr, 0, levels);
  const std::string* following = idxBTNextKey(*set, m_sortIndexPosition);
  // The next key is copied because docSplitSortKeys changes its text in place, and the index must
  // keep its own.
  std::string next = following ? *following : std::string();
  if (following) docSplitSortKeys(next);
  docSetSortBreakFlags(m_bandsNow, &key, following ? &next : nullptr, 1, levels);
  // The strings are taken before key is moved into m_previousKey.
  m_sortBreakStrings = KeyStrings(key);
  m_previousKey = std::move(key);
  m_hasPreviousKey = true;
  m_forceHeading = false;
}
