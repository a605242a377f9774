// The report window: its first update, the overlay and the commands.
#include "output/doc_output.h"
#include "output/report_view.h"
#include "output/record_commands.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/find_replace_dialog.h"
#include "app/frames/main_frame.h"
#include "app/printer_setup.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "textbase/records_changed.h"
#include "output/display_view.h"
#include "output/report_record_pane.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/document.h"
#include "platform/framework/messages.h"
#include "textbase/record_edit_window.h"
#include "textbase/form_selection.h"
#include "textbase/textbase_doc.h"

namespace {

// Runs the report window: it connects scrolling, resizing, commands and messages to the
// CReportViewHelper, which formats the records and keeps the panes. OnInitialUpdate gives the
// helper its document and frame, puts a painted overlay under the panes, opens the form and starts
// formatting; OnDestroy stops the formatting before the form goes. A resize or a vertical scroll
// has the helper rebind its panes to the records in view. Commands act on the helper's current
// record or go to the document.
constexpr UINT kMenuBar = 153;
constexpr int kStatusMode = 1;
constexpr UINT kHelpId = 4473;
constexpr UINT kContextMenu = 204;

// The record windows' commands (record_commands.h) and the report's own.
enum : UINT {
  ID_PAGE_HOME = 33064,
  // The message map passes ID_PAGE_HOME to ID_PAGE_END as a range, so no other command may come
  // between them; ID_STOP_FORMATTING lies just outside it.
  ID_PAGE_END = 33065,
  ID_STOP_FORMATTING = 33066,
};

// The overlay under the record panes: it paints what the report helper
// draws there and takes no input.
class CReportViewOverlay : public QWidget {
 public:
  // The overlay keeps only a reference, so the helper must outlive its painting; the parent widget
  // deletes the overlay.
  CReportViewOverlay(CReportViewHelper& helper, QWidget* parent) : QWidget(parent), helper_(helper) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty("report", "overlay");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    helper_.PaintOverlay(painter);
  }

 private:
  CReportViewHelper& helper_;
};

}  // namespace

// A range handler gets the command id and tells its commands apart by it. A range also takes in
// whatever ids lie between its ends, so OnUpdateEditCommand disables those it does not know.
BEGIN_MESSAGE_MAP(CReportView, CFormWindowView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_COMMAND(ID_SHOW_IMAGES, &CReportView::OnShowImages)
  ON_UPDATE_COMMAND_UI(ID_SHOW_IMAGES, &CReportView::OnUpdateShowImages)
  ON_COMMAND(ID_DUPLICATE_RECORD, &CReportView::OnDuplicate)
  ON_UPDATE_COMMAND_UI(ID_DUPLICATE_RECORD, &CReportView::OnUpdateDuplicate)
  ON_COMMAND(ID_DELETE_RECORD, &CReportView::OnDelete)
  ON_UPDATE_COMMAND_UI(ID_DELETE_RECORD, &CReportView::OnUpdateDelete)
  ON_COMMAND(ID_OMIT_RECORD, &CReportView::OnOmit)
  ON_UPDATE_COMMAND_UI(ID_OMIT_RECORD, &CReportView::OnUpdateOmit)
  ON_COMMAND(ID_COPY_RECORD, &CReportView::OnCopyRecord)
  ON_UPDATE_COMMAND_UI(ID_COPY_RECORD, &CReportView::OnUpdateCopyRecord)
  ON_COMMAND_RANGE(ID_NEXT_HIGHLIGHT, ID_PREVIOUS_HIGHLIGHT, &CReportView::OnHighlight)
  ON_UPDATE_COMMAND_UI_RANGE(ID_NEXT_HIGHLIGHT, ID_PREVIOUS_HIGHLIGHT, &CReportView::OnUpdateHighlight)
  ON_COMMAND(ID_SELECT_WINDOW_FORM, &CReportView::OnSelectWindowForm)
  ON_UPDATE_COMMAND_UI(ID_SELECT_WINDOW_FORM, &CReportView::OnUpdateAlways)
  ON_COMMAND(ID_FIT_WINDOW, &CReportView::OnFitWindow)
  ON_UPDATE_COMMAND_UI(ID_FIT_WINDOW, &CReportView::OnUpdateFitWindow)
  ON_COMMAND_RANGE(ID_EDIT_COPY, ID_EDIT_SELECT_ALL, &CReportView::OnEditCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_COPY, ID_EDIT_SELECT_ALL, &CReportView::OnUpdateEditCommand)
  ON_COMMAND_RANGE(ID_PRINT, ID_PRINT_PREVIEW, &CReportView::OnPrint)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PRINT, ID_PRINT_PREVIEW, &CReportView::OnUpdatePrint)
  ON_COMMAND(ID_FIND, &CReportView::OnFind)
  ON_UPDATE_COMMAND_UI(ID_FIND, &CReportView::OnUpdateAlways)
  ON_COMMAND(ID_REFRESH, &CReportView::OnRefresh)
  ON_UPDATE_COMMAND_UI(ID_REFRESH, &CReportView::OnUpdateAlways)
  ON_COMMAND_RANGE(ID_PAGE_UP, ID_PAGE_DOWN, &CReportView::OnPageCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PAGE_UP, ID_PAGE_DOWN, &CReportView::OnUpdatePageCommand)
  ON_COMMAND_RANGE(ID_PAGE_HOME, ID_PAGE_END, &CReportView::OnPageCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PAGE_HOME, ID_PAGE_END, &CReportView::OnUpdatePageCommand)
  ON_COMMAND(ID_STOP_FORMATTING, &CReportView::OnStopFormatting)
  ON_UPDATE_COMMAND_UI(ID_STOP_FORMATTING, &CReportView::OnUpdateStopFormatting)
  ON_MESSAGE(WM_FV_SIZECHANGED, &CReportView::OnSizeChanged)
  ON_MESSAGE(WM_FV_SETCURRENTENTRY, &CReportView::OnSetCurrentEntry)
  ON_MESSAGE(WM_FV_PLACEOVERLAY, &CReportView::OnPlaceOverlay)
