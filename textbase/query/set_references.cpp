// Query execution: set references of parsed queries.
#include "textbase/query/set_references.h"

#include <QString>

#include "engine/query.h"

namespace {

// A connector code of the older token set (our parser does not make it);
// like NOT, the right side of such a pair is left alone.
constexpr uint16_t kToken258 = 258;

// Compares whole names: "Set A" equals "SET A", but a trailing blank makes a different name.
bool SameName(const std::string& a, std::string_view b) {
  return QString::fromStdString(a).compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                                           Qt::CaseInsensitive) == 0;
}

// Depth-first search that stops at the first match; a missing node or a term of another kind names
// no set.
bool TermsReference(const QTERM* node, std::string_view name) {
  if (!node) return false;
  switch (node->kind) {
    case QK_BINARY:
      return TermsReference(node->left.get(), name) || TermsReference(node->right.get(), name);
    case QK_LIST:
      for (const auto& m : node->members)
        if (TermsReference(m.get(), name)) return true;
      return false;
    case QK_SET_REF:
      return SameName(node->value, name);
    default:
      return false;
  }
}

bool RefreshTerms(QTERM* node, const std::function<bool(QTERM&)>& refresh) {
  if (!node) return false;
  switch (node->kind) {
    case QK_BINARY:
      // The short circuit matters: once the left side refreshed, references on the right stay
      // unmarked for a later pass.
      return RefreshTerms(node->left.get(), refresh) || RefreshTerms(node->right.get(), refresh);
    case QK_LIST:
      for (const auto& m : node->members)
        if (RefreshTerms(m.get(), refresh)) return true;
      return false;
    case QK_SET_REF:
      if (node->flags & QTF_VISITED) return false;
      // Marked before the call, so a reference whose refresh answers false is not offered again
      // either. With references A and B where only A refreshes, pass one marks A and answers true,
      // pass two skips A, offers B and answers false.
      node->flags |= QTF_VISITED;
      return refresh(*node);
    default:
      return false;
  }
}

}  // namespace

bool docQueryReferencesSet(const STATEMENT* statement, std::string_view name) {
  if (!statement) return false;
  switch (statement->kind) {
    case SK_FIELD_CLAUSE:
    case SK_SETS_CLAUSE:
      return TermsReference(statement->terms.get(), name);
    // Both sides count whatever the connector, so a set named to the right of a NOT is found here,
    // although docRefreshSetReferences does not walk it.
    case SK_PAIR:
      return docQueryReferencesSet(statement->left.get(), name) ||
             docQueryReferencesSet(statement->right.get(), name);
    case SK_LIST:
      for (const auto& m : statement->members)
        if (docQueryReferencesSet(m.get(), name)) return true;
      return false;
    default:
      return false;
  }
}

bool docRefreshSetReferences(STATEMENT& statement, const std::function<bool(QTERM&)>& refresh) {
  switch (statement.kind) {
    case SK_FIELD_CLAUSE:
    case SK_SETS_CLAUSE:
      return RefreshTerms(statement.terms.get(), refresh);
    case SK_PAIR:
      if (statement.left && docRefreshSetReferences(*statement.left, refresh)) return true;
      // Tested after the left side, which is thus walked for a NOT as well.
      if (statement.token == kToken258 || statement.token == QT_NOT) return false;
      return statement.right && docRefreshSetReferences(*statement.right, refresh);
    case SK_LIST:
      for (const auto& m : statement.members)
        if (m && docRefreshSetReferences(*m, refresh)) return true;
      return false;
    default:
      return false;
  }
}
