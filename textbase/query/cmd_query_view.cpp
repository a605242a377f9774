// CCmdQueryView: the command query's window and commands.
#include "textbase/query/cmd_query_view.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/app_options.h"
#include "app/frames/child_frame.h"
#include "app/frames/find_replace_dialog.h"
#include "app/frames/main_frame.h"
#include "app/line_ends.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/query_box.h"
#include "platform/framework/clipboard.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/message_box.h"
#include "platform/framework/win_app.h"
#include "textbase/query/qbe_view.h"
#include "textbase/query/query_text.h"
#include "textbase/textbase_doc.h"

namespace {

// Runs a query typed as free text in a single edit control. The view owns a helper that plugs into
// the shared query machinery: the helper reads the query from the edit and writes loaded queries
// back, while the document supplies state, the index browser and the new-query command. Text put
// in by code goes through SetText, and typed or pasted text through OnTextChanged, both holding it
// to kQueryTextLimit. OnInitialUpdate must attach document and frame to the helper before commands
// can work, and OnDestroy closes the windows that depend on this one.
enum : int {
  IDC_QUERY_TEXT = 1000,
  IDC_NEW_QUERY = 1008,
  IDC_EXECUTE = 1009,
  IDC_BROWSE = 1010,
  IDC_CLOSE = 3070,
  IDC_HELP = 3001,
};
constexpr UINT kContextMenu = 202;
constexpr uint16_t IDS_COMMAND_QUERY_TARGET = 17959;  // "Please Enter Command Query"
// Added on each Find, because DoFindReplace masks the remembered options down to direction, whole
// word and match case.
constexpr uint32_t kFindInEdit = 0x10000;               // the find options of a window with one edit
constexpr uint16_t kDateFormat = 128;

// The helper of the command query: its query is the edit's text.
class CCmdQueryHelper : public CQBEViewHelper {
 public:
  // Only stores the reference: the helper is made in the view's initializer list, when the view is
  // not yet fully constructed and must not be called.
  explicit CCmdQueryHelper(CCmdQueryView& view) : CQBEViewHelper(KIND_COMMAND_QUERY), view_(view) {}

  // An empty edit yields no query at all. Text of blanks only is still returned as it stands; it
  // is HoldsQuery that trims, so three spaces build a query text but leave Execute disabled.
  std::optional<std::string> BuildQueryText() override {
    const QString text = view_.Text();
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
  }
  bool HoldsQuery() const override { return !view_.Text().trimmed().isEmpty(); }
  void NewQuery() override { view_.SetText(QString()); }
  // Line ends are normalized before the text enters the edit; when fwNormalizeLineEnds returns
  // nothing, the text is used as given.
  int LoadQueryIntoBoxes(const std::string& text) override {
    const std::optional<std::string> normal = fwNormalizeLineEnds(text);
    view_.SetText(QString::fromStdString(normal ? *normal : text));
    return 0;
  }

 private:
  CCmdQueryView& view_;
};

CFvarTNGDoc* DocumentOf(const CView* view) { return dynamic_cast<CFvarTNGDoc*>(view->GetDocument()); }

}  // namespace

