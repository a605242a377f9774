// Query windows: the query text of the query screen and the command query.
#include "textbase/query/query_text.h"

#include <QChar>
#include <QString>

#include "app/box_query_text.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/query.h"
#include "forms/query_term.h"
#include "textbase/query/query_boxes.h"

namespace {

// Internal-error code of a query box that names no field.
constexpr uint16_t kQueryBoxWithoutField = 3585;

std::u32string ToChars(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU32String();
}

std::string ToUtf8(std::u32string_view chars) {
  return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size())).toStdString();
}

// The blanks of query boxes: what the multibyte space test accepts, never
// the no-break space (the index browser joins the words of a term with it).
bool IsBlank(char32_t c) { return c != 0xA0 && QChar::isSpace(c); }

bool IsAllBlank(std::string_view text) {
  for (char32_t c : ToChars(text))
    if (!IsBlank(c)) return false;
  return true;
}

// A field name is written in apostrophes when one of its words (runs
// between query separators) is a query word, or when it holds a separator
// other than a blank, which the parser would otherwise take for an
// operator.
bool NameNeedsQuotes(const CDBCtx& dbctx, std::string_view name) {
  const std::u32string chars = ToChars(name);
  for (size_t i = 0; i < chars.size();) {
    if (qIsQuerySep(chars[i])) {
      if (chars[i] != ' ') return true;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < chars.size() && !qIsQuerySep(chars[end])) ++end;
    if (qIsKeyWord(dbctx, ToUtf8(std::u32string_view(chars).substr(i, end - i)), 1)) return true;
    i = end;
  }
  return false;
}

void AppendName(const CDBCtx& dbctx, const std::string& name, std::string& out) {
  if (NameNeedsQuotes(dbctx, name)) {
    out += '\'' + name + '\'';
  } else {
    out += name;
  }
}

void AppendClauseStart(const CTX& ctx, int connector, std::string& query) {
  if (connector < QCONN_AND || connector > QCONN_NOT) connector = QCONN_AND;
  if (query.empty()) {
    query += connector == QCONN_NOT ? ctx.QueryAllWord + " " + ctx.QueryNotWord : ctx.QueryLeadWord;
  } else {
    query += "\r\n ";
    query += connector == QCONN_OR ? ctx.QueryOrWord : connector == QCONN_NOT ? ctx.QueryNotWord : ctx.QueryAndWord;
  }
  query += " (";
}

// Puts every query word of a term that needs no other quoting in double
// quotes; its words are the runs between query separators.
std::string QuoteQueryWords(const CDBCtx& dbctx, std::string_view term) {
  const std::u32string chars = ToChars(term);
  std::string out;
  for (size_t i = 0; i < chars.size();) {
    size_t end = i;
    while (end < chars.size() && !qIsQuerySep(chars[end])) ++end;
    if (end == i) {
      out += ToUtf8(std::u32string_view(chars).substr(i, 1));
      ++i;
      continue;
    }
    const std::string word = ToUtf8(std::u32string_view(chars).substr(i, end - i));
    out += qIsKeyWord(dbctx, word, 0) ? '"' + word + '"' : word;
    i = end;
  }
  return out;
}

}  // namespace

CDBHeader* docLinkedTextbase(CDBCtx& dbctx, uint16_t linkField) {
  const ERRORDESC before = dbctx.ErrorDesc();
  CDBHeader* linked = lnkGetLinkedTB(dbctx, linkField);
  dbctx.ErrorDesc() = before;
  return linked;
}

void docFieldQueryName(CDBCtx& dbctx, uint16_t field, uint16_t linkField, std::string& out) {
  out.clear();
  const CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return;
  if (!linkField) {
    if (const FLDDEF* f = header->Field(field)) AppendName(dbctx, f->name, out);
    return;
  }
  const FLDDEF* link = header->Field(linkField);
  if (!link) return;
  const CDBHeader* linked = docLinkedTextbase(dbctx, linkField);
  if (const FLDDEF* f = linked ? linked->Field(field) : nullptr) AppendName(dbctx, f->name, out);
  out += '@';
  AppendName(dbctx, link->name, out);
}

