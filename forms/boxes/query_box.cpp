// Form boxes: the query box and its connector button.
#include "forms/boxes/query_box.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

#include "app/app_context.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/connector_metrics.h"
#include "forms/form_document.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"
#include "forms/query_term.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/scroll_view.h"

namespace {

enum : uint16_t {
  IDS_QUERY_BOX = 20698,  // "Query Box"
  IDS_SETS_BOX = 20701,   // "Sets Box"
};

constexpr uint16_t kInternalNoRects = 30208;  // 17247 when the rectangles fail
// Treated as one field: CycleConnector clears both bits before it sets one, so a change from OR to
// NOT leaves no OR bit behind. ConnectorByFlags tests OR first and would go on reading such a
// leftover bit as OR.
constexpr uint16_t kConnectorFlags = BOXF_QUERY_OR | BOXF_QUERY_NOT;
constexpr uint16_t kAlignmentFlags = BOXF_RIGHT | BOXF_CENTRED | 0x0080;
constexpr int32_t kNewBoxLeft = 5;  // hundredths of an inch: a box added on a query screen

RECT MakeRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return RECT{left, top, left + width, top + height};
}

void Offset(RECT& rect, int32_t dx, int32_t dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

// False as well while there is no engine context or no options; Tab then goes from text to text
// and passes over the connector buttons.
bool TabsToButtons() {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return options && options->TabToQBEButton;
}

// The range test guards the table of caption ids, which is read at 0, 1 and 2. A higher connector,
// or a missing engine context, gives an empty caption.
QString ConnectorWord(uint8_t connector) {
  std::string text;
  if (g_engineCtx && connector < 3) wuLoadString(*g_engineCtx, text, g_qbeConnectorCaptionIds[connector]);
  return QString::fromStdString(text);
}

}  // namespace

// --- The button ----------------------------------------------------------------------------

CQueryButton::CQueryButton(CQueryBox* box, QWidget* parent) : QPushButton(parent), box_(box) {
  setProperty("controlId", IDC_QUERY_BUTTON);
  setFocusPolicy(Qt::StrongFocus);
  // In a dialog an auto-default button would be pressed by Enter. Here Enter runs the query
  // instead, through keyPressEvent.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (box_) box_->CycleConnector();
  });
}

// Qt delivers focusInEvent from inside setFocus, so quiet_ needs to be up for just that call. The
// result is read back from hasFocus because setFocus may leave the focus elsewhere, for example in
// a window that is not active; callers then fall back to the text.
bool CQueryButton::SetFocusQuietly() {
  if (!isVisible() || !isEnabled()) return false;
  quiet_ = true;
  setFocus(Qt::OtherFocusReason);
  quiet_ = false;
  return hasFocus();
}

void CQueryButton::focusInEvent(QFocusEvent* event) {
  QPushButton::focusInEvent(event);
  if (!quiet_ && box_) box_->OnButtonFocus();
}

// Tab, Enter and the bare period are settled here. Other keys go to the box first, as a virtual
// key with its modifiers, and reach QPushButton if the box returns 0; that is how an unclaimed
// Space still presses the button.
void CQueryButton::keyPressEvent(QKeyEvent* event) {
  if (!box_) return QPushButton::keyPressEvent(event);
  const uint32_t flags = frmKeyFlags(event->modifiers());
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Shift+Tab may arrive as Backtab or as Tab with the Shift flag; both count as backward.
      box_->TabFromBox(event->key() == Qt::Key_Tab && !(flags & KEYF_SHIFT), true);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Ctrl+Enter is used up without running anything.
      if (!(flags & KEYF_CTRL)) box_->ExecuteOnEnter();
      return;
    case Qt::Key_Period:
      return;  // a bare period does nothing on the button
    default:
      break;
  }
  if (box_->OnKey(frmVirtualKey(event->key()), flags, WM_KEYDOWN)) return;
  QPushButton::keyPressEvent(event);
}

bool CQueryButton::event(QEvent* event) {
  // Tab is the box's to move, before Qt's own focus chain takes it.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QPushButton::event(event);
}

// --- The box ----------------------------------------------------------------------------------

CQueryBox::CQueryBox() {
  m_type = BOXT_QUERY;
  frmComputeConnectorButtonMetrics(false);
}

// The button is also a child of the box's window. When the window went first, the QPointer is
// already null and the delete does nothing, so the button is not deleted twice.
CQueryBox::~CQueryBox() { delete m_button.data(); }

