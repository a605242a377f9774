// Engine thesaurus: thesaurus textbases and the fields bound to them.
//
// A thesaurus is an ordinary textbase with the thesaurus option (0x1) and
// one record per term, whose fields are named "ID", "Term", "ScopeNote",
// "OtherNotes", "Status", "Use", "BT", "NT", "RT" and "UF" (the relationship
// fields hold several entries). A preferred term has NT, BT, RT or UF
// entries; a non-preferred term has a Use entry, its preferred term. A
// Text, Code or Rich Text field may be bound to a thesaurus
// (FLDDEF::addThesaurusBinding, CFldThes); the thesaurus then serves the
// field as a list (CXlist::RedirectList with a thesaurus context), for
// expansion (a non-preferred term becomes its preferred one) and, with
// validation flag 0x800, as its validation list.
//
// A thesaurus is opened read-only with its silent password (none: status
// -28) on first use and kept with the header of the textbase bound to it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "engine/header.h"
#include "engine/recset.h"

struct tagTFILE;
struct XLENTRY;

// Relationship indexes of CFldThesCtx::GetFieldText and GetFieldName.
enum : int {
  THES_NT = 1,
  THES_BT = 2,
  THES_RT = 3,
  THES_USE = 4,
  THES_UF = 5,
  THES_SCOPE_NOTE = 6,
  THES_OTHER_NOTES = 7,
};

// The thesaurus of one field, as the choices browser, the index browser
// and the thesaurus dialogs use it. One per textbase header
// (CDBHeader::getThesCtx).
class CFldThesCtx {
 public:
  explicit CFldThesCtx(CDBHeader& owner);
  ~CFldThesCtx();
  CFldThesCtx(const CFldThesCtx&) = delete;
  CFldThesCtx& operator=(const CFldThesCtx&) = delete;

  // Binds the context to a field's thesaurus, opening it when it is not
  // yet. 0; ST_NO_THESAURUS (-27) when the thesaurus textbase is not there
  // (the open's error pending in ErrorCtx()); ST_NO_SILENT_PW (-28) when it
  // has a master password and no silent password; ST_FAIL with the error
  // pending in ErrorCtx() for any other failure (no binding, not a
  // thesaurus, damaged). `dbctx` is the bound textbase's context.
  STATUS bindThesaurusField(CDBCtx& dbctx, CDBHeader& header, uint16_t fno);
  void unbindThesaurusField();
  bool IsBound() const { return thesaurus_ != nullptr; }
  uint16_t BoundField() const { return fno_; }
  // The thesaurus textbase's header; null while unbound.
  CDBHeader* ThesaurusHeader() const;

  // The term records whose Term holds the words of `text` (taken as they
  // stand: no character of it is a query operator), in term order; an
  // empty set when none.
  // Null with the error pending in ErrorCtx() when the search fails.
  std::unique_ptr<CRecSet> searchTerm(std::string_view text);

  // The row of a term in thesaurus lists: the term, or for a non-preferred
  // term "term  USE  preferred term". `preferredStart` is the character
  // position of the term to use (0: the whole row), `ownLength` the length
  // of the record's own term. A record, or an entry of a thesaurus list
  // (whose number is the term's record). ST_FAIL with the error pending
  // when the record cannot be read.
  STATUS formatBrowserLine(int32_t recno, std::string& line, uint16_t& preferredStart, uint16_t& ownLength);
  STATUS formatBrowserLine(const XLENTRY& entry, std::string& line, uint16_t& preferredStart, uint16_t& ownLength);

  // A relationship field of a term record (THES_*): its entries joined by
  // 0x1F; and the field's name ("NT", "ScopeNote", ...).
  STATUS GetFieldText(int32_t recno, int relationship, std::string& out);
  std::string GetFieldName(int relationship) const;

  // Writes the thesaurus as a list, one row a line in term order (the rows
  // of formatBrowserLine). Stops when the file has no more room.
  STATUS DumpList(tagTFILE* file);

  // The context whose error is pending after a failure.
  CDBCtx* ErrorCtx();

 private:
  bool Fields();
  CDBHeader& owner_;
  std::unique_ptr<CDBCtx> errors_;  // failures of binding, before a thesaurus is open
  CDBCtx* thesaurus_ = nullptr;     // the open thesaurus (kept with the owner's header)
  uint16_t fno_ = 0;
  std::array<uint16_t, 8> fields_{};  // the Term field at 0, the relationship fields by index
};
