// Engine queries (internal): query text from a parsed tree.
//
// Term trees print the way the query screen prints them into its boxes:
// the preceding token, "(" "=" and the double quote of the flags, the node,
// then the closing quote and ")". Statements print the way the query
// screen builds its text: the lead or all word, clauses after "\r\n " and
// their connector word, field names, the relation part and the terms.
#include "engine/src/query/printer.h"

namespace engine::query {

namespace {

void appendTerms(const QueryWords& words, const QTERM& node, uint16_t token, bool setsBox, std::string& out) {
  out += tokenText(words, token);
  if (node.flags & QTF_PARENS) out += '(';
  if (node.flags & QTF_EQUALS) out += '=';
  if (node.flags & QTF_QUOTED) out += '"';
  auto child = [&](const std::unique_ptr<QTERM>& c, uint16_t before) {
    if (c) appendTerms(words, *c, before, setsBox, out);
  };
  switch (node.kind) {
    case QK_BINARY:
      child(node.left, QT_NONE);
      child(node.right, node.op);
      break;
    case QK_LIST:
      for (const auto& m : node.members) child(m, m ? m->precedingToken : uint16_t{QT_NONE});
      break;
    case QK_UNARY:
      out += tokenText(words, node.op);
      child(node.left, QT_NONE);
      break;
    case QK_PROXIMITY:
      child(node.left, QT_NONE);
      out += node.op == QT_NEAR ? " p" : " w";
      out += std::to_string(node.distance) + " ";
      child(node.right, QT_NONE);
      break;
    case QK_RANGE:
      child(node.left, QT_NONE);
      child(node.right, QT_RANGE);
      break;
    case QK_TERM:
      out += node.text;
      break;
    case QK_TRUNCATED:
      out += node.text + "*";
      break;
    case QK_SEQUENCE:
      for (size_t i = 0; i < node.members.size(); ++i) {
        if (i) out += ' ';
        child(node.members[i], QT_NONE);
      }
      break;
    case QK_SET_REF:
      out += setsBox ? node.text : "{" + node.text + "}";
      break;
    default:
      break;
  }
  if (node.flags & QTF_QUOTED) out += '"';
  if (node.flags & QTF_PARENS) out += ')';
}

// A field name goes in apostrophes when one of its words is a query word
// or it holds anything but name characters and single inner blanks, and
// so does a name that names no field (kept by a lenient parse): read
// without them, its first words could name a field and the rest be read
// as terms.
std::string fieldName(const KeywordTable& keywords, const std::string& name, bool known) {
  const std::u32string chars = decode(name);
  bool quote = chars.empty() || isBlank(chars.front()) || isBlank(chars.back()) ||
               (!known && name.find('\'') == std::string::npos);
  for (size_t i = 0; i < chars.size() && !quote;) {
    if (isBlank(chars[i])) {
      ++i;
      continue;
    }
    if (!isNameChar(chars[i])) {
      quote = true;
      break;
    }
    size_t end = i;
    while (end < chars.size() && isNameChar(chars[end])) ++end;
    quote = keywords.Find(std::u32string_view(chars).substr(i, end - i)) != Keyword::None;
    i = end;
  }
  return quote ? "'" + name + "'" : name;
}

class StatementPrinter {
 public:
  explicit StatementPrinter(const KeywordTable& keywords) : keywords_(keywords), words_(keywords.Words()) {}

  // A node after its connector (the first clause of the query: `first`).
  void Node(const STATEMENT& node, uint16_t token, bool first) {
    switch (node.kind) {
      case SK_PAIR:
        if (node.left) Node(*node.left, first ? node.left->token : token, first);
        if (node.right) Node(*node.right, node.token, first && !node.left);
        return;
      case SK_LIST:
        for (size_t i = 0; i < node.members.size(); ++i) {
          const STATEMENT& m = *node.members[i];
          Node(m, i == 0 && !first ? token : m.token, first && i == 0);
        }
        return;
      default:
        Connector(node.kind, token, first);
        Clause(node);
    }
  }

  std::string& Text() { return out_; }

 private:
  void Connector(uint8_t kind, uint16_t token, bool first) {
    if (first) {
      if (kind != SK_ALL_RECORDS && kind != SK_DEFERRED && token != QT_NONE) out_ += std::string(words_.lead) + " ";
      return;
    }
    out_ += "\r\n ";
    std::string_view word;
    switch (token) {
      case QT_OR:
        word = words_.orWord;
        break;
      case QT_NOT:
        word = words_.notWord;
        break;
      case QT_NONE:
        break;
      default:
        word = words_.andWord;
        break;
    }
    if (!word.empty()) out_ += std::string(word) + " ";
  }

  void Clause(const STATEMENT& node) {
    switch (node.kind) {
      case SK_ALL_RECORDS:
        out_ += words_.all;
        return;
      case SK_DEFERRED:
        out_ += words_.deferred;
        return;
      case SK_FIELD_CLAUSE:
      case SK_SETS_CLAUSE:
        break;
      default:
        return;
    }
    if (node.parenthesised) out_ += '(';
    if (node.kind == SK_FIELD_CLAUSE) {
      for (size_t i = 0; i < node.fields.size(); ++i) {
        const QFIELD& f = node.fields[i];
        if (i) out_ += " / ";
        // Before "@" every word names the linked field: no other reading.
        out_ += fieldName(keywords_, f.name, f.fieldNo || !f.linkName.empty());
        if (!f.linkName.empty()) out_ += "@" + fieldName(keywords_, f.linkName, f.linkFieldNo);
      }
    }
    std::string terms = node.terms ? printTerms(words_, *node.terms, QT_NONE, false) : std::string();
    const size_t lead = terms.find_first_not_of(' ');
    terms.erase(0, lead == std::string::npos ? terms.size() : lead);
    if (node.kind == SK_FIELD_CLAUSE) {
      const char c = terms.empty() ? '\0' : terms.front();
      out_ += (c == '<' || c == '=' || c == '>') ? " " : " " + std::string(words_.relation) + " ";
    }
    out_ += terms;
    if (node.parenthesised) out_ += ')';
  }

  const KeywordTable& keywords_;
  const QueryWords& words_;
  std::string out_;
};

}  // namespace

std::string tokenText(const QueryWords& words, uint16_t token) {
  switch (token) {
    case QT_TERM_AND: return " & ";
    case QT_TERM_OR: return " / ";
    case QT_TERM_NOT: return " ! ";
    case QT_TERM_OR_ALT: return " / ";
    case QT_NOT_EQUAL: return "#";
    case QT_CONTAINS: return std::string(words.relation) + " ";
    case QT_EQUAL: return "=";
    case QT_LESS: return "< ";
    case QT_LESS_EQUAL: return "<= ";
    case QT_GREATER: return "> ";
    case QT_GREATER_EQUAL: return ">= ";
    case QT_RANGE: return " : ";
    case QT_NEAR: return " p";
    case QT_WITHIN: return " w";
    default: return {};
  }
}

std::string printTerms(const QueryWords& words, const QTERM& node, uint16_t precedingToken, bool setsBox) {
  std::string out;
  appendTerms(words, node, precedingToken, setsBox, out);
  return out;
}

std::string printStatement(const KeywordTable& keywords, const STATEMENT& statement) {
  StatementPrinter printer(keywords);
  printer.Node(statement, statement.token, true);
  return std::move(printer.Text());
}

}  // namespace engine::query