// --- The connector -----------------------------------------------------------------------------

void CQueryBox::SetConnector(uint8_t connector) {
  // Kept even without a button, since MakeButton takes its first caption from here.
  m_connector = connector;
  if (m_button) m_button->setText(ConnectorWord(connector));
}

void CQueryBox::ConnectorByFlags() {
  if (m_flags & BOXF_QUERY_OR)
    SetConnector(1);
  else if (m_flags & BOXF_QUERY_NOT)
    SetConnector(2);
  else
    SetConnector(0);
}

void CQueryBox::CycleConnector() {
  // A value past NOT is left as it is; from 2 the step below gives (2 + 1) % 3 = 0, AND again.
  if (m_connector > 2) return;
  SetConnector(static_cast<uint8_t>((m_connector + 1) % 3));
  UpdateConnectorCommands();
  // With another kind of helper the new word still shows on the button and in the status bar, but
  // no screen is marked as changed.
  auto* surface = dynamic_cast<CDesignUtilViewHelper*>(Helper());
  if (!surface) return;
  if (m_interaction & BOXI_DISPLAY_ONLY) {
    // The designer: the stored flags carry the connector and the click is
    // one undo step.
    Activate();
    m_flags = static_cast<uint16_t>((m_flags & ~kConnectorFlags) |
                                    (m_connector == 1 ? BOXF_QUERY_OR : m_connector == 2 ? BOXF_QUERY_NOT : 0));
    // The screen is changed: closing the designer asks, and a run-time
    // copy of it counts as changed.
    surface->MarkFormChanged();
    surface->m_screenChanged = true;
    surface->RetargetPropertiesDialog(false);
    // Quietly, so that handing the focus back does not run Focused again for a box that is already
    // current.
    if (m_button) m_button->SetFocusQuietly();
    surface->Checkpoint();
  } else {
    // The stored flags stay as they were, so the next ConnectorByFlags, for instance from
    // ResolveFontUse, brings back the stored connector and drops the one clicked here.
    surface->m_screenChanged = true;
  }
}

void CQueryBox::UpdateConnectorCommands() {
  CFormWindowViewHelper* helper = Helper();
  if (helper && helper->Document()) helper->Document()->ShowConnectorStatus(m_connector, !(m_flags & BOXF_LOCKED));
}

void CQueryBox::ShowConnectorButton(bool show) {
  if (show)
    m_state |= BOXS_CONNECTOR_SHOWN;
  else
    m_state &= ~BOXS_CONNECTOR_SHOWN;
  // Relayout makes or deletes the button by the state bit, so the bit has to be set before this
  // call.
  Relayout();
}

// --- What the query screen reads -------------------------------------------------------------

bool CQueryBox::GetQueryText(std::string& text) const {
  // Emptied before the tests, so a false answer never leaves the caller with an earlier box's
  // text.
  text.clear();
  const CBoxContents* contents = Contents();
  if (!(m_interaction & BOXI_TYPED_INPUT) || !contents || !contents->Exists()) return false;
  text = contents->Text().toStdString();
  return !text.empty();
}

// Returns 0 with error and focus untouched when there is no helper or ExecuteQuery answers 0. A
// query that ran but left an error still returns 1.
int CQueryBox::ExecuteOnEnter() {
  CFormWindowViewHelper* helper = Helper();
  if (!helper || helper->ExecuteQuery() == 0) return 0;
  // The query ran: an error it left is told, and the box has the focus back.
  CDBCtx* dbctx = DbCtx();
  if (dbctx && dbctx->ErrorDesc().Pending()) {
    fwCheckDbError(dbctx, 0, nullptr, 1);
    OnGotFocus();
  }
  return 1;
}

// --- Kind, type and conversions ---------------------------------------------------------------

void CQueryBox::InitTypeFromContent() {
  m_type = !m_items.empty() && m_items.front().type == ITEM_SETS ? BOXT_SETS : BOXT_QUERY;
}

uint16_t CQueryBox::GetKindNameId() const { return m_type == BOXT_SETS ? IDS_SETS_BOX : IDS_QUERY_BOX; }

