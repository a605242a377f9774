// CQBEView: the query screen's window and commands.
#include "textbase/query/qbe_view.h"

#include <QApplication>
#include <QEvent>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/find_replace_dialog.h"
#include "app/frames/main_frame.h"
#include "app/window_kinds.h"
#include "engine/intl.h"
#include "engine/objects.h"
#include "engine/state.h"
#include "forms/box.h"
#include "forms/form_background.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/query_box.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/message_box.h"
#include "textbase/textbase_doc.h"

namespace {

// Runs the query screen's window. Commands arrive through the message map and go on to the helper,
// which does the work on the boxes, or to the document, which looks after the companion windows
// and starts new queries. OnInitialUpdate ties document, view and frame to the helper before it
// opens the form, and the later handlers rely on that. The update handlers decide afresh on each
// call whether a command is enabled, chiefly from the document's state and the helper's current
// box. Find and Replace is worked out here, over the helper's tab order.
constexpr UINT kContextMenu = 201;
constexpr uint16_t kDateFormat = 128;  // the current date as the user's locale writes it in full
constexpr uint32_t kInsertDateOff = STATE_SEARCH_DISABLED | STATE_MOVED_IN_WINDOW;

// Null when the view has no document or one of another class, so callers test the result before
// they use it.
CFvarTNGDoc* DocumentOf(const CView* view) { return dynamic_cast<CFvarTNGDoc*>(view->GetDocument()); }

}  // namespace