END_MESSAGE_MAP()

CReportView::CReportView() : CFormWindowView(std::make_unique<CReportViewHelper>()) {}

CReportView::~CReportView() = default;

// The cast holds because the constructor hands the base class a CReportViewHelper.
CReportViewHelper& CReportView::ReportHelper() { return static_cast<CReportViewHelper&>(Helper()); }

CFvarTNGDoc* CReportView::Document() const { return dynamic_cast<CFvarTNGDoc*>(GetDocument()); }

// Without a document the answer is false, which greys the commands that ask.
bool CReportView::NoneOf(uint32_t mask) const {
  const CFvarTNGDoc* document = Document();
  return document && !document->TestState(mask);
}

int CReportView::OnCreate() {
  if (CFormWindowView::OnCreate() == -1) return -1;
  if (auto* area = dynamic_cast<QAbstractScrollArea*>(GetWidget())) {
    // The area is the context object of both connections, so Qt drops them when it is destroyed. A
    // vertical move can bring other records into view; a horizontal one only needs the overlay
    // placed again.
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, area, [this] { OnScrolled(); });
    QObject::connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, area,
                     [this] { ReportHelper().PlaceOverlay(); });
  }
  return 0;
}

void CReportView::OnInitialUpdate() {
  CReportViewHelper& helper = ReportHelper();
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  helper.SetDocument(dynamic_cast<CFormDocument*>(GetDocument()));
  // The helper must know its document, view and frame before OpenForm and RestartFormatting below
  // can work with them.
  helper.AttachView(this, frame);
  if (frame) {
    frame->SetMenuId(kMenuBar);
    frame->SetStatusMode(kStatusMode);
    frame->SetHelpId(kHelpId);
    m_bFindOnly = 1;
    frame->SetFindReplaceHandler(this);
  }
  // Kind 132 and class 3 come with the helper, as do output mode 16 and
  // mask 1; a form definition.
  helper.m_objectKind = OBJ_FORM;
  helper.m_contextMenuId = kContextMenu;
  SetScrollSizes(MM_TEXT, QSize(100, 100));
  if (QWidget* content = GetContentWidget()) {
    m_overlay = new CReportViewOverlay(helper, content);
    m_overlay->setGeometry(content->rect());
    m_overlay->show();
    // The panes are children of the same content widget, so lowering the overlay puts it beneath
    // them; panes made later are stacked above it anyway.
    m_overlay->lower();
    helper.SetOverlay(m_overlay);
  }
  helper.OpenForm(nullptr, CURLOOKUP_CHECK_EXISTS);
  CScrollView::OnInitialUpdate();
  // The report formats the current set as the window opens; later the
  // document restarts it.
  if (!(helper.m_helperFlags & HELPER_OPEN_FAILED)) helper.RestartFormatting(false);
}

void CReportView::OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) {
  // Both the hint and the object's type must fit; anything else takes the base class's way.
  const auto* changes = hint == HINT_RECORDS_CHANGED ? dynamic_cast<const CRecordsChanged*>(hintObject) : nullptr;
  if (changes)
    ReportHelper().ShowChangedRecords(*changes);
  else
    CFormWindowView::OnUpdate(sender, hint, hintObject);
}

void CReportView::OnDestroy() {
  // Formatting stops without asking before the form goes.
  ReportHelper().StopFormatting(false, true);
  // The overlay is a child of the window being destroyed, so the helper lets go of it first.
  ReportHelper().SetOverlay(nullptr);
  CFormWindowView::OnDestroy();
}

