// CPersistentViewHelper: loading a stored form into a window, starting and
// closing it, showing records in it, and the Edit commands of its boxes.
#include "forms/persistent_view_helper.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "engine/calc.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/links.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_document.h"
#include "forms/form_obj_ctx.h"
#include "forms/form_units.h"
#include "forms/header_field_check.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/scroll_view.h"

namespace {

// Brings a stored form into a window and keeps it working there. Opening has two steps: LoadForm
// chooses a reference, reads the object and builds the box lists, then StartForm prompts, attaches
// the boxes and numbers the calculations. The reload methods end in AfterReload instead, which
// prepares the form in the same way and then brings back the record or query. The record methods
// share m_recno and m_setPosition, and the Edit commands reach their box through GetCurrentBox.
// The lists in m_context own the boxes; m_currentBox and the tab order are plain pointers to them.
constexpr uint16_t IDS_REPAIRED_FORM = 16998;
constexpr uint16_t IDS_REPAIRED_SCREEN = 16999;
constexpr uint16_t IDS_FORM_NOT_FOUND_BASIC = 17002;
constexpr uint16_t IDS_SCREEN_NOT_FOUND_BASIC = 17003;
constexpr uint16_t IDS_FORM_NOT_FOUND = 17010;
constexpr uint16_t IDS_FAILED_TO_ACTIVATE = 17222;
constexpr uint16_t IDS_TOO_MANY_CALCULATIONS = 17270;
constexpr uint16_t IDS_UNNAMED = 20676;
constexpr uint16_t kInternalRecordBoxes = 17153;
constexpr uint16_t kInternalMarginBoxes = 17154;
constexpr uint32_t kFirstBoxNotEditable = 0x10;  // document state: the first box takes no typed input

}  // namespace

// --- Loading ------------------------------------------------------------------------

int frmCurrentFormIndex(int formClass) {
  switch (formClass) {
    case CUR_DISPLAY: return 0;
    case CUR_EDIT: return 1;
    case CUR_REPORT: return 2;
    case CUR_REPORT_PRINT: return 3;
    case CUR_QUERY_SCREEN: return 4;
    case CUR_SKELETON: return 5;
    // With -1, LoadForm skips the session's table and asks tbGetCurrentFormName.
    default: return -1;
  }
}

int CPersistentViewHelper::CurrentFormClass() const {
  switch (m_windowKind) {
    case KIND_EDIT: case KIND_EDIT_SECONDARY: return CUR_EDIT;
    case KIND_REPORT: case KIND_WRITE_TO_FILE: case KIND_WRITE_TO_HTML: return CUR_REPORT;
    case KIND_PRINTING: return CUR_REPORT_PRINT;
    case KIND_QUERY_SCREEN: return CUR_QUERY_SCREEN;
    // Window kinds without a class of their own, previews and designers among them, share the
    // display form.
    default: return CUR_DISPLAY;
  }
}

int CPersistentViewHelper::OpenForm(const TBOBJINFO* reference, int lookup) {
  if (LoadForm(reference, lookup) == 0) return StartForm();
  // An error already pending is kept, since it names the cause more closely than this general one.
  // StartForm sets HELPER_OPEN_FAILED itself when it fails, so both ways out of a failed opening
  // leave the flag set.
  if (m_dbctx && !m_dbctx->ErrorDesc().Pending()) m_dbctx->ErrorDesc().SetError(IDS_FAILED_TO_ACTIVATE, 0, ERRSEV_SYSTEM);
  SetHelperFlag(HELPER_OPEN_FAILED, true);
  return -1;
}

int CPersistentViewHelper::LoadForm(const TBOBJINFO* reference, int lookup) {
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  TBOBJINFO chosen;
  if (reference) {
    chosen = *reference;
  } else if (header) {
    // The session's choice first: the header's table of current forms,
    // which a menu line's own forms and a renamed form change. One that
    // names nothing, or an object gone, leaves it to the stored choice.
    const int index = frmCurrentFormIndex(CurrentFormClass());
    const TBOBJINFO* session = index >= 0 ? &header->CurrentForms()[static_cast<size_t>(index)] : nullptr;
    // A session entry needs a name even when it is marked OBJF_NONE. Existence is looked up just
    // for a real form, and then only if the caller passed CURLOOKUP_CHECK_EXISTS.
    const bool usable = session && !session->name.empty() && !(session->flags & OBJF_EMPTY) &&
                        ((session->flags & OBJF_NONE) || !(lookup & CURLOOKUP_CHECK_EXISTS) ||
                         tbfObjectExists(*header, GetObjectKind(), *session));
    if (usable)
      chosen = *session;
    else
      tbGetCurrentFormName(*header, CurrentFormClass(), chosen, lookup);
  } else {
    chosen.flags = OBJF_NONE;
  }
  // The basic form has no stored object, so nothing is read, checked or measured here.
  if (chosen.flags & OBJF_NONE) return CreateDefaultFonts(0);

  if (LoadFormObject(chosen) != 0) {
    const uint16_t id = m_windowKind == KIND_WRITE_TO_FILE || m_windowKind == KIND_WRITE_TO_HTML ? IDS_FORM_NOT_FOUND
                        : m_windowKind == KIND_QUERY_SCREEN                               ? IDS_SCREEN_NOT_FOUND_BASIC
                                                                                        : IDS_FORM_NOT_FOUND_BASIC;
    if (m_ctx) fwReportMessage(*m_ctx, FWMB_ERROR, id, chosen.name);
    // A preview or a file being written fails here rather than go on with a form nobody chose.
    // Writing to HTML fails only without a write job; the remaining kinds go on with the basic
    // form after the message.
    if (m_windowKind == KIND_PREVIEW || m_windowKind == KIND_WRITE_TO_FILE) return -1;
    if (m_windowKind == KIND_WRITE_TO_HTML && !m_context->writeJob) return -1;
    return FallBackToBasicForm();
  }
  if (CheckFormUsable() != 0) {
    if (m_windowKind == KIND_PREVIEW) return -1;
    return FallBackToBasicForm();
  }
  if (m_helperFlags & HELPER_REPAIRED) {
    // Cleared before the message, so that one repair is reported once and not again at the next
    // load.
    SetHelperFlag(HELPER_REPAIRED, false);
    if (m_ctx)
      fwReportMessage(*m_ctx, FWMB_INFORMATION,
                      m_windowKind == KIND_QUERY_DESIGNER ? IDS_REPAIRED_SCREEN : IDS_REPAIRED_FORM);
  }
  MeasureForm();
  return 0;
}