BEGIN_MESSAGE_MAP(CCmdQueryView, CFormView)
  ON_WM_DESTROY()
  ON_COMMAND(ID_EXECUTE_QUERY, &CCmdQueryView::OnExecute)
  ON_UPDATE_COMMAND_UI(ID_EXECUTE_QUERY, &CCmdQueryView::OnUpdateExecute)
  ON_BN_CLICKED(IDC_EXECUTE, &CCmdQueryView::OnExecute)
  ON_COMMAND(ID_NEW_QUERY, &CCmdQueryView::OnNewQuery)
  ON_UPDATE_COMMAND_UI(ID_NEW_QUERY, &CCmdQueryView::OnUpdateNewQuery)
  ON_BN_CLICKED(IDC_NEW_QUERY, &CCmdQueryView::OnNewQuery)
  ON_COMMAND(ID_INSERT_DATE, &CCmdQueryView::OnInsertDate)
  ON_UPDATE_COMMAND_UI(ID_INSERT_DATE, &CCmdQueryView::OnUpdateInsertDate)
  ON_COMMAND(ID_BROWSE_CHOICES, &CCmdQueryView::OnBrowseChoices)
  ON_UPDATE_COMMAND_UI(ID_BROWSE_CHOICES, &CCmdQueryView::OnUpdateBrowseChoices)
  ON_BN_CLICKED(IDC_BROWSE, &CCmdQueryView::OnBrowseChoices)
  ON_COMMAND(ID_FIND, &CCmdQueryView::OnFind)
  ON_UPDATE_COMMAND_UI(ID_FIND, &CCmdQueryView::OnUpdateFind)
  ON_COMMAND(ID_REPLACE, &CCmdQueryView::OnReplace)
  ON_UPDATE_COMMAND_UI(ID_REPLACE, &CCmdQueryView::OnUpdateFind)
  ON_COMMAND_RANGE(ID_EDIT_COPY, ID_EDIT_SELECT_ALL, &CCmdQueryView::OnEditCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_COPY, ID_EDIT_SELECT_ALL, &CCmdQueryView::OnUpdateEditCommand)
  ON_COMMAND(ID_FIT_WINDOW, &CCmdQueryView::OnFitWindow)
  ON_UPDATE_COMMAND_UI(ID_FIT_WINDOW, &CCmdQueryView::OnUpdateFitWindow)
  ON_BN_CLICKED(IDC_CLOSE, &CCmdQueryView::OnCloseWindow)
  ON_BN_CLICKED(IDC_HELP, &CCmdQueryView::OnHelpButton)
  ON_EN_CHANGE(IDC_QUERY_TEXT, &CCmdQueryView::OnTextChanged)
  ON_MESSAGE(WM_FV_RELOADQUERY, &CCmdQueryView::OnReloadQuery)
END_MESSAGE_MAP()

CCmdQueryView::CCmdQueryView() : CFormView(136), m_helper(std::make_unique<CCmdQueryHelper>(*this)) {}

CCmdQueryView::~CCmdQueryView() = default;

// Null when the dialog item is absent or is not a plain text edit, so each caller tests the result
// before using it.
QPlainTextEdit* CCmdQueryView::Edit() const {
  CWnd* item = GetDlgItem(IDC_QUERY_TEXT);
  return item ? qobject_cast<QPlainTextEdit*>(item->GetWidget()) : nullptr;
}

QString CCmdQueryView::Text() const {
  const QPlainTextEdit* edit = Edit();
  return edit ? frmPlainText(*edit->document()) : QString();
}

// Cuts text beyond the limit without a beep. setPlainText replaces the whole document, which also
// drops the undo history and puts the caret at the start.
void CCmdQueryView::SetText(const QString& text) {
  if (QPlainTextEdit* edit = Edit()) edit->setPlainText(text.left(kQueryTextLimit));
}

void CCmdQueryView::OnInitialUpdate() {
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  if (frame) {
    if (const WindowKindRow* row = fwFindWindowKind(KIND_COMMAND_QUERY)) {
      frame->SetMenuId(row->menuBar);
      frame->SetStatusMode(row->statusLayout);
      frame->SetHelpId(row->helpTopic);
    }
    // Forgets any earlier search, so the first Find or Replace starts from FR_DOWN rather than
    // from old options.
    m_bSearched = 0;
    m_nOptions = 0;
    m_bFindOnly = 0;
    frame->SetFindReplaceHandler(this);
  }
  // The helper's DbCtx and query commands depend on this link. The frame may be null, in which
  // case the view still works but no menu, status layout or size is set.
  m_helper->SetDocument(dynamic_cast<CFormDocument*>(GetDocument()));
  m_helper->AttachView(this, frame);
  m_helper->m_contextMenuId = kContextMenu;
  CFormView::OnInitialUpdate();
  if (frame) frame->FitToContent(GetTemplateSize().width(), GetTemplateSize().height());
}

