// The clause text of one query box, appended to a query under construction
// (the query screen builds the rest): the box text after a relation, its
// query words quoted so they are searched as words, its parentheses
// balanced.
#pragma once

#include <string>
#include <string_view>

class CDBCtx;

// Appends " " and `text` when the text starts with "<", "=" or ">", else
// " ", the context's relation word, " " and the text. Leading blanks are
// dropped (a no-break space is not a blank); a query word standing alone
// outside double quotes is put in them; an unclosed double quote is closed;
// unclosed "(" get their ")" and a ")" too many is taken off the end of the
// query. Texts of any length.
void fwAppendBoxQueryText(const CDBCtx& dbctx, std::string_view text, std::string& query);