int CPersistentViewHelper::FallBackToBasicForm() {
  // There may be a form to close in both cases: LoadFormObject leaves the previous form open when
  // it cannot read the object, and a form that fails CheckFormUsable has already been built.
  CloseForm();
  // The basic form becomes this window's current form.
  TBOBJINFO basic;
  basic.flags = OBJF_NONE;
  if (CDBHeader* header = const_cast<CDBHeader*>(GetHeader())) {
    tbfUpdateCurrent(*header, CurrentFormClass(), basic, CURRENT_BY_USER);
    if (m_dbctx) m_dbctx->ErrorDesc().Clear();  // a user file that cannot keep the choice changes nothing here
  }
  return CreateDefaultFonts(0);
}

int CPersistentViewHelper::LoadFormObject(const TBOBJINFO& reference) {
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!header) return -1;
  const std::vector<uint8_t> block = tbfGetObject(*header, GetObjectKind(), reference);
  // Nothing has been closed up to here, so an object that is missing or shorter than its header
  // leaves the window's form as it was.
  if (block.size() < kObjectHeaderSize) return -1;
  CloseForm();
  TBOBJINFO stored;
  // The reference comes from the front of the object itself, so m_reference holds what is stored
  // and not what the caller asked with. The definition starts after the whole object header.
  stored.Unpack(std::span<const uint8_t>(block).first(TBOBJINFO::kPackedSize));
  ParseDefinition(std::span<const uint8_t>(block).subspan(kObjectHeaderSize), header);
  m_reference = stored;
  return 0;
}

int CPersistentViewHelper::ParseDefinition(std::span<const uint8_t> definition, const CDBHeader* header) {
  FORMREADOPTS opts;
  opts.formType = m_formType;
  opts.windowKind = m_windowKind;
  opts.keepMargin = IsBoxListCode(BOXLIST_MARGIN) != 0;
  opts.screenDpiY = m_screen->PixelsPerInchY();
  // Declared outside the block because opts keeps just the address; the check must live until
  // frmParseDefinition has returned.
  std::unique_ptr<CHeaderFieldCheck> fields;
  if (header && m_objectKind != 0) {
    fields = std::make_unique<CHeaderFieldCheck>(*header);
    opts.fields = fields.get();
  }
  if (const FORMDEFAULTS* defaults = FormDefaults()) {
    const int16_t height = defaults->BoxHeight;
    const uint8_t from = defaults->YUnits;
    // Captures copies of the height and its unit, so the function does not depend on the defaults
    // staying in place. The conversion runs in 32 bits and is narrowed at the end.
    opts.richTextHeight = [height, from](uint8_t to) {
      int32_t value = height;
      frmConvertUnits(value, from, to);
      return static_cast<int16_t>(value);
    };
  }
  FORMDEF def = frmParseDefinition(definition, opts);
  ApplyFormFields(def.form);
  // Of the reader's flags just these two reach the window, and they are added to those already
  // set. LoadForm later turns HELPER_REPAIRED into a message.
  m_helperFlags |= def.readFlags & (HELPER_REPAIRED | HELPER_BOXES_DELETED);
  const BOXFACTORY factory = [this](const BOXDEF& box) { return CreateBox(box.m_kind); };
  frmBuildBoxList(std::move(def.recordBoxes), m_context->recordBoxes, factory);
  if (opts.keepMargin) frmBuildBoxList(std::move(def.marginBoxes), m_context->marginBoxes, factory);
  // The fields and boxes have been applied by now even when the version is 0, so a caller that
  // gets -1 does not have its former form back.
  return def.version != 0 ? 0 : -1;
}

