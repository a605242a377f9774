// Engine index (internal): the value rules of a textbase made before
// textbases kept them (CDBHeader::valueRules). Its dates and numbers were
// filed in the locale of whoever wrote them; the term index still says how
// they were read, so the rules are taken from it and recorded, and nothing
// is filed again under another reading.
#pragma once

class CDBHeader;

namespace engine {

// Decides what the header's value rules leave open, each part by the first
// that says it:
//   date order     the term index (entries written as three numbers, such
//                  as "05/03/2024", and the dates they were filed as), the
//                  creation date (written in the creator's short form),
//                  the opening user's locale;
//   decimal point  the term index (numbers written with "," or "."), the
//                  opening user's locale;
//   locale         the opening user's.
// Records them when the textbase can be written (another session that
// recorded them first wins). False with the error raised when the files
// cannot be read.
bool settleValueRules(CDBHeader& header);

}  // namespace engine