void docInsertCurrentDate(CBox* box) {
  // No box is a silent no-op, while a box that cannot be typed into beeps. OnInsertDate passes
  // CurrentQueryBox, so with a sets box current nothing happens at all.
  if (!box || !g_engineCtx) return;
  CBoxContents* contents = box->Contents();
  if (box->IsReadOnly() || !contents || !contents->Exists()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  std::string date;
  if (intlFormatCurrentDate(*g_engineCtx, date, kDateFormat) != ST_OK) return;
  // At most 40 characters of the date go in, and they replace whatever is selected in the box.
  contents->ReplaceSelection(QString::fromStdString(date).left(40), true);
}

BEGIN_MESSAGE_MAP(CQBEView, CScrollView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_COMMAND(ID_EXECUTE_QUERY, &CQBEView::OnExecuteQuery)
  ON_UPDATE_COMMAND_UI(ID_EXECUTE_QUERY, &CQBEView::OnUpdateExecuteQuery)
  ON_COMMAND(ID_NEW_QUERY, &CQBEView::OnNewQuery)
  ON_UPDATE_COMMAND_UI(ID_NEW_QUERY, &CQBEView::OnUpdateNewQuery)
  ON_COMMAND(ID_ADD_QUERY_BOX, &CQBEView::OnAddQueryBox)
  ON_UPDATE_COMMAND_UI(ID_ADD_QUERY_BOX, &CQBEView::OnUpdateAlways)
  ON_COMMAND(ID_ADD_SETS_BOX, &CQBEView::OnAddSetsBox)
  ON_UPDATE_COMMAND_UI(ID_ADD_SETS_BOX, &CQBEView::OnUpdateAlways)
  ON_COMMAND(ID_DELETE_QUERY_BOX, &CQBEView::OnDeleteBox)
  ON_UPDATE_COMMAND_UI(ID_DELETE_QUERY_BOX, &CQBEView::OnUpdateDeleteBox)
  ON_COMMAND(ID_INSERT_DATE, &CQBEView::OnInsertDate)
  ON_UPDATE_COMMAND_UI(ID_INSERT_DATE, &CQBEView::OnUpdateInsertDate)
  ON_COMMAND(ID_BROWSE_CHOICES, &CQBEView::OnBrowseChoices)
  ON_UPDATE_COMMAND_UI(ID_BROWSE_CHOICES, &CQBEView::OnUpdateBrowseChoices)
  ON_COMMAND(ID_FIND, &CQBEView::OnFind)
  ON_UPDATE_COMMAND_UI(ID_FIND, &CQBEView::OnUpdateFind)
  ON_COMMAND(ID_REPLACE, &CQBEView::OnReplace)
  ON_UPDATE_COMMAND_UI(ID_REPLACE, &CQBEView::OnUpdateReplace)
  ON_COMMAND_RANGE(ID_EDIT_COPY, ID_EDIT_REDO, &CQBEView::OnEditCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_COPY, ID_EDIT_REDO, &CQBEView::OnUpdateEditCommand)
  ON_COMMAND(ID_FIT_WINDOW, &CQBEView::OnFitWindow)
  ON_UPDATE_COMMAND_UI(ID_FIT_WINDOW, &CQBEView::OnUpdateFitWindow)
  ON_COMMAND_RANGE(ID_PAGE_UP, ID_PAGE_DOWN, &CQBEView::OnPageCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PAGE_UP, ID_PAGE_DOWN, &CQBEView::OnUpdatePageCommand)
  ON_MESSAGE(WM_FV_RELOADQUERY, &CQBEView::OnReloadQuery)
  ON_MESSAGE(WM_FV_SIZECHANGED, &CQBEView::OnSizeChanged)
END_MESSAGE_MAP()

CQBEView::CQBEView() : m_helper(std::make_unique<CQBEViewHelper>(KIND_QUERY_SCREEN)) {}

CQBEView::~CQBEView() = default;

int CQBEView::OnCreate() {
  if (CScrollView::OnCreate() == -1) return -1;
  // The painter needs the content widget, so it is installed only after the base class has created
  // the window.
  m_painter = frmInstallBackgroundPainter(*m_helper, GetContentWidget(), false);
  return 0;
}

void CQBEView::OnInitialUpdate() {
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  // Without a child frame the menu, status and help settings are skipped, and so is the reset of
  // the search options; the helper is then attached with a null frame.
  if (frame) {
    if (const WindowKindRow* row = fwFindWindowKind(KIND_QUERY_SCREEN)) {
      frame->SetMenuId(row->menuBar);
      frame->SetStatusMode(row->statusLayout);
      frame->SetHelpId(row->helpTopic);
    }
    m_bSearched = 0;
    m_nOptions = 0;
    m_bFindOnly = 0;
    frame->SetFindReplaceHandler(this);
  }
  // The helper must know its document and view before OpenForm, which loads the form through them.
  m_helper->SetDocument(dynamic_cast<CFormDocument*>(GetDocument()));
  m_helper->AttachView(this, frame);
  m_helper->m_contextMenuId = kContextMenu;
  // The textbase's current query screen: the current form of its class
  // CUR_QUERY_SCREEN (5), a stored object of kind OBJ_QUERY_SCREEN, read as
  // form type 2 (the helper's own); its query boxes lie in the record area.
  if (m_helper->OpenForm(nullptr, CURLOOKUP_CHECK_EXISTS) == 0) {
    // Despite its name this empties the value of every live box, so the screen opens with no query
    // in it. The extent is worked out afterwards, because emptying also refits the box heights.
    m_helper->CheckRecordBeforeLeave();
    m_helper->ComputeFormExtent();
  }
  CScrollView::OnInitialUpdate();
}

bool CQBEView::OnWidgetEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) m_helper->UpdateScrollSizes(0, 0);
  return CScrollView::OnWidgetEvent(event);
}

void CQBEView::OnDestroy() {
  // The index browser and the query thesaurus close with the form.
  m_helper->RefreshForm();
}

void CQBEView::OnActivate(bool activating) {
  m_helper->OnActivate(activating);
  // The focus goes to the current box only after the helper has handled the activation; nothing is
  // focused when the window is left.
  if (activating) m_helper->FocusCurrentBox();
}

int CQBEView::FocusCurrentBox() { return m_helper->FocusCurrentBox(); }

bool CQBEView::QueryCloseForm() { return m_helper->QueryCloseForm() != 0; }

bool CQBEView::FormFailedToLoad() const { return (m_helper->m_helperFlags & HELPER_OPEN_FAILED) != 0; }

void CQBEView::FireFormClose() { m_helper->FireFormClose(); }

void CQBEView::UpdateScrollSizes() { m_helper->UpdateScrollSizes(0, 0); }

bool CQBEView::IsOverwriteModeActive() const {
  const CBox* box = m_helper->CurrentBox();
  return box && box->IsOverwriteMode();
}

// --- Commands ------------------------------------------------------------------------------

void CQBEView::OnExecuteQuery() { m_helper->ExecuteQuery(); }