std::vector<uint8_t> CPersistentViewHelper::WriteDefinition() const {
  return frmWriteFormDefinition(CollectFormFields(), m_context->recordBoxes, m_context->marginBoxes,
                                m_screen->PixelsPerInchY());
}

int CPersistentViewHelper::StartForm() {
  // This comes before any box gets its windows: if the prompts end with a result other than 0, the
  // form is closed again without having been shown or its open event fired.
  if (PrepareRunTimeValues() != 0) {
    RefreshForm();
    SetHelperFlag(HELPER_OPEN_FAILED, true);
    return -1;
  }
  ResetFontUses();
  PrepareForm();
  FireFormOpen();
  // Either option leaves the window where it is. Otherwise a minimised frame is restored first,
  // then activated.
  if (!(m_displayOptions & (DISP_NO_ACTIVATE | DISP_FRAME_HIDDEN))) {
    if (IsFrameIconic()) RestoreFrame();
    ActivateWindow(false);
  }
  return 0;
}

int CPersistentViewHelper::PrepareRunTimeValues() {
  // Date and time are taken once for each start or reload and kept in the window, not read again
  // for each box.
  m_date = intlCurrentDate();
  m_time = intlCurrentTime();
  if (AskPromptedText() != 0) return -1;
  DetachAllValues();
  return 0;
}

int CPersistentViewHelper::PrepareForm() {
  // Calculations are numbered after the boxes have their windows; if attaching fails, the
  // calculation table is not touched.
  if (AttachBoxes() != 0) return -1;
  return PrepareCalculations();
}

int CPersistentViewHelper::AttachBoxes() {
  const std::pair<uint8_t, uint16_t> lists[] = {{BOXLIST_RECORD, kInternalRecordBoxes},
                                                {BOXLIST_MARGIN, kInternalMarginBoxes}};
  // A box that grows as it takes its first text would lay the whole form
  // out each time; the form is laid out once, when all have their windows.
  const bool busy = (m_helperFlags & HELPER_BUSY) != 0;
  SetHelperFlag(HELPER_BUSY, true);
  for (const auto& [code, internal] : lists) {
    for (const auto& box : GetBoxList(code)->Boxes()) {
      ConvertGeometryToPixels(*box, false);
      if (box->CreateWindows() != 0) {
        // The former state has to come back on this way out too. With the flag left set,
        // EnsureBoxVisible would ignore every later request.
        SetHelperFlag(HELPER_BUSY, busy);
        fwCheckInternal(0, internal);
        return -1;
      }
    }
  }
  SetHelperFlag(HELPER_BUSY, busy);
  // If the flag was already set on entry, the layout is left to whoever set it.
  if (!busy) Relayout(0);
  return 0;
}

int CPersistentViewHelper::PrepareCalculations() {
  // Gathered first, so the total is known before an item gets a number. Record-area items come
  // before margin items, and the numbers follow that order.
  std::vector<std::pair<FBOXITEM*, uint8_t>> items;
  for (const auto& [code, area] : {std::pair{BOXLIST_RECORD, CALC_RECORD_AREA}, std::pair{BOXLIST_MARGIN, CALC_MARGIN}})
    for (const auto& box : GetBoxList(code)->Boxes())
      for (FBOXITEM& item : box->m_items)
        if (item.type == ITEM_CALC) items.emplace_back(&item, static_cast<uint8_t>(area));
  auto& table = m_context->calculations;
  // The entries point to items inside the boxes, so those of an earlier run must go before new
  // ones are added.
  table.clear();
  if (items.size() > CFormObjCtx::kMaxCalculations) {
    // The count is kept in 8 bits: more would wrap it and lose the rest.
    for (auto& [item, area] : items) item->runNumber = 0;
    if (m_ctx) fwReportMessage(*m_ctx, FWMB_WARNING, IDS_TOO_MANY_CALCULATIONS, static_cast<int32_t>(items.size()));
    return -1;
  }
  const CDBHeader* header = GetHeader();
  for (auto& [item, area] : items) {
    CALCENTRY& entry = table.emplace_back();
    entry.item = item;
    entry.flags = area;
    // Numbers start at 1: the first item gets 1 and its entry is table[0], so an entry is found at
    // runNumber - 1. 0 is left to mean no entry, as in the branch for too many calculations.
    item->runNumber = static_cast<uint8_t>(table.size());
    if (header && m_dbctx) ParseCalculation(*header, entry);
  }
  return 0;
}

void CPersistentViewHelper::ParseCalculation(const CDBHeader& header, CALCENTRY& entry) {
  // A margin calculation that does not parse shows nothing and says
  // nothing, so whatever was pending before is kept as it was.
  const ERRORDESC before = m_dbctx->ErrorDesc();
  // A null expression means the text did not parse. The entry then stays in the table without
  // CALC_PARSED and without a type, so the numbers of the items after it do not shift.
  entry.expression = cParseExpression(*m_dbctx, header, CP_FORM, entry.item->text, entry.calc);
  if (entry.expression) {
    entry.type = cGetCalcType(*entry.expression);
    entry.flags |= CALC_PARSED;
  } else if (entry.flags & CALC_RECORD_AREA) {
    // In the record area the error is passed on instead of being put back.
    fwCheckDbError(m_dbctx, 0, nullptr, 1);
  } else {
    m_dbctx->ErrorDesc() = before;
  }
}