// Field names are added after whatever the caller already has in `text`, for example "Title /
// Name@Author". A box with no field items, such as a sets box, is described by the edit box
// instead.
void CQueryBox::GetDescription(std::string& text) const {
  std::string names;
  for (const FBOXITEM& item : m_items) {
    if (!item.IsFieldItem()) continue;
    if (!names.empty()) names += " / ";
    names += ItemName(item);
  }
  if (names.empty())
    CEditBox::GetDescription(text);
  else
    text += names;
}

// The caller must go on with the returned box, which may not be this one. A new literal box is
// handed over with its ownership, and this box is not destroyed here.
CBox* CQueryBox::AdaptToViewKind(uint32_t) {
  if (m_kind == BOXK_FIELD && m_type == BOXT_FIELD && m_area != BOXA_RECORD) return this;
  if (m_type == BOXT_FIELD) m_type = BOXT_QUERY;
  m_lineBreakFlags = 0;
  m_indent = 0;
  if (m_items.empty()) {
    m_flags &= static_cast<uint16_t>(~kAlignmentFlags);
    return this;
  }
  std::erase_if(m_items, [](const FBOXITEM& item) { return item.type != ITEM_FIELD && item.type != ITEM_TEXT; });
  const bool hasField = std::any_of(m_items.begin(), m_items.end(), [](const FBOXITEM& i) { return i.IsFieldItem(); });
  // The list may have been emptied just above. Without the second test, resize(1) would then add a
  // blank item instead of cutting the list down to its first text.
  if (!hasField && !m_items.empty()) {
    // Text alone searches nothing: the box is shown as a text box.
    m_items.resize(1);
    CFormWindowViewHelper* helper = Helper();
    std::unique_ptr<CBox> literal = helper ? helper->CreateBoxOfKind(BOXK_LITERAL) : nullptr;
    // If no literal box can be made, the code falls through and this box stays a query box holding
    // its first text alone.
    if (literal && literal->InitAsLiteralFrom(this)) return literal.release();
    if (literal) literal->DestroyBox();
  }
  m_flags &= static_cast<uint16_t>(~kAlignmentFlags);
  return this;
}

// The answer is yes for a locked box without a label whose first item is text. A yes also cuts the
// items down to that first one, as AdaptToViewKind does before it makes a literal box, so the call
// is not a mere question.
int CQueryBox::ShouldBecomeLiteral() const {
  if ((m_flags & BOXF_SHOW_LABEL) || m_items.empty() || m_items.front().type != ITEM_TEXT || !(m_flags & BOXF_LOCKED))
    return 0;
  const_cast<CQueryBox*>(this)->m_items.resize(1);
  return 1;
}

void CQueryBox::CopyFormatFrom(const CBox* templ, const CBox* other, int options) {
  CEditBox::CopyFormatFrom(templ, other, options);
  m_flags |= BOXF_SHOW_LABEL;
  CFormWindowViewHelper* helper = Helper();
  if (!helper || helper->WindowKind() != KIND_QUERY_SCREEN || !helper->View() || !helper->View()->GetWidget()) return;
  // A box added on a run-time query screen reaches across the window.
  int32_t left = kNewBoxLeft;
  frmConvertUnits(left, UNIT_INCH_100, helper->m_horizontalUnits);
  // Button width and margins are pixels, so they come off before the conversion to form units: a
  // window 800 wide with a button of 40 and margins of 5 leaves 800 - (40 + 10) = 750.
  // ComputeRects adds the same room back when the button is shown.
  int32_t client = helper->View()->GetWidget()->width() - (docGetConnectorButtonWidth() + 2 * docGetConnectorButtonMargin());
  int32_t scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  helper->PixelsToUnitsX(client);
  helper->PixelsToUnitsX(scrollBar);
  m_left = static_cast<int16_t>(left);
  // In a very narrow window the difference can be zero or negative; the box then keeps a width of
  // 1.
  m_width = static_cast<int16_t>(std::max<int32_t>(1, client - left - scrollBar));
  m_flags |= BOXF_BORDER | BOXF_SCROLL_BAR;
  m_minLines = 1;
  m_maxLines = 5;
}

int CQueryBox::ReadClipboardRecord(const BOXCLIPRECORD& record) {
  const int result = CEditBox::ReadClipboardRecord(record);
  m_type = BOXT_QUERY;
  return result;
}

// The edit box settles its flags first; the changes for a query box come after it so that they
// have the last word.
void CQueryBox::ResolveFontUse() {
  CEditBox::ResolveFontUse();
  m_viewFlags &= ~static_cast<uint32_t>(BOXV_DETECT_URLS);
  m_interaction |= BOXI_QUERY;
  ConnectorByFlags();
}

