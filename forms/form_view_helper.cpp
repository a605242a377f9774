// CFormWindowViewHelper: the window and its form context, the record
// display road, navigation in the current set, the record caption, focus
// and tab order, the box factory and the frame.
#include "forms/form_view_helper.h"
#include "engine/links.h"

#include <QAbstractScrollArea>
#include <QObject>
#include <QScrollBar>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/messages.h"
#include "app/textbase_doc_base.h"
#include "engine/calc.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/strings.h"
#include "forms/boxes/display_box.h"
#include "forms/boxes/literal_text_box.h"
#include "forms/boxes/picture_box.h"
#include "forms/boxes/script_button_box.h"
#include "forms/boxes/script_io_box.h"
#include "forms/form_document.h"
#include "forms/form_obj_ctx.h"
#include "forms/form_units.h"
#include "platform/framework/scroll_view.h"

namespace {

// Ids of message texts. The deleted-record one goes into the error descriptor, the first/last pair
// into a message box, the others into the window caption.
constexpr uint16_t IDS_RECORD_DELETED = 17225;
constexpr uint16_t IDS_AT_FIRST = 17240;
constexpr uint16_t IDS_AT_LAST = 17241;
constexpr uint16_t IDS_NEW_RECORD = 17521;
constexpr uint16_t IDS_EXISTING_RECORD = 17522;
// Takes three values in this order: the one-based position, the size of the set and the status
// text. IDS_EXISTING_RECORD takes the status alone.
constexpr uint16_t IDS_RECORD_OF = 17523;
constexpr uint16_t IDS_RECORD_DELETED_MARK = 17530;
constexpr uint16_t IDS_NEW_VERSION = 17528;  // "(new version)"
constexpr uint16_t IDS_OLD_VERSION = 17529;  // "(old version)"

constexpr uint32_t kBoxCurrent = BOXS_FOCUS_PENDING;  // the box newly made current

// The engine context addressing a secondary record's textbase while it
// lives (a linked-record edit window's loads); none given: no switch.
class LinkSwitch {
 public:
  // A context without a secondary header is treated like no context at all, so neither the
  // constructor nor the destructor touches the engine then.
  explicit LinkSwitch(CDBCtx* dbctx) : m_dbctx(dbctx && dbctx->SecondaryHeader() ? dbctx : nullptr) {
    if (m_dbctx) {
      // The earlier setting is kept rather than assumed false, so that a switch made inside
      // another one leaves the outer one in force when it ends.
      m_was = m_dbctx->SecondaryActive();
      m_dbctx->SetSecondaryActive(true);
    }
  }
  ~LinkSwitch() {
    if (m_dbctx) m_dbctx->SetSecondaryActive(m_was);
  }
  // A copy would put the old setting back a second time, possibly while the first switch is still
  // needed.
  LinkSwitch(const LinkSwitch&) = delete;
  LinkSwitch& operator=(const LinkSwitch&) = delete;

 private:
  CDBCtx* m_dbctx;
  bool m_was = false;
};

// Hidden and unfocusable boxes are out in either case; includeSkipped only overrides bit 0x01 of
// m_tabSkip, the mark AssignTabOrder sets from SkipsByTab.
bool IsTabEligible(const CBox* box, bool includeSkipped) {
  return !(box->m_state & (BOXS_HIDDEN | BOXS_NOT_FOCUSABLE)) && (includeSkipped || !(box->m_tabSkip & 0x01));
}

}  // namespace

CFormWindowViewHelper::CFormWindowViewHelper(uint32_t windowKind)
    : m_backgroundColor(kWindowColor),
      m_defaultsKind(windowKind),
      m_windowKind(windowKind),
      m_screen(std::make_unique<CScreenDC>()),
      m_context(std::make_unique<CFormObjCtx>(this)),
      m_lifeToken(std::make_unique<QObject>()) {
  m_reference.Clear();
  // Null makes SetDocument take the application's current document, which gives m_dbctx and m_ctx
  // their first values.
  SetDocument(nullptr);
  if (g_engineCtx) m_boxFont = g_engineCtx->boxFont;
}

CFormWindowViewHelper::~CFormWindowViewHelper() {
  // The token goes first: Qt drops connections that use it as their context object, so none of
  // them can run while the form objects below are taken down.
  m_lifeToken.reset();
  m_currentBox = nullptr;
  m_context.reset();
  // The helper owns the retired contexts through raw pointers. Here they are deleted without
  // asking CanStop, since no later idle call could do it; the next link is read before its node
  // goes.
  while (m_retired) {
    CFormObjCtx* next = m_retired->nextRetired;
    delete m_retired;
    m_retired = next;
  }
}

// --- The window ------------------------------------------------------------------

void CFormWindowViewHelper::SetDocument(CFormDocument* document) {
  if (!document) {
    // The cast gives null when the current document is of another type, and the helper then works
    // without a document.
    if (CFvarTNGApp* app = fwGetApp()) document = dynamic_cast<CFormDocument*>(app->GetCurrentDocument());
  }
  m_document = document;
  m_dbctx = document ? document->GetDBCtx() : nullptr;
  // Falls back on the global engine context, which may be null as well; that is why the
  // text-loading methods test m_ctx first.
  m_ctx = m_dbctx && m_dbctx->Ctx() ? m_dbctx->Ctx() : g_engineCtx;
}

void CFormWindowViewHelper::AttachView(CScrollView* view, CChildFrame* frame) {
  m_view = view;
  m_frame = frame;
}

void CFormWindowViewHelper::SetScreenDevice(std::unique_ptr<CFormDevice> device) {
  // A null device leaves the present one in place, so m_screen keeps the device the constructor
  // made until a real one replaces it.
  if (device) m_screen = std::move(device);
}

// --- The form --------------------------------------------------------------------