int CPersistentViewHelper::RefreshForm() {
  // The record goes first, while its number and values are still there: ReleaseRecord unlocks by
  // m_recno and reads the automatic numbers from the value list.
  ReleaseRecord();
  OnFormClosed();
  CloseForm();
  return 0;
}

int CPersistentViewHelper::RevertToSaved(CPersistentViewHelper& other) {
  CloseForm();
  std::vector<uint8_t> definition;
  // If the other window has no saved definition yet, its present form is written out and kept
  // there as the saved one, so a later revert starts from the same bytes.
  if (!other.GetSavedDefinition(definition)) {
    definition = other.WriteDefinition();
    other.SetSavedDefinition(definition);
  }
  ParseDefinition(definition, other.GetHeader());
  // The form now comes from bytes handed over by another window, not from a named object, so no
  // reference is kept.
  m_reference.Clear();
  MeasureForm();
  return StartForm();
}

int CPersistentViewHelper::AfterReload(bool sameForm) {
  // The comma puts ResetFontUses between the two steps: it runs only if the run-time values are
  // ready, and the test looks at PrepareForm's result alone.
  if (PrepareRunTimeValues() != 0 || (ResetFontUses(), PrepareForm()) != 0) {
    // Unlike StartForm, a failure here closes the whole window, and the method returns at once
    // without using the window again.
    if (m_document) m_document->CloseWindowOfKind(m_windowKind);
    return -1;
  }
  FireFormOpen();
  // With `sameForm` no record or query is loaded again; the steps below still activate the window
  // and set the focus.
  if (!sameForm) {
    switch (m_windowKind) {
      case KIND_EDIT:
        // A record number of 0 means there is no record to bring back. Otherwise the record is
        // shown with keepRecord set, so ShowRecord does not unlock it on the way.
        if (m_recno != 0)
          ShowRecord(m_recno, m_setPosition, true);
        else
          CheckRecordBeforeLeave();
        break;
      case KIND_MENU_DESIGNER:
        break;
      case KIND_QUERY_SCREEN:
        ReloadQuery();
        break;
      case KIND_QUERY_DESIGNER:
        CheckRecordBeforeLeave();
        break;
      default:
        LoadRecord(0);
    }
  }
  if (IsFrameIconic()) {
    // The layout is redone while the frame is restored.
    RestoreFrame();
    // The frame goes back to minimised once the layout is done, and the window is neither
    // activated nor given the focus.
    if (m_frame) m_frame->ShowWindow(SW_MINIMIZE);
    return 0;
  }
  ActivateWindow(false);
  // Edit windows and query screens scroll to the top and focus their first box. Reports get no
  // focus, and other windows focus the first tab box without scrolling.
  if (m_windowKind == KIND_EDIT || m_windowKind == KIND_QUERY_SCREEN)
    FocusFirstBox(true);
  else if (m_windowKind != KIND_REPORT)
    if (CBox* first = GetFirstTabBox(false)) first->OnGotFocus();
  return 0;
}

int CPersistentViewHelper::ReloadForm(const TBOBJINFO& form) {
  // The close event is fired while the old form's boxes still exist.
  FireFormClose();
  // Copied before CloseForm, in case `form` refers to this window's own m_reference.
  const TBOBJINFO reference = form;
  CloseForm();
  LoadForm(&reference, CURLOOKUP_CHECK_EXISTS);
  return AfterReload(false);
}

int CPersistentViewHelper::ReloadNamedObject(const std::string& name) {
  FireFormClose();
  // Taken before CloseForm, so the new name is put into the old form's reference and its other
  // parts carry over.
  TBOBJINFO reference = m_reference;
  CloseForm();
  reference.name = name;
  // With OBJF_NONE still set, LoadForm would build the basic form and never look at the name.
  reference.flags &= static_cast<uint16_t>(~OBJF_NONE);
  LoadForm(&reference, CURLOOKUP_CHECK_EXISTS);
  std::string unnamed;
  if (m_ctx) wuLoadString(*m_ctx, unnamed, IDS_UNNAMED);
  // The form counts as the same one if its name matches the unnamed text, compared folded. Without
  // m_ctx that text stays empty, and the first test then keeps m_ctx from being dereferenced.
  return AfterReload(!unnamed.empty() && intlFold(*m_ctx, name) == intlFold(*m_ctx, unnamed));
}

// --- Records ---------------------------------------------------------------------------

int CPersistentViewHelper::LoadRecord(int flags) {
  const int result = CFormWindowViewHelper::LoadRecord(flags);
  // Only a success resets the kept result; after a failure this override does not touch it.
  if (result == 0) m_lastLoadResult = 0;
  return result;
}

