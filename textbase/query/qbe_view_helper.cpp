// CQBEViewHelper: the query windows' helper: the query text, loading a
// query back, running it, and the query screen's run-time boxes.
#include "textbase/query/qbe_view_helper.h"

#include <algorithm>
#include <tuple>

#include "app/app_context.h"
#include "app/form_defaults.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objinfo.h"
#include "engine/state.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/query_box.h"
#include "forms/form_units.h"
#include "platform/framework/scroll_view.h"
#include "textbase/query/add_box_contents_dlg.h"
#include "textbase/query/query_boxes.h"
#include "textbase/query/query_load.h"
#include "textbase/query/query_text.h"
#include "platform/framework/view.h"
#include "textbase/textbase_doc.h"

namespace {

// Gives the query windows their logic: it turns the boxes into query text, fills them from a text,
// hands the query to the document to run, and adds or deletes boxes while the screen is in use.
// The text work is done by free functions that see the boxes only through the Boxes adapter, by
// position in the tab order. That order must therefore be rebuilt whenever a box comes or goes, as
// AddQueryBox and DeleteQueryBox do. The index browser points at a box of this form, so it is
// closed or retargeted before that box can vanish.
constexpr uint16_t IDS_NO_SEARCHABLE_BOXES = 16851;  // "... Using Basic screen."
constexpr uint16_t FORMDEF_QUERY_BUTTONS = 0x0200;   // form defaults: "&Query buttons"
constexpr uint32_t STATE_QUERY_INACTIVE = 0x80;      // context state a query window clears when it comes forward
constexpr uint32_t kAutomaticLabel = 0x00040000;     // the box's label is made of its fields' names
constexpr uint32_t kAnchoring = 0x00004000;          // the box is being anchored again
constexpr int kPropertyHide = 4196;
constexpr int kPropertyShowLabel = 3553;

bool IsAllBlank(const std::string& text) {
  const QString chars = QString::fromStdString(text);
  // An empty text counts as blank, since all_of holds for an empty range. A no-break space does
  // not, so a box holding only that still counts as filled.
  return std::all_of(chars.begin(), chars.end(), [](QChar c) { return c.unicode() != 0xA0 && c.isSpace(); });
}

}  // namespace

// The boxes of the query screen in tab order, as the query text sees them.
class CQBEViewHelper::Boxes : public CQueryBoxes {
 public:
  // Keeps a reference to the live tab order, not a copy, so a position may mean another box after
  // BuildTabOrder. The adapter is made for one call and dropped. Positions are not checked and
  // must be below BoxCount.
  explicit Boxes(CQBEViewHelper& helper) : helper_(helper), tabs_(helper.Context().tabOrder) {}

  size_t BoxCount() const override { return tabs_.size(); }
  bool IsQueryBox(size_t box) const override { return Query(box) != nullptr; }
  bool IsSetsBox(size_t box) const override { return tabs_[box]->m_type == BOXT_SETS; }
  std::optional<std::string> GetQueryText(size_t box) const override {
    std::string text;
    const CQueryBox* query = Query(box);
    // No value means either that the box is not a query box or that it gives no query text.
    if (!query || !query->GetQueryText(text)) return std::nullopt;
    return text;
  }
  void SetValueText(size_t box, const std::string& text) override {
    tabs_[box]->SetValueText(text);
    // The height is refitted at once because a loaded text may need more or fewer lines than the
    // old one.
    tabs_[box]->FitHeightToText();
  }
  int GetConnector(size_t box) const override { return tabs_[box]->GetConnector(); }
  void SetConnector(size_t box, int connector) override { tabs_[box]->SetConnector(static_cast<uint8_t>(connector)); }
  std::vector<QUERYFIELDITEM> GetFieldItems(size_t box) const override {
    std::vector<QUERYFIELDITEM> items;
    for (const FBOXITEM& item : tabs_[box]->m_items)
      if (item.IsFieldItem()) items.push_back({item.field, item.linkField});
    return items;
  }
  // Empties the values of the boxes through CheckRecordBeforeLeave; the boxes themselves stay.
  void ClearQuery() override { helper_.CheckRecordBeforeLeave(); }
  void SetTitleSuffix(const std::string& suffix) override {
    helper_.CFormWindowViewHelper::SetTitleSuffix(QString::fromStdString(suffix));
  }

 private:
  CQueryBox* Query(size_t box) const { return dynamic_cast<CQueryBox*>(tabs_[box]); }

