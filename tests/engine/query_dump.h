// Test support: a parsed query written out node by node (positions left
// out), for tables of expected trees and for comparing two trees.
//
//   clauses:  F<token>[P](<fields> : <terms>)  S<token>[P](<terms>)
//             ALL<token>  DEFERRED  PAIR<token>(<l>, <r>)  LIST<token>(<m>, ...)
//   fields:   name#no, linked as name#no@link#no
//   terms:    term(text) trunc(text) set(text) seq(...) list(...) with
//             members after their token (& / !), and(...) or(...) andnot(...)
//             not(...) lt le gt ge ne ct eq(...) p<n>(...) w<n>(...)
//             range(...); flags after a colon: P parens, E "=", Q quotes;
//             "->value" when the value differs from the text
#pragma once

#include <string>

#include "engine/query.h"

namespace testing_support {

inline std::string dumpTerms(const QTERM& t) {
  auto kids = [&](const std::string& name) {
    std::string out = name + "(";
    if (t.left) out += dumpTerms(*t.left);
    if (t.right) out += " " + dumpTerms(*t.right);
    return out + ")";
  };
  auto memberToken = [](uint16_t token) -> std::string {
    switch (token) {
      case QT_TERM_AND: return "&";
      case QT_TERM_OR: return "/";
      case QT_TERM_NOT: return "!";
      case QT_NONE: return "";
      default: return "?" + std::to_string(token);
    }
  };
  std::string out;
  switch (t.kind) {
    case QK_TERM: out = "term(" + t.text + ")"; break;
    case QK_TRUNCATED: out = "trunc(" + t.text + ")"; break;
    case QK_SET_REF: out = "set(" + t.text + ")"; break;
    case QK_SEQUENCE:
    case QK_LIST:
      out = t.kind == QK_SEQUENCE ? "seq(" : "list(";
      for (size_t i = 0; i < t.members.size(); ++i)
        out += (i ? " " : "") + memberToken(t.members[i]->precedingToken) + dumpTerms(*t.members[i]);
      out += ")";
      break;
    case QK_BINARY:
      out = kids(t.op == QT_TERM_AND ? "and" : t.op == QT_TERM_OR ? "or" : t.op == QT_TERM_NOT ? "andnot" : "op?");
      break;
    case QK_UNARY: {
      const char* names[] = {"ne", "ct", "eq", "lt", "le", "gt", "ge"};
      out = kids(t.op == QT_TERM_NOT ? "not" : (t.op >= QT_NOT_EQUAL && t.op <= QT_GREATER_EQUAL)
                                                   ? names[t.op - QT_NOT_EQUAL] : "op?");
      break;
    }
    case QK_PROXIMITY: out = kids((t.op == QT_NEAR ? "p" : "w") + std::to_string(t.distance)); break;
    case QK_RANGE: out = kids("range"); break;
    default: out = "kind?" + std::to_string(t.kind);
  }
  if (t.flags) {
    out += ":";
    if (t.flags & QTF_PARENS) out += "P";
    if (t.flags & QTF_EQUALS) out += "E";
    if (t.flags & QTF_QUOTED) out += "Q";
  }
  if ((t.kind == QK_TERM || t.kind == QK_TRUNCATED || t.kind == QK_SET_REF) && t.value != t.text)
    out += "->" + t.value;
  return out;
}

inline std::string dumpStatement(const STATEMENT& s) {
  const std::string token = s.token ? std::to_string(s.token) : "";
  const std::string parens = s.parenthesised ? "P" : "";
  switch (s.kind) {
    case SK_FIELD_CLAUSE: {
      std::string out = "F" + token + parens + "(";
      for (size_t i = 0; i < s.fields.size(); ++i) {
        const QFIELD& f = s.fields[i];
        out += (i ? ", " : "") + f.name + "#" + std::to_string(f.fieldNo);
        if (!f.linkName.empty() || f.linkFieldNo) out += "@" + f.linkName + "#" + std::to_string(f.linkFieldNo);
      }
      return out + " : " + (s.terms ? dumpTerms(*s.terms) : "") + ")";
    }
    case SK_SETS_CLAUSE:
      return "S" + token + parens + "(" + (s.terms ? dumpTerms(*s.terms) : "") + ")";
    case SK_ALL_RECORDS: return "ALL" + token;
    case SK_DEFERRED: return "DEFERRED" + token;
    case SK_PAIR:
      return "PAIR" + token + "(" + (s.left ? dumpStatement(*s.left) : "") + ", " +
             (s.right ? dumpStatement(*s.right) : "") + ")";
    case SK_LIST: {
      std::string out = "LIST" + token + "(";
      for (size_t i = 0; i < s.members.size(); ++i) out += (i ? ", " : "") + dumpStatement(*s.members[i]);
      return out + ")";
    }
    default: return "kind?" + std::to_string(s.kind);
  }
}

}  // namespace testing_support