int CPersistentViewHelper::ShowRecord(int32_t recno, int32_t position, bool keepRecord) {
  // Must come before m_recno changes, because ReleaseRecord unlocks the record that number names.
  if (!keepRecord) ReleaseRecord();
  m_setPosition = position;
  m_recno = recno;
  if (LoadRecord(0) != 0) return -1;
  FocusFirstBox(true);
  SetState(STATE_NEW_RECORD, false);
  // Places in a set count from 0, so a negative one means the record stands in no set, and the
  // form is marked as a new-record form.
  SetState(STATE_NEW_RECORD_FORM, position < 0);
  // An edit window's record whose index updates still wait (written under
  // deferred indexing) counts as changed in every box: its entries are all
  // checked again before a save.
  if (m_windowKind == KIND_EDIT || m_windowKind == KIND_EDIT_SECONDARY) {
    uint8_t status = 0;
    CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
    // Without a header or a positive record number this counts as ST_OK with status 0, so nothing
    // is pending and the boxes lose their changed mark.
    const STATUS read = header && recno > 0 ? header->Database().GetRecordStatus(recno, status) : STATUS{ST_OK};
    if (read != ST_OK && m_dbctx) m_dbctx->ErrorDesc().Clear();  // a record without a status waits for nothing
    const bool pending = read == ST_OK && (status & RS_PENDING);
    for (const auto& box : m_context->recordBoxes.Boxes()) {
      if (pending)
        box->m_state |= BOXS_ALL_CHANGED;
      else
        box->m_state &= ~BOXS_ALL_CHANGED;
    }
  }
  return 0;
}

void CPersistentViewHelper::ReleaseRecord() {
  // Just the edit windows unlock here, and only for a positive record number. The automatic
  // numbers below are handled for every window kind.
  if ((m_windowKind == KIND_EDIT || m_windowKind == KIND_EDIT_SECONDARY) && m_recno > 0) {
    if (CDBHeader* header = const_cast<CDBHeader*>(GetHeader())) header->Database().UnlockRecord(m_recno);
  }
  UpdateAutoNumbers();
}

void CPersistentViewHelper::UpdateAutoNumbers() {
  CFValueList* values = GetValueList();
  if (!values) return;
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (HasValueList() && header && m_ctx) {
    // A number the record's automatic-number field holds moves the
    // counter past it, so no later new record takes it again.
    for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
      if (header->Field(fno)->type != FT_AUTO_NUMBER) continue;
      const std::string& text = values->FieldCompStg(fno);
      int32_t number = 0;
      int consumed = 0;
      // The whole text must be a number of 0 or more. With "12a" the number ends before the text
      // does, so the field is passed over and the counter stays.
      if (text.empty() || intlParseLong(*m_ctx, text, number, &consumed) != ST_OK ||
          static_cast<size_t>(consumed) != text.size() || number < 0)
        continue;
      uint32_t past = static_cast<uint32_t>(number);
      header->NextAutoNumbVal(fno, CDBHeader::AUTONUM_PAST, &past);
    }
  }
  // Runs whenever there is a value list, even if no counter could be looked at.
  OnValueListReset();
}

void CPersistentViewHelper::AdjustSetPosition(int32_t removedRecno) {
  const CTBRSet* set = CurrentSet();
  // The place counts in the sorted order if there is one, and in the plain record set otherwise.
  const CRecSet* order = set ? (set->getSortSet() ? set->getSortSet() : set->getRecSet()) : nullptr;
  // Finds the place the window takes once the record's entries are gone. With the set 5, 7, 7, 9,
  // place 1 and record 7 removed, the place moves on to 3 (record 9); two removed entries lie
  // before it, so it becomes 1, which is record 9 in the new set 5, 9.
  int32_t position = m_setPosition;
  if (order && position >= 0 && order->getSetCount() > 0) {
    const int32_t count = order->getSetCount();
    while (position < count && order->getRecno(position) == removedRecno) ++position;
    position = std::min(position, count - 1);
    // The removed entries at or before the place: at the end of the set
    // the place itself goes, and the window takes the new last record.
    int32_t before = 0;
    for (int32_t i = 0; i <= position; ++i)
      if (order->getRecno(i) == removedRecno) ++before;
    position -= before;
    // Below 0 when the set held nothing but the removed record: from place 0 in the set 7, one
    // entry is taken off and -1 is left.
    if (position >= 0) {
      // Called after the counting, which needs the removed entries still in the set. The new place
      // is stored after it.
      RemoveRecord(removedRecno);
      m_setPosition = position;
      UpdateRecordCaption();
      return;
    }
  }
  // Reached without a set, with an empty one, for a record with no place, or when no entry is left
  // to show.
  if (m_document) m_document->CloseWindowOfKind(m_windowKind);
}

// --- Focus and the Edit commands ---------------------------------------------------------

CBox* CPersistentViewHelper::GetCurrentBox(bool synchronise, bool evenInactive) {
  if (!evenInactive) {
    const CFvarTNGApp* app = fwGetApp();
    const CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    // Unless `evenInactive` is set, a window whose frame is not the active one has no current box,
    // so Edit commands do not reach windows in the background.
    if (!m_frame || !main || main->MDIGetActive() != m_frame) return nullptr;
  }
  if (synchronise) {
    CBox* focused = frmFindFocusedBox();
    // The focused box may belong to another window, so its helper is compared before it is
    // activated. m_currentBox is read after this, since the activation may change it.
    if (focused && focused != m_currentBox && focused->Helper() == this) focused->PostActivate(1, true);
  }
  return m_currentBox;
}