  CQBEViewHelper& helper_;
  const std::vector<CBox*>& tabs_;
};

CQBEViewHelper::CQBEViewHelper(uint32_t windowKind) : CDesignUtilViewHelper(windowKind) {
  m_formType = 2;
  m_objectKind = OBJ_QUERY_SCREEN;
}

CQBEViewHelper::~CQBEViewHelper() = default;

// --- The query -------------------------------------------------------------------------

std::optional<std::string> CQBEViewHelper::BuildQueryText() {
  // Without a database context there is no value at all, which callers can tell from an empty
  // query.
  if (!m_dbctx) return std::nullopt;
  return docBuildQueryText(*m_dbctx, Boxes(*this));
}

bool CQBEViewHelper::HoldsQuery() const {
  // Looks at the boxes directly rather than building the query text, and stops at the first filled
  // one. Sets boxes are passed over, so they alone do not make a query.
  for (const CBox* box : m_context->tabOrder) {
    const auto* query = dynamic_cast<const CQueryBox*>(box);
    std::string text;
    if (query && query->GetQueryText(text) && !IsAllBlank(text)) return true;
  }
  return false;
}

void CQBEViewHelper::NewQuery() {
  // The values go first, so that the focus and the clear event that follow meet an already empty
  // form.
  CheckRecordBeforeLeave();
  CFormWindowViewHelper::SetTitleSuffix(QString());
  FocusFirstBox(true);
  FireFormClear();
}

void CQBEViewHelper::ShowAllBoxes() {
  const auto& boxes = m_context->recordBoxes.Boxes();
  for (const auto& box : boxes) {
    if (box->IsDeleted()) continue;
    // Redraw stays off until every box has been shown and fitted, so no half-finished layout is
    // painted; the second loop turns it on again.
    box->SetRedraw(false);
    ShowBox(box.get());
    box->FitHeightToText();
  }
  for (const auto& box : boxes) box->SetRedraw(true);
}

int CQBEViewHelper::LoadQueryIntoBoxes(const std::string& text) {
  if (!m_dbctx) return -1;
  Boxes boxes(*this);
  return docLoadQueryIntoBoxes(*m_dbctx, boxes, text);
}

// Picks the text by mode and loads it into the boxes. It returns -1 without a view or for an
// unknown mode, and 0 when there is nothing to load, which leaves the boxes as they were.
int CQBEViewHelper::LoadQuery(int mode, std::optional<std::string> text) {
  if (!m_view) return -1;
  if (mode == LOADQUERY_OTHER_WINDOW) {
    // In this mode a text passed in is dropped: the query comes from the other query window, the
    // command query for the screen and the screen for any other kind.
    text.reset();
    if (m_windowKind == KIND_QUERY_SCREEN) {
      CFormWindowViewHelper::SetTitleSuffix(QString());
      if (CQBEViewHelper* other = OtherQueryWindow(KIND_COMMAND_QUERY)) text = other->BuildQueryText();
    } else if (CQBEViewHelper* other = OtherQueryWindow(KIND_QUERY_SCREEN)) {
      text = other->BuildQueryText();
    }
  } else if (mode != LOADQUERY_GIVEN && mode != LOADQUERY_GIVEN_ONLY) {
    return -1;
  }
  // An empty text falls back on the document's current query, except under LOADQUERY_GIVEN_ONLY,
  // where the caller wants its own text or nothing.
  if (mode != LOADQUERY_GIVEN_ONLY && (!text || text->empty())) {
    text = m_document ? m_document->GetCurrentQuery() : std::string();
    if (text->empty()) return 0;
  }
  if (!text || text->empty()) return 0;
  return LoadQueryIntoBoxes(*text);
}

bool CQBEViewHelper::FireQueryExecute() { return CFormWindowViewHelper::FireQueryExecute() != 0; }

void CQBEViewHelper::FireQueryExecuted() { CFormWindowViewHelper::FireQueryExecuted(); }

int CQBEViewHelper::ExecuteQuery() {
  auto* document = dynamic_cast<CFvarTNGDoc*>(m_document);
  // A query screen must have been through PrepareRunTimeValues, which sets m_runTime; a command
  // query needs only the document. The result 1 says that the query was handed to the document,
  // not that it succeeded.
  if (!document || (m_windowKind == KIND_QUERY_SCREEN && !m_runTime)) return 0;
  document->CloseIndexBrowser(nullptr);
  document->CloseWindowOfKind(KIND_QUERY_THESAURUS);
  document->ExecuteQueryOfView(this);
  return 1;
}