void CFormWindowViewHelper::ApplyFormFields(const FORMFIELDS& form) {
  // Layout values live in the helper itself; fonts, page setup, script and HTML parts go to the
  // form context. CollectFormFields reads the same fields back, so a field added here has to be
  // added there too or it is lost on the way out.
  m_layoutKind = form.layoutKind;
  m_horizontalUnits = form.horizontalUnits;
  m_verticalUnits = form.verticalUnits;
  m_formOptions = form.options;
  m_recordSpacing = form.recordSpacing;
  m_horizontalGrid = form.horizontalGrid;
  m_verticalGrid = form.verticalGrid;
  m_menuReference = form.menuReference;
  m_sort = form.sort;
  m_backgroundColor = form.backgroundColor;
  CFormObjCtx& ctx = *m_context;
  ctx.includeTexts = form.includeTexts;
  ctx.includeNumbers = form.includeNumbers;
  // Without this the fonts of the form applied before would stay in front of the new ones and
  // shift their indexes.
  ctx.fonts.Clear();
  for (const LOGFONT& font : form.fonts) ctx.fonts.Append(font);
  ctx.pageSetup = form.pageSetup;
  ctx.htmlOptions = form.htmlOptions;
  ctx.webSettings = form.webSettings;
  ctx.scriptText = form.script;
  ctx.scriptLanguage = form.scriptLanguage;
  ctx.headText = form.headText;
}

FORMFIELDS CFormWindowViewHelper::CollectFormFields() const {
  FORMFIELDS form;
  form.layoutKind = m_layoutKind;
  form.horizontalUnits = m_horizontalUnits;
  form.verticalUnits = m_verticalUnits;
  form.options = m_formOptions;
  form.recordSpacing = m_recordSpacing;
  form.horizontalGrid = m_horizontalGrid;
  form.verticalGrid = m_verticalGrid;
  form.menuReference = m_menuReference;
  form.sort = m_sort;
  form.backgroundColor = m_backgroundColor;
  const CFormObjCtx& ctx = *m_context;
  form.includeTexts = ctx.includeTexts;
  form.includeNumbers = ctx.includeNumbers;
  // Only the font description leaves the table; whatever else an entry holds belongs to the
  // running form.
  for (uint16_t i = 0; i < ctx.fonts.Count(); ++i) form.fonts.push_back(ctx.fonts.Entry(i)->description);
  form.pageSetup = ctx.pageSetup;
  form.htmlOptions = ctx.htmlOptions;
  form.webSettings = ctx.webSettings;
  form.script = ctx.scriptText;
  form.scriptLanguage = ctx.scriptLanguage;
  form.headText = ctx.headText;
  return form;
}

std::string CFormWindowViewHelper::MenuScreenTitle() const {
  TBOBJINFO reference;
  // m_menuReference holds a packed object reference, and the title is the name inside it.
  reference.Unpack(m_menuReference);
  return reference.name;
}

void CFormWindowViewHelper::SetMenuScreenTitle(const std::string& title) {
  TBOBJINFO reference;
  reference.Unpack(m_menuReference);
  // Packing the untouched reference gives the baseline for the comparison below. Where both
  // packings agree, the stored byte stays as it is, even if unpacking and packing again would not
  // reproduce it.
  const std::vector<uint8_t> before = reference.Pack();
  reference.name = TBOBJINFO::FitName(title);
  const std::vector<uint8_t> after = reference.Pack();
  // Only the bytes the new name changes are written over.
  for (size_t i = 0; i < m_menuReference.size() && i < after.size(); ++i)
    if (before[i] != after[i]) m_menuReference[i] = after[i];
}

void CFormWindowViewHelper::SetScriptText(const std::string& text) { m_context->scriptText = text; }

void CFormWindowViewHelper::CloseForm() {
  // Record changes are dropped first, while the boxes that belong to the context still exist.
  ResetForm();
  RetireFormContext(false);
}

void CFormWindowViewHelper::ResetForm() {
  DiscardRecordChanges();
  m_currentBox = nullptr;
}

// Two cases: a context that can stop is deleted or emptied at once, and one that cannot is put on
// the retired list. With destroy set the helper has no form context afterwards, so methods that
// read m_context must not be called any more.
void CFormWindowViewHelper::RetireFormContext(bool destroy) {
  if (!m_context) return;
  // The current box belongs to the context given up here; the pointer would dangle if it were
  // kept.
  m_currentBox = nullptr;
  if (m_context->CanStop()) {
    if (destroy)
      m_context.reset();
    else
      m_context->Clear();
    return;
  }
  // The script still runs one of its procedures: it keeps its objects, and
  // the context is deleted at idle once the script can stop.
  CFormObjCtx* retired = m_context.release();
  // Pushed on at the head of a singly linked list, from which OnIdle or the destructor removes it.
  retired->nextRetired = m_retired;
  m_retired = retired;
  // The window stays in use, so it gets a fresh, empty context in place of the one the script
  // still holds.
  if (!destroy) m_context = std::make_unique<CFormObjCtx>(this);
}

size_t CFormWindowViewHelper::RetiredCount() const {
  size_t count = 0;
  for (const CFormObjCtx* c = m_retired; c; c = c->nextRetired) ++count;
  return count;
}

int CFormWindowViewHelper::OnIdle() {
  // One retired context whose script can stop now is deleted.
  for (CFormObjCtx** link = &m_retired; *link; link = &(*link)->nextRetired) {
    // link points at the pointer that leads to the context, so the head and a middle entry are
    // unlinked alike. With A, B and C retired and only B able to stop, A's next pointer is set to
    // C and B is deleted.
    if (!(*link)->CanStop()) continue;
    CFormObjCtx* done = *link;
    *link = done->nextRetired;
    delete done;
    // Leaving here is also needed because link was just moved on to the next entry; further ones
    // wait for the next idle call.
    break;
  }
  return 0;
}

void CFormWindowViewHelper::FreeBoxList(uint8_t code) {
  CBoxList* list = GetBoxList(code);
  if (!list) return;
  // The list owns its boxes, so the current-box pointer and the tab order entries that point into
  // it are dropped before Free destroys them.
  if (m_currentBox) {
    for (const auto& box : list->Boxes())
      if (box.get() == m_currentBox) m_currentBox = nullptr;
  }
  auto& tabs = m_context->tabOrder;
  tabs.erase(std::remove_if(tabs.begin(), tabs.end(),
                            [&](CBox* b) { return std::any_of(list->Boxes().begin(), list->Boxes().end(),
                                                              [&](const auto& own) { return own.get() == b; }); }),
             tabs.end());
  list->Free();
}

