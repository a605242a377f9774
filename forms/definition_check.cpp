// Form definitions: checking and repairing a box list just read.
#include "forms/definition_check.h"

#include <algorithm>
#include <utility>

#include "engine/header.h"
#include "forms/form_field_check.h"

namespace {

// Anchors are positions in the list; the reader has not deleted any box yet,
// so a position is an index. Drops anchors that name no box, the box itself,
// or a box that already hangs (directly or not) below this one.
bool DropBadAnchors(std::vector<BOXDEF>& list) {
  bool dropped = false;
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    auto& anchors = list[i].anchors;
    const auto bad = std::remove_if(anchors.begin(), anchors.end(), [&](uint16_t p) { return p >= n || p == i; });
    dropped |= bad != anchors.end();
    anchors.erase(bad, anchors.end());
  }
  // A depth-first walk over the anchors (with its own stack: a list may
  // hold thousands of boxes): an anchor to a box still on the walk's path
  // would close a circle, which the layout could never resolve.
  enum : uint8_t { kNew, kOnPath, kDone };
  std::vector<uint8_t> mark(n, kNew);
  std::vector<std::pair<size_t, size_t>> path;  // box, next anchor to follow
  for (size_t start = 0; start < n; ++start) {
    if (mark[start] != kNew) continue;
    mark[start] = kOnPath;
    path.emplace_back(start, 0);
    while (!path.empty()) {
      auto& [box, k] = path.back();
      auto& anchors = list[box].anchors;
      if (k == anchors.size()) {
        mark[box] = kDone;
        path.pop_back();
        continue;
      }
      const uint16_t p = anchors[k];
      if (mark[p] == kOnPath) {
        anchors.erase(anchors.begin() + static_cast<ptrdiff_t>(k));
        dropped = true;
      } else if (mark[p] == kDone) {
        ++k;
      } else {
        ++k;
        mark[p] = kOnPath;
        path.emplace_back(p, 0);
      }
    }
  }
  return dropped;
}

struct ItemCounts {
  size_t richText = 0;
  size_t otherFields = 0;
  bool unchecked = false;
};

// Checks the field items of one box. Items naming fields that are gone are
// removed (a repair); items the user may not read stay, unseen, so that
// saving the form keeps them.
bool CheckItems(BOXDEF& box, FORMDEF& def, const CFormFieldCheck& fields, ItemCounts& counts) {
  bool repaired = false;
  auto& items = box.m_items;
  for (auto it = items.begin(); it != items.end();) {
    if (!it->IsFieldItem()) {
      ++it;
      continue;
    }
    const FORMFIELD field = fields.Field(it->field, it->linkField);
    if (field.state == FIELD_INVALID) {
      it = items.erase(it);
      repaired = true;
      continue;
    }
    if (field.marksReport) def.form.options |= FORMO_REPORT;
    if (field.state == FIELD_UNCHECKED) {
      counts.unchecked = true;
    } else {
      it->unseen = !field.readable;
      if (field.type == FT_RICH_TEXT)
        ++counts.richText;
      else
        ++counts.otherFields;
    }
    ++it;
  }
  return repaired;
}

bool IsRichTextItem(const FBOXITEM& item, const CFormFieldCheck& fields) {
  if (!item.IsFieldItem()) return false;
  const FORMFIELD field = fields.Field(item.field, item.linkField);
  return field.state == FIELD_VALID && field.type == FT_RICH_TEXT;
}

// A rich-text value fills a box of its own: boxes holding rich-text fields
// are made rich-text boxes, or lose those fields when they share the box.
bool ApplyRichTextRules(BOXDEF& box, FORMDEF& def, const FORMREADOPTS& opts, const ItemCounts& counts) {
  if (counts.unchecked) return false;  // the linked fields' types cannot be told
  if (counts.richText == 0) {
    if (box.m_kind != BOXK_RICH_TEXT) return false;
    box.m_kind = BOXK_FIELD;
    box.m_type = BOXT_FIELD;
    return true;
  }
  const CFormFieldCheck& fields = *opts.fields;
  if (counts.otherFields == 0 && box.m_area == BOXA_RECORD) {
    if (box.m_kind == BOXK_RICH_TEXT && counts.richText == 1) return false;
    box.m_kind = BOXK_RICH_TEXT;
    box.m_type = BOXT_RICH_TEXT;
    box.m_fixedHeight = 1;
    if (opts.richTextHeight) box.m_height = opts.richTextHeight(def.form.verticalUnits);
    if (box.m_items.size() > 1) {
      const auto first = std::find_if(box.m_items.begin(), box.m_items.end(),
                                      [&](const FBOXITEM& item) { return IsRichTextItem(item, fields); });
      FBOXITEM keep = *first;
      box.m_items.assign(1, std::move(keep));
    }
    FBOXITEM& item = box.m_items.front();
    item.beginText.clear();
    item.endText.clear();
    item.punctuation.clear();
    item.separator.clear();
    return true;
  }
  // Rich text mixed with other fields, or outside the record area. A field
  // box of the record area keeps what it has (and nothing was repaired).
  if (box.m_kind == BOXK_FIELD && box.m_area == BOXA_RECORD) return false;
  box.m_kind = BOXK_FIELD;
  box.m_type = BOXT_FIELD;
  const bool onlyRichText = counts.otherFields == 0 && box.m_items.size() == counts.richText;
  std::erase_if(box.m_items, [&](const FBOXITEM& item) { return IsRichTextItem(item, fields); });
  if (box.m_area != BOXA_RECORD && onlyRichText) {
    box.deleted = true;
    def.readFlags |= FREAD_BOXES_DELETED;
  }
  return true;
}

