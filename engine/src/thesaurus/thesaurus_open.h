// Engine thesaurus (internal): opening the thesaurus of a bound field
// (once per header: the contexts are kept with the header's database) and
// reading term records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"

class CDBCtx;
class CDBHeader;
struct XLENTRY;

namespace engine {

// Opens the thesaurus a field of `header` is bound to (the contexts stay
// open with the header): 0 with `out` its context; ST_NO_THESAURUS when
// the field has no binding or the textbase is not there; ST_NO_SILENT_PW
// when it has a master password and no silent password; ST_FAIL when it is
// no thesaurus or cannot be opened. Failures are raised into `err` when it
// is given (a missing textbase as the open's error, -28 with nothing).
STATUS openThesaurus(CDBHeader& header, uint16_t fno, CDBCtx*& out, ERRORDESC* err);

// The fields of a thesaurus textbase: Term at 0, the relationships by
// index (THES_*); false with `missing` naming the first that is not there.
bool thesaurusFields(const CDBHeader& thesaurus, std::array<uint16_t, 8>& fields, std::string& missing);

// The records whose Term files as `term` (exact term), ascending.
bool termRecords(CDBHeader& thesaurus, uint16_t termField, std::string_view term, std::vector<int32_t>& out);

// The numbers of a thesaurus list's entries from `from` on: each term's
// record, or minus the number of records that hold it when that is not one.
bool thesaurusListNumbers(CDBHeader& thesaurus, uint16_t termField, std::vector<XLENTRY>& entries, size_t from);

}  // namespace engine