void CFormWindowViewHelper::DetachAllValues() {
  for (CBoxList* list : {GetBoxList(BOXLIST_RECORD), GetBoxList(BOXLIST_MARGIN)})
    for (const auto& box : list->Boxes()) box->DetachValue();
  BuildTabOrder();
}

void CFormWindowViewHelper::NotifyAllBoxes(int code) {
  for (CBoxList* list : {GetBoxList(BOXLIST_RECORD), GetBoxList(BOXLIST_MARGIN)})
    for (const auto& box : list->Boxes()) box->ApplyFormChange(code);
  Relayout(0);
}

void CFormWindowViewHelper::SetItemFont(CBox& box, FBOXITEM& item, uint16_t font, COLORREF color) {
  // Worked out before the item changes, because it compares the box with the item's old font and
  // color. Only a box that followed its item takes the new font; one with a font use of its own
  // keeps it.
  const bool followed = box.m_fontUse != kNoFontUse && box.m_fontUse == FindFontUse(item.font, item.color, WindowColor());
  item.font = font;
  item.color = color;
  if (followed) box.m_fontUse = AddFontUse(font, color, WindowColor());
}

// --- Root behaviour ----------------------------------------------------------------

void CFormWindowViewHelper::ResetExtent() {
  // Only the far edges are reset; left and top keep their values.
  m_extent.right = 0;
  m_extent.bottom = 0;
}

// A different flag from HELPER_BUSY, which LoadRecord raises and lowers around filling the boxes.
void CFormWindowViewHelper::SetBusyFlag(bool busy) { SetHelperFlag(HELPER_BUSY_MARK, busy); }

void CFormWindowViewHelper::SetHelperFlag(uint16_t flag, bool on) {
  if (on)
    m_helperFlags |= flag;
  else
    m_helperFlags &= static_cast<uint16_t>(~flag);
}

void CFormWindowViewHelper::ShowView(bool show) {
  // Without a frame the choice is still recorded in m_displayOptions below.
  if (m_frame) m_frame->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (show)
    m_displayOptions &= static_cast<uint16_t>(~DISP_FRAME_HIDDEN);
  else
    m_displayOptions |= DISP_FRAME_HIDDEN;
}

COLORREF CFormWindowViewHelper::WindowColor() const { return kWindowColor; }

const FORMDEFAULTS* frmFormDefaults() {
  // Null while the engine or its options are not set up, so callers have to test the result.
  return g_engineCtx && g_engineCtx->appOptions ? &g_engineCtx->appOptions->formDefaults : nullptr;
}

bool frmDefaultBackground(COLORREF& color) {
  const FORMDEFAULTS* defaults = frmFormDefaults();
  // An ApplyBkgOpt of 2 switches the default background off even when its flag is set. On false
  // the caller's color is left untouched, which GetBackgroundColor relies on.
  if (!defaults || !(defaults->FormFlags & FORMO_BACKGROUND) || defaults->ApplyBkgOpt == 2) return false;
  color = defaults->FormBkgColor;
  return true;
}

const FORMDEFAULTS* CFormWindowViewHelper::FormDefaults() const { return frmFormDefaults(); }

int CFormWindowViewHelper::GetBackgroundColor(COLORREF& color, int options) const {
  // The color is valid whatever is returned: the form's own background comes first, then the
  // default one, then the window color.
  color = WindowColor();
  if (m_formOptions & FORMO_BACKGROUND)
    color = m_backgroundColor;
  else if (!frmDefaultBackground(color))
    return 0;
  // A background equal to the window color counts as none, so 0 is returned unless bit 0x02 of
  // options asks for it to be reported. With neither a form nor a default background the method
  // has already returned 0, whatever the options.
  return color != WindowColor() || (options & 0x02) ? 1 : 0;
}

void CFormWindowViewHelper::ShowContextMenu(int x, int y) {
  if (m_frame && m_contextMenuId) m_frame->TrackContextMenu(m_view, x, y, m_contextMenuId);
}

QSize CFormWindowViewHelper::FormFrameContent() const {
  int32_t width = m_extent.right;
  // A label form that already has a width is not treated as a designer window: it gets the 100
  // pixel minimum below instead of the default box width.
  const bool designer = (m_windowKind == KIND_FORM_DESIGNER && !(m_layoutKind == LAYOUT_LABELS && width > 0)) ||
                        m_windowKind == KIND_MENU_DESIGNER || m_windowKind == KIND_QUERY_DESIGNER;
  const FORMDEFAULTS* defaults = FormDefaults();
  if (designer && defaults) {
    // A copy, because both calls convert the value in place, first to the form's units and then to
    // pixels. Each returns 0 on success; if either fails, the width stays that of the extent.
    int32_t boxWidth = defaults->BoxWidth;
    if (frmConvertUnits(boxWidth, defaults->XUnits, m_horizontalUnits) == 0 && UnitsToPixelsX(boxWidth) == 0)
      width = std::max(width, boxWidth);
  } else if (!designer) {
    width = std::max<int32_t>(width, 100);
  }
  // Stays -1 for the kinds listed first when there is no frame to ask.
  int32_t height = -1;
  switch (m_windowKind) {
    case KIND_DISPLAY: case KIND_EDIT: case KIND_REPORT: case KIND_EDIT_SECONDARY:
    case KIND_MENU_DESIGNER: case KIND_FORM_DESIGNER: case KIND_QUERY_DESIGNER:
      // The frame keeps its own height (FitToContent takes no height as the
      // room's full height).
      if (m_frame) height = m_frame->GetContentHeight();
      break;
    default:
      // At least 50 pixels plus half a line: an extent of 30 with a line height of 16 gives 50 + 8
      // = 58.
      height = std::max<int32_t>(m_extent.bottom, 50) + m_lineHeight / 2;
  }
  // One character width is added on each side: a non-designer extent of 80 with a character width
  // of 8 gives 100 + 16 = 116.
  return QSize(width + 2 * m_charWidth, height);
}