void CReportView::OnActivate(bool activating) {
  CFormWindowView::OnActivate(activating);
  if (activating) ReportHelper().FocusCurrentBox();
}

bool CReportView::OnWidgetEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) {
    CReportViewHelper& helper = ReportHelper();
    // The sizes come first because the panes and the overlay are placed by the scroll position,
    // which a new scroll range can change.
    helper.UpdateScrollSizes(0, 0);
    helper.RebindPanes(false);
    helper.PlaceOverlay();
  }
  return CScrollView::OnWidgetEvent(event);
}

// Takes the same steps as a resize of the widget itself; a viewport can change size alone, as when
// a scroll bar appears.
void CReportView::OnViewportResized() {
  CReportViewHelper& helper = ReportHelper();
  helper.UpdateScrollSizes(0, 0);
  helper.RebindPanes(false);
  helper.PlaceOverlay();
}

void CReportView::OnScrolled() {
  // If rebinding moves the scroll bar, its signal comes back here; the flag drops that inner call.
  if (m_scrolling) return;
  m_scrolling = true;
  CReportViewHelper& helper = ReportHelper();
  // Only after a result of 0 does this method place the overlay and ask for a repaint.
  if (helper.RebindPanes(true) == 0) {
    helper.PlaceOverlay();
    helper.Invalidate(false);
  }
  m_scrolling = false;
}

void CReportView::DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText,
                                const QString& replaceText) {
  SetSearchDirection((flags & FR_DOWN) != 0);
  // Only the match-case bit is taken over; the other options stay as they were. OnFind offers
  // m_nOptions again once a search has been made.
  m_nOptions = (m_nOptions & ~uint32_t{FR_MATCHCASE}) | (flags & FR_MATCHCASE);
  ReportHelper().FindInForm(fromFindDialog, flags, findText.toStdString(), replaceText.toStdString());
}

// --- Commands -------------------------------------------------------------------------------

void CReportView::OnShowImages() {
  if (CFvarTNGDoc* document = Document()) document->ShowImages(&Helper());
}

void CReportView::OnUpdateShowImages(CCmdUI* pCmdUI) { pCmdUI->Enable(NoneOf(DISABLE_IMAGES)); }

void CReportView::OnDuplicate() {
  CFvarTNGDoc* document = Document();
  // EditRecord must succeed with 0 before its edit window is asked to duplicate; if there is no
  // such window, nothing more happens.
  if (!document || document->EditRecord(MOVE_AT, true, true) != 0) return;
  if (CRecordEditWindow* edit = document->EditWindowOfKind(KIND_EDIT)) edit->DuplicateRecord();
}

void CReportView::OnUpdateDuplicate(CCmdUI* pCmdUI) { pCmdUI->Enable(NoneOf(DISABLE_DUPLICATE)); }

void CReportView::OnDelete() {
  CReportViewHelper& helper = ReportHelper();
  // A record number of 0 or less means no current record, and nothing is deleted. OnOmit makes the
  // same call with false as its last argument.
  if (CFvarTNGDoc* document = Document(); document && helper.GetRecno() > 0)
    document->DeleteRecord(&helper, helper.GetRecno(), true);
}

void CReportView::OnUpdateDelete(CCmdUI* pCmdUI) { pCmdUI->Enable(NoneOf(DISABLE_DELETE)); }

void CReportView::OnOmit() {
  CReportViewHelper& helper = ReportHelper();
  if (CFvarTNGDoc* document = Document(); document && helper.GetRecno() > 0)
    document->DeleteRecord(&helper, helper.GetRecno(), false);
}

void CReportView::OnUpdateOmit(CCmdUI* pCmdUI) { pCmdUI->Enable(NoneOf(DISABLE_OMIT)); }

void CReportView::OnCopyRecord() {
  // The current record through the report form.
  const int32_t recno = ReportHelper().GetRecno();
  if (CFvarTNGDoc* document = Document(); document && recno > 0) outputdoc::CopyToClipboard(*document, 3, recno);
}

void CReportView::OnUpdateCopyRecord(CCmdUI* pCmdUI) { pCmdUI->Enable(NoneOf(DISABLE_COPY_RECORD)); }

// One handler serves both directions: the next command searches forward, the previous one
// backward.
void CReportView::OnHighlight(UINT id) { ReportHelper().FindNextHit(id == ID_NEXT_HIGHLIGHT); }

void CReportView::OnUpdateHighlight(CCmdUI* pCmdUI) { pCmdUI->Enable(ReportHelper().CanGoToHighlight()); }

void CReportView::OnSelectWindowForm() {
  constexpr int kReportUse = 6;  // the report form's class of a selection
  if (CFvarTNGDoc* doc = Document()) doc->SelectFormsOfKind(SELDLG_WINDOW_FORM, kReportUse);
}

