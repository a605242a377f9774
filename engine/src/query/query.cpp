// Engine queries: the calls the program makes (engine/query.h) on the
// parser and printer, with field names resolved against the open
// textbase's header.
#include "engine/query.h"
#include "engine/query_term.h"

#include <unicode/uchar.h>

#include <map>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/textbase.h"
#include "engine/src/query/parser.h"
#include "engine/src/query/printer.h"
#include "engine/src/raise.h"
#include "engine/src/utf8.h"

namespace {

using engine::query::KeywordTable;
using engine::query::QueryWords;

// A null context gives default-constructed words. The others are passed by position, so their
// order here has to follow that of QueryWords.
QueryWords wordsOf(const CTX* ctx) {
  if (!ctx) return {};
  return {ctx->QueryLeadWord, ctx->QueryAllWord, ctx->QueryAndWord,     ctx->QueryOrWord,
          ctx->QueryNotWord,  ctx->QueryRelationWord, ctx->QueryDeferredWord};
}

// Field names of the open textbase. Fields the current password hides are
// not there, except when a query is only inspected for its set references.
// A linked textbase is opened for its structure once per parse.
class HeaderFields : public engine::query::FieldResolver {
 public:
  HeaderFields(CTX* ctx, const CDBHeader* header, bool withHidden)
      : ctx_(ctx), header_(header), withHidden_(withHidden) {}

  uint16_t Field(std::string_view name) override { return Lookup(header_, name); }

  bool IsLinkField(uint16_t fieldNo) override {
    // Without an open header no field counts as a link. The type alone is not enough either:
    // OpenLinked reads the link's folder and textbase from LinkInfoEx, so that alternative must be
    // the one held.
    const FLDDEF* f = header_ ? header_->Field(fieldNo) : nullptr;
    return f && f->type == FT_LINK && std::holds_alternative<LinkInfoEx>(f->typeInfo);
  }

  uint16_t LinkedField(uint16_t linkFieldNo, std::string_view name) override {
    auto it = linked_.find(linkFieldNo);
    // A failed open is stored too, as a null header, so further names behind the same link field
    // are answered 0 by Lookup without another attempt to open the textbase.
    if (it == linked_.end()) it = linked_.emplace(linkFieldNo, OpenLinked(linkFieldNo)).first;
    return Lookup(it->second.get(), name);
  }

  // The error of a linked textbase that could not be opened (the cause of
  // a field not found there); empty when none.
  const ERRORDESC& LinkError() const { return linkError_; }

 private:
  uint16_t Lookup(const CDBHeader* header, std::string_view name) const {
    const uint16_t fno = header ? header->FldNameToFldNo(name) : 0;
    // Must come before the flags are read: with no header or an unknown name fno is 0, and there
    // is no field definition to look at.
    if (!fno || withHidden_) return fno;
    return (header->Field(fno)->flags & FF_HIDDEN) ? 0 : fno;
  }

  std::unique_ptr<CDBHeader> OpenLinked(uint16_t linkFieldNo) {
    const FLDDEF* f = header_ ? header_->Field(linkFieldNo) : nullptr;
    const auto* link = f ? std::get_if<LinkInfoEx>(&f->typeInfo) : nullptr;
    if (!link || !ctx_ || link->textbase.empty()) return nullptr;
    // Kept so that a failed open can be undone in the context: its error goes to linkError_, and
    // the context gets back whatever it held before.
    const ERRORDESC before = ctx_->errorDesc;
    // A link without a folder leads to a textbase in the same folder as this one. header_ cannot
    // be null here, since `link` was found through it.
    auto linked = dbGetDBh(*ctx_, link->folder.empty() ? header_->folder : link->folder, link->textbase, 0, DBH_READ);
    if (!linked && ctx_->errorDesc.Pending() && !linkError_.Pending()) {
      linkError_ = ctx_->errorDesc;  // the open's error moves to the query's textbase
      ctx_->errorDesc = before;
    }
    return linked;
  }

  CTX* ctx_;
  const CDBHeader* header_;
  bool withHidden_;
  std::map<uint16_t, std::unique_ptr<CDBHeader>> linked_;
  ERRORDESC linkError_;
};

}  // namespace