// The index browser was opened with a pointer to m_helper, which dies with this view, so it has to
// be closed while the helper still exists.
void CCmdQueryView::OnDestroy() {
  if (CFvarTNGDoc* document = DocumentOf(this)) {
    document->CloseIndexBrowser(m_helper.get());
    document->CloseWindowOfKind(KIND_QUERY_THESAURUS);
  }
}

// The helper hears of both activation and deactivation, but the focus is taken only on activation;
// taking it on the way out would pull the user back here.
void CCmdQueryView::OnActivate(bool activating) {
  m_helper->OnActivate(activating);
  if (activating) FocusCurrentBox();
}

// Returns 1 when the edit took the focus and 0 when there is no edit.
int CCmdQueryView::FocusCurrentBox() {
  QPlainTextEdit* edit = Edit();
  if (!edit) return 0;
  edit->setFocus(Qt::OtherFocusReason);
  return 1;
}

bool CCmdQueryView::IsOverwriteModeActive() const {
  const QPlainTextEdit* edit = Edit();
  return edit && edit->overwriteMode();
}

// --- Commands ---------------------------------------------------------------------------

void CCmdQueryView::OnExecute() {
  m_helper->ExecuteQuery();
  // The text takes the focus back only while this window is still the
  // active one (nothing was found, the query failed): the focus in it would
  // bring it back over the window that shows the records found.
  CMainFrame* main = fwGetMainFrame();
  // Without a main frame there is no active window to compare with, so the text simply takes the
  // focus.
  if (!main || main->MDIGetActive() == GetParentFrame()) FocusCurrentBox();
}

void CCmdQueryView::OnUpdateExecute(CCmdUI* pCmdUI) {
  const CFvarTNGDoc* document = DocumentOf(this);
  // Three conditions must hold: a document, searching not disabled, and text other than white
  // space.
  pCmdUI->Enable(document && !document->TestState(STATE_SEARCH_DISABLED) && m_helper->HoldsQuery());
}

void CCmdQueryView::OnNewQuery() {
  // The reset is asked of the document instead of clearing the edit here; the helper's NewQuery is
  // what empties the text.
  if (CFvarTNGDoc* document = DocumentOf(this)) document->OnNewQuery();
  FocusCurrentBox();
}

void CCmdQueryView::OnUpdateNewQuery(CCmdUI* pCmdUI) {
  const CFvarTNGDoc* document = DocumentOf(this);
  pCmdUI->Enable(document && document->CanStartNewQuery());
}

// Inserts the current date at the caret or over the selection, and does nothing when formatting
// fails.
void CCmdQueryView::OnInsertDate() {
  QPlainTextEdit* edit = Edit();
  std::string date;
  if (!edit || !g_engineCtx || intlFormatCurrentDate(*g_engineCtx, date, kDateFormat) != ST_OK) return;
  const QString text = QString::fromStdString(date).left(40);
  const QTextCursor cursor = edit->textCursor();
  // The selected characters are subtracted because the insertion replaces them: 100 characters
  // with 10 selected and a date of 8 make 98. A date that doesn't fit is refused whole; otherwise
  // OnTextChanged would cut the end off the query.
  if (Text().size() - (cursor.selectionEnd() - cursor.selectionStart()) + text.size() > kQueryTextLimit) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  edit->insertPlainText(text);
}

void CCmdQueryView::OnUpdateInsertDate(CCmdUI* pCmdUI) {
  const CFvarTNGDoc* document = DocumentOf(this);
  pCmdUI->Enable(document && !document->TestState(STATE_SEARCH_DISABLED | STATE_MOVED_IN_WINDOW));
}

void CCmdQueryView::OnBrowseChoices() {
  if (CFvarTNGDoc* document = DocumentOf(this)) document->ShowIndexBrowser(m_helper.get(), this);
}

void CCmdQueryView::OnUpdateBrowseChoices(CCmdUI* pCmdUI) {
  const CFvarTNGDoc* document = DocumentOf(this);
  pCmdUI->Enable(document && document->TestState(COND_TEXTBASE_OPEN));
}