void CFormWindowViewHelper::ComputeFormExtent() {
  if (!m_frame) return;
  const QSize content = FormFrameContent();
  m_frame->FitToContent(content.width(), content.height());
}

bool CFormWindowViewHelper::CanFitFrameToForm() const {
  if (!m_frame) return false;
  // The same size ComputeFormExtent uses, so the answer matches what the fitting would ask of the
  // frame.
  const QSize content = FormFrameContent();
  return m_frame->CanFitToContent(content.width(), content.height());
}

void CFormWindowViewHelper::OnRecordActivated() {
  if (m_document) m_document->SynchronizeWindows(this, GetRecno(), GetSetPosition());
}

void CFormWindowViewHelper::OnObjectOpened(const TBOBJINFO& reference) {
  // A linked-record edit window is not among these, although IsRecordWindow counts it as a record
  // window.
  const bool takesForm = m_windowKind == KIND_DISPLAY || m_windowKind == KIND_EDIT || m_windowKind == KIND_REPORT ||
                         m_windowKind == KIND_PRINTING;
  if (takesForm && m_document) m_document->ApplySelectedForm(m_windowKind, reference);
}

void CFormWindowViewHelper::PublishBrowseTarget(CBox*) {
  // The box is not used here: whichever box is named, both browsers are closed.
  if (!m_document) return;
  m_document->CloseIndexBrowser(nullptr);
  m_document->CloseChoicesBrowser(nullptr);
}

void CFormWindowViewHelper::PublishEditTarget(CBox*) {
  // Whatever window it serves, through its Close command (which asks about
  // unsaved changes).
  if (m_document) m_document->CloseRichTextEditor(nullptr, true, false);
}

QWidget* CFormWindowViewHelper::BoxWindowParent() const { return m_view ? m_view->GetContentWidget() : nullptr; }

void CFormWindowViewHelper::Invalidate(bool updateNow) {
  QWidget* content = m_view ? m_view->GetContentWidget() : nullptr;
  if (!content) return;
  // repaint() paints before it returns, while update() only queues a paint event, and Qt merges
  // several of those into one.
  if (updateNow)
    content->repaint();
  else
    content->update();
}

CBox* CFormWindowViewHelper::GetFirstBox() const {
  const CBoxList* list = m_context->List(BOXLIST_RECORD);
  return list->Empty() ? nullptr : list->At(0);
}

// Passes over boxes with an empty m_name, so it can give another box than GetFirstBox, or none
// where that one finds a box.
CBox* CFormWindowViewHelper::GetFirstRecordBox() const {
  for (const auto& box : m_context->recordBoxes.Boxes())
    if (!box->m_name.empty()) return box.get();
  return nullptr;
}

void CFormWindowViewHelper::OnActivate(bool activating) {
  if (!activating) return;
  // These states are kept in the engine context and not in this window, so activation clears them
  // for whoever else reads that context.
  SetState(STATE_NEW_RECORD, false);
  SetState(STATE_NEW_RECORD_FORM, false);
}

uint32_t CFormWindowViewHelper::TestState(uint32_t code) const { return m_dbctx ? m_dbctx->TestState(code) : 0; }

void CFormWindowViewHelper::SetState(uint32_t code, bool on) {
  // Without an engine context the change is dropped, and TestState answers 0.
  if (m_dbctx) m_dbctx->SetState(code, on);
}

bool CFormWindowViewHelper::IsRecordWindow() const {
  return m_windowKind == KIND_DISPLAY || m_windowKind == KIND_EDIT || m_windowKind == KIND_EDIT_SECONDARY;
}

// --- Record caption ----------------------------------------------------------------

void CFormWindowViewHelper::GetRecordVersionText(std::string& text) const {
  // The version the engine's last read of the record gave.
  const CDBHeader* header = GetHeader();
  if (!header || !m_ctx) return;
  const uint8_t flags = header->Database().GetReadRecordFlags();
  std::string version;
  // The old-version mark wins if both flags are set. With neither flag an empty string is added,
  // so the caller's text stays as it was.
  if (flags & READF_OLD_VERSION) wuLoadString(*m_ctx, version, IDS_OLD_VERSION);
  else if (flags & READF_NEW_VERSION) wuLoadString(*m_ctx, version, IDS_NEW_VERSION);
  text += version;
}

// Three cases by m_recno: above 0 an existing record, 0 a new one, and below 0 an empty caption,
// which also clears what the title showed before.
void CFormWindowViewHelper::UpdateRecordCaption() {
  if (!IsRecordWindow() && m_windowKind != KIND_REPORT) return;
  if (!m_ctx) return;
  std::string status;
  if (m_recno > 0) {
    GetRecordVersionText(status);
    uint8_t recordStatus = 0;
    const CDBHeader* header = GetHeader();
    if (header) {
      if (const_cast<CDBHeader*>(header)->Database().GetRecordStatus(m_recno, recordStatus) != ST_OK)
        m_dbctx->ErrorDesc().Clear();  // a record gone has no status to show; the caption says nothing of it
      else if (recordStatus & RS_DEFERRED_DELETE) {
        // Added after the version text, so a record can carry both marks, version first.
        std::string deleted;
        wuLoadString(*m_ctx, deleted, IDS_RECORD_DELETED_MARK);
        status += deleted;
      }
    }
  }
  std::string caption;
  // Positions count from 0 and the caption from 1: position 4 in a set of 20 is passed as 5 and
  // 20. A record shown outside the set, with a negative position, gets the text without numbers.
  if (m_recno == 0)
    wuLoadString(*m_ctx, caption, IDS_NEW_RECORD);
  else if (m_recno > 0 && CurrentSet() && m_setPosition >= 0)
    wuLoadString(*m_ctx, caption, IDS_RECORD_OF, m_setPosition + 1, CurrentSetCount(), status);
  else if (m_recno > 0)
    wuLoadString(*m_ctx, caption, IDS_EXISTING_RECORD, status);
  SetTitleSuffix(QString::fromStdString(caption));
}