// --- Windows and geometry -----------------------------------------------------------------------

int CQueryBox::ComputeRects(bool keep, int32_t* extra) {
  if (!CEditBox::ComputeRects(keep, extra)) return 0;
  // Cleared first, so a box without its button reports an empty connector rectangle instead of the
  // last one.
  m_connectorRect = RECT{};
  if (!ConnectorShown()) return 1;
  const int32_t width = docGetConnectorButtonWidth();
  const int32_t room = width + 2 * docGetConnectorButtonMargin();
  // A button without width fails the whole layout, and CreateWindows then makes no window at all.
  if (width <= 0) return 0;
  // The button stands at the box's left, level with the contents; the
  // contents and the label move right by its room.
  Offset(m_contentsRect, room, 0);
  if (m_state & BOXS_LABEL_AREA) Offset(m_labelRect, room, 0);
  m_connectorRect = MakeRect(0, m_contentsRect.top, width,
                             std::min<int32_t>(docGetConnectorButtonHeight(), m_contentsRect.Height()));
  // With a button 30 wide and margins of 4 the room is 38: contents from 0 to 200 now run from 38
  // to 238, and a box 200 wide becomes 238. The height grows only when the button's bottom lies
  // below the box's.
  m_boxRect = MakeRect(m_boxRect.left, m_boxRect.top, m_boxRect.Width() + room,
                       std::max(m_boxRect.Height(), m_connectorRect.bottom));
  return 1;
}

// Creates the button once and afterwards just moves it, so CreateWindows and Relayout can both
// call it. The box's window must exist, as it is the button's parent.
void CQueryBox::MakeButton() {
  QWidget* window = GetWidget();
  if (!window) return;
  if (!m_button) {
    m_button = new CQueryButton(this, window);
    m_button->setText(ConnectorWord(m_connector));
  }
  m_button->setGeometry(m_connectorRect.left, m_connectorRect.top, m_connectorRect.Width(), m_connectorRect.Height());
  // A child added to a window that is already visible stays hidden until it is shown itself.
  m_button->show();
}

int CQueryBox::CreateWindows() {
  // Every window of a query box fails with its rectangles.
  if (CFormWindowViewHelper* helper = Helper(); !helper || ComputeRects(false, nullptr) == 0) {
    fwCheckInternal(0, kInternalNoRects);
    return -1;
  }
  // Must come before MakeButton, which does nothing without the box's window.
  if (CEditBox::CreateWindows() != 0) return -1;
  if (CBoxContents* contents = Contents()) contents->SetTextLimit(kQueryTextLimit);
  if (ConnectorShown()) MakeButton();
  return 0;
}

void CQueryBox::DestroyWindows() {
  delete m_button.data();
  // With the button gone, SetFocus must lead to the text again.
  m_buttonFocus = false;
  CEditBox::DestroyWindows();
}

void CQueryBox::Relayout() {
  CEditBox::Relayout();
  if (!GetWidget()) return;
  if (!ConnectorShown()) {
    delete m_button.data();
    m_buttonFocus = false;
  } else {
    MakeButton();
  }
}

// The delta is held at the button's bottom less the present height. With the bottom at 24, a box
// 20 high grows by at least 4 and one 40 high shrinks by at most 16.
void CQueryBox::ComputeGrowth(const RECT& contents, int32_t& contentsDelta, int32_t& boxDelta) {
  CEditBox::ComputeGrowth(contents, contentsDelta, boxDelta);
  // Never lower than the button.
  if (ConnectorShown()) boxDelta = std::max(boxDelta, m_connectorRect.bottom - m_boxRect.Height());
}

// --- Focus and keys -----------------------------------------------------------------------------

int CQueryBox::Focused(bool button) {
  CFormWindowViewHelper* helper = Helper();
  // During synchronising, or when the helper refuses this box as current, nothing changes:
  // m_buttonFocus keeps its value and no focus message is posted.
  if (!helper || helper->TestState(COND_SYNCHRONISING) || !helper->SetCurrentBox(this)) return 0;
  if (!button) {
    CBoxContents* contents = Contents();
    if (!contents || !contents->FocusGuarded()) {
      if (QWidget* widget = GetWidget()) widget->setFocus(Qt::OtherFocusReason);
    }
  }
  RefreshCommandState();
  m_buttonFocus = button;
  UpdateConnectorCommands();
  // The focus event waits until the move is done (and the button counts).
  PostMessage(WM_FV_BOXFOCUSED);
  helper->NotifyFormChange();
  return 0;
}