// Parses with the context's query words and the open textbase's fields. On failure the result is
// null and the cause is left in the textbase's error descriptor, unless a link error gives way to
// one already waiting there.
std::unique_ptr<STATEMENT> quParseQuery(CDBCtx& dbctx, std::string_view text, int mode) {
  const KeywordTable keywords(wordsOf(dbctx.Ctx()));
  HeaderFields fields(dbctx.Ctx(), dbctx.engPrimaryDBh(), mode == QP_SET_REFS);
  engine::query::ParseError error;
  auto statement = engine::query::parseQuery(text, keywords, fields, mode, error);
  if (statement) return statement;
  ERRORDESC& pending = dbctx.ErrorDesc();
  // A field not found behind a link may only mean that the linked textbase did not open; that
  // error tells the user more than the parser's own.
  if (error.stringId == engine::query::QE_NOT_LINKED_FIELD && fields.LinkError().Pending()) {
    // An error still waiting to be reported is kept; one already reported may be replaced.
    if (!pending.Pending() || pending.reported) pending = fields.LinkError();
    return nullptr;
  }
  FmtArg detail;
  if (!error.text.empty()) detail = FmtArg(error.text);
  // The parser counts positions from 0, the message from 1: an error at the very start is shown as
  // position 1.
  engine::raiseError(pending, error.stringId, ERRSEV_INPUT, FmtArg(static_cast<int32_t>(error.position + 1)), std::move(detail));
  return nullptr;
}

void quFreeStatement(std::unique_ptr<STATEMENT>& statement) { statement.reset(); }

// Escapes what has a meaning inside quotes, so a*b becomes "a\*b". Going byte by byte is enough,
// because no byte of a multi-byte UTF-8 character equals an ASCII one.
std::string quQuotedTerm(std::string_view text) {
  std::string term = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"' || c == '*') term += '\\';
    term += c;
  }
  term += '"';
  return term;
}

std::string qPrintStatement(const CTX& ctx, const STATEMENT& statement) {
  // The printer keeps only a reference to this temporary table, which lives until the full
  // expression ends; the text is returned by value.
  return engine::query::printStatement(KeywordTable(wordsOf(&ctx)), statement);
}

std::string qPrintTerms(const CTX& ctx, const QTERM& node, uint16_t precedingToken, bool setsBox) {
  return engine::query::printTerms(wordsOf(&ctx), node, precedingToken, setsBox);
}

namespace {

// Option 1 tests just the leading letters, so "and(x" is looked up as "and" with length 3;
// otherwise the whole text must be the word. The length counts decoded characters, not bytes, and
// is set even when no keyword is found.
bool isKeyword(const QueryWords& words, std::string_view text, int option, size_t* length) {
  std::u32string word = engine::query::decode(text);
  if (option == 1) {
    size_t n = 0;
    while (n < word.size() && u_isalpha(static_cast<UChar32>(word[n]))) ++n;
    word.resize(n);
  }
  if (length) *length = word.size();
  return KeywordTable(words).Find(word) != engine::query::Keyword::None;
}

}  // namespace

bool qIsKeyWord(const CTX& ctx, std::string_view text, int option, size_t* length) {
  return isKeyword(wordsOf(&ctx), text, option, length);
}

bool qIsKeyWord(const CDBCtx& dbctx, std::string_view text, int option, size_t* length) {
  return isKeyword(wordsOf(dbctx.Ctx()), text, option, length);
}

bool qIsQuerySep(char32_t c) { return engine::query::isBlank(c) || engine::query::isSpecial(c); }

// Returns 1 when the text ends inside an open quote, else 0. Escaped quotes do not toggle the
// state.
int qPrepQuotedString(std::string& text) {
  bool quoted = false;
  bool loneBackslashAtEnd = false;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = engine::utf8Next(text, pos);
    loneBackslashAtEnd = false;
    if (c == '\\') {
      const size_t next = pos;
      const char32_t n = next < text.size() ? engine::utf8Next(text, pos) : 0;
      if (n == '"' || n == '*' || n == '\\') continue;
      // Steps back to just after the backslash, so that the test below is true only when the
      // backslash itself ends the text, and not for one followed by a last ordinary character.
      pos = next;
      loneBackslashAtEnd = pos == text.size();
    } else if (c == '"') {
      quoted = !quoted;
    }
  }
  if (!quoted) return 0;
  if (loneBackslashAtEnd) text += '\\';
  return 1;
}