int CPersistentViewHelper::FocusFirstBox(bool scrollToTop) {
  // While the window is synchronising, neither the focus nor the scroll position is moved.
  if (TestState(COND_SYNCHRONISING)) return 0;
  if (scrollToTop) ScrollToPosition(QPoint(0, 0));
  CBox* box = GetFirstTabBox(false);
  // If no tab box is found, the front of the tab order is tried, then the form's first box. A form
  // without boxes gives 0 and leaves the document state unchanged.
  if (!box && !m_context->tabOrder.empty()) box = m_context->tabOrder.front();
  if (!box) box = GetFirstBox();
  if (!box) return 0;
  const bool typed = (box->m_interaction & BOXI_TYPED_INPUT) != 0;
  // Kept as state as well as returned, so later code can tell that the focused first box takes no
  // typing.
  SetState(kFirstBoxNotEditable, !typed);
  box->OnGotFocus();
  return typed ? 1 : 0;
}

// The queries look at the current box as it is; the actions first make
// the box that has the focus current.
int CPersistentViewHelper::CmdCanUndo() { CBox* b = GetCurrentBox(false, false); return b ? b->CanUndo() : 0; }
int CPersistentViewHelper::CmdCanRedo() { CBox* b = GetCurrentBox(false, false); return b ? b->CanRedo() : 0; }
int CPersistentViewHelper::CmdCanPaste() { CBox* b = GetCurrentBox(false, false); return b ? b->CanPaste() : 0; }
int CPersistentViewHelper::CmdCanCut() { CBox* b = GetCurrentBox(false, false); return b ? b->CanCut() : 0; }
int CPersistentViewHelper::CmdCanModify() { CBox* b = GetCurrentBox(false, false); return b ? b->CanModify() : 0; }
int CPersistentViewHelper::CmdHasSelection() { CBox* b = GetCurrentBox(false, false); return b ? b->HasSelection() : 0; }
int CPersistentViewHelper::CmdHasText() { CBox* b = GetCurrentBox(false, false); return b ? b->HasText() : 0; }

int CPersistentViewHelper::ApplyToCurrentBox(void (CBox::*action)()) {
  CBox* box = GetCurrentBox(true, false);
  if (!box) return 0;
  (box->*action)();
  // 1 means that a box was there to act on, not that its text changed.
  return 1;
}

int CPersistentViewHelper::CmdCopy() { return ApplyToCurrentBox(&CBox::Copy); }
int CPersistentViewHelper::CmdCut() { return ApplyToCurrentBox(&CBox::Cut); }
// Paste takes an argument, which ApplyToCurrentBox cannot pass on, so the same steps are repeated
// here with the same results.
int CPersistentViewHelper::CmdPaste(int checked) {
  CBox* box = GetCurrentBox(true, false);
  if (!box) return 0;
  box->Paste(checked);
  return 1;
}
int CPersistentViewHelper::CmdSelectAll() { return ApplyToCurrentBox(&CBox::SelectAll); }
int CPersistentViewHelper::UndoCurrentBox() { return ApplyToCurrentBox(&CBox::Undo); }
int CPersistentViewHelper::RedoCurrentBox() { return ApplyToCurrentBox(&CBox::Redo); }

int CPersistentViewHelper::CmdEdit(unsigned id) {
  switch (id) {
    case ID_EDIT_COPY: return CmdCopy();
    case ID_EDIT_CUT: return CmdCut();
    case ID_EDIT_PASTE: return CmdPaste();
    case ID_EDIT_SELECT_ALL: return CmdSelectAll();
    case ID_EDIT_UNDO: return UndoCurrentBox();
    case ID_EDIT_REDO: return RedoCurrentBox();
    default: return 0;
  }
}

int CPersistentViewHelper::CmdCanEdit(unsigned id) {
  switch (id) {
    // Copy needs a selection and Select All needs text; the other commands have a question of
    // their own to the box.
    case ID_EDIT_COPY: return CmdHasSelection();
    case ID_EDIT_CUT: return CmdCanCut();
    case ID_EDIT_PASTE: return CmdCanPaste();
    case ID_EDIT_SELECT_ALL: return CmdHasText();
    case ID_EDIT_UNDO: return CmdCanUndo();
    case ID_EDIT_REDO: return CmdCanRedo();
    default: return 0;
  }
}

// --- A query screen from a form ---------------------------------------------------------

