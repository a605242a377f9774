// CXlistSource: the list box's reads forwarded to the engine's list.
#include "app/dialogs/xlist_source.h"

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/thesaurus.h"
#include "engine/values.h"
#include "engine/xlist.h"

// These forwarders keep no copy of anything, so each call sees the list as it stands then. An
// index counts among the loaded entries and is passed on unchecked; after a load or a scroll, take
// LoadedCount again before using an old one.
int32_t CXlistSource::LoadedCount() const { return m_list.LoadedCount(); }
const std::string& CXlistSource::EntryText(int32_t index) const { return m_list.Entry(index).text; }
int32_t CXlistSource::EntryNumber(int32_t index) const { return m_list.Entry(index).number; }
uint16_t CXlistSource::State() const { return m_list.State(); }
int32_t CXlistSource::WholeCount() const { return m_list.WholeCount(); }
int32_t CXlistSource::FirstPosition() const { return m_list.FirstPosition(); }
STATUS CXlistSource::LoadFromStart() { return m_list.LoadFromStart(); }
STATUS CXlistSource::LoadEnd() { return m_list.LoadEnd(); }
STATUS CXlistSource::LoadAround(std::string_view text) { return m_list.LoadAround(text); }
STATUS CXlistSource::ScrollList(int32_t index, int direction) { return m_list.ScrollList(index, direction); }

int32_t CXlistSource::FindEntryByStgEx(std::string_view text, bool exact) const {
  return m_list.FindEntryByStgEx(text, exact);
}

bool CXlistSource::GetEstKeyString(int32_t position, std::string& text) {
  return m_list.GetEstKeyString(position, text);
}

// Looks the record up by the entry's text, not its number, with a query on the list's own field,
// and takes the set's first record. Unlike the forwarders it checks the index itself. No header, a
// null set and an empty set all give 0, which GetLinkFieldValue refuses as a record number.
int32_t CXlistSource::FindLinkedRecord(int32_t index) {
  CDBHeader* header = m_list.Header();
  if (!header || index < 0 || index >= m_list.LoadedCount()) return 0;
  const std::unique_ptr<CRecSet> found = header->Database().tiQuery(m_list.FieldNo(), m_list.Entry(index).text);
  return found && found->getSetCount() > 0 ? found->getRecno(0) : 0;
}

bool CXlistSource::GetLinkFieldValue(int32_t recno, uint16_t field, std::string& value) {
  // Cleared before any test, so a false return leaves the caller an empty value and not the last
  // row's.
  value.clear();
  if (!m_dbctx || recno <= 0) return false;
  CFldVal reader;
  // The order matters: the reader gets its context, then the record and field, and is loaded only
  // once InitField has returned ST_OK.
  reader.Initialize(*m_dbctx);
  if (reader.InitField(recno, field) != ST_OK) {
    // A record gone since the row was filled: nothing to paste, and
    // nothing for anyone to report later.
    m_dbctx->ErrorDesc().Clear();
    return false;
  }
  value = reader.LoadField();
  return true;
}

BROWSERLINE CThesaurusLines::FormatBrowserLine(const std::string& text, int32_t number) {
  XLENTRY entry;
  entry.text = text;
  entry.number = number;
  std::string line;
  uint16_t preferredStart = 0;
  uint16_t ownLength = 0;
  if (m_thesaurus.formatBrowserLine(entry, line, preferredStart, ownLength) != ST_OK) {
    // A term record that cannot be read shows as its term; the row says no more.
    if (CDBCtx* errors = m_thesaurus.ErrorCtx()) errors->ErrorDesc().Clear();
    return {text, static_cast<int>(text.size()), 0};
  }
  // The row takes the length of its own term before the start of the preferred one, the reverse of
  // the order in which formatBrowserLine fills them.
  return {line, ownLength, preferredStart};
}
