// CFvarTNGDoc: the windows of each kind: finding, making, showing,
// activating and closing them, the first window, the active window, and
// the placements and bar states kept per kind.
#include <QTimer>

#include <QMdiSubWindow>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/profile_store.h"
#include "app/frames/child_frame.h"
#include "app/frames/child_frame_view.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/profile_values.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/view.h"
#include "forms/document_window.h"
#include "textbase/initial_window.h"
#include "textbase/textbase_doc.h"
#include "textbase/window_keys.h"

namespace {

// Windows that close first, before the others.
constexpr UINT kHtmlWindowKinds[] = {KIND_BROWSE_THESAURUS_EDIT, KIND_QUERY_THESAURUS, KIND_THESAURUS_MAINTENANCE,
                                     KIND_HTML_PREVIEW};
// The record windows.
constexpr UINT kRecordWindowKinds[] = {KIND_DISPLAY,      KIND_EDIT,            KIND_REPORT,
                                       KIND_QUERY_SCREEN, KIND_RECORD_SKELETON, KIND_EDIT_SECONDARY};

CFvarTNGApp* App() { return fwGetApp(); }

// Null for a null view and for a view whose parent frame is not a child frame, such as one hosted
// in the main frame. Callers chain on the result, so they must accept null.
CChildFrame* FrameOf(const CView* view) { return view ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr; }

bool IsIconic(const CChildFrame* frame) {
  // The minimized state belongs to the QMdiSubWindow that holds the frame's widget, so it is read
  // from the parent widget. A frame outside such a subwindow counts as not minimized.
  const QWidget* widget = frame ? frame->GetWidget() : nullptr;
  const auto* sub = widget ? qobject_cast<const QMdiSubWindow*>(widget->parentWidget()) : nullptr;
  return sub && sub->isMinimized();
}

bool IsRecordWindowKind(UINT kind) {
  for (UINT record : kRecordWindowKinds)
    if (record == kind) return true;
  return false;
}

}  // namespace

CDocumentWindow* CFvarTNGDoc::WindowOf(CView* view) { return dynamic_cast<CDocumentWindow*>(view); }

// The kind comes from the child frame, not from the view's class, so it tells apart kinds that
// share one view class. 0 means the view has no child frame.
UINT CFvarTNGDoc::WindowKindOf(const CView* view) {
  const CChildFrame* frame = FrameOf(view);
  return frame ? frame->GetWindowKind() : 0;
}

// --- finding ---

bool CFvarTNGDoc::IsViewOfKind(const CView* view, UINT kind) const {
  // The test goes by the view class of the kind's template, so kinds that share a class match each
  // other's views. FindViewOfKind has to filter for that.
  const CFvarTNGApp* app = App();
  const CDocTemplate* docTemplate = app ? app->GetDocTemplate(kind) : nullptr;
  return docTemplate && docTemplate->IsViewOfClass(view);
}

CView* CFvarTNGDoc::FindViewOfKind(UINT kind) const {
  for (CView* view : GetViews()) {
    // A run-time menu screen shares the menu screen's class but is found
    // only as what it is.
    if (kind != KIND_RUNTIME_MENU_SCREEN && WindowKindOf(view) == KIND_RUNTIME_MENU_SCREEN) continue;
    if (IsViewOfKind(view, kind)) return view;
  }
  return nullptr;
}

// Both the sub id and the class must match. Here 0 is an ordinary sub id, not "whichever window
// comes first" as it is in ActivateWindowOfKind.
CView* CFvarTNGDoc::FindViewOfKindId(UINT kind, UINT subId) const {
  for (CView* view : GetViews()) {
    const CDocumentWindow* window = WindowOf(view);
    if (window && window->GetSubId() == subId && IsViewOfKind(view, kind)) return view;
  }
  return nullptr;
}

// --- making and showing ---

CView* CFvarTNGDoc::CreateViewOfKind(UINT kind) {
  // Null comes back when the application, the template or the frame is lacking, and when the form
  // did not load. Callers must check the result.
  CFvarTNGApp* app = App();
  CDocTemplate* docTemplate = app ? app->GetDocTemplate(kind) : nullptr;
  if (!docTemplate) return nullptr;
  CFrameWnd* frame = docTemplate->CreateNewFrame(this, nullptr);
  if (!frame) return nullptr;
  // A kind served by another's template (the print preview 164 by the
  // printing window's) is shown even where that kind is not.
  const WindowKindRow* row = fwFindWindowKind(kind);
  // A hidden window still needs its initial update, so the message is sent to its descendants
  // explicitly after the frame is set up without being shown.
  if (row && (row->flags & KINDF_INVISIBLE)) {
    docTemplate->InitialUpdateFrame(frame, this, false);
    frame->SendMessageToDescendants(WM_INITIALUPDATE);
  } else {
    docTemplate->InitialUpdateFrame(frame, this, true);
  }
  CView* view = frame->GetActiveView();
  const CDocumentWindow* window = WindowOf(view);
  // This can be asked only after the initial update above, since the view has to exist and have
  // tried its form.
  if (window && window->FormFailedToLoad()) {
    // Only this window goes, quietly: closing it as a window of its kind
    // would bring the first window back, whose form may fail in turn.
    frame->DestroyWindow();
    return nullptr;
  }
  return view;
}