void CReportView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void CReportView::OnFitWindow() { ReportHelper().FitWindowToReport(); }

void CReportView::OnUpdateFitWindow(CCmdUI* pCmdUI) { pCmdUI->Enable(ReportHelper().CanFitWindowToReport()); }

void CReportView::OnEditCommand(UINT id) {
  CReportViewRecordPane* pane = ReportHelper().CurrentPane();
  if (!pane) return;
  if (id == ID_EDIT_COPY) pane->CmdCopy();
  if (id == ID_EDIT_SELECT_ALL) pane->CmdSelectAll();
}

void CReportView::OnUpdateEditCommand(CCmdUI* pCmdUI) {
  CReportViewRecordPane* pane = ReportHelper().CurrentPane();
  switch (pCmdUI->m_nID) {
    // There may be no current pane, so the pointer is tested before the pane is asked.
    case ID_EDIT_COPY: pCmdUI->Enable(pane && pane->CmdHasSelection()); break;
    case ID_EDIT_SELECT_ALL: pCmdUI->Enable(pane && pane->CmdHasText()); break;
    default: pCmdUI->Enable(false); break;
  }
}

void CReportView::OnPrint(UINT id) {
  // The report prints the whole set.
  CFvarTNGDoc* document = Document();
  if (!document) return;
  // The preview has its own call; of the other commands only ID_PRINT_DIRECT passes true to
  // PrintReport.
  if (id == ID_PRINT_PREVIEW)
    outputdoc::PrintPreview(*document, 0);
  else
    outputdoc::PrintReport(*document, 0, id == ID_PRINT_DIRECT);
}

void CReportView::OnUpdatePrint(CCmdUI* pCmdUI) {
  pCmdUI->Enable(fwHasPrinterSetUp() && NoneOf(DISABLE_PRINT_SET));
}

void CReportView::OnFind() {
  // Until the first search the dialog opens with the direction down and no other search option;
  // later it gets the stored ones. FR_HIDEWHOLEWORD is added in both cases.
  if (CMainFrame* main = fwGetMainFrame())
    main->ShowFindDialog(this, (m_bSearched ? m_nOptions : uint32_t{FR_DOWN}) | FR_HIDEWHOLEWORD);
}

void CReportView::OnRefresh() {
  if (CFvarTNGDoc* document = Document()) document->OnDisplayDisplayReport();
}

void CReportView::OnPageCommand(UINT id) {
  CReportViewHelper& report = ReportHelper();
  // The end of a report still formatting lies past what is formatted.
  if (id == ID_PAGE_END) report.FormatToEnd();
  // The scroll has to follow FormatToEnd, or it would stop at the end of the part formatted so
  // far.
  Helper().ScrollByCommand(id);
  // The record at the report's end or top becomes current, so that the
  // title names the record the page shows; the end stays in view.
  if (id == ID_PAGE_END) report.GoToRecord(MOVE_LAST, false);
  if (id == ID_PAGE_HOME) report.GoToRecord(MOVE_FIRST, false);
}

void CReportView::OnUpdatePageCommand(CCmdUI* pCmdUI) {
  // While formatting goes on, the end command stays enabled even if the view is already at the
  // bottom of what is formatted, since OnPageCommand formats the rest first.
  const bool moreToFormat = pCmdUI->m_nID == ID_PAGE_END && ReportHelper().IsFormatting();
  pCmdUI->Enable(moreToFormat || Helper().CanScrollByCommand(pCmdUI->m_nID));
}

// The second argument is false here, whereas OnDestroy passes true to stop without asking.
void CReportView::OnStopFormatting() { ReportHelper().StopFormatting(false, false); }

void CReportView::OnUpdateStopFormatting(CCmdUI* pCmdUI) {
  // Offered while there is formatting to stop.
  pCmdUI->Enable(ReportHelper().FormattingState() == RPT_FORMATTING);
}

// Takes the same steps as a resize but without PlaceOverlay, for which there is a message of its
// own.
LRESULT CReportView::OnSizeChanged(WPARAM, LPARAM) {
  CReportViewHelper& helper = ReportHelper();
  helper.UpdateScrollSizes(0, 0);
  helper.RebindPanes(false);
  return 0;
}

LRESULT CReportView::OnSetCurrentEntry(WPARAM index, LPARAM) {
  // The index travels as an unsigned WPARAM; the cast brings back a negative one, so -1 sent
  // arrives as -1.
  ReportHelper().MakeCurrent(static_cast<int32_t>(index));
  return 0;
}

LRESULT CReportView::OnPlaceOverlay(WPARAM, LPARAM) {
  ReportHelper().PlaceOverlay();
  return 0;
}