void CQBEView::OnUpdateExecuteQuery(CCmdUI* pCmdUI) {
  const CFvarTNGDoc* document = DocumentOf(this);
  // Three things must hold: a textbase document, searching not disabled, and at least one query
  // box with text that is not blank. A screen of empty boxes therefore leaves Execute greyed.
  pCmdUI->Enable(document && !document->TestState(STATE_SEARCH_DISABLED) && m_helper->HoldsQuery());
}

void CQBEView::OnNewQuery() {
  if (CFvarTNGDoc* document = DocumentOf(this)) {
    // The index browser and the thesaurus window work for a box of the present query, so both are
    // closed before the document starts a new one.
    document->CloseIndexBrowser(nullptr);
    document->CloseWindowOfKind(KIND_QUERY_THESAURUS);
    document->OnNewQuery();
  }
}

void CQBEView::OnUpdateNewQuery(CCmdUI* pCmdUI) {
  const CFvarTNGDoc* document = DocumentOf(this);
  pCmdUI->Enable(document && document->CanStartNewQuery());
}

void CQBEView::OnAddQueryBox() { m_helper->AddQueryBox(); }

void CQBEView::OnAddSetsBox() {
  if (CFvarTNGDoc* document = DocumentOf(this)) {
    document->CloseIndexBrowser(nullptr);
    document->CloseWindowOfKind(KIND_QUERY_THESAURUS);
  }
  // The new sets box is placed in relation to the current box, which may be null. The screen is
  // marked changed whatever AddSetsBox returns.
  m_helper->AddSetsBox(m_helper->CurrentBox());
  m_helper->m_screenChanged = true;
}

// With false the boxes below are not shifted up by the deleted box's space; AddQueryBox passes
// true when it takes back a box the user cancelled.
void CQBEView::OnDeleteBox() { m_helper->DeleteQueryBox(false); }

void CQBEView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void CQBEView::OnUpdateDeleteBox(CCmdUI* pCmdUI) { pCmdUI->Enable(m_helper->CurrentBox() != nullptr); }

void CQBEView::OnBrowseChoices() {
  CQueryBox* box = m_helper->CurrentQueryBox();
  // The helper goes along as the browser's target, together with the box that is to receive the
  // terms. Without a current query box the command does nothing.
  if (CFvarTNGDoc* document = DocumentOf(this); document && box) document->ShowIndexBrowser(m_helper.get(), box);
}

void CQBEView::OnUpdateBrowseChoices(CCmdUI* pCmdUI) {
  const CFvarTNGDoc* document = DocumentOf(this);
  pCmdUI->Enable(document && m_helper->CurrentQueryBox() && document->TestState(COND_BROWSE_CHOICES));
}

void CQBEView::OnInsertDate() { docInsertCurrentDate(m_helper->CurrentQueryBox()); }

void CQBEView::OnUpdateInsertDate(CCmdUI* pCmdUI) {
  const CFvarTNGDoc* document = DocumentOf(this);
  pCmdUI->Enable(document && !document->TestState(kInsertDateOff) && m_helper->CurrentQueryBox() != nullptr);
}

void CQBEView::OnFind() {
  // Until a search has been made the dialog opens with just the downward direction set; after that
  // it gets the options DoFindReplace last kept.
  if (CMainFrame* main = fwGetMainFrame()) main->ShowFindDialog(this, m_bSearched ? m_nOptions : FR_DOWN);
}

void CQBEView::OnReplace() {
  if (CMainFrame* main = fwGetMainFrame()) main->ShowReplaceDialog(this, m_bSearched ? m_nOptions : FR_DOWN);
}

void CQBEView::OnUpdateFind(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void CQBEView::OnUpdateReplace(CCmdUI* pCmdUI) {
  const CFvarTNGDoc* document = DocumentOf(this);
  pCmdUI->Enable(document && !document->TestState(STATE_MOVED_IN_WINDOW));
}

void CQBEView::OnEditCommand(UINT id) { m_helper->CmdEdit(id); }

// One handler serves the whole range of Edit commands, so the helper is asked about the particular
// command id.
void CQBEView::OnUpdateEditCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(m_helper->CmdCanEdit(pCmdUI->m_nID) != 0); }

void CQBEView::OnFitWindow() { m_helper->ComputeFormExtent(); }

