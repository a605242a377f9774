// Form boxes: the box base class: its items, label, anchors and types, its
// life as a window, and the base behaviour of its operations.
#include "forms/box.h"

#include <QApplication>
#include <QChar>
#include <algorithm>
#include <array>

#include "engine/bytes.h"
#include "app/form_defaults.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/display.h"
#include "engine/util.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/state.h"
#include "engine/tagged.h"
#include "app/app_context.h"
#include "app/application.h"
#include "forms/box_list.h"
#include "forms/format_sequences.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_definition.h"
#include "forms/form_document.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"

// Implements the base that form boxes build on: the stored definition with its items and label,
// the tie to a form view, and the fallback behaviour of the operations a view asks for. A box can
// hold its definition alone; AttachToView then gives it the textbase, the helper, a window and a
// fresh value, and the methods test these pointers because any of them may be missing. Item, label
// and type methods work on the stored fields, while focus, colours and edit targets go through the
// helper. The free functions supply the entry marks and the character tests for entries.
std::string frmEntriesPrefix() {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return options && !options->entryMarkAfterNewLine.empty() ? options->entryMarkAfterNewLine : "\n\u2022";
}

// The mark without the new line that the prefix carries. A missing engine context, missing options
// and an empty option all fall back to the bullet.
std::string frmEntryMark() {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return options && !options->entryMarkAlone.empty() ? options->entryMarkAlone : "\u2022";
}

CBox::CBox() { m_kindPart = KINDPART_NONE; }

CBox::~CBox() = default;

// --- Stored definition -----------------------------------------------------

void CBox::WriteDefinition(CTagWriter& w, const CBoxList& list) const {
  std::vector<uint16_t> anchors;
  anchors.reserve(m_anchors.size());
  for (const CBox* anchor : m_anchors) {
    // Anchors are pointers in memory but positions in the list when stored. One whose box is not
    // in the list has no position and is left out.
    const int position = frmBoxIndexInList(anchor, list);
    if (position >= 0) anchors.push_back(static_cast<uint16_t>(position));
  }
  frmWriteBox(w, *this, anchors);
}

// The helper, the window, the value and the contents control are not copied, as they belong to one
// attachment; the copy gets its own from AttachToView. The anchors are copied as pointers, so both
// boxes lean on the same anchor boxes.
void CBox::CopyFrom(const CBox* other) {
  if (!other || other == this) return;
  // The stored part: codes, geometry, settings, and copies of the items,
  // texts and menu line.
  static_cast<BOXFIELDS&>(*this) = static_cast<const BOXFIELDS&>(*other);
  m_anchors = other->m_anchors;
  m_contentsStyle = other->m_contentsStyle;
  m_state = other->m_state;
  m_viewFlags = other->m_viewFlags;
  m_fontUse = other->m_fontUse;
  m_fontUseUnresolved = other->m_fontUseUnresolved;
  m_pixelWidth = other->m_pixelWidth;
  m_pixelHeight = other->m_pixelHeight;
  m_currentLines = other->m_currentLines;
  m_interaction = other->m_interaction;
  m_linkField = other->m_linkField;
  m_frameLook = other->m_frameLook;
  m_boxRect = other->m_boxRect;
  m_contentsRect = other->m_contentsRect;
  m_labelRect = other->m_labelRect;
  m_outputHeight = other->m_outputHeight;
  m_outputTop = other->m_outputTop;
}

// --- Content items -----------------------------------------------------------

FBOXITEM& CBox::AddContentItem() {
  // Has to be asked before the item is added, since the list is not empty afterwards.
  const bool first = m_items.empty();
  FBOXITEM& item = m_items.emplace_back();
  // A box's first item looks like its neighbour's: the selected box's, else
  // the next box's in tab order.
  if (first && m_helper) {
    CBox* neighbour = m_helper->GetSelectionFirst();
    if (!neighbour) neighbour = m_helper->GetSelectionLast();
    if (!neighbour) neighbour = m_helper->GetNextTabBox(this, true, true);
    // Only font and colour are taken over, not text or field. If the selected box is this one, no
    // other neighbour is sought and the item keeps its initial look.
    if (neighbour && neighbour != this && !neighbour->m_items.empty()) {
      item.font = neighbour->m_items.front().font;
      item.color = neighbour->m_items.front().color;
    }
  }
  return item;
}