// Makes a window only when none was found. A window already open is brought forward only if it was
// minimized; otherwise the caller activates it, as ActivateWindowOfKind does.
CView* CFvarTNGDoc::ShowView(UINT kind, CView* view) {
  // While the document synchronises, no window is made or restored: the caller gets back what was
  // found, which may be null.
  if (TestState(COND_SYNCHRONISING)) return view;
  if (!view) view = CreateViewOfKind(kind);
  if (!view) return nullptr;
  if (IsIconic(FrameOf(view))) ActivateWindowOfKind(kind, m_nWindowSubId);
  if (CDocumentWindow* window = WindowOf(view)) window->UpdateScrollSizes();
  return view;
}

CView* CFvarTNGDoc::ShowWindowOfKind(UINT kind) { return ShowView(kind, FindViewOfKind(kind)); }

CView* CFvarTNGDoc::ShowWindowOfKindId(UINT kind, UINT subId) {
  // ShowView takes no sub id, so it travels in this member, where ShowView reads it to restore the
  // right minimized window. The earlier value is put back afterwards, so nested calls do not
  // disturb each other.
  const UINT saved = m_nWindowSubId;
  m_nWindowSubId = subId;
  CView* view = ShowView(kind, FindViewOfKindId(kind, subId));
  m_nWindowSubId = saved;
  return view;
}

// --- activating ---

int CFvarTNGDoc::ActivateWindowOfKind(UINT kind, UINT subId) {
  // A sub id of 0 takes the first window of the kind; another value needs an exact match.
  CView* view = subId ? FindViewOfKindId(kind, subId) : FindViewOfKind(kind);
  CChildFrame* frame = FrameOf(view);
  if (!frame) return 0;
  frame->RestoreIfIconic();
  frame->MDIActivate();
  auto* form = dynamic_cast<CChildFrameView*>(view);
  // The result is that of the focus call, so 0 does not prove that the window is missing: a view
  // that is no form view also gives 0. ActivateView is the one that reports whether a window was
  // found.
  return form ? form->FocusCurrentBox() : 0;
}

// Unlike ActivateWindowOfKind, this activates through the main frame, makes no restore call of its
// own, and returns 1 whenever the window exists.
int CFvarTNGDoc::ActivateView(UINT kind, UINT subId) {
  CView* view = subId ? FindViewOfKindId(kind, subId) : FindViewOfKind(kind);
  CChildFrame* frame = FrameOf(view);
  if (!frame) return 0;
  if (CMainFrame* main = fwGetMainFrame()) main->MDIActivate(frame);
  if (auto* form = dynamic_cast<CChildFrameView*>(view)) form->FocusCurrentBox();
  return 1;
}

void CFvarTNGDoc::MinimizeWindowOfKind(UINT kind) {
  if (CChildFrame* frame = FrameOf(FindViewOfKind(kind))) frame->ShowWindow(SW_MINIMIZE);
}

bool CFvarTNGDoc::IsWindowOfKindIconic(UINT kind) const { return IsIconic(FrameOf(FindViewOfKind(kind))); }

bool CFvarTNGDoc::IsViewIconic(const CView* view) { return IsIconic(FrameOf(view)); }

// --- closing ---

void CFvarTNGDoc::CloseView(CView* view) {
  // The form's close event fires first, while the view and its frame still exist.
  if (CDocumentWindow* window = WindowOf(view)) window->FireFormClose();
  CFrameWnd* frame = view->GetParentFrame();
  // Destroying the frame takes the view with it, so the view must not be touched after a
  // successful call.
  if (frame && frame->DestroyWindow()) return;
  RemoveView(view);  // a view outside any frame only leaves the document
}