CQBEViewHelper* CQBEViewHelper::OtherQueryWindow(uint32_t kind) const {
  const auto* document = dynamic_cast<const CFvarTNGDoc*>(m_document);
  // Null covers both a window that is not open and a view that is not a query window.
  auto* view = document ? dynamic_cast<CQueryWindowView*>(document->FindViewOfKind(kind)) : nullptr;
  return view ? &view->QueryHelper() : nullptr;
}

void CQBEViewHelper::CloseBrowsers() {
  if (!m_document) return;
  m_document->CloseIndexBrowser(this);
  m_document->CloseWindowOfKind(KIND_QUERY_THESAURUS);
}

// --- Boxes at run time ------------------------------------------------------------------

CQueryBox* CQBEViewHelper::CurrentQueryBox() const { return dynamic_cast<CQueryBox*>(m_currentBox); }

int CQBEViewHelper::AddQueryBox() {
  CloseBrowsers();
  CBox* current = m_currentBox;
  CBoxList* list = current ? ListOf(current) : CurrentList();
  // The box after the current one in the list is remembered with its top, because inserting and
  // anchoring the new box can change that value; it is put back at the end.
  CBox* following = current && list ? list->At(static_cast<size_t>(list->IndexOf(current)) + 1) : nullptr;
  const int16_t followingTop = following ? following->m_top : 0;

  std::unique_ptr<CBox> made = CreateBox(BOXK_FIELD);
  if (!made) return -1;
  // Marks the label as made from the field names, which MakeQueryBoxLabel relies on once the user
  // has chosen the fields.
  made->m_state |= kAutomaticLabel;
  CBox* box = InsertBox(current, nullptr, std::move(made));
  if (!box) return -1;
  ClearSelection();
  if (current) box->SetWidth(current->m_width);
  const int16_t top = box->m_top;
  // The new box has no number yet; this gives it one right after the box it hangs below, before
  // the dialog opens.
  BuildTabOrder();
  box->m_flags |= BOXF_SHOW_LABEL;
  ApplyBoxPropertyChange(*box, kPropertyShowLabel);
  box->Relayout();
  box->LoadBlankContent();
  box->Refresh();
  box->FitHeightToText();
  RebuildAnchors();
  SetCurrentBox(box);
  m_screenChanged = true;

  // The box is already in the form while the user chooses its contents, so Cancel has to take it
  // out again.
  CQBEAddBoxContentsDlg dialog(*this, *box);
  const bool chosen = dialog.DoModal() == IDOK;
  // The focus coming back from the dialog may have made another box current.
  SetCurrentBox(box);
  if (!chosen) {
    // Deletes the current box, which is why the new box was made current again just above. True
    // also closes the gap it had opened.
    DeleteQueryBox(true);
    if (current && !current->IsDeleted()) {
      current->RefreshCommandState();
      current->OnGotFocus();
    }
    return -1;
  }
  // The contents are known only now, so the label, blank value and height set before the dialog
  // are all made again.
  MakeQueryBoxLabel(box);
  box->RefreshCommandState();
  box->LoadBlankContent();
  box->Refresh();
  box->FitHeightToText();
  box->m_state |= kAnchoring;
  RebuildAnchors();
  box->m_state &= ~kAnchoring;
  SetCurrentBox(box);
  // Rebuilding the anchors may have moved the box and its follower, so both saved tops are
  // restored before the final layout.
  box->m_top = top;
  if (following && !following->IsDeleted()) following->m_top = followingTop;
  Relayout(0);
  box->OnGotFocus();
  return 0;
}