int CBox::RemoveContentItem(const FBOXITEM* item) {
  // Items are found by address, so two with the same content are not confused; a pointer to
  // another box's item gives -1.
  const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const FBOXITEM& i) { return &i == item; });
  if (it == m_items.end()) return -1;
  m_items.erase(it);
  return 0;
}

// The two items trade contents, not places, so afterwards the caller's pointer refers to the
// neighbour that moved in. Calling twice with the same pointer and direction puts the old order
// back. An item already at the end it should move towards gives -1.
int CBox::MoveContentItem(const FBOXITEM* item, bool later) {
  const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const FBOXITEM& i) { return &i == item; });
  if (it == m_items.end()) return -1;
  if (later) {
    if (std::next(it) == m_items.end()) return -1;
    std::iter_swap(it, std::next(it));
  } else {
    if (it == m_items.begin()) return -1;
    std::iter_swap(it, std::prev(it));
  }
  return 0;
}

const FBOXITEM* CBox::GetEditField() const {
  const FBOXITEM* found = nullptr;
  for (const FBOXITEM& item : m_items) {
    // Text items, fields of linked textbases and unseen fields do not count, so a literal text
    // beside one field still leaves that field as the box's own.
    if (!item.IsFieldItem() || item.linkField != 0 || item.unseen) continue;
    if (found) return nullptr;  // more than one: none is the box's own
    found = &item;
  }
  return found;
}

int CBox::GetEditFieldNumber() const {
  const FBOXITEM* item = GetEditField();
  // -1 means that there is no single field of its own, so a caller must test the number before
  // using it, as DetachValue does with its test for more than 0.
  return item ? item->field : -1;
}

int CBox::HasAccessibleField() const {
  // Unlike in GetEditField, a linked field counts here, and so does a sets item, whatever its
  // field.
  for (const FBOXITEM& item : m_items)
    if (item.type == ITEM_SETS || (item.IsFieldItem() && !item.unseen)) return 1;
  return 0;
}

const std::string& CBox::GetLiteralText() {
  // Reading can change the box: one without items gets an empty text item first, so that there is
  // a string to refer to. The reference is good only as long as that item exists.
  if (m_items.empty()) AddContentItem().type = ITEM_TEXT;
  return m_items.front().text;
}

void CBox::SetLiteralText(std::string text) {
  // Called for its side effect: it makes sure that a first item exists, as front() on an empty
  // list is undefined.
  GetLiteralText();
  m_items.front().text = std::move(text);
}

// --- Labels ------------------------------------------------------------------