// --- Record display ---------------------------------------------------------------

const CDBHeader* CFormWindowViewHelper::GetHeader() const {
  // A linked-record edit window shows the secondary record's textbase.
  if (m_windowKind == KIND_EDIT_SECONDARY && m_dbctx && m_dbctx->SecondaryHeader()) return m_dbctx->SecondaryHeader();
  // Also reached by a linked-record edit window whose secondary header is missing. The result can
  // be null, and callers test for it.
  return m_dbctx ? m_dbctx->engPrimaryDBh() : nullptr;
}

CTBRSet* CFormWindowViewHelper::CurrentSet() const { return m_document ? m_document->GetCurrentSet() : nullptr; }

int32_t CFormWindowViewHelper::CurrentSetCount() const {
  const CTBRSet* set = CurrentSet();
  if (!set) return 0;
  // The sorted set is counted when there is one, otherwise the plain record set; a set with
  // neither counts as empty.
  if (const CRecSet* sorted = set->getSortSet()) return sorted->getSetCount();
  return set->getRecSet() ? set->getRecSet()->getSetCount() : 0;
}

int CFormWindowViewHelper::LoadRecord(int flags) {
  // A linked-record edit window switches the engine context to the linked
  // textbase around the load, and back on every way out.
  const LinkSwitch link(m_windowKind == KIND_EDIT_SECONDARY ? m_dbctx : nullptr);
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  // Results of this method: 0 when shown, -1 without a textbase, kRecordGone for a deleted record,
  // or the engine's status if reading the values fails.
  if (!header) return -1;
  CFVDatabase& db = header->Database();
  // The check is left out after a move because GetSetRecno has already made it, and for new and
  // blank records because they have no stored record to test.
  if (!(flags & (LOADREC_AFTER_MOVE | LOADREC_READ_VALUES | LOADREC_KEEP_READ)) && m_recno > 0 &&
      !db.IsValidRecord(m_recno)) {
    m_dbctx->ErrorDesc().SetError(IDS_RECORD_DELETED, 0, ERRSEV_ERROR);
    return kRecordGone;
  }
  if (!(flags & LOADREC_KEEP_READ) && db.GetReadRecordType() != READREC_SKELETON) db.InitReadRecord();
  // This read comes before HELPER_BUSY is raised, so a failure can return without leaving the flag
  // set or the boxes with drawing switched off.
  if ((flags & LOADREC_READ_VALUES) && GetValueList()) {
    const STATUS status = db.GetRecord(m_recno, GETREC_LISTED, *GetValueList());
    if (status != ST_OK) return status;
  }
  SetHelperFlag(HELPER_BUSY, true);
  // Runs before the boxes are filled, so that they can show the results for this record and not
  // those of the last one.
  EvaluateCalculations(CALC_RECORD_AREA);
  RefillBoxes({}, true);
  if (m_windowKind == KIND_EDIT || m_windowKind == KIND_EDIT_SECONDARY) RecalcComputedFields();
  // RefillBoxes leaves drawing switched off in each box it fills; without this call they would
  // stay that way.
  ResumeBoxDrawing();
  SetHelperFlag(HELPER_BUSY, false);
  Relayout(0);
  if (m_windowKind != KIND_REPORT) UpdateRecordCaption();
  if (m_windowKind == KIND_DISPLAY) {
    // Calls the box's focus handler directly, without the leave check and the flag change
    // SetCurrentBox makes.
    if (CBox* first = GetFirstTabBox(false)) first->OnGotFocus();
  }
  ClearReadBuffers();
  // Comes last, so that whatever runs on opening finds the boxes filled, the layout done and
  // HELPER_BUSY lowered.
  FireRecordOpen();
  return 0;
}

bool CFormWindowViewHelper::RefillBoxes(const std::function<bool(const CBox&)>& which, bool outputState) {
  CFVDatabase* db = nullptr;
  if ((m_displayOptions & (DISP_FILL | DISP_FILL_MARK)) && GetHeader()) {
    db = &const_cast<CDBHeader*>(GetHeader())->Database();
    // If bulk mode is refused, the boxes are filled without it, and the null pointer keeps the end
    // of the method from clearing a setting that was never made.
    if (db->setUpdateSetting(UPD_BULK) != ST_OK) db = nullptr;
  }
  bool filled = false;
  for (const auto& box : m_context->recordBoxes.Boxes()) {
    // An empty filter takes each box that is not deleted.
    if (box->IsDeleted() || (which && !which(*box))) continue;
    // Not switched back on here: the caller must follow with ResumeBoxDrawing, and with Relayout
    // because the heights may change.
    box->SetRedraw(false);
    FillBox(box.get());
    if (outputState) box->SetOutputState(1);
    box->FitHeightToText();
    filled = true;
  }
  if (db) db->clearUpdateSetting(UPD_BULK);
  // False means that no box was touched, so the caller has no drawing to resume.
  return filled;
}

void CFormWindowViewHelper::ResumeBoxDrawing() {
  for (const auto& box : m_context->recordBoxes.Boxes())
    if (!box->IsDeleted()) box->SetRedraw(true);
}

void CFormWindowViewHelper::FillBox(CBox* box) {
  if (!box) return;
  const bool fill = (m_displayOptions & (DISP_FILL | DISP_FILL_MARK)) != 0;
  if (m_displayOptions & DISP_FILL_MARK) box->m_state |= BOXS_FILLED;
  if (m_recno == RECNO_BLANK) {
    // A blank form shows each box's description; Refresh puts it into the
    // box's contents.
    box->LoadBlankContent();
    // No suppression test is made for a blank form, so boxes that would be hidden for a real
    // record show up here.
    box->SetHidden(false);
    box->Refresh();
  } else if (box->IsSuppressed(fill) || box->LoadContent(fill) == 0) {
    box->SetHidden(true);
  } else {
    box->SetHidden(false);
    box->Refresh();
  }
}

