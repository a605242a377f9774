// Query boxes: how a term chosen from a browse list is written into a
// query so that it is searched as it stands. The query boxes and the
// command query paste browsed terms through it.
#pragma once

#include <string>

// Kinds of query target (the browse target kind of a box).
enum : int {
  QTARGET_COMMAND_QUERY = 3,  // the command query, and query boxes of fields
  QTARGET_SETS_BOX = 4,       // a sets box: a star stays a star
};

// A term holding none of the query separators ! & / : ( ) = { } < > * " '
// \ @ stays as it is (answers 0). Otherwise a star, double quote or
// backslash in it gets a backslash in front (not a star for a sets box,
// and not a closing star of a term of exactly 250 characters, whose
// truncation is kept) and the term is put in double quotes (answers 1).
int frmQuoteQueryTerm(std::string& term, int kind);