int CQueryBox::OnGotFocus() { return Focused(false); }

void CQueryBox::OnButtonFocus() { Focused(true); }

int CQueryBox::SetFocus() {
  const CFormWindowViewHelper* helper = Helper();
  const bool design = helper && helper->IsDesignSurface() && (m_interaction & BOXI_DISPLAY_ONLY);
  int result = 0;
  // m_buttonFocus remembers which part had the focus last, so a box that is focused again returns
  // to its button or its text. In the designer it is the edit box's part that takes it.
  if (!design && m_buttonFocus && m_button && m_button->SetFocusQuietly())
    result = 1;
  else
    result = CEditBox::SetFocus();
  UpdateConnectorCommands();
  return result;
}

void CQueryBox::OnQueryFocus() {
  CFormWindowViewHelper* helper = Helper();
  // While the button has the focus the event is held back with its pending bit still set, so it
  // can fire once the focus has moved to the text.
  if (!helper || !(m_state & BOXS_FOCUS_PENDING) || (m_button && m_button->hasFocus())) return;
  helper->FireBoxFocus(*this);
  m_state &= ~BOXS_FOCUS_PENDING;
}

int CQueryBox::TakeFocus(bool forward) {
  CFormWindowViewHelper* helper = Helper();
  if (!helper || !helper->CanBoxBecomeCurrent(this, 0)) return 0;
  // The quiet call keeps focusInEvent from telling the box, and OnButtonFocus then does so once. A
  // button that cannot take the focus leaves it to the text.
  if (forward && ConnectorShown() && TabsToButtons() && m_button && m_button->SetFocusQuietly()) {
    OnButtonFocus();
    return 0;
  }
  return OnGotFocus();
}

void CQueryBox::FocusNext(bool forward) { TabFromBox(forward, false); }

// With tabbing to buttons on, forward runs button A, text A, button B, text B, and backward runs
// the same path in reverse. With it off, the buttons are passed over.
void CQueryBox::TabFromBox(bool forward, bool fromButton) {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return;
  // Forward from the button: the box's own text.
  if (fromButton && forward) {
    if (helper->CanBoxBecomeCurrent(this, 0)) {
      m_buttonFocus = false;
      // The edit box's version is called by name because this class's SetFocus may choose the
      // button.
      CEditBox::SetFocus();
      OnGotFocus();
    }
    return;
  }
  // Backward from the text: the box's own button.
  if (!fromButton && !forward && ConnectorShown() && TabsToButtons() && m_button && m_button->SetFocusQuietly()) {
    OnButtonFocus();
    return;
  }
  CBox* next = helper->GetNextTabBox(this, forward, false);
  if (!next || next->CanLoseCurrent(nullptr) == -1 || !helper->CanBoxBecomeCurrent(next, 0)) return;
  next->OnGotFocus();
  auto* query = dynamic_cast<CQueryBox*>(next);
  bool buttonTook = false;
  if (query && forward && ConnectorShown() && TabsToButtons() && query->m_button && query->m_button->SetFocusQuietly()) {
    // Set after OnGotFocus, which has just cleared it by giving the focus to the text. The quiet
    // move does not set it.
    query->m_buttonFocus = true;
    buttonTook = true;
  }
  if (helper->IsDesignSurface() && (m_interaction & BOXI_DISPLAY_ONLY)) {
    next->Activate();
    // Activating the box may take the focus from its button, so the button takes it once more.
    if (buttonTook) query->m_button->SetFocusQuietly();
  }
}

int CQueryBox::OnKeyQuery(uint32_t, uint32_t flags) {
  if (flags & KEYF_CTRL) return 0;  // Ctrl+Enter is the text's own
  ExecuteOnEnter();
  // The key counts as used even when no query ran.
  return 1;
}

// --- Commands and browsing ---------------------------------------------------------------------

const FLDDEF* CQueryBox::ItemField(const FBOXITEM& item) const {
  const CDBHeader* header = FieldHeader(item.linkField);
  const FLDDEF* field = header ? header->Field(item.field) : nullptr;
  // A field marked as gone is answered like a missing one, so callers need to test for null alone.
  return field && !field->Gone() ? field : nullptr;
}