std::string docSetsExpression(std::string_view text) {
  const std::u32string in = ToChars(text);
  std::u32string out;
  size_t i = 0;
  while (i < in.size() && IsBlank(in[i])) ++i;

  bool expectName = true;
  bool nameOpen = false;
  bool quoted = false;
  // Where the open name's " {" went and whether it holds more than blanks:
  // blanks between two operators open a name that would be empty, and
  // "{}" names no set, so such a name is taken back at its close.
  size_t nameStart = 0;
  bool nameHasText = false;
  auto openName = [&](bool open) {
    nameStart = out.size();
    out += U" {";
    expectName = false;
    nameOpen = open;
    nameHasText = false;
  };
  auto closeName = [&] {
    if (nameOpen && !nameHasText) {
      out.erase(nameStart, 2);
    } else if (nameOpen) {
      out += U"} ";
    }
    nameOpen = false;
  };
  // Appends c, and the quote after it when c escapes one.
  auto take = [&](char32_t c) {
    out += c;
    if (c == U'\\' && i + 1 < in.size() && in[i + 1] == U'"') out += in[++i];
  };
  for (; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (quoted) {
      if (c == U'"') {
        out += c;
        quoted = false;
        nameOpen = true;
      } else {
        take(c);
      }
      continue;
    }
    switch (c) {
      case U'!':
      case U'&':
      case U'(':
      case U')':
      case U'/':
        closeName();
        out += c;
        expectName = true;
        continue;
      case U'"':
        if (expectName) openName(false);
        nameHasText = true;
        out += c;
        quoted = true;
        continue;
      default:
        if (expectName) openName(true);
        if (!IsBlank(c)) nameHasText = true;
        take(c);
    }
  }
  if (quoted) {
    out += U"\"}";
    nameOpen = false;
  }
  closeName();

  // No blanks just inside the braces.
  std::u32string trimmed;
  for (size_t k = 0; k < out.size(); ++k) {
    if (IsBlank(out[k])) {
      size_t end = k;
      while (end < out.size() && IsBlank(out[end])) ++end;
      const bool afterBrace = !trimmed.empty() && trimmed.back() == U'{';
      const bool beforeBrace = end < out.size() && out[end] == U'}';
      if (!afterBrace && !beforeBrace) trimmed.append(out, k, end - k);
      k = end - 1;
      continue;
    }
    trimmed += out[k];
  }
  return ToUtf8(trimmed);
}

std::string docBuildQueryText(CDBCtx& dbctx, const CQueryBoxes& boxes) {
  const CTX* ctx = dbctx.Ctx();
  std::string query;
  if (!ctx) return query;
  for (size_t box = 0; box < boxes.BoxCount(); ++box) {
    if (!boxes.IsQueryBox(box)) continue;
    const std::optional<std::string> text = boxes.GetQueryText(box);
    if (!text || IsAllBlank(*text)) continue;
    const bool sets = boxes.IsSetsBox(box);
    std::string fields;
    if (!sets) {
      const std::vector<QUERYFIELDITEM> items = boxes.GetFieldItems(box);
      // Without a field the clause would search nothing: it is left out
      // whole rather than leaving its start unclosed in the query.
      if (items.empty()) {
        fwCheckInternal(0, kQueryBoxWithoutField);
        continue;
      }
      for (const QUERYFIELDITEM& item : items) {
        if (!fields.empty()) fields += " / ";
        std::string name;
        docFieldQueryName(dbctx, item.field, item.linkField, name);
        fields += name;
      }
    }
    AppendClauseStart(*ctx, boxes.GetConnector(box), query);
    if (sets) {
      query += docSetsExpression(*text);
    } else {
      query += fields;
      fwAppendBoxQueryText(dbctx, *text, query);
    }
    query += ')';
  }
  return query;
}

void docPasteQueryTerm(CDBCtx& dbctx, std::string& query, std::string_view term, bool equals, bool& first,
                       uint16_t field, uint16_t linkField) {
  const CTX* ctx = dbctx.Ctx();
  if (!ctx) return;
  std::string piece;
  if (first) {
    piece = " ";
    if (!query.empty()) piece += "\r\n" + ctx->QueryAndWord + " ";
    std::string name;
    docFieldQueryName(dbctx, field, linkField, name);
    piece += name + " ";
    piece += equals ? "=" : ctx->QueryRelationWord + " ";
    first = false;
  } else {
    piece = equals ? " / =" : " / ";
  }
  std::string quoted(term);
  if (frmQuoteQueryTerm(quoted, QTARGET_COMMAND_QUERY) == 0) quoted = QuoteQueryWords(dbctx, quoted);
  query += piece;
  query += quoted;
}