// Deletes the current box, not one passed in, and returns -1 if there is none. The box is marked
// deleted first, so that loops skipping deleted boxes pass it by, and is taken out of the list and
// destroyed only after its anchors are resolved.
int CQBEViewHelper::DeleteQueryBox(bool shift) {
  CloseBrowsers();
  CBox* box = m_currentBox;
  if (!box) return -1;
  ApplyBoxPropertyChange(*box, kPropertyHide);
  m_screenChanged = true;
  box->m_state |= BOXS_DELETED;
  if (shift) {
    // The top is converted from form units to pixels and added to the height: a top of 6 pixels
    // and a height of 20 move the boxes below up by 26.
    int16_t gap = box->m_top;
    if (ShortUnitsToPixelsY(gap, box) != 0) return -1;
    ShiftBoxesBelow(box, -(gap + box->m_boxRect.Height()), false);
  }
  // The current box must be let go before the object is destroyed, or m_currentBox would point at
  // a dead box.
  ClearCurrentBox();
  CBoxList* list = ListOf(box);
  if (!list) return -1;
  // The first box hanging on the deleted one takes over its anchors and the
  // focus; else the last live box before it with anchors of its own (or the
  // first box).
  CBox* activate = nullptr;
  for (const auto& owned : list->Boxes()) {
    CBox* other = owned.get();
    // Only the first anchor counts here. The search must come before HandOverAnchors, which
    // changes the very links it looks for.
    if (other == box || other->IsDeleted() || other->Anchors().empty() || other->Anchors().front() != box) continue;
    activate = other;
    break;
  }
  HandOverAnchors(*box);
  if (!activate) {
    for (const auto& owned : list->Boxes()) {
      // Stopping at the deleted box and overwriting the candidate on each pass leaves the nearest
      // suitable box before it.
      if (owned.get() == box) break;
      if (!owned->IsDeleted() && !owned->Anchors().empty()) activate = owned.get();
    }
    if (!activate) activate = GetFirstBox();
  }
  for (const auto& other : list->Boxes()) {
    const auto& anchors = other->Anchors();
    // Counts down because removing an entry moves the later ones forward; counting up would skip
    // the entry after each removal.
    for (size_t i = anchors.size(); i-- > 0;)
      if (anchors[i] == box) other->RemoveAnchorNode(i);
  }
  // Remove hands over ownership, so the box is destroyed at the end of this statement and must not
  // be used afterwards; only its address is compared below.
  if (std::unique_ptr<CBox> gone = list->Remove(box)) gone->DestroyBox();
  BuildTabOrder();
  Relayout(0);
  if (activate && activate != box) activate->Activate();
  return 0;
}