void CFormWindowViewHelper::ShowBox(CBox* box) {
  if (!box) return;
  // Shows what the box already holds; unlike FillBox it loads nothing.
  box->SetHidden(false);
  box->Refresh();
}

void CFormWindowViewHelper::ShowRecordAt(int32_t recno) {
  if (!IsRecordWindow()) return;
  // Changes the record number and the caption only. No box is loaded, and m_setPosition stays, so
  // the caption goes on using the position set before.
  m_recno = recno;
  UpdateRecordCaption();
}

void CFormWindowViewHelper::ClearReadBuffers() {
  // The engine reads each record afresh: it keeps no read buffers to clear.
}

int CFormWindowViewHelper::LoadRecordValues(bool checkFirst) {
  ClearReadBuffers();
  bool refilled = false;
  if (TestState(COND_HAS_LINKS)) {
    // A failed check also returns 0, but it leaves before HELPER_COMPUTED_PENDING is cleared, so
    // the work remains marked as pending.
    if (checkFirst && CheckBoxesBeforeSave() != 0) return 0;
    RecalcComputedFields();
    // Computed fields are brought up to date first; then only boxes that hold a linked field are
    // filled again.
    refilled = RefillBoxes([](const CBox& box) { return box.HasLinkedFieldItem() != 0; }, false);
  }
  SetHelperFlag(HELPER_COMPUTED_PENDING, false);
  if (refilled) {
    ResumeBoxDrawing();
    Relayout(0);
  }
  return 0;
}

void CFormWindowViewHelper::EvaluateCalculations(uint8_t areaMask) {
  if (!m_dbctx) return;
  for (CALCENTRY& entry : m_context->calculations) {
    // One shared bit is enough: an entry that belongs to several areas is evaluated for each of
    // them.
    if (!(entry.flags & areaMask)) continue;
    // Emptied before the tests below, so that an entry without a parsed expression does not go on
    // showing the previous record's result.
    entry.result = CALCVALUE();
    if (!(entry.flags & CALC_PARSED) || !entry.expression) continue;
    entry.calc.today = m_date;  // TODAY is the day the form started, like the date variable
    if (cEvalExpression(*m_dbctx, GetValueList(), *entry.expression, entry.calc, entry.result, m_recno) != ST_OK) {
      // The record cannot be read: said once, and the rest show nothing.
      fwCheckDbError(m_dbctx, 0, nullptr, 1);
      return;
    }
  }
}

void CFormWindowViewHelper::ClearCalculationFunctions() {
  for (CALCENTRY& entry : m_context->calculations) cClearFuncs(entry.calc);
}

// --- Navigation -------------------------------------------------------------------

int CFormWindowViewHelper::GetSetRecno(int move, int32_t& position, int32_t& recno) {
  const CTBRSet* set = CurrentSet();
  bool found = false;
  int32_t where = position;
  int32_t record = -1;
  // A negative position means the record is not in the set. Only first and last can start from
  // there; MOVE_NEXT from -1 finds nothing, reports IDS_AT_LAST and returns -1.
  if (set && (position >= 0 || move == MOVE_FIRST || move == MOVE_LAST)) {
    record = set->getSetRecno(move, where);
    found = record > 0;
  } else if (position < 0 && m_windowKind == KIND_DISPLAY && move == MOVE_AT && m_recno > 0) {
    // A display window showing a record outside the set may still ask for its own record again;
    // its position stays negative.
    record = m_recno;
    where = -1;
    found = true;
  }
  if (!found) {
    // Only stepping reports the end of the set; other moves fail silently.
    if (m_ctx && (move == MOVE_PREVIOUS || move == MOVE_NEXT))
      fwReportMessage(*m_ctx, FWMB_INFORMATION, move == MOVE_PREVIOUS ? IDS_AT_FIRST : IDS_AT_LAST);
    return -1;
  }
  // Written only once a record was found, but before the validity test, so the caller knows which
  // record is gone when kRecordGone comes back.
  position = where;
  recno = record;
  const CDBHeader* header = GetHeader();
  if (header && !const_cast<CDBHeader*>(header)->Database().IsValidRecord(record)) {
    m_dbctx->ErrorDesc().SetError(IDS_RECORD_DELETED, 0, ERRSEV_ERROR);
    return kRecordGone;
  }
  return 0;
}

int CFormWindowViewHelper::MoveAndLoad(int move) {
  // Works on copies, so a move that finds nothing leaves the window at its present record and
  // position.
  int32_t position = m_setPosition;
  int32_t recno = m_recno;
  const int result = GetSetRecno(move, position, recno);
  if (result == -1) return result;
  // A record gone meanwhile becomes the helper's record, so that the
  // document can take it out of the set; it is not loaded.
  m_setPosition = position;
  m_recno = recno;
  if (result != 0) return result;
  return LoadRecord(LOADREC_AFTER_MOVE);
}

int CFormWindowViewHelper::GoToSetPosition(int32_t position) {
  const CTBRSet* set = CurrentSet();
  if (!set) return 0;
  int32_t where = position;
  const int32_t recno = set->getSetRecno(MOVE_AT, where);
  if (recno <= 0) return 0;
  const CDBHeader* header = GetHeader();
  if (header && !const_cast<CDBHeader*>(header)->Database().IsValidRecord(recno)) {
    // A deleted record is taken out of the set at once, and the window's own record and position
    // are not set from it.
    if (m_document) m_document->RemoveRecordFromSet(recno);
    return 0;
  }
  // Only the position and number are set; filling the boxes is left to the caller.
  m_setPosition = where;
  m_recno = recno;
  return 1;
}

void CFormWindowViewHelper::RepositionAfterRemoval(int32_t recno) {
  // If the removed record was the one shown, the record now standing at the same position is
  // loaded. Otherwise only the caption changes, because the set's count did.
  if (recno == GetRecno())
    MoveAndLoad(MOVE_AT);
  else
    UpdateRecordCaption();
}

// --- Focus and tab order -----------------------------------------------------------