// The polite way to close: the frame may refuse, and closing the last window may bring the first
// window back. CloseView does neither of these.
void CFvarTNGDoc::CloseWindowOfKind(UINT kind) {
  CView* view = FindViewOfKind(kind);
  if (!view) return;
  CFrameWnd* frame = view->GetParentFrame();
  if (!frame || !CanCloseFrame(frame)) return;
  const CDocumentWindow* window = WindowOf(view);
  // Read before CloseView, because the window can no longer be asked afterwards.
  const bool interactive = window && window->IsInteractive();
  CloseView(view);  // the view is gone from here on
  // The first window is considered only when an interactive window closed and no view is left in
  // the document.
  if (!interactive || !GetViews().empty()) return;
  if (!docLastWindowLeavesNone(kind, GetInitialWindowChoice(0))) OpenInitialWindow(IWF_REOPEN);
}

void CFvarTNGDoc::OnChangedViewList() {
  // This runs at every change of the view list, so the secondary record is let go however its edit
  // window was closed.
  if (m_db.SecondaryHeader() && !FindViewOfKind(KIND_EDIT_SECONDARY)) m_db.ResetSecondaryRecord();
  // A window that went is no HTML application window any more.
  m_appList.KeepOnly(GetViews());
  // The last window gone, the menu bar is the document's own again; the
  // frame that held it may still be the active one now, so it is looked at
  // once that frame has gone.
  if (GetViews().empty()) {
    // The main frame's widget is the timer's context object, so Qt drops the call if that widget
    // is destroyed first. The lambda captures nothing and looks the main frame up again.
    if (CMainFrame* main = fwGetMainFrame())
      QTimer::singleShot(0, main->GetWidget(), [] {
        if (CMainFrame* again = fwGetMainFrame()) again->SetNoDocumentMenu();
      });
  }
  CTextbaseDocBase::OnChangedViewList();
}

void CFvarTNGDoc::CloseAllWindows() {
  for (UINT kind : kHtmlWindowKinds) CloseWindowOfKind(kind);
  CMainFrame* main = fwGetMainFrame();
  // Closing a window may close others: take them one at a time.
  for (bool closed = true; closed;) {
    closed = false;
    // Each close changes the list, so the walk stops there and starts over. With views A, B and C,
    // where closing A also closes B, the next pass begins at C. The loop ends when a pass finds
    // nothing to close.
    for (CView* view : GetViews()) {
      // A view hosted directly in the main frame stays, since CloseView would destroy its parent
      // frame, which is the main window.
      if (view->GetParentFrame() == main) continue;
      CloseView(view);
      closed = true;
      break;
    }
  }
  CFvarTNGApp* app = App();
  if (main && app && app->GetState() != APPSTATE_CLOSING && m_nOpenMode != 2) main->SetNoDocumentMenu();
}

// --- the first window ---

int CFvarTNGDoc::GetInitialWindowChoice(int flags) {
  // Only gathers the facts; docInitialWindowChoice weighs them. Without a primary header the
  // textbase's setting is -1 and the textbase does not count as empty.
  CFvarTNGApp* app = App();
  CDBHeader* header = m_db.engPrimaryDBh();
  INITIALCHOICEFACTS facts;
  facts.flags = flags;
  facts.menuLine = app ? app->GetMenuLine() : nullptr;
  facts.textbaseSetting = header ? header->initialWindow : -1;
  if (const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr) {
    facts.preference = options->InitialWindow;
    facts.emptyNotify = options->EmptyTBNotify;
  }
  facts.empty = header && header->Database().isTextbaseEmpty(0);
  return docInitialWindowChoice(facts);
}

void CFvarTNGDoc::OpenInitialWindow(int flags) {
  // The windows close even when the checks below then open nothing.
  CloseAllWindows();
  CDBHeader* header = m_db.engPrimaryDBh();
  if (m_nOpenMode != OPENMODE_FILE_OPEN || (flags & IWF_NO_WINDOW) || !header) return;
  INITIALWINDOWFACTS facts;
  facts.flags = flags;
  facts.choice = GetInitialWindowChoice(flags);
  facts.readOnly = header->Database().testAccess(ACC_READ_ONLY);
  facts.empty = header->Database().isTextbaseEmpty(0);
  facts.emptyNotify = g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->EmptyTBNotify;
  facts.noAutoEdit = TestState(STATE_NO_AUTO_EDIT_A | STATE_NO_AUTO_EDIT_B) != 0;
  // Asked after CloseAllWindows, so it reports on a query window that is still there, not on one
  // just closed.
  facts.queryWindowExists = GetQueryView() != nullptr;
  const INITIALWINDOWPLAN plan = docPlanInitialWindow(facts);

  // The message comes before the planned window opens, so the user answers it first.
  if (plan.message && g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_INFORMATION, plan.message);
  switch (plan.action) {
    case IWA_QUERY_SCREEN: OpenSearchWindow(ID_QUERY_SCREEN); break;
    case IWA_COMMAND_QUERY: OpenSearchWindow(ID_COMMAND_QUERY); break;
    case IWA_SAVED_QUERIES:
      // The second command runs only if the silent one opened nothing.
      if (!OpenSearchWindow(ID_SAVED_QUERIES_SILENT)) OpenSearchWindow(ID_SAVED_QUERIES);
      break;
    case IWA_EDIT_NEW_RECORD: EditRecord(EDIT_NEW, false, true); break;
    default: break;
  }
  if (!plan.activate) return;
  // Only a record window is activated here; if another kind is active, or none, the focus stays
  // where it is.
  if (CView* active = GetActiveRecordView()) ActivateWindowOfKind(WindowKindOf(active));
}

