// Engine links (internal): what a textbase context keeps of the secondary
// textbases it reached (engine/links.h), and the linked records of a link
// value.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/textbase.h"

class CDBCtx;
class CDBHeader;

namespace engine {

struct LinkedTextbase {
  std::string folder, name;       // the secondary textbase (its folder resolved)
  std::unique_ptr<CDBCtx> dbctx;  // open; null before its first use or while it cannot be reached
  bool passwordRefused = false;   // not asked again until dbSetLinkBadPsWd or dbSetLinkAccess
};

struct LinkTable {
  ACCESSPROC access;        // the access callback the primary was opened with
  int32_t extra = 0;
  std::vector<std::unique_ptr<LinkedTextbase>> links;  // by link number - 1
  bool numbered = false;    // links lists every linked textbase of the header
};

// The table of a context, made on first use.
LinkTable& linkTableOf(CDBCtx& dbctx);
// The primary textbase's header of a context, secondary record or not.
CDBHeader* primaryOf(CDBCtx& dbctx);

// The records with an entry of field `fno` that files as one of the folds
// (ascending, each once, none deleted): the term index answers, except for
// records whose updates wait under deferred indexing, whose stored values
// decide; a field without a term index is read. False with the error raised.
bool recordsFiledAs(CDBHeader& header, uint16_t fno, const std::set<std::string>& folds, std::vector<int32_t>& out);
// The first secondary record whose associated field `keyField` has an
// entry filed as `key`; 0 when none.
bool recordByKey(CDBHeader& secondary, uint16_t keyField, std::string_view key, int32_t& recno);
// The secondary records a link value's entries find, in entry order (an
// entry that finds none links nothing).
bool linkedRecords(CDBHeader& secondary, uint16_t keyField, std::string_view linkValue, std::vector<int32_t>& out);

}  // namespace engine
