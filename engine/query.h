// Engine queries: the parsed statement tree, the parser and the printer.
//
// A query text (the query screen's, a command query, a saved set's, a
// script's) is parsed by quParseQuery into a STATEMENT: clause-level nodes
// (field clauses, sets clauses, all records, connectors) whose field and
// sets clauses carry a tree of QTERM nodes. The program reads the tree (the
// query screen loads it back into its boxes, the set refresh walks its set
// references); the evaluator runs it. Node kinds, tokens and flags keep the
// numbers the program knows. The language itself is described in
// engine/README.md ("The query language").
//
// A tree is plain data owned through unique_ptr: copying is not offered,
// moving is cheap. Term texts keep the characters as written (escapes and
// no-break spaces included) so that printing gives the text back; `value`
// holds what is searched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"

class CDBCtx;
class CTX;

// Clause-level node kinds (STATEMENT::kind).
enum : uint8_t {
  SK_FIELD_CLAUSE = 1,  // fields and a term tree: "Title CT cats"
  SK_SETS_CLAUSE = 2,   // a term tree of set references: "{Set A} & {Set B}"
  SK_ALL_RECORDS = 3,   // QueryAllWord: every record
  SK_PAIR = 4,          // left, connector, right
  SK_LIST = 5,          // members, each with the connector before it
  SK_DEFERRED = 6,      // QueryDeferredWord: the records with deferred updates
};

// Tokens. Connectors between clauses (STATEMENT::token): 0, QT_AND and
// QT_LEAD read as AND. Operators of term trees (QTERM::op, and
// QTERM::precedingToken of list members).
enum : uint16_t {
  QT_NONE = 0,           // no word: clauses side by side (AND), or the first clause
  QT_AND = 257,          // QueryAndWord
  // 258 is not produced; a reader takes it as AND.
  QT_OR = 259,           // QueryOrWord
  QT_NOT = 260,          // QueryNotWord: AND NOT
  QT_LEAD = 261,         // the first clause after QueryLeadWord (AND)
  // 262 is not produced.
  QT_TERM_AND = 263,     // "&"
  QT_TERM_OR = 264,      // "/"
  QT_TERM_NOT = 265,     // "!": binary AND NOT, or a prefix (not matching)
  QT_TERM_OR_ALT = 266,  // prints " / "; not produced
  QT_NOT_EQUAL = 267,    // "#" prefix: an entry other than the term
  QT_CONTAINS = 268,     // QueryRelationWord as a prefix inside a term tree: word search
  QT_EQUAL = 269,        // prints "="; not produced (an "=" prefix is QTF_EQUALS)
  QT_LESS = 270,         // "<"
  QT_LESS_EQUAL = 271,   // "<="
  QT_GREATER = 272,      // ">"
  QT_GREATER_EQUAL = 273,// ">="
  QT_RANGE = 274,        // "a : b"
  QT_SEQUENCE = 275,     // words side by side (prints nothing)
  QT_NEAR = 276,         // "p<n>": within n words, either order
  QT_WITHIN = 277,       // "w<n>": followed within n words
};

// Term-node kinds (QTERM::kind).
enum : uint8_t {
  QK_BINARY = 1,     // left op right
  QK_LIST = 2,       // members, each after its precedingToken (the first has none)
  QK_UNARY = 3,      // op child (left): "!", "#", "<", "<=", ">", ">=", QueryRelationWord
  QK_PROXIMITY = 4,  // left p<distance> right, left w<distance> right
  QK_RANGE = 5,      // left " : " right
  QK_TERM = 6,       // a term: text
  QK_TRUNCATED = 7,  // a term followed by "*": text (empty for "*" alone: any entry)
  QK_SEQUENCE = 8,   // words side by side: members (kinds 6 and 7)
  QK_SET_REF = 9,    // a saved set: text as between the braces, value the set's name
};

// Term-node flags (QTERM::flags).
enum : uint8_t {
  QTF_QUOTED = 0x01,       // in double quotes (also a term written in apostrophes)
  QTF_EQUALS = 0x02,       // preceded by "=": exact term (whole entry)
  QTF_PARENS = 0x08,       // enclosed in parentheses
  QTF_VISITED = 0x10,      // the program's mark while it refreshes referenced sets
};

