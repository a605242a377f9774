// Engine thesaurus: the thesaurus as a list (CXlist redirected to a
// thesaurus context), its rows and its printing.
#include "engine/files.h"
#include "engine/header.h"
#include "engine/textfile.h"
#include "engine/thesaurus.h"
#include "engine/xlist.h"
#include "engine/src/database_state.h"
#include "engine/src/store/index_store.h"
#include "engine/src/thesaurus/thesaurus_open.h"
#include "engine/src/utf8.h"

namespace engine {

bool thesaurusListNumbers(CDBHeader& thesaurus, uint16_t termField, std::vector<XLENTRY>& entries, size_t from) {
  // A term's number is its record, or minus the number of records that
  // hold it (a thesaurus built wrongly).
  std::vector<int32_t> recnos;
  for (size_t i = from; i < entries.size(); ++i) {
    if (!termRecords(thesaurus, termField, entries[i].text, recnos)) return false;
    entries[i].number = recnos.size() == 1 ? recnos.front() : -static_cast<int32_t>(recnos.size());
  }
  return true;
}

}  // namespace engine

STATUS CXlist::RedirectList(CFldThesCtx* thesaurus) {
  CDBHeader* h = thesaurus ? thesaurus->ThesaurusHeader() : nullptr;
  if (!h) return RedirectList(nullptr, XLIST_NONE, 0);
  const STATUS st = RedirectList(h, XLIST_TERMS, h->FldNameToFldNo("Term"));
  thesaurus_ = st == ST_OK;
  return st;
}

STATUS CFldThesCtx::formatBrowserLine(const XLENTRY& entry, std::string& line, uint16_t& preferredStart,
                                      uint16_t& ownLength) {
  if (entry.number > 0) return formatBrowserLine(entry.number, line, preferredStart, ownLength);
  line = entry.text;  // a term of several records (or none): shown as it is
  preferredStart = 0;
  ownLength = static_cast<uint16_t>(std::min<size_t>(engine::utf8Length(entry.text), UINT16_MAX));
  return ST_OK;
}

STATUS CFldThesCtx::DumpList(tagTFILE* file) {
  CDBHeader* h = ThesaurusHeader();
  if (!h || !file) return ST_FAIL;
  engine::store::Db& db = *h->Database().State().db;
  std::string key;
  for (bool first = true;; first = false) {
    std::vector<engine::store::TermRow> rows;
    if (!engine::store::termRows(db, fields_[0], key, first, false, CXlist::kLoadSize, rows)) return ST_FAIL;
    std::vector<XLENTRY> entries;
    for (auto& r : rows) entries.push_back(XLENTRY{std::move(r.text), 0, r.sortkey, {}});
    if (!engine::thesaurusListNumbers(*h, fields_[0], entries, 0)) return ST_FAIL;
    for (const XLENTRY& e : entries) {
      std::string line;
      uint16_t start = 0, own = 0;
      if (formatBrowserLine(e, line, start, own) != ST_OK || txtfPutS(line + "\r\n", file) != ST_OK) return ST_FAIL;
    }
    if (tnospace(file)) return ST_FAIL;
    if (rows.size() < static_cast<size_t>(CXlist::kLoadSize)) return ST_OK;
    key = entries.back().key;
  }
}