// Unlinks the deleted boxes. Each box anchored to a deleted one takes over
// its place and its anchors, so that the layout around it stays as it was.
void RemoveDeletedBoxes(std::vector<BOXDEF>& list, uint8_t layoutKind) {
  for (size_t d = 0; d < list.size(); ++d) {
    if (!list[d].deleted) continue;
    const BOXDEF& gone = list[d];
    for (size_t b = 0; b < list.size(); ++b) {
      BOXDEF& box = list[b];
      const auto node = std::find(box.anchors.begin(), box.anchors.end(), d);
      if (b == d || node == box.anchors.end()) continue;
      if (layoutKind == LAYOUT_TABULAR && box.m_anchorMode == ANCHOR_BOXES) {
        if (gone.m_anchorMode == ANCHOR_FORM) {
          box.m_left = gone.m_left;
          box.m_top = gone.m_top;
          box.m_anchorMode = ANCHOR_FORM;
        } else {
          box.m_left = box.m_top = 0;
        }
      } else {
        box.m_left = static_cast<int16_t>(box.m_left + gone.m_left + gone.m_width);
        box.m_top = static_cast<int16_t>(box.m_top + gone.m_top);
        box.m_anchorMode = gone.m_anchorMode;
      }
      // The node now names the deleted box's anchors in their order.
      const auto at = box.anchors.erase(node);
      std::vector<uint16_t> inherited;
      for (uint16_t p : gone.anchors)
        if (std::find(box.anchors.begin(), box.anchors.end(), p) == box.anchors.end()) inherited.push_back(p);
      box.anchors.insert(at, inherited.begin(), inherited.end());
    }
  }
  // Positions count the boxes that stay.
  std::vector<int> position(list.size(), -1);
  int next = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i].deleted) position[i] = next++;
  for (BOXDEF& box : list) {
    std::vector<uint16_t> anchors;
    for (uint16_t p : box.anchors)
      if (position[p] >= 0) anchors.push_back(static_cast<uint16_t>(position[p]));
    box.anchors = std::move(anchors);
  }
  std::erase_if(list, [](const BOXDEF& box) { return box.deleted; });
}

}  // namespace

void frmCheckBoxList(FORMDEF& def, uint8_t code, const FORMREADOPTS& opts) {
  std::vector<BOXDEF>& list = def.List(code);
  bool repaired = DropBadAnchors(list);
  if (opts.fields) {
    for (BOXDEF& box : list) {
      const bool hadItems = !box.m_items.empty();
      ItemCounts counts;
      repaired |= CheckItems(box, def, *opts.fields, counts);
      if (hadItems && box.m_items.empty() && box.m_minLines == 0) {
        box.deleted = true;
        def.readFlags |= FREAD_BOXES_DELETED;
        continue;
      }
      if (def.form.layoutKind != LAYOUT_QUERY_SCREEN && !box.m_items.empty())
        repaired |= ApplyRichTextRules(box, def, opts, counts);
    }
  }
  if (std::any_of(list.begin(), list.end(), [](const BOXDEF& box) { return box.deleted; }))
    RemoveDeletedBoxes(list, def.form.layoutKind);
  // Rows of a tabular form start at the row's top; only a box hanging below
  // others may start above them.
  for (BOXDEF& box : list) {
    if (def.form.layoutKind == LAYOUT_TABULAR && box.m_area != BOXA_MARGIN) box.m_top = 0;
    if (!box.anchors.empty() || box.m_top >= 0) continue;
    box.m_top = 0;
    repaired = true;
  }
  if (repaired) def.readFlags |= FREAD_REPAIRED;
}
