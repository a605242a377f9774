// Query windows: loading a query back into the boxes of a query screen
// (after a reload of the screen, from the command query, from the engine's
// current query). The text is parsed for loading and its clauses are
// placed in tab order: a field clause in the first box from the last one
// placed whose field items are exactly the clause's fields, a sets clause
// in the next sets box. A clause that finds no box ends the loading; what
// was placed before it stays, and the title says "partial".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CDBCtx;
class CQueryBoxes;
class CTX;
struct QTERM;

// Appends a term tree as a query box shows it, after the text of the token
// that precedes it. Set references are written without braces in a sets
// box (`setsBox`), whose expression adds them again, and in braces in the
// terms of a field clause.
void docPrintQueryTerms(const CTX& ctx, const QTERM& node, std::string& text, uint16_t token, bool setsBox);

// Clears the boxes and loads the query into them. 0 after loading, also
// when parts could not be placed (message 16901, title suffix "partial");
// the title says "all records" or "get deferred updates" for queries the
// boxes cannot show. -1, with nothing shown and nothing left pending, for
// an empty text or one that does not parse.
int docLoadQueryIntoBoxes(CDBCtx& dbctx, CQueryBoxes& boxes, std::string_view text);