std::string CQueryBox::ItemName(const FBOXITEM& item) const {
  std::string name = FieldName(item.field, item.linkField);
  // The field's name comes from the linked textbase, the link field's from the box's own, for
  // which 0 stands.
  if (item.linkField != 0) name += "@" + FieldName(item.linkField, 0);
  return name;
}

// All three states are set on each call, to false too, so nothing stays enabled from the box that
// was current before.
void CQueryBox::ClearViewStates() {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return;
  bool browse = false;
  for (const FBOXITEM& item : m_items) {
    if (item.type == ITEM_SETS) browse = true;
    if (!item.IsFieldItem()) continue;
    const FLDDEF* field = ItemField(item);
    if (field && (field->indexFlags & (IF_TERM | IF_WORD))) browse = true;
  }
  helper->SetState(COND_BROWSE_CHOICES, browse);
  helper->SetState(COND_BROWSE_THESAURUS, GetThesaurus() != 0);
  helper->SetState(COND_EDIT_SECONDARY, false);
}

int CQueryBox::GetThesaurus() const {
  for (const FBOXITEM& item : m_items) {
    if (!item.IsFieldItem()) continue;
    const CDBHeader* header = FieldHeader(item.linkField);
    if (header && header->getFldThesaurus(item.field)) return 1;
  }
  return 0;
}

void CQueryBox::PublishBrowseTarget() {
  if (CFormWindowViewHelper* helper = Helper()) helper->PublishBrowseTarget(this);
}

int CQueryBox::IsReadOnly() const { return (m_interaction & BOXI_TYPED_INPUT) ? 0 : 1; }

// Nothing is read from the record; value data still held is freed, and the answer is 1 for an
// empty box too.
int CQueryBox::LoadContent(bool) {
  FreeValueData();
  return 1;
}

int CQueryBox::LoadBlankContent() {
  FreeValueData();
  return 1;
}

void CQueryBox::termQueryPaste(const std::string& term) {
  // A thesaurus term is an exact term.
  bool first = true;
  PasteQueryTerm(term, true, first, 0, 0);
}

std::optional<std::string> CQueryBox::GetTargetName() const {
  if (m_name.empty()) return std::nullopt;
  return m_name;
}

uint8_t CQueryBox::GetTargetKind() const {
  // Asks the items and not m_type, which the constructor and ReadClipboardRecord set to the query
  // type whatever the items are.
  return !m_items.empty() && m_items.front().type == ITEM_SETS ? TARGET_SETS_BOX : TARGET_QUERY_BOX;
}

int CQueryBox::FillFieldList(QComboBox& combo) const {
  combo.clear();
  for (const FBOXITEM& item : m_items) {
    if (!item.IsFieldItem()) continue;
    const FLDDEF* field = ItemField(item);
    if (!field || field->indexFlags == 0) continue;
    // The entry's number packs both fields, link field in the upper 16 bits: link field 2 with
    // field 7 gives 2 * 65536 + 7 = 131079.
    combo.addItem(QString::fromStdString(ItemName(item)), static_cast<int>(item.linkField) * 65536 + item.field);
  }
  if (combo.count() > 0) combo.setCurrentIndex(0);
  return 1;
}

int CQueryBox::PasteQueryTerm(const std::string& term, bool equals, bool&, uint16_t, uint16_t) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return 0;
  std::string piece = contents->HasText() ? " / " : "";
  // Put in before the term is quoted, so the sign stays outside the quoted part and keeps its
  // meaning as an operator.
  if (equals) piece += "=";
  std::string quoted = term;
  frmQuoteQueryTerm(quoted, GetTargetKind() == TARGET_SETS_BOX ? QTARGET_SETS_BOX : QTARGET_COMMAND_QUERY);
  piece += quoted;
  const QString text = QString::fromStdString(piece);
  // Tested before anything is touched, so a refusal leaves text and selection alone. The separator
  // and quoting count too: with 3994 characters present a piece of 6 fits, with 3995 it is
  // refused.
  if (contents->GetTextLength() + text.size() > kQueryTextLimit) return 0;
  const int end = contents->GetTextLength();
  // An empty selection at the end makes the replacement an addition; text the user had selected is
  // not overwritten.
  contents->SetSelection(end, end);
  contents->ReplaceSelection(text, true);
  ScrollToCaret(0);
  contents->FocusGuarded();
  return 1;
}