void CQBEView::OnUpdateFitWindow(CCmdUI* pCmdUI) { pCmdUI->Enable(m_helper->CanFitFrameToForm()); }

void CQBEView::OnPageCommand(UINT id) { m_helper->ScrollByCommand(id); }

void CQBEView::OnUpdatePageCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(m_helper->CanScrollByCommand(pCmdUI->m_nID)); }

LRESULT CQBEView::OnReloadQuery(WPARAM, LPARAM) {
  // Takes over the command query's text or, if that window is missing or empty, the document's
  // current query.
  m_helper->LoadQuery(LOADQUERY_OTHER_WINDOW);
  return 0;
}

LRESULT CQBEView::OnSizeChanged(WPARAM, LPARAM) {
  m_helper->UpdateScrollSizes(0, 0);
  return 0;
}

// --- Find and Replace ---------------------------------------------------------------------

void CQBEView::DoFindReplace(bool, uint32_t flags, const QString& findText, const QString& replaceText) {
  SetSearchDirection((flags & FR_DOWN) != 0);
  // The options are kept before the early return below, so they are remembered even when there is
  // nothing to search.
  m_nOptions = flags & (FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE);
  const std::vector<CBox*>& tabs = m_helper->Context().tabOrder;
  if (tabs.empty() || findText.isEmpty()) return;
  const int findFlags = static_cast<int>(flags & (FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE)) | FIND_SHOW;
  const Qt::CaseSensitivity cs = (flags & FR_MATCHCASE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Replaces only if the box's selection is exactly the text sought, compared with the chosen case
  // rule, and reports whether it did. A selection the user made by hand is thus left alone unless
  // it matches.
  auto replaceSelection = [&](CBox* box) {
    CBoxContents* contents = box->Contents();
    if (!contents || box->IsReadOnly() || contents->GetSelectedText().compare(findText, cs) != 0) return false;
    contents->ReplaceSelection(replaceText, true);
    return true;
  };
  if (flags & FR_REPLACEALL) {
    for (CBox* box : tabs) {
      // Clearing the selection at the start makes the search cover the box from its first
      // character, wherever the caret was.
      box->SetSel(0, 0, false);
      // The search goes on behind the inserted text, so a replacement that contains the text
      // sought is not found again. Replacing "a" by "aa" in "a b a" hits at 0, goes on from 2,
      // hits at 5 and goes on from 7. A box that refuses the replacement, such as a read-only one,
      // ends its loop at the first hit.
      for (int at = box->FindText(0, findFlags | FIND_DOWN, findText.toStdString()); at >= 0 && replaceSelection(box);)
        at = box->FindText(at + static_cast<int>(replaceText.size()), findFlags | FIND_DOWN, findText.toStdString());
    }
    return;
  }
  CBox* current = m_helper->CurrentBox() ? m_helper->CurrentBox() : tabs.front();
  // The result is ignored on purpose of the flow: replaced or not, the search moves on to the next
  // hit.
  if (flags & FR_REPLACE) replaceSelection(current);
  const bool down = (flags & FR_DOWN) != 0;
  // A current box that is not in the tab order gives a negative index, which becomes 0, the first
  // box.
  int index = std::max(0, m_helper->FindTabIndex(current));
  for (size_t step = 0; step < tabs.size(); ++step) {
    CBox* box = tabs[static_cast<size_t>(index)];
    int start = 0;
    int end = 0;
    box->GetSel(start, end);
    // In the current box the search starts past the selection, at its end going down or its start
    // going up, so the same hit is not found twice. Any other box is searched whole, from its near
    // end.
    const int from = box == current ? (down ? end : start) : (down ? 0 : box->GetTextLength());
    if (box->FindText(from, findFlags, findText.toStdString()) >= 0) {
      if (box != current) box->OnGotFocus();
      return;
    }
    // Steps round the tab order in either direction without going negative: with three boxes,
    // going up from index 0 gives (0 + 2) % 3 = 2. Each box is visited once, so the part of the
    // current box on the other side of the selection is not searched.
    index = (index + (down ? 1 : static_cast<int>(tabs.size()) - 1)) % static_cast<int>(tabs.size());
  }
  MessageBeep(MB_ICONEXCLAMATION);
}