void CPersistentViewHelper::MakeQueryScreenFromForm(bool toTextLines) {
  // Changes the open form in place, in an order that matters: boxes are replaced before their
  // items are thinned out, and boxes outside the record area go last, when they can hand their
  // anchoring on.
  m_reference.flags &= static_cast<uint16_t>(~0x0F00);
  m_formOptions &= static_cast<uint16_t>(~(FORMO_XLATE_UNDERBAR | FORMO_SHOW_PARAG));
  if (toTextLines) {
    m_formOptions &= static_cast<uint16_t>(~FORMO_EDIT);
    m_verticalGrid = 10;
  }
  m_defaultsKind = KIND_QUERY_SCREEN;
  FreeBoxList(BOXLIST_MARGIN);

  CBoxList& list = m_context->recordBoxes;
  // Goes by index, because Replace changes the list during the walk.
  for (size_t i = 0; i < list.Size(); ++i) {
    CBox* box = list.At(i);
    CBox* adapted = box->AdaptToViewKind(KIND_QUERY_SCREEN);
    // The same box, or null, means that the box stays as it is.
    if (adapted == box || !adapted) continue;
    // The new box is owned here until Replace takes it over. The old box comes back from Replace
    // and is destroyed.
    std::unique_ptr<CBox> replacement(adapted);
    if (std::unique_ptr<CBox> old = list.Replace(box, replacement)) old->DestroyBox();
  }

  const CDBHeader* header = GetHeader();
  CDBCtx* dbctx = m_dbctx;
  auto indexed = [header, dbctx](const FBOXITEM& item) {
    // A field of a linked textbase is searched there: its own indexes count.
    const CDBHeader* owner = header;
    if (item.linkField != 0) {
      // Without a database context the linked textbase cannot be opened, so the field counts as
      // not indexed and its item is dropped.
      if (!dbctx) return false;
      const ERRORDESC before = dbctx->ErrorDesc();
      owner = lnkGetLinkedTB(*dbctx, item.linkField);
      dbctx->ErrorDesc() = before;  // a textbase out of reach just leaves the item out
    }
    const FLDDEF* field = owner ? owner->Field(item.field) : nullptr;
    return field && (field->indexFlags & (IF_TERM | IF_WORD)) != 0;
  };
  const bool convertTops = toTextLines && m_verticalUnits != UNIT_LINE_10;
  const int lineHeight = FontMetrics(0).LineHeight();
  std::vector<CBox*> outside;
  for (const auto& owned : list.Boxes()) {
    CBox* box = owned.get();
    if (box->m_area != BOXA_RECORD) {
      // Only noted here: removing the box now would change the list this loop is walking.
      outside.push_back(box);
      continue;
    }
    if (convertTops) {
      int32_t top = box->m_top;
      // Goes from the form's unit to pixels and from there to lines. m_top is written only if both
      // steps succeed.
      if (UnitsToPixelsY(top, box) == 0 && frmDevicePixelsToUnits(top, UNIT_LINE_10, m_pixelsPerInchY, lineHeight) == 0)
        box->m_top = static_cast<int16_t>(top);
    }
    // Tested before the items are thinned out, so it judges the box by its original items. A box
    // that had no items is not locked.
    if (!box->m_items.empty() && !box->HasAccessibleField()) box->m_flags |= BOXF_LOCKED;
    auto& items = box->m_items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const FBOXITEM& item) {
                                 // Sets and fixed text stay, and so do fields with a term or word
                                 // index. Calculations and fields without such an index are
                                 // removed.
                                 return !(item.type == ITEM_SETS || item.type == ITEM_TEXT ||
                                          (item.type == ITEM_FIELD && indexed(item)));
                               }),
                items.end());
    for (FBOXITEM& item : items) {
      item.itemFlags &= 0x1000;
      item.numberFlags = 0;
      item.beginText.clear();
      item.endText.clear();
      item.punctuation.clear();
      item.separator.clear();
    }
  }
  // Changed after the loop, so every top is converted while the form still has its old unit.
  if (convertTops) m_verticalUnits = UNIT_LINE_10;

  for (CBox* removed : outside) {
    // The first box hanging on it takes its place in the anchoring.
    if (CBox* dependent = frmFindDependentBox(list, removed)) {
      dependent->SetAnchorList(removed->Anchors());
      if (dependent->m_anchorMode == ANCHOR_BOXES) {
        // The dependent box was placed from the removed box's top and right edge, so both are
        // added to keep it in place. A removed box at left 10, top 5, width 30 and a dependent at
        // left 2, top 1 give left 42, top 6.
        dependent->m_top = static_cast<int16_t>(dependent->m_top + removed->m_top);
        dependent->m_left = static_cast<int16_t>(dependent->m_left + removed->m_left + removed->m_width);
        dependent->SetAnchorMode(ANCHOR_FLOAT);
      }
    }
    // These plain pointers must go before the box is destroyed, or they would point to a box that
    // no longer exists.
    if (m_currentBox == removed) m_currentBox = nullptr;
    auto& tabs = m_context->tabOrder;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), removed), tabs.end());
    if (std::unique_ptr<CBox> gone = list.Remove(removed)) gone->DestroyBox();
  }

  if (toTextLines) m_context->htmlOptions.SetQueryScreenDefaults();
}

// --- Layout helpers ---------------------------------------------------------------------

int32_t CPersistentViewHelper::ComputeRowHeight() {
  // The heading is as tall as the tallest label of the boxes not deleted. Other layouts leave it
  // at 0, and PaintRowSeparators then draws nothing.
  m_headingHeight = 0;
  if (m_layoutKind != LAYOUT_TABULAR) return 0;
  for (const auto& box : m_context->recordBoxes.Boxes())
    if (!box->IsDeleted()) m_headingHeight = std::max(m_headingHeight, box->m_labelRect.Height());
  return m_headingHeight;
}