size_t CBox::SetLabelText(std::string text) {
  m_label = std::move(text);
  // The flag follows the label both ways, so it does not stay set once a text is given.
  if (m_label.empty())
    m_flags |= BOXF_EMPTY_LABEL;
  else
    m_flags &= static_cast<uint16_t>(~BOXF_EMPTY_LABEL);
  // Counts characters rather than bytes. UTF-8 continuation bytes start with the bits 10 and are
  // passed over, so Größe, seven bytes long, gives 5.
  return static_cast<size_t>(
      std::count_if(m_label.begin(), m_label.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// --- Types -------------------------------------------------------------------

bool CBox::IsOfType(uint16_t type, bool exact) const {
  // A deleted box is of no type, not even the one it still carries.
  if (IsDeleted()) return false;
  const uint16_t own = m_type;
  if (own == type) return true;
  // Partners count as the same type in both directions, even when an exact match is asked for: an
  // input box answers as a field and a field as an input box.
  static constexpr std::pair<uint16_t, uint16_t> kPartners[] = {
      {BOXT_FIELD, BOXT_INPUT}, {BOXT_QUERY, BOXT_SETS}, {BOXT_TB_MENU, BOXT_MENU_SCREEN}};
  for (const auto& [a, b] : kPartners)
    if ((own == a && type == b) || (own == b && type == a)) return true;
  if (exact) return false;
  // The wider match is not symmetrical: a field passes as a literal, but a literal passes as
  // nothing else. Partners are not followed a second time, so a field passes as rich text while an
  // input box does not.
  switch (type) {
    case BOXT_LITERAL:
      return own == BOXT_FIELD || own == BOXT_QUERY || own == BOXT_TB_MENU || own == BOXT_SETS ||
             own == BOXT_MENU_SCREEN || own == BOXT_INPUT || own == BOXT_RICH_TEXT || own == BOXT_LINK_FIELD;
    case BOXT_FIELD:
      return own == BOXT_RICH_TEXT || own == BOXT_LINK_FIELD;
    case BOXT_RICH_TEXT:
    case BOXT_LINK_FIELD:
      return own == BOXT_FIELD;
    default:
      return false;
  }
}

// --- Context and geometry ----------------------------------------------------

void CBox::AttachToView(CDBCtx* dbctx, CFormWindowViewHelper* helper, CWnd* view) {
  m_dbctx = dbctx;
  m_helper = helper;
  m_view = view;
  // Each attachment starts with a new value and drops what an earlier one held, whereas a contents
  // control that already exists is kept.
  m_value = std::make_unique<CFormattedValue>();
  // The helper's flags are added to the box's own; none is taken away.
  if (helper) m_viewFlags |= helper->m_boxFlags;
  if (m_hasContents && !m_contents) m_contents = std::make_unique<CBoxContents>(helper, this);
}

void CBox::FreeValueData() {
  if (m_value) m_value->freeRaw();
}

int CBox::AppendValueText(std::string_view text) {
  if (!m_value || m_value->appendData(text) != 0) return -1;
  if (m_dbctx && !text.empty()) {
    const std::string& data = m_value->getData();
    // The display context wants the last character whole, and the text may end in one of several
    // bytes. The search steps back over continuation bytes to the first: after é, stored as C3 A9,
    // it goes from A9 to C3. The test for empty text above keeps the index from being taken when
    // nothing was added.
    size_t at = data.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(data[at]) & 0xC0) == 0x80) --at;
    m_dbctx->DisplayContext().lastChar = uNextChar(data, at);
  }
  return 0;
}

size_t CBox::GetValueLength() const { return m_value ? m_value->getRawDataLength() : 0; }

const std::string* CBox::GetValueData() const { return m_value ? &m_value->getData() : nullptr; }

void CBox::PostActivate(WPARAM wParam, bool send) {
  if (m_interaction & BOXI_DISPLAY_ONLY) return;
  // Sending runs the handler before this returns; posting queues the message, so the caller
  // finishes its own work first.
  if (send)
    SendMessage(WM_FV_BOXACTIVATE, wParam, 0);
  else
    PostMessage(WM_FV_BOXACTIVATE, wParam, 0);
}

int CBox::Activate() {
  // The helper has the last word on whether a box becomes current, so a box without a helper
  // cannot be activated.
  if (!m_helper || !m_helper->CanBoxBecomeCurrent(this, 1)) return 0;
  OnGotFocus();
  return 1;
}

void CBox::SetWidth(int16_t width) {
  m_width = width;
  // The conversion works in place, so it gets a copy and m_width keeps the form's units. If it
  // fails, the former pixel width stays.
  int32_t pixels = width;
  if (m_helper && m_helper->UnitsToPixelsX(pixels) == 0) m_pixelWidth = static_cast<int16_t>(pixels);
}

void CBox::SetHeight(int16_t height) {
  m_height = height;
  int32_t pixels = height;
  if (m_helper && m_helper->UnitsToPixelsY(pixels, this) == 0) m_pixelHeight = static_cast<int16_t>(pixels);
}

void CBox::GetPixelGeometry(int32_t& left, int32_t& top, int32_t& width, int32_t& height) const {
  left = m_boxRect.left;
  top = m_boxRect.top;
  width = m_boxRect.Width();
  // The height is asked for separately and so may differ from the distance between the rectangle's
  // top and bottom.
  height = GetVisibleHeight();
}

// --- Layout snapshots --------------------------------------------------------

int CBox::SaveSnapshot(std::span<uint8_t> record) const {
  if (record.size() < kSnapshotBase) return 0;
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const RECT* rects[] = {&m_boxRect, &m_contentsRect};
  // Values are stored lowest byte first: the box rectangle at 4 to 19, the contents rectangle at
  // 20 to 35, the line count at 36, the hidden mark at 40 and the scroll mark at 41. Bytes 0 to 3
  // are not written here. RestoreSnapshot reads the same offsets, so the two must change together.
  size_t at = 4;
  for (const RECT* r : rects)
    for (int32_t v : {r->left, r->top, r->right, r->bottom}) {
      put32(at, static_cast<uint32_t>(v));
      at += 4;
    }
  put32(36, m_currentLines);
  record[40] = (m_state & BOXS_HIDDEN) ? 1 : 0;
  record[41] = (m_flags & BOXF_VSCROLL) ? 1 : 0;
  return 1;
}

int CBox::RestoreSnapshot(std::span<const uint8_t> record) {
  if (record.size() < kSnapshotBase) return 0;
  const CByteReader r(record);
  RECT* rects[] = {&m_boxRect, &m_contentsRect};
  // Only what SaveSnapshot wrote comes back; the label rectangle and the pixel sizes keep their
  // present values.
  size_t at = 4;
  for (RECT* rect : rects) {
    rect->left = r.S32(at);
    rect->top = r.S32(at + 4);
    rect->right = r.S32(at + 8);
    rect->bottom = r.S32(at + 12);
    at += 16;
  }
  m_viewFlags |= BOXV_SNAPSHOT_RESTORED;
  m_currentLines = r.U32(36);
  SetHidden(r.U8(40) != 0);
  if (r.U8(41))
    m_flags |= BOXF_VSCROLL;
  else
    m_flags &= static_cast<uint16_t>(~BOXF_VSCROLL);
  return 1;
}

// --- Operations that lean on the form window ------------------------------------

uint16_t CBox::ApplyEditLock() {
  // A lock takes typed input away, but a box without one does not get it back here.
  if (m_flags & BOXF_LOCKED) m_interaction &= static_cast<uint8_t>(~BOXI_TYPED_INPUT);
  return BOXF_LOCKED;
}

void CBox::UpdateConnectorCommands() {
  // Only query boxes have a connector to show.
  if (m_helper && m_helper->Document()) m_helper->Document()->ShowConnectorStatus(0, false);
}

int CBox::HasLinkedFieldItem() const {
  for (const FBOXITEM& item : m_items)
    if (item.IsFieldItem() && item.linkField != 0) return 1;
  return 0;
}

int CBox::HasContentDefinition() const { return !IsDeleted() && !m_items.empty() ? 1 : 0; }

int CBox::GetBackgroundColor(COLORREF& color, bool noArea) const {
  // The sources are tried in order: the no-background state, the area's colour unless noArea is
  // set, the helper's colour in a tabular layout, then the box's own or the default. The first
  // that applies gives the answer.
  if (m_state & BOXS_NO_BACKGROUND) {
    color = RGB(255, 255, 255);
    return 1;
  }
  if (m_helper) {
    if (!noArea) {
      const int area = m_helper->GetAreaBackground(color, m_area);
      if (area) return area;
    }
    if (m_helper->m_layoutKind == LAYOUT_TABULAR) return m_helper->GetBackgroundColor(color, 0);
  }
  if (m_flags & BOXF_OWN_BACKGROUND)
    color = m_backgroundColor;
  else if (!frmDefaultBackground(color))  // else the form's default background shows through
    color = 0;
  // A colour of 0 or the window colour answers 0, though color is filled in all the same.
  return color != 0 && color != kWindowColor ? 1 : 0;
}

void CBox::GetDisplayName(std::string& text) const {
  if ((m_flags & BOXF_SHOW_LABEL) && !m_label.empty()) {
    text = m_label;
    return;
  }
  // Cleared first, so nothing of the caller's text remains if GetDescription adds to it or leaves
  // it alone.
  text.clear();
  GetDescription(text);
}

void CBox::CopyFormatFrom(const CBox* templ, const CBox* other, int options) {
  // Without a template the other box serves, unless it lies on the other
  // side of the margin; with neither the form defaults apply.
  if (!templ) {
    if (!other || (other->m_area == BOXA_MARGIN) != (m_area == BOXA_MARGIN)) {
      ApplyFormDefaults(options);
      return;
    }
    templ = other;
  }
  // The base takes over the position and nothing else from the template.
  m_left = templ->m_left;
  m_top = templ->m_top;
}

void CBox::ApplyFormDefaults(int options) {
  if (options & COPYFMT_POSITIONED) return;
  const FORMDEFAULTS* defaults = frmFormDefaults();
  if (!defaults) return;
  const bool queryScreen = m_helper && m_helper->WindowKind() == KIND_QUERY_SCREEN;
  const bool tabular = m_helper && m_helper->m_layoutKind == LAYOUT_TABULAR;
  int32_t left = defaults->BoxXOffset;
  // A query screen has an offset of its own, and in a tabular layout boxes outside the margin
  // start at 0; the rest take the ordinary offset.
  int32_t top = queryScreen                       ? defaults->BoxQBEYOffset
                : tabular && m_area != BOXA_MARGIN ? 0
                                                   : defaults->BoxYOffset;
  m_left = static_cast<int16_t>(left);
  m_top = static_cast<int16_t>(top);
  // Must come before the conversion to the form's units, because the printer's offset is compared
  // in the units of the defaults, which the position still has here.
  ApplyPrinterOffset();
  if (!m_helper) return;
  // The defaults keep their own units; the box takes the form's.
  left = m_left;
  // Read back from the member, as ApplyPrinterOffset may have raised it.
  top = m_top;
  // The converted value is limited before it is narrowed to 16 bits: 40000 would otherwise become
  // -25536 and put the box on the far side. If the conversion fails, the unconverted value stays.
  if (frmConvertUnits(left, defaults->XUnits, m_helper->m_horizontalUnits) == 0)
    m_left = static_cast<int16_t>(std::clamp<int32_t>(left, INT16_MIN, INT16_MAX));
  const uint8_t fromY = queryScreen ? defaults->YQBEUnits : defaults->YUnits;
  if (frmConvertUnits(top, fromY, m_helper->m_verticalUnits) == 0)
    m_top = static_cast<int16_t>(std::clamp<int32_t>(top, INT16_MIN, INT16_MAX));
}

void CBox::ApplyPrinterOffset() {
  // A margin box starts no nearer the sheet's edge than the printer can
  // print (its offset, in the form defaults' units).
  const CFvarTNGApp* app = fwGetApp();
  const FORMDEFAULTS* defaults = frmFormDefaults();
  if (m_area != BOXA_MARGIN || !app || !defaults) return;
  const PrinterPage& page = app->GetPrinterPage();
  // Both values divide below, so a page without a resolution must end this here.
  if (page.pixelsPerInchX <= 0 || page.pixelsPerInchY <= 0) return;
  const QPoint offset = app->GetPrinterOffset();
  // Turns pixels into hundredths of an inch: 75 pixels at 300 to the inch give 25. Multiplying
  // first matters, as 75 / 300 in whole numbers would be 0.
  int32_t left = offset.x() * 100 / page.pixelsPerInchX;
  int32_t top = offset.y() * 100 / page.pixelsPerInchY;
  if (frmConvertUnits(left, UNIT_INCH_100, defaults->XUnits) == 0)
    m_left = static_cast<int16_t>(std::clamp<int32_t>(std::max<int32_t>(m_left, left), INT16_MIN, INT16_MAX));
  if (frmConvertUnits(top, UNIT_INCH_100, defaults->YUnits) == 0)
    m_top = static_cast<int16_t>(std::clamp<int32_t>(std::max<int32_t>(m_top, top), INT16_MIN, INT16_MAX));
}

void CBox::SetValueText(const std::string& text) {
  // Without a contents control nothing happens, and the value is left as it was too.
  if (!m_contents || !m_contents->Exists()) return;
  // Selects the whole text, so that the replacement below covers all of it instead of inserting at
  // the caret.
  SetSel(0, -1, false);
  m_contents->ReplaceSelection(QString::fromStdString(text), true);
  if (m_value) m_value->setData(text);
  m_contents->SetModified(true);
}

int CBox::OnKey(uint32_t key, uint32_t flags, UINT message) {
  if (m_helper && m_helper->OnKeyMessage(key, flags, message)) return 1;
  // Only the character message is taken: a press of Tab also sends key-down and key-up, and acting
  // on those would move the focus more than once.
  if (message == WM_CHAR && key == VK_TAB) {
    FocusNext((flags & KEYF_SHIFT) == 0);
    return 1;
  }
  return 0;
}

void CBox::ClearViewStates() {
  // The browse and secondary-record commands follow the current box; a box
  // that offers none of them clears them for the one before.
  if (!m_dbctx) return;
  m_dbctx->SetState(COND_BROWSE_CHOICES, false);
  m_dbctx->SetState(COND_BROWSE_THESAURUS, false);
  m_dbctx->SetState(COND_EDIT_SECONDARY, false);
}

void CBox::SetSelectedLook(bool selected) {
  m_frameLook = selected ? FRAME_SELECTED : FRAME_NORMAL;
  if (QWidget* widget = GetWidget()) widget->update();
}

void CBox::FocusNext(bool forward) {
  if (!m_helper) return;
  CBox* next = m_helper->GetNextTabBox(this, forward, false);
  // The focus moves only after the helper has accepted the next box as current; if it refuses, the
  // focus stays where it is. The direction is passed on to the box that receives it.
  if (next && m_helper->SetCurrentBox(next)) next->TakeFocus(forward);
}

int CBox::GetCaretPoint(int& x, int& y) const {
  // The base knows no caret and answers with the origin.
  x = y = 0;
  return 1;
}

void CBox::DestroyWindows() {
  m_state |= BOXS_WINDOWS_GONE;
  m_frameLook = FRAME_NORMAL;
}

void CBox::DetachValue() {
  m_contentsStyle = 0;
  if (m_value) {
    m_value->freeRaw();
    // With its raw data freed, the value is tied to the box's own field again. A box with no field
    // of its own, or with several, is left without a new binding.
    const int field = GetEditFieldNumber();
    if (field > 0) m_value->BindField(Header(), static_cast<uint16_t>(field));
  }
  if (m_helper) m_helper->QueryBoxLeave(this);
  ResolveFontUse();
}

void CBox::DestroyBox() {
  DestroyWindows();
  // The anchors are other boxes: the list is emptied, but the boxes are not deleted. The object
  // itself remains, without content.
  m_anchors.clear();
  m_items.clear();
  m_label.clear();
  m_name.clear();
  m_menuLine.Reset();
}

void CBox::ResolveFontUse() {
  // Bits are set here and not cleared, so a repeated call, such as the one from DetachValue,
  // cannot take back a bit set earlier.
  if (m_helper) {
    if (m_helper->m_layoutKind == LAYOUT_TABULAR && m_area != BOXA_MARGIN) m_state |= BOXS_TABULAR_ROW;
    if (m_helper->m_displayOptions & DISP_BOX_LOOK) m_viewFlags |= 0x2;
  }
  // The font use is looked up on first use.
  m_fontUseUnresolved = true;
  if (m_helper && (m_helper->m_displayOptions & DISP_NO_FORM_EVENTS)) m_interaction |= BOXI_DISPLAY_ONLY;
}

void CBox::PublishBrowseTarget() {
  // A box that takes no browsed terms withdraws the browsers' target.
  if (m_helper) m_helper->PublishBrowseTarget(nullptr);
}

void CBox::PublishEditTarget() {
  // A box that takes no rich text withdraws the rich-text editor's target.
  if (m_helper) m_helper->PublishEditTarget();
}

const CDBHeader* CBox::Header() const {
  // With a helper its answer counts even when it is null; the textbase's primary header serves
  // only a box without one.
  if (m_helper) return m_helper->GetHeader();
  return m_dbctx ? m_dbctx->engPrimaryDBh() : nullptr;
}

const CDBHeader* CBox::FieldHeader(uint16_t linkField) const {
  if (linkField == 0) return Header();
  if (!m_dbctx) return nullptr;
  // Opening a linked textbase can leave an error in the context. Putting the earlier state back
  // keeps a failed lookup from being reported later and preserves an error that was already
  // waiting; the caller learns of the failure by the null header.
  const ERRORDESC before = m_dbctx->ErrorDesc();
  const CDBHeader* header = lnkGetLinkedTB(*m_dbctx, linkField);
  m_dbctx->ErrorDesc() = before;
  return header;
}

std::string CBox::FieldName(uint16_t field, uint16_t linkField) const {
  const CDBHeader* header = FieldHeader(linkField);
  const FLDDEF* def = header ? header->Field(field) : nullptr;
  // An unknown field and a linked textbase that cannot be had both give an empty name.
  return def ? def->name : std::string();
}

std::string CBox::thesaurusTBName() const {
  const CDBHeader* header = Header();
  for (const FBOXITEM& item : m_items)
    if (item.IsFieldItem() && item.linkField == 0) {
      // The first field of the box's own textbase decides, even when it has no thesaurus; later
      // items are not looked at.
      const auto binding = header ? header->getFldThesaurus(item.field) : std::nullopt;
      return binding ? binding->name : std::string();
    }
  return {};
}

std::string CBox::thesaurusTBPath() const {
  const CDBHeader* header = Header();
  for (const FBOXITEM& item : m_items)
    if (item.IsFieldItem() && item.linkField == 0) {
      const auto binding = header ? header->getFldThesaurus(item.field) : std::nullopt;
      if (!binding) return {};
      // A binding without a folder is taken to lie beside this textbase. The header cannot be null
      // here, since the binding came from it.
      return binding->folder.empty() ? header->folder : binding->folder;
    }
  return {};
}

// --- Members reached by scripts ----------------------------------------------------

std::string CBox::content() const {
  std::string text;
  // With entries the text comes from the value; otherwise it is read from the live control, so
  // what has been typed there is included.
  if (m_helper && m_helper->HasEntries()) {
    // The formatting sequences are the box's own, not the text's.
    if (m_value) text = m_value->getData();
    frmStripSequences(text);
  } else if (m_contents && m_contents->Exists()) {
    text = m_contents->Text().toStdString();
  }
  return frmContentForScript(text, frmEntryMark());
}

void CBox::setContent(const std::string& text) {
  if (m_helper && m_helper->WindowKind() == KIND_REPORT) {
    // Freeing the old data first turns the append into a replacement. The modified mark is then
    // cleared, so text set on a report does not count as an edit.
    FreeValueData();
    AppendValueText(text);
    if (m_value) m_value->ClearModified();
    Refresh();
    return;
  }
  if (!m_contents || !m_contents->Exists()) return;
  // The script's plain text is given the entry marks of the display, the reverse of what content
  // does when it hands text out.
  const std::string shown = frmContentFromScript(text, frmEntriesPrefix(), frmEntryMark());
  m_contents->SetSelection(0, -1);
  m_contents->ReplaceSelection(QString::fromStdString(shown), true);
  // Text set by a script counts as an edit like typed text. Unlike SetValueText, this leaves
  // m_value as it was.
  m_contents->SetModified(true);
}

void CBox::setFocus() {
  OnGotFocus();
  // Posted directly and not through PostActivate, so its test for display-only boxes does not
  // apply here.
  PostMessage(WM_FV_BOXACTIVATE, 0, 0);
}

// --- Free functions ------------------------------------------------------------

CBox* frmFindFocusedBox() {
  // The focus is in the box window itself or in its contents control.
  for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
    if (CBox* box = dynamic_cast<CBox*>(CWnd::FromWidget(widget))) return box;
  // Reached when nothing has the focus or when no widget up the parent chain belongs to a box.
  return nullptr;
}

// The no-break space is left to frmIsEntryPunct, so the two tests do not both claim it.
bool frmIsEntrySpace(char32_t c) { return c != 0xA0 && QChar::isSpace(c); }

bool frmIsEntryPunct(char32_t c) {
  // Asked after every entry: ASCII from a table.
  static const std::array<bool, 128> kAscii = [] {
    std::array<bool, 128> table{};
    // Filled once, on the first call, from the same Qt test that serves the other characters, so
    // both ways agree.
    for (char32_t a = 0; a < 128; ++a) table[a] = QChar::isPunct(a);
    return table;
  }();
  // The comparison guards the table's index and comes first: a comma is looked up, U+00A0 is
  // accepted outright, and a dash such as U+2014 goes to Qt.
  return c < 128 ? kAscii[c] : c == 0xA0 || QChar::isPunct(c);
}