// --- the active window ---

CChildFrame* CFvarTNGDoc::GetActiveFrame() const {
  CMainFrame* main = fwGetMainFrame();
  auto* frame = main ? dynamic_cast<CChildFrame*>(main->MDIGetActive()) : nullptr;
  const CView* view = frame ? frame->GetActiveView() : nullptr;
  // The main frame is shared by the open documents, so an active window of another document gives
  // null here. GetActiveView and the methods built on it inherit this check.
  return view && view->GetDocument() == this ? frame : nullptr;
}

CView* CFvarTNGDoc::GetActiveView() const {
  const CChildFrame* frame = GetActiveFrame();
  return frame ? frame->GetActiveView() : nullptr;
}

CView* CFvarTNGDoc::GetActiveRecordView() const {
  CView* view = GetActiveView();
  return view && IsRecordWindowKind(WindowKindOf(view)) ? view : nullptr;
}

bool CFvarTNGDoc::IsActiveFrameMaximized() const {
  const CChildFrame* frame = GetActiveFrame();
  WINDOWPLACEMENT placement;
  return frame && frame->GetWindowPlacement(&placement) && placement.showCmd == SW_SHOWMAXIMIZED;
}

void CFvarTNGDoc::RefreshActiveView() {
  if (auto* form = dynamic_cast<CChildFrameView*>(GetActiveView())) form->FocusCurrentBox();
}

bool CFvarTNGDoc::QueryActiveViewIndicator() {
  const CDocumentWindow* window = WindowOf(GetActiveRecordView());
  return window && window->IsOverwriteModeActive();
}

// --- placements and bar states ---

int CFvarTNGDoc::SecondaryIndex() const {
  const CDBHeader* header = m_db.engPrimaryDBh();
  // Without a primary header the answer is 0, which is also the number of the first linked
  // textbase.
  return header ? docSecondaryIndex(*header, m_strSecondaryFolder, m_strSecondaryName) : 0;
}

void CFvarTNGDoc::SaveWindowPlacement(const WINDOWPLACEMENT& placement, UINT kind) {
  if (!docKeepsWindowPlacement(kind)) return;
  // With no textbase open there is no textbase settings file, so the application keeps the
  // placement. LoadWindowPlacement must make the same choice with the same key, or saved
  // placements are not found again.
  if (!m_db.engPrimaryDBh()) {
    if (CFvarTNGApp* app = App()) app->SaveWindowPlacement(placement, kind);
    return;
  }
  fwprofile::WriteText(fwTextbaseSettingsFile(m_db), kWindowPlacementSection, docPlacementKey(kind, SecondaryIndex()),
                       framework::PlacementToText(placement).toStdString());
}

bool CFvarTNGDoc::LoadWindowPlacement(WINDOWPLACEMENT& placement, UINT kind) {
  if (!docKeepsWindowPlacement(kind)) return false;
  if (!m_db.engPrimaryDBh()) {
    CFvarTNGApp* app = App();
    return app && app->LoadWindowPlacement(placement, kind);
  }
  return fwReadWindowPlacement(fwTextbaseSettingsFile(m_db), docPlacementKey(kind, SecondaryIndex()), placement);
}

bool CFvarTNGDoc::GetBarStateKey(QString& key, UINT kind) {
  if (!docKeepsWindowPlacement(kind)) return false;
  // The number matters for the secondary edit window alone, so the link fields are not searched
  // for other kinds. `key` stays untouched when the method returns false.
  key = docBarStateKey(kind, kind == KIND_EDIT_SECONDARY ? SecondaryIndex() : 0);
  return true;
}

void CFvarTNGDoc::RememberWindowPlacements() {
  for (CView* view : GetViews()) {
    // Views that are not document windows are passed over; the others save through their own
    // frame.
    if (WindowOf(view)) {
      if (CChildFrame* frame = FrameOf(view)) frame->SaveWindowPlacement();
    }
  }
}