// Opens with the options of the last search once m_bSearched is set, and with a downward search
// before that.
void CCmdQueryView::OnFind() {
  if (CMainFrame* main = fwGetMainFrame())
    main->ShowFindDialog(this, (m_bSearched ? m_nOptions : FR_DOWN) | kFindInEdit);
}

void CCmdQueryView::OnReplace() {
  if (CMainFrame* main = fwGetMainFrame()) main->ShowReplaceDialog(this, m_bSearched ? m_nOptions : FR_DOWN);
}

void CCmdQueryView::OnUpdateFind(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void CCmdQueryView::OnEditCommand(UINT id) {
  QPlainTextEdit* edit = Edit();
  if (!edit) return;
  switch (id) {
    case ID_EDIT_COPY: edit->copy(); break;
    case ID_EDIT_CUT: edit->cut(); break;
    case ID_EDIT_PASTE: edit->paste(); break;
    case ID_EDIT_SELECT_ALL: edit->selectAll(); break;
    // The message map passes a whole id range, so ids in it that are not handled here leave
    // without scrolling the edit.
    default: return;
  }
  edit->ensureCursorVisible();
}

// Copy and Cut need a selection, Select All needs some text, and Paste depends on the clipboard
// alone, so it is available in an empty edit.
void CCmdQueryView::OnUpdateEditCommand(CCmdUI* pCmdUI) {
  const QPlainTextEdit* edit = Edit();
  const bool text = edit && !edit->document()->isEmpty();
  const bool selection = edit && edit->textCursor().hasSelection();
  bool enable = false;
  switch (pCmdUI->m_nID) {
    case ID_EDIT_COPY:
    case ID_EDIT_CUT: enable = text && selection; break;
    case ID_EDIT_PASTE: enable = edit && platform::clipboard::hasText(); break;
    case ID_EDIT_SELECT_ALL: enable = text; break;
    default: break;
  }
  pCmdUI->Enable(enable);
}

void CCmdQueryView::OnFitWindow() {
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame()))
    frame->FitToContent(GetTemplateSize().width(), GetTemplateSize().height());
}

void CCmdQueryView::OnUpdateFitWindow(CCmdUI* pCmdUI) {
  const auto* frame = dynamic_cast<const CChildFrame*>(GetParentFrame());
  pCmdUI->Enable(frame && frame->CanFitToContent(GetTemplateSize().width(), GetTemplateSize().height()));
}

void CCmdQueryView::OnCloseWindow() {
  // Destroys the frame, not just the view; the view goes with it and OnDestroy does the cleanup.
  if (CFrameWnd* frame = GetParentFrame()) frame->DestroyWindow();
}

void CCmdQueryView::OnHelpButton() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(4461);
}

void CCmdQueryView::OnTextChanged() {
  // Text past the limit (typed or pasted) is cut back, the caret kept.
  QPlainTextEdit* edit = Edit();
  // characterCount includes the document's final paragraph separator, hence the minus one: an
  // empty edit counts 1 and holds 0 characters. m_trimming stops the removal below, itself a text
  // change, from entering this method again.
  if (!edit || m_trimming || edit->document()->characterCount() - 1 <= kQueryTextLimit) return;
  m_trimming = true;
  QTextCursor cursor = edit->textCursor();
  // The caret is taken before the cut. A caret at 10 stays at 10, and one three characters past
  // the limit lands on the limit, a position that still exists afterwards.
  const int position = std::min(cursor.position(), kQueryTextLimit);
  QTextCursor cut(edit->document());
  // Anchors at the limit and extends to the end, so exactly the surplus is selected and removed.
  cut.setPosition(kQueryTextLimit);
  cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cut.removeSelectedText();
  cursor.setPosition(position);
  edit->setTextCursor(cursor);
  MessageBeep(MB_ICONEXCLAMATION);
  m_trimming = false;
}

