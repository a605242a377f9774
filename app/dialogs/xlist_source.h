// CXlistSource: the engine's browsing lists (term indexes, word lists,
// saved sets) as the windowed list box reads them. A linked-record list
// also finds the record filed under each term and reads a field of it,
// through the context of the list's textbase.
#pragma once

#include "app/dialogs/big_list_source.h"

class CDBCtx;
class CFldThesCtx;
class CXListScroll;

class CXlistSource : public CBigListSource {
 public:
  // Neither is owned; both outlive the source. `dbctx` (the textbase the
  // list is of) is needed only to read the fields of linked records.
  explicit CXlistSource(CXListScroll& list, CDBCtx* dbctx = nullptr) : m_list(list), m_dbctx(dbctx) {}

  int32_t LoadedCount() const override;
  const std::string& EntryText(int32_t index) const override;
  int32_t EntryNumber(int32_t index) const override;
  uint16_t State() const override;
  int32_t WholeCount() const override;
  int32_t FirstPosition() const override;
  STATUS LoadFromStart() override;
  STATUS LoadEnd() override;
  STATUS LoadAround(std::string_view text) override;
  STATUS ScrollList(int32_t index, int direction) override;
  int32_t FindEntryByStgEx(std::string_view text, bool exact) const override;
  bool GetEstKeyString(int32_t position, std::string& text) override;
  // The first record (in record order) filed under the entry's term in
  // the list's field; 0 when none, or when the index cannot be read (the
  // error left pending in the textbase's context).
  int32_t FindLinkedRecord(int32_t index) override;
  // A field of a record of the list's textbase; false (nothing pending)
  // when the record is gone or no textbase context was given.
  bool GetLinkFieldValue(int32_t recno, uint16_t field, std::string& value) override;

 private:
  CXListScroll& m_list;
  CDBCtx* m_dbctx;
};

// The rows of a thesaurus list as its thesaurus formats them: a term, or a
// non-preferred term with the term to use after it ("Horticulture  USE
// Gardening"), whose paste is the term to use.
class CThesaurusLines : public CBrowserLineFormatter {
 public:
  explicit CThesaurusLines(CFldThesCtx& thesaurus) : m_thesaurus(thesaurus) {}
  BROWSERLINE FormatBrowserLine(const std::string& text, int32_t number) override;

 private:
  CFldThesCtx& m_thesaurus;
};