// `left` and `top` come in with the box's own offset and the anchor's position is added to them. A
// box with any other anchor mode keeps them unchanged.
int CPersistentViewHelper::ComputeAnchorOffset(CBox* box, int16_t& left, int32_t& top, int32_t defaultTop) {
  if (!box) return -1;
  const bool margin = box->m_area == BOXA_MARGIN;
  CBox* anchor = nullptr;
  if (box->m_anchorMode == ANCHOR_BOXES && !box->Anchors().empty()) {
    anchor = box->Anchors().front();
    if (!anchor) return 0;
    top += anchor->m_outputTop;
    left = static_cast<int16_t>(left + anchor->m_boxRect.right);
    // An anchor in state 1 puts the box beside it in state 2; a floating box further down takes
    // over state 2 from its anchor. Margin boxes take part in neither.
    if (!margin && anchor->GetOutputState() == 1) box->SetOutputState(2);
  } else if (box->m_anchorMode == ANCHOR_FLOAT) {
    anchor = frmLatestBottomBox(box->Anchors());
    if (anchor) {
      // The box goes below the anchor: with the anchor's top at 40, a height of 20 and an own
      // offset of 5, `top` becomes 65.
      top += anchor->m_outputTop + anchor->m_outputHeight;
      // The border adds space only if the anchor takes up room, through its text or a minimum
      // number of lines.
      if ((anchor->m_flags & BOXF_BORDER) && (anchor->GetTextLength() != 0 || anchor->m_minLines != 0)) {
        int16_t border = 3;
        ShortUnitsToPixelsY(border, box);
        top += border;
      }
    } else {
      top += defaultTop;
    }
  }
  if (anchor && !margin && anchor->GetOutputState() == 2 && box->m_anchorMode != ANCHOR_BOXES)
    box->SetOutputState(2);
  return 0;
}

// --- Painting and scrolling ------------------------------------------------------------

int CPersistentViewHelper::PaintBackground(QPainter& painter, const RECT& clip) {
  COLORREF color = 0;
  // Without a background colour nothing is painted and the caller gets 0.
  if (!GetBackgroundColor(color, 0)) return 0;
  frmFillRect(painter, clip, color);
  return 1;
}

void CPersistentViewHelper::PaintRowSeparators(QPainter& painter) {
  if (m_layoutKind != LAYOUT_TABULAR || m_headingHeight <= 0) return;
  const QPoint scroll = GetScrollPosition();
  const CBox* first = GetFirstBox();
  const int32_t rowTop = first ? GetAreaOriginY(first->m_area) : 0;
  for (const auto& box : m_context->recordBoxes.Boxes()) {
    if (box->IsDeleted()) continue;
    painter.save();
    // Each label starts at its own box's left edge, but all share the top of the first box's area,
    // so the headings form one row whatever the boxes' own tops are.
    painter.translate(box->m_boxRect.left - scroll.x(), rowTop - scroll.y());
    box->DrawLabel(painter, (box->m_labelFlags & 0x40) ? box->m_labelRect.right : box->m_labelRect.left, 0);
    painter.restore();
  }
}

void CPersistentViewHelper::EnsureBoxVisible(CBox* box) {
  // While HELPER_BUSY is set the boxes may not have their final places yet, as in AttachBoxes, so
  // no scrolling is done.
  if (!box || !IsInteractive() || (m_helperFlags & HELPER_BUSY)) return;
  QPoint position;
  if (GetBoxScrollTarget(box, 0, position)) ScrollToPosition(position);
}

int CPersistentViewHelper::GetBoxScrollTarget(CBox* box, int extraHeight, QPoint& position) const {
  auto* area = m_view ? dynamic_cast<QAbstractScrollArea*>(m_view->GetWidget()) : nullptr;
  if (!box || !area) return 0;
  const QSize client = area->viewport()->size();
  const QPoint scroll = GetScrollPosition();
  RECT rect = box->m_boxRect;
  // Asks for room below the box as well, so a box about to grow can be brought into view at its
  // new height.
  rect.bottom += extraHeight;
  const bool visible = rect.left >= scroll.x() && rect.top >= scroll.y() && rect.right <= scroll.x() + client.width() &&
                       rect.bottom <= scroll.y() + client.height();
  if (visible) return 0;
  // Works out one direction with the least movement. With the view starting at 100 and 200 long, a
  // box from 50 to 80 gives 50, and one from 280 to 320 gives 120. One from 150 to 400 does not
  // fit, so its start, 150, is taken instead of 200.
  auto axis = [](int32_t start, int32_t end, int32_t from, int32_t room) {
    if (start < from) return start;
    if (end > from + room) return std::min(end - room, start);
    return from;
  };
  position = QPoint(axis(rect.left, rect.right, scroll.x(), client.width()),
                    axis(rect.top, rect.bottom, scroll.y(), client.height()));
  return 1;
}