int CFormWindowViewHelper::RenumberTabOrder() {
  // Closes gaps and splits ties while 0 stays unnumbered: boxes with 3, 0, 7, 3 become 1, 0, 3, 2
  // and the result is 3. The stable sort leaves equal numbers in list order.
  std::vector<CBox*> boxes;
  for (const auto& box : m_context->recordBoxes.Boxes()) {
    if (box->IsDeleted())
      box->m_tabOrder = 0;
    else if (box->m_tabOrder != 0)
      boxes.push_back(box.get());
  }
  std::stable_sort(boxes.begin(), boxes.end(), [](const CBox* a, const CBox* b) { return a->m_tabOrder < b->m_tabOrder; });
  uint16_t next = 0;
  for (CBox* box : boxes) box->m_tabOrder = ++next;
  return next;
}

bool CFormWindowViewHelper::SkipsByTab(const CBox& box, bool editableFields) const {
  if (box.m_kind == BOXK_BUTTON || box.m_kind == BOXK_INPUT) return false;
  if (box.m_kind == BOXK_LITERAL || box.m_kind == BOXK_PICTURE) return true;
  if (box.m_type != BOXT_FIELD) return false;
  if (box.m_area >= BOXA_HEADER) return true;  // report and sort bands
  // Only the first item decides, and only where fields can be edited; a box that starts with
  // anything else is not skipped.
  if (!editableFields || box.m_items.empty() || !box.m_items.front().IsFieldItem()) return false;
  const FBOXITEM& item = box.m_items.front();
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  // An item reached through a link takes its field definition from the linked textbase, since the
  // field number means nothing in the main one.
  if (item.linkField != 0) header = m_dbctx ? lnkGetLinkedTB(*m_dbctx, item.linkField) : nullptr;
  const FLDDEF* field = header ? header->Field(item.field) : nullptr;
  if (!field) return false;
  // Computed and automatic fields get their values from the engine, so the tab key passes them by.
  return field->type == FT_COMP_NUMBER || field->type == FT_COMP_DATE || field->type == FT_AUTO_NUMBER ||
         field->type == FT_AUTO_DATE;
}

int CFormWindowViewHelper::AssignTabOrder(bool editableFields) {
  RenumberTabOrder();
  uint16_t previous = 0;
  for (const auto& box : m_context->recordBoxes.Boxes()) {
    if (box->IsDeleted()) continue;
    if (box->m_tabOrder == 0) {
      // A box without a number takes that of the box before it in the list, and the renumbering
      // below puts it right behind. With A=1, B=0, C=2, B takes 1 and the result is A=1, B=2, C=3.
      box->m_tabOrder = previous ? previous : 1;
      // Set only for boxes numbered just now; a box that already had a number keeps its skip mark.
      box->m_tabSkip = static_cast<uint8_t>((box->m_tabSkip & ~0x01) | (SkipsByTab(*box, editableFields) ? 0x01 : 0));
    }
    previous = box->m_tabOrder;
  }
  const int count = RenumberTabOrder();
  if (NumbersMarginBoxes()) {
    // Margin boxes are numbered from 1 on their own and are not part of the returned count.
    uint16_t number = 0;
    for (const auto& box : m_context->marginBoxes.Boxes()) box->m_tabOrder = ++number;
  }
  return count;
}

void CFormWindowViewHelper::BuildTabOrder() {
  auto& tabs = m_context->tabOrder;
  tabs.clear();
  const int highest = AssignTabOrder(m_windowKind == KIND_EDIT);
  const auto& boxes = m_context->recordBoxes.Boxes();
  for (int number = 1; number <= highest;) {
    bool taken = false;
    for (const auto& box : boxes) {
      if (box->IsDeleted() || box->m_tabOrder != number) continue;
      // A hidden box uses up its number but gets no entry, so the order has to be built again when
      // boxes are shown or hidden.
      if (!box->IsHidden()) tabs.push_back(box.get());
      // Moving on inside the pass lets boxes already in sequence be taken in one go: list numbers
      // 1, 3, 2 give 1 and 2 in the first pass and 3 in the second.
      ++number;
      taken = true;
    }
    // Without this a number that no box carries would keep the outer loop running forever.
    if (!taken) ++number;
  }
}

int CFormWindowViewHelper::FindTabIndex(const CBox* box) const {
  const auto& tabs = m_context->tabOrder;
  const auto it = std::find(tabs.begin(), tabs.end(), box);
  return it == tabs.end() ? -1 : static_cast<int>(it - tabs.begin());
}

CBox* CFormWindowViewHelper::GetFirstTabBox(bool includeSkipped) const {
  for (CBox* box : m_context->tabOrder)
    if (IsTabEligible(box, includeSkipped)) return box;
  return nullptr;
}

CBox* CFormWindowViewHelper::GetLastTabBox(bool includeSkipped) const {
  const auto& tabs = m_context->tabOrder;
  for (auto it = tabs.rbegin(); it != tabs.rend(); ++it)
    if (IsTabEligible(*it, includeSkipped)) return *it;
  return nullptr;
}

CBox* CFormWindowViewHelper::GetNextTabBox(CBox* box, bool forward, bool includeSkipped) const {
  const auto& tabs = m_context->tabOrder;
  const int count = static_cast<int>(tabs.size());
  // With fewer than two boxes there is no other box to go to, even if box itself is not in the
  // order.
  if (count < 2) return nullptr;
  const int start = FindTabIndex(box);
  // For a box not in the order the search starts just outside the list, so the first step lands on
  // the first entry going forward and on the last going back.
  int at = start < 0 ? (forward ? -1 : count) : start;
  for (int steps = 0; steps < count; ++steps) {
    // Adding count keeps the remainder from going negative: back from 0 of 3 gives (0 - 1 + 3) % 3
    // = 2.
    at = forward ? (at + 1) % count : (at - 1 + count) % count;
    if (at == start) return nullptr;
    if (IsTabEligible(tabs[at], includeSkipped)) return tabs[at];
  }
  return nullptr;
}