// Handles WM_FV_RELOADQUERY by loading the query through the helper, which reaches the edit by way
// of LoadQueryIntoBoxes.
LRESULT CCmdQueryView::OnReloadQuery(WPARAM, LPARAM) {
  m_helper->LoadQuery(LOADQUERY_OTHER_WINDOW);
  return 0;
}

// --- The browse target -------------------------------------------------------------------

std::optional<std::string> CCmdQueryView::GetTargetName() const {
  std::string name;
  if (g_engineCtx) wuLoadString(*g_engineCtx, name, IDS_COMMAND_QUERY_TARGET);
  return name;
}

// Offers the fields a query can be browsed on, with the field number as item data. Returns 0 with
// the combo empty when there is no textbase or its fields can't be read, and 1 otherwise, even if
// no field passes the filter.
int CCmdQueryView::FillFieldList(QComboBox& combo) const {
  combo.clear();
  CDBCtx* dbctx = m_helper->DbCtx();
  std::vector<FLDINFO> fields;
  if (!dbctx || dbGetFieldInfo(*dbctx, FIELDINFO_VISIBLE, fields) != ST_OK) return 0;
  // Keeps a field that has a term index, a word index or both, and drops those with neither.
  std::erase_if(fields, [](const FLDINFO& f) { return !(f.info & (FI_TERM | FI_WORD)); });
  const CTrlAppOptions* prefs = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  if (prefs && prefs->SortFieldLists && dbctx->Ctx()) {
    const CTX& ctx = *dbctx->Ctx();
    // Names are compared folded, so case differences don't split the order; the stable sort leaves
    // names that fold alike in their original field order.
    std::stable_sort(fields.begin(), fields.end(),
                     [&ctx](const FLDINFO& a, const FLDINFO& b) { return intlFold(ctx, a.name) < intlFold(ctx, b.name); });
  }
  for (const FLDINFO& field : fields) combo.addItem(QString::fromStdString(field.name), field.fno);
  if (combo.count() > 0) combo.setCurrentIndex(0);
  return 1;
}

// Works on a copy of the query, so a term that would pass the limit returns 0 with the edit
// unchanged. The check must precede SetText, which would cut the query short silently.
int CCmdQueryView::PasteQueryTerm(const std::string& term, bool equals, bool& first, uint16_t field,
                                  uint16_t linkField) {
  CDBCtx* dbctx = m_helper->DbCtx();
  if (!dbctx) return 0;
  std::string query = Text().toStdString();
  docPasteQueryTerm(*dbctx, query, term, equals, first, field, linkField);
  // The length is measured as a QString, the unit the limit uses elsewhere, not in UTF-8 bytes:
  // "é" is two bytes in the std::string but counts as one here.
  if (QString::fromStdString(query).size() > kQueryTextLimit) return 0;
  SetText(QString::fromStdString(query));
  // Replacing the text left the caret at the start; moving it to the end lets typing go on after
  // the pasted term.
  if (QPlainTextEdit* edit = Edit()) edit->moveCursor(QTextCursor::End);
  return 1;
}

// --- Find and Replace ------------------------------------------------------------------------

void CCmdQueryView::DoFindReplace(bool, uint32_t flags, const QString& findText, const QString& replaceText) {
  QPlainTextEdit* edit = Edit();
  // Direction and options are stored before the early return, so they are remembered even when the
  // search text is empty.
  SetSearchDirection((flags & FR_DOWN) != 0);
  // The action flags are masked out, so a later dialog doesn't inherit FR_REPLACE or FR_REPLACEALL
  // from this call.
  m_nOptions = flags & (FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE);
  if (!edit || findText.isEmpty()) return;
  // The one edit control of the window, searched as every text window's.
  if (flags & FR_REPLACEALL)
    ReplaceAllInEditControl(edit, flags, findText, replaceText);
  else if (flags & FR_REPLACE)
    ReplaceInEditControl(edit, flags, findText, replaceText);
  else
    FindInEditControl(edit, flags, findText);
}