void CQBEViewHelper::BuildTabOrder() {
  // A box added at run time (it has no number yet) comes in the tab order
  // right after the box it hangs below.
  const auto& boxes = m_context->recordBoxes.Boxes();
  // The sort key is the tab number, then 0 for a numbered box or 1 for a new one, then the place
  // in the list. With boxes 1, 2 and 3 and a new box below 2, the key (2, 1) falls between (2, 0)
  // and (3, 0), so the new box becomes 3 and the old 3 becomes 4.
  std::vector<std::pair<std::tuple<int, int, size_t>, CBox*>> order;
  for (size_t i = 0; i < boxes.size(); ++i) {
    CBox* box = boxes[i].get();
    if (box->IsDeleted()) continue;
    if (box->m_tabOrder != 0) {
      order.push_back({{box->m_tabOrder, 0, i}, box});
    } else {
      const CBox* above = box->Anchors().empty() ? nullptr : box->Anchors().front();
      // A new box that hangs on nothing gets 0 and so comes before all numbered boxes.
      order.push_back({{above ? above->m_tabOrder : 0, 1, i}, box});
    }
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  uint16_t number = 0;
  for (const auto& entry : order) entry.second->m_tabOrder = ++number;
  // The base class runs last, so that it finds the new numbers, which are gapless from 1.
  CDesignUtilViewHelper::BuildTabOrder();
}

// --- What the query windows replace ----------------------------------------------------------

void CQBEViewHelper::PublishBrowseTarget(CBox* box) {
  // A current box that is not a query box, or none at all, closes the index browser, since there
  // is nothing it could paste into.
  if (!m_document) return;
  if (auto* query = dynamic_cast<CQueryBox*>(box))
    m_document->RetargetIndexBrowser(this, query);
  else
    m_document->CloseIndexBrowser(this);
}

int CQBEViewHelper::ReloadNamedObject(const std::string& name) {
  // The text is taken before the reload and held only while the base class runs, for ReloadQuery
  // to put back; afterwards it is dropped so that no later reload brings back an old query.
  m_keptQuery = BuildQueryText();
  const int result = CDesignUtilViewHelper::ReloadNamedObject(name);
  m_keptQuery.reset();
  return result;
}

void CQBEViewHelper::ReloadQuery() {
  m_screenChanged = false;
  CheckRecordBeforeLeave();
  // The given-only mode matters: an empty kept query must leave the boxes empty and not bring in
  // the document's current query.
  if (m_keptQuery && !m_keptQuery->empty()) LoadQuery(LOADQUERY_GIVEN_ONLY, m_keptQuery);
}

int CQBEViewHelper::GetObjectKind() const { return OBJ_QUERY_SCREEN; }

void CQBEViewHelper::OnActivate(bool activating) {
  CDesignUtilViewHelper::OnActivate(activating);
  if (activating)
    SetState(STATE_QUERY_INACTIVE, false);
  else if (m_document)
    m_document->CloseIndexBrowser(this);
}

// Clears the values of all live boxes rather than checking anything, and returns 0 in every case.
// NewQuery, ReloadQuery and the adapter's ClearQuery all use it to empty the form.
int CQBEViewHelper::CheckRecordBeforeLeave() {
  for (const auto& box : m_context->recordBoxes.Boxes()) {
    if (box->IsDeleted()) continue;
    box->FreeValueData();
    box->Refresh();
    box->FitHeightToText();
  }
  Relayout(0);
  return 0;
}

int CQBEViewHelper::PrepareRunTimeValues() {
  // ExecuteQuery refuses a query screen until this is set. The button option is also settled
  // before the base call, since PrepareNewBox reads it to decide whether a box shows its
  // connector.
  m_runTime = m_windowKind == KIND_QUERY_SCREEN;
  if (m_formOptions & FORMO_EDIT)
    m_displayOptions |= DISP_QUERY_BUTTONS;
  else
    m_displayOptions &= static_cast<uint16_t>(~DISP_QUERY_BUTTONS);
  return CDesignUtilViewHelper::PrepareRunTimeValues();
}

void CQBEViewHelper::OnFormClosed() {
  if (!m_document) return;
  m_document->CloseIndexBrowser(this);
  m_document->CloseWindowOfKind(KIND_QUERY_THESAURUS);
}

int CQBEViewHelper::CreateDefaultBoxes(int options) {
  const FORMDEFAULTS* defaults = FormDefaults();
  // The option is only added here, never taken away, and PrepareRunTimeValues later turns it into
  // the display of the query buttons.
  if (defaults && (defaults->FormFlags & FORMDEF_QUERY_BUTTONS)) m_formOptions |= FORMO_EDIT;
  // A box for every indexed field, as the form defaults' query section
  // makes it.
  return CDesignUtilViewHelper::CreateDefaultBoxes(options);
}

void CQBEViewHelper::PrepareNewBox(CBox& box, bool keep) {
  // The 0 is what BuildTabOrder recognises a new box by, so it must not keep the number of a box
  // it was copied from.
  box.m_tabOrder = 0;  // numbered after the box it hangs below
  box.DetachValue();
  box.m_interaction |= BOXI_TYPED_INPUT;
  box.m_flags &= static_cast<uint16_t>(~BOXF_LOCKED);
  if (m_displayOptions & DISP_QUERY_BUTTONS) box.m_state |= BOXS_CONNECTOR_SHOWN;
  ConvertGeometryToPixels(box, keep);
  // The windows first: making them works the box's rectangles out afresh,
  // at the origin; then the box goes below the box it hangs on.
  box.CreateWindows();
  box.PositionByAnchor();
  box.MoveToViewCoords();
}

std::unique_ptr<CBox> CQBEViewHelper::CreateBox(uint16_t kind) {
  // Kinds that CreateBoxOfKind does not make become query boxes in the record area, so this
  // function does not return null itself.
  if (std::unique_ptr<CBox> box = CreateBoxOfKind(kind)) return box;
  auto box = std::make_unique<CQueryBox>();
  box->m_area = BOXA_RECORD;
  box->AttachToView(m_dbctx, this, m_view);
  return box;
}

uint16_t CQBEViewHelper::QueryBoxLeave(CBox* box) {
  if (!box) return 0;
  // A box with no field the user may reach is locked and gets no typed input. The flags are set
  // before the base class, which then works with the final state.
  if (!box->HasAccessibleField()) box->m_flags |= BOXF_LOCKED;
  if (!(box->m_flags & BOXF_LOCKED)) box->m_interaction |= BOXI_TYPED_INPUT;
  return CDesignUtilViewHelper::QueryBoxLeave(box);
}

int CQBEViewHelper::CheckFormUsable() {
  if (m_windowKind != KIND_QUERY_SCREEN) return 0;
  // One live box with an accessible field is enough. Otherwise the form is refused with -1, even
  // when there is no context to show the message with.
  for (const auto& box : m_context->recordBoxes.Boxes())
    if (!box->IsDeleted() && box->HasAccessibleField()) return 0;
  if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_NO_SEARCHABLE_BOXES);
  return -1;
}