int CFormWindowViewHelper::SetCurrentBox(CBox* box) {
  if (!box) return 0;
  if (m_currentBox && m_currentBox != box) {
    // The box about to take over is asked about the one being left. Any answer but 0 refuses the
    // change, and the current box and its flags stay as they are.
    if (box->CanLoseCurrent(m_currentBox) != 0) return 0;
    CBox* old = m_currentBox;
    old->OnLostFocus();
    old->m_state &= ~kBoxCurrent;
  }
  if (m_currentBox != box) box->m_state |= kBoxCurrent;
  m_currentBox = box;
  // Also done when the box is already current, which brings it back into view after scrolling.
  box->EnsureVisible();
  return 1;
}

int CFormWindowViewHelper::FocusCurrentBox() { return m_currentBox ? m_currentBox->SetFocus() : 0; }

// --- Box factory -----------------------------------------------------------------------

std::unique_ptr<CBox> CFormWindowViewHelper::CreateBoxOfKind(uint16_t kind) {
  std::unique_ptr<CBox> box;
  switch (kind) {
    case BOXK_LITERAL: box = std::make_unique<CLiteralTextBox>(); break;
    case BOXK_PICTURE: box = std::make_unique<CPictureBox>(); break;
    case BOXK_BUTTON: box = std::make_unique<CScriptButtonBox>(); break;
    case BOXK_INPUT: box = std::make_unique<CScriptIOBox>(); break;
    // Null tells CreateBox that the kind is one of the display boxes it makes itself.
    default: return nullptr;
  }
  box->AttachToView(m_dbctx, this, m_view);
  return box;
}

std::unique_ptr<CBox> CFormWindowViewHelper::CreateBox(uint16_t kind) {
  if (std::unique_ptr<CBox> box = CreateBoxOfKind(kind)) return box;
  // Field boxes, rich-text boxes and link-field boxes are display boxes;
  // the editing and query windows make their own kinds.
  auto box = std::make_unique<CDisplayBox>();
  // Any kind not named here or in CreateBoxOfKind keeps the type and kind a new CDisplayBox starts
  // with.
  if (kind == BOXK_RICH_TEXT) {
    box->m_viewFlags |= BOXV_FORCED_VALUE;
    box->m_fixedHeight = 1;
    box->m_type = BOXT_RICH_TEXT;
    box->m_kind = BOXK_RICH_TEXT;
  } else if (kind == BOXK_LINK_FIELD) {
    box->m_type = BOXT_LINK_FIELD;
    box->m_kind = BOXK_LINK_FIELD;
  }
  box->AttachToView(m_dbctx, this, m_view);
  return box;
}

uint16_t CFormWindowViewHelper::QueryBoxLeave(CBox* box) { return box ? box->ApplyEditLock() : 0; }

// --- Frame -------------------------------------------------------------------------------

void CFormWindowViewHelper::SetTitleSuffix(const QString& text) {
  // Kept even without a frame to show it.
  m_titleSuffix = text;
  if (m_frame) m_frame->SetTitleSuffix(text);
}

int CFormWindowViewHelper::GetFrameContentHeight() const { return m_frame ? m_frame->GetContentHeight() : 0; }

void CFormWindowViewHelper::ActivateWindow(bool force) {
  // A hidden frame (printing, writing) stays hidden unless forced.
  if (!m_frame || (m_frame->IsHidden() && !force)) return;
  m_frame->ActivateFrame();
}

void CFormWindowViewHelper::RestoreFrame() {
  if (m_frame) m_frame->RestoreIfIconic();
}

bool CFormWindowViewHelper::IsFrameIconic() const {
  QWidget* widget = m_frame ? m_frame->GetWidget() : nullptr;
  // The minimized state is read from the frame widget's parent if it has one, otherwise from the
  // widget itself.
  QWidget* window = widget ? (widget->parentWidget() ? widget->parentWidget() : widget) : nullptr;
  return window && window->isMinimized();
}

void CFormWindowViewHelper::ScrollByCommand(unsigned command) {
  auto* area = m_view ? dynamic_cast<QAbstractScrollArea*>(m_view->GetWidget()) : nullptr;
  // Commands are ignored when the view's widget is not a scroll area.
  if (!area) return;
  QScrollBar* bar = area->verticalScrollBar();
  switch (command) {
    case 33045: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case 33046: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case 33064: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case 33065: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
    default: break;
  }
}

bool CFormWindowViewHelper::CanScrollByCommand(unsigned command) const {
  const auto* area = m_view ? dynamic_cast<const QAbstractScrollArea*>(m_view->GetWidget()) : nullptr;
  const QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
  if (!bar) return false;
  switch (command) {
    // Page up and go to top are possible under the same condition, and so are page down and go to
    // bottom; the pairs must match the actions in ScrollByCommand.
    case 33045: case 33064: return bar->value() > bar->minimum();
    case 33046: case 33065: return bar->value() < bar->maximum();
    default: return false;
  }
}

// --- The default rich-text prologue --------------------------------------------------------

std::string CFormWindowViewHelper::BuildDefaultRtfHeader(const LOGFONT& font, int dpiY) {
  // The outermost group is left open and the last control word has no space after it, so the
  // caller must add a delimiter, the text and the closing brace.
  std::string text =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 " + font.lfFaceName +
      ";}}{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\\viewkind4\\uc1\\pard\\cf1\\highlight2\\f0";
  // lfHeight is negative when it gives the character height, hence the absolute value. RTF counts
  // font sizes in half points: a height of -16 at 96 dpi is 16 * 72 / 96 = 12 points, written as
  // 24.
  const int points = dpiY > 0 ? frmMulDiv(std::abs(font.lfHeight), 72, dpiY) : 0;
  text += "\\fs" + std::to_string(2 * points);
  if (font.lfItalic) text += "\\i";
  if (font.lfUnderline) text += "\\ul";
  if (font.lfStrikeOut) text += "\\strike";
  // Medium (500) still counts as normal; semibold (600) and heavier become bold, since RTF has no
  // finer weights here.
  if (font.lfWeight > 500) text += "\\b";
  return text;
}
