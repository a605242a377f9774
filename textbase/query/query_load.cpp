// Query windows: a parsed query placed into the boxes of a query screen.
#include "textbase/query/query_load.h"

#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/query.h"
#include "engine/strings.h"
#include "textbase/query/query_boxes.h"

namespace {

constexpr uint16_t IDS_PARTS_NOT_LOADED = 16901;  // "Parts of the current query could not be loaded ..."
constexpr uint16_t IDS_SUFFIX_ALL_RECORDS = 17532;
constexpr uint16_t IDS_SUFFIX_DEFERRED = 17533;
constexpr uint16_t IDS_SUFFIX_PARTIAL = 17534;

// No box: the cursor has run past the last box, or a clause failed.
constexpr size_t kNoBox = static_cast<size_t>(-1);

bool ReadsAsAnd(uint16_t token) { return token == QT_NONE || token == QT_AND || token == QT_LEAD; }

int ConnectorOf(uint16_t token) {
  if (token == QT_OR) return QCONN_OR;
  if (token == QT_NOT) return QCONN_NOT;
  return QCONN_AND;
}

// Places the clauses of a statement into the boxes, moving the cursor
// forward over the tab order.
class ClausePlacer {
 public:
  ClausePlacer(const CTX& ctx, CQueryBoxes& boxes)
      : ctx_(ctx), boxes_(boxes), cursor_(boxes.BoxCount() ? 0 : kNoBox) {}

  // 0, or -1 when the node (or one of its clauses) found no box.
  int Place(STATEMENT* node) {
    if (!node) return 0;
    switch (node->kind) {
      case SK_FIELD_CLAUSE:
      case SK_SETS_CLAUSE:
        return Clause(*node);
      case SK_ALL_RECORDS:
        return 0;
      case SK_PAIR:
        return Pair(*node);
      case SK_LIST:
        return List(*node);
      default:
        return -1;
    }
  }

 private:
  int Clause(STATEMENT& clause) {
    const bool sets = clause.kind == SK_SETS_CLAUSE;
    size_t box = cursor_;
    for (; box < boxes_.BoxCount(); ++box)
      if (sets ? boxes_.IsSetsBox(box) : Matches(box, clause)) break;
    if (box >= boxes_.BoxCount()) {
      cursor_ = kNoBox;
      return -1;
    }
    if (boxes_.IsQueryBox(box)) boxes_.SetConnector(box, ConnectorOf(clause.token));
    std::string text;
    if (clause.terms) docPrintQueryTerms(ctx_, *clause.terms, text, QT_NONE, sets);
    boxes_.SetValueText(box, text);
    cursor_ = box + 1 < boxes_.BoxCount() ? box + 1 : kNoBox;
    return 0;
  }

  // Every field item of the box pairs with a field of the clause not yet
  // paired, and no field of the clause is left over. Boxes without field
  // items never match.
  bool Matches(size_t box, STATEMENT& clause) {
    const std::vector<QUERYFIELDITEM> items = boxes_.GetFieldItems(box);
    if (items.empty() || items.size() != clause.fields.size()) return false;
    for (QFIELD& f : clause.fields) f.flags &= static_cast<uint8_t>(~QFF_MATCHED);
    for (const QUERYFIELDITEM& item : items) {
      bool found = false;
      for (QFIELD& f : clause.fields) {
        if (!(f.flags & QFF_MATCHED) && f.fieldNo == item.field && f.linkFieldNo == item.linkField) {
          f.flags |= QFF_MATCHED;
          found = true;
          break;
        }
      }
      if (!found) return false;
    }
    return true;
  }

  // Left and right clause; the connector between them is the right one's.
  // An all-records left side stands only before NOT ("findall not").
  int Pair(STATEMENT& pair) {
    STATEMENT* left = pair.left.get();
    STATEMENT* right = pair.right.get();
    const bool leftOk = left && (left->kind == SK_FIELD_CLAUSE || left->kind == SK_SETS_CLAUSE ||
                                 (left->kind == SK_ALL_RECORDS && pair.token == QT_NOT));
    const bool rightOk =
        right && (right->kind == SK_FIELD_CLAUSE || right->kind == SK_SETS_CLAUSE || right->kind == SK_LIST);
    if (!leftOk || !rightOk) return -1;
    right->token = pair.token;
    const int leftResult = left->kind == SK_ALL_RECORDS ? 0 : Place(left);
    const int rightResult = Place(right);
    return leftResult == 0 && rightResult == 0 ? 0 : -1;
  }

  // Members in order, each with its connector; a list that carries a
  // connector gives it to its first member while it is placed.
  int List(STATEMENT& list) {
    if (list.members.empty()) return 0;
    STATEMENT* first = list.members.front().get();
    bool failed = !first;
    const uint16_t firstToken = first ? first->token : uint16_t{QT_NONE};
    if (first && list.token != QT_NONE) {
      if (ReadsAsAnd(firstToken)) {
        first->token = list.token;
      } else {
        failed = true;
      }
    }
    for (size_t i = 0; i < list.members.size(); ++i) {
      STATEMENT* member = list.members[i].get();
      if (member && member->kind == SK_ALL_RECORDS) {
        const bool beforeNot = i + 1 < list.members.size() && list.members[i + 1] &&
                               list.members[i + 1]->token == QT_NOT;
        if (i != 0 || !beforeNot) failed = true;
        continue;
      }
      if (Place(member) != 0) failed = true;
    }
    if (first) first->token = firstToken;
    return failed ? -1 : 0;
  }

  const CTX& ctx_;
  CQueryBoxes& boxes_;
  size_t cursor_;
};

std::string LoadString(const CTX& ctx, uint16_t id) {
  std::string text;
  wuLoadString(ctx, text, id);
  return text;
}

}  // namespace

void docPrintQueryTerms(const CTX& ctx, const QTERM& node, std::string& text, uint16_t token, bool setsBox) {
  text += qPrintTerms(ctx, node, token, setsBox);
}

int docLoadQueryIntoBoxes(CDBCtx& dbctx, CQueryBoxes& boxes, std::string_view text) {
  boxes.ClearQuery();
  CTX* ctx = dbctx.Ctx();
  if (text.empty() || !ctx) return -1;
  std::unique_ptr<STATEMENT> statement = quParseQuery(dbctx, text, QP_LOAD);
  if (!statement) {
    dbctx.ErrorDesc().Clear();  // the text came from elsewhere; loading it is only an offer
    return -1;
  }
  if (statement->kind == SK_ALL_RECORDS) {
    boxes.SetTitleSuffix(LoadString(*ctx, IDS_SUFFIX_ALL_RECORDS));
  } else if (statement->kind == SK_DEFERRED) {
    boxes.SetTitleSuffix(LoadString(*ctx, IDS_SUFFIX_DEFERRED));
  } else if (ClausePlacer(*ctx, boxes).Place(statement.get()) != 0) {
    fwReportMessage(*ctx, FWMB_INFORMATION, IDS_PARTS_NOT_LOADED);
    boxes.SetTitleSuffix(LoadString(*ctx, IDS_SUFFIX_PARTIAL));
  } else {
    boxes.SetTitleSuffix({});
  }
  quFreeStatement(statement);
  return 0;
}
