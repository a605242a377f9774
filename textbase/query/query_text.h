// Query windows: the query text. The query screen writes one clause per
// query box that holds text, in tab order:
//
//   first clause   QueryLeadWord " (", or QueryAllWord " " QueryNotWord " ("
//                  for a first box whose connector is NOT
//   later clauses  "\r\n " and QueryAndWord, QueryOrWord or QueryNotWord " ("
//   query box      its field names joined by " / ", then the relation part
//                  and the box text (fwAppendBoxQueryText)
//   sets box       the sets expression of its text: set names in braces
//   clause end     ")"
//
// and the command query takes browsed terms pasted into its text. The
// engine's parser reads what these write (engine/README.md, "The query
// language").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CDBCtx;
class CDBHeader;
class CQueryBoxes;

// The header of the textbase link field `linkField` of the open textbase
// reaches (the engine's lnkGetLinkedTB, which opens it on first use); null,
// with nothing left pending, when it is out of reach: the caller leaves
// its fields out, and a query naming them says what is wrong when it runs.
CDBHeader* docLinkedTextbase(CDBCtx& dbctx, uint16_t linkField);

// The name under which a field is written into query text: the field's
// name; for a field of a linked textbase that textbase's name of the field,
// "@" and the link field's name. A name holding a query word (or a query
// separator other than a blank) is written in apostrophes, each half of a
// linked name on its own. `out` is empty when the field is unknown.
void docFieldQueryName(CDBCtx& dbctx, uint16_t field, uint16_t linkField, std::string& out);

// The sets expression of a sets box's text: every set name between "{" and
// "}" (a name typed in double quotes keeps them, and nothing inside a
// quotation is an operator), the operators ! & ( ) / between them, the
// blanks inside the braces taken out: "Set A & Set B" gives
// " {Set A} & {Set B} ".
std::string docSetsExpression(std::string_view text);

// The query text of a query screen; empty when no box holds text. A query
// box without field items adds no clause (internal error 3585 is
// reported); a connector above NOT counts as AND.
std::string docBuildQueryText(CDBCtx& dbctx, const CQueryBoxes& boxes);

// Appends a browsed term to the command query's text. The first paste of a
// browse (`first`, cleared here) starts a clause: " ", "\r\n" and
// QueryAndWord " " when the text is not empty, the field's name, " ", then
// "=" when `equals` is set or else QueryRelationWord " "; later pastes add
// " / " (and "="). The term is quoted to be searched as it stands
// (frmQuoteQueryTerm); a term that needs no quotes has its query words put
// in double quotes.
void docPasteQueryTerm(CDBCtx& dbctx, std::string& query, std::string_view term, bool equals, bool& first,
                       uint16_t field, uint16_t linkField);