struct QTERM {
  uint8_t flags = 0;             // QTF_*
  uint8_t kind = 0;              // QK_*
  uint16_t op = QT_NONE;         // operator: QK_BINARY, QK_UNARY, QK_PROXIMITY, QK_RANGE, QK_SEQUENCE
  uint16_t precedingToken = 0;   // a list member's operator before it (QT_NONE for the first)
  std::unique_ptr<QTERM> left;   // left operand, or the only child of QK_UNARY
  std::unique_ptr<QTERM> right;  // right operand
  std::vector<std::unique_ptr<QTERM>> members;  // QK_LIST, QK_SEQUENCE
  std::string text;              // QK_TERM, QK_TRUNCATED, QK_SET_REF: as written (escapes kept)
  std::string value;             // the same as meant: escapes resolved, no-break spaces as blanks,
                                 // a set's name without its quotes and outer blanks
  uint16_t distance = 0;         // QK_PROXIMITY: the n of p<n> or w<n>
  uint32_t position = 0;         // character offset in the query text where the node starts
};

// Field-list entry flags (QFIELD::flags).
enum : uint8_t {
  QFF_MATCHED = 0x01,  // the query screen's mark while it places clauses in boxes
};

// One field of a field clause. A field of a linked textbase has the link
// field's number in linkFieldNo and its own number in that textbase.
struct QFIELD {
  uint8_t flags = 0;          // QFF_*
  uint16_t fieldNo = 0;       // 0 when not resolved (mode QP_SET_REFS only)
  uint16_t linkFieldNo = 0;   // the link field of the open textbase; 0 none
  std::string name;           // as written, without apostrophes
  std::string linkName;       // after "@"; empty none
  uint32_t position = 0;      // character offset of the name in the query text
};

struct STATEMENT {
  uint8_t kind = 0;           // SK_*
  uint16_t token = QT_NONE;   // connector before the node; SK_PAIR: the connector joining left and right
  bool parenthesised = false; // SK_FIELD_CLAUSE, SK_SETS_CLAUSE: the clause stood in parentheses
  std::vector<QFIELD> fields; // SK_FIELD_CLAUSE, in the order written
  std::unique_ptr<QTERM> terms;                      // SK_FIELD_CLAUSE, SK_SETS_CLAUSE
  std::unique_ptr<STATEMENT> left;                   // SK_PAIR
  std::unique_ptr<STATEMENT> right;                  // SK_PAIR (its token is the pair's too)
  std::vector<std::unique_ptr<STATEMENT>> members;   // SK_LIST, each with its own token
  uint32_t position = 0;      // character offset in the query text where the node starts
};

// Parse modes of quParseQuery.
enum : int {
  QP_EVALUATE = 2,   // to run
  QP_SET_REFS = 6,   // to inspect set references: a field name that cannot be resolved is kept with number 0
  QP_LOAD = 10,      // to load into query boxes
};

// Parses a query text against the fields of the open textbase (hidden
// fields count as unknown, except in QP_SET_REFS). Null on failure, with an
// error pending in `dbctx` (severity ERRSEV_INPUT; arg1 is the 1-based
// character position, arg2 the offending text when there is one). Modes
// QP_EVALUATE and QP_LOAD give the same tree: parentheses, "=" and quote
// flags are always kept. A field of a linked textbase is looked up in the
// textbase its link field names (opened for its structure only).
std::unique_ptr<STATEMENT> quParseQuery(CDBCtx& dbctx, std::string_view text, int mode);
// Frees a parsed statement (null is allowed).
void quFreeStatement(std::unique_ptr<STATEMENT>& statement);

// Query text from a tree: clauses in parentheses unless written without,
// connectors and the lead and all words of the context, the relation word
// before a term tree that does not start with "<", "=", ">", field names
// in apostrophes when they hold a query word, set references in braces.
// Parsing the result gives the same tree (positions aside).
std::string qPrintStatement(const CTX& ctx, const STATEMENT& statement);
// The text of a term tree as written in a query box (set references
// without braces when `setsBox`), after the preceding token's text.
std::string qPrintTerms(const CTX& ctx, const QTERM& node, uint16_t precedingToken = QT_NONE, bool setsBox = false);

// Keyword test. Option 0: the whole `text` is a query word; option 1: the
// run of letters at the start of `text` is one, and `length` (when given)
// gets that run's length in characters. Query words are matched without
// regard to case.
bool qIsKeyWord(const CTX& ctx, std::string_view text, int option, size_t* length = nullptr);
bool qIsKeyWord(const CDBCtx& dbctx, std::string_view text, int option, size_t* length = nullptr);

// A query separator: a blank (space, tab, CR, LF; never the no-break space
// U+00A0) or one of the sixteen characters ! & / : ( ) = { } < > * " ' \ @.
bool qIsQuerySep(char32_t c);

// Prepares a query box text for quoting: answers 1 when the text ends
// inside a double-quoted run (the caller appends the closing quote), after
// doubling a lone backslash at the end that would otherwise escape it;
// answers 0 otherwise and leaves the text alone.
int qPrepQuotedString(std::string& text);
