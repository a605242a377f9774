// CDesignViewHelper: opening, starting, naming, saving and closing a
// designed object, the layout checks and the design-time tab order.
#include "designer/design_view_helper.h"

#include <QPrinter>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/save_object_dlg.h"
#include "app/dialogs/text_print_job.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/objects.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_definition.h"
#include "forms/form_units.h"
#include "platform/framework/messages.h"
#include "platform/framework/scroll_view.h"
#include "textbase/record_edit_window.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_SAVE_FORM = 16801;        // "Do you want to save the changes to this form?"
constexpr uint16_t IDS_SAVE_SCREEN = 16852;      // "... to this query screen?"
constexpr uint16_t IDS_FORM_READ_ONLY = 16806;   // "This form is read-only. Save changes under a new name."
constexpr uint16_t IDS_SCREEN_READ_ONLY = 16853;
constexpr uint16_t IDS_FORM_IN_USE = 16814;      // "This form is read-only because someone else ... Continue?"
constexpr uint16_t IDS_SCREEN_IN_USE = 16855;
constexpr uint16_t IDS_EXCEEDS_PAGE = 16830;
constexpr uint16_t IDS_RECORD_IN_MARGIN = 16835;
constexpr uint16_t IDS_LABEL_HEIGHT = 16838;
constexpr uint16_t IDS_MARGIN_IN_RECORD = 16839;
constexpr uint16_t IDS_MARGIN_OFF_PAGE = 16885;
constexpr uint16_t IDS_MARGIN_UNPRINTABLE = 16886;
constexpr uint16_t IDS_UNNAMED = 20676;          // "<unnamed>"
constexpr size_t kUntitledSlot = 6;              // the context's reserved names: the untitled one
constexpr uint16_t kUsageBits = 0x0F00;
constexpr uint16_t kTabularSelection = 0x0100;   // TBSELOBJ option: a tabular form
constexpr uint32_t kCloseRecordPreview = 32971;  // Close Preview

CFvarTNGDoc* DocOf(CFormDocument* document) { return dynamic_cast<CFvarTNGDoc*>(document); }

}  // namespace

CDesignViewHelper::CDesignViewHelper(uint32_t windowKind) : CDesignUtilViewHelper(windowKind) {
  // The boxes of a design show, and take no form events.
  m_displayOptions |= DISP_NO_FORM_EVENTS;
}

// The window's end released the lock already (EndDesign).
CDesignViewHelper::~CDesignViewHelper() { UnlockObject(); }

// --- Names and locks -------------------------------------------------------------------

std::string desUntitledName(const CTX* ctx) {
  if (ctx && !ctx->stdObjectNames[kUntitledSlot].empty()) return ctx->stdObjectNames[kUntitledSlot];
  std::string name;
  if (ctx) wuLoadString(*ctx, name, IDS_UNNAMED);
  return name;
}

std::string CDesignViewHelper::UntitledName() const { return desUntitledName(m_ctx ? m_ctx : g_engineCtx); }

bool CDesignViewHelper::IsUntitledName(const std::string& name) const {
  return name.empty() || intlLowerCase(name) == intlLowerCase(UntitledName());
}

void CDesignViewHelper::UnlockObject() {
  // Only a held lock reaches the textbase: the helper goes with its view,
  // which Qt deletes after the window, by when the textbase may be closed.
  if (m_locked)
    if (CDBHeader* header = const_cast<CDBHeader*>(GetHeader())) acfUnlockObject(*header, m_lockedObject);
  m_locked = false;
  m_lockedObject.Clear();
}

void CDesignViewHelper::LockObject() {
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!header || m_locked) return;
  if (acfLockObject(*header, m_reference, OBJLOCK_DESIGN) == ST_OK) {
    m_locked = true;
    m_lockedObject = m_reference;
  } else if (m_dbctx) {
    m_dbctx->ErrorDesc().Clear();
  }
}

// --- Lifecycle ---------------------------------------------------------------------------

void CDesignViewHelper::StartDesign() {
  m_justStarted = true;
  CDesignUtilViewHelper::StartDesign();
}

void CDesignViewHelper::EndDesign() {
  UnlockObject();
  if (CMainFrame* main = fwGetMainFrame())
    for (UINT command : {32930u, 32936u}) main->GetMenus().RenameMenuItemAll(command, 0);
  for (uint32_t state : {DSTATE_CONTENT_SHOWN, DSTATE_READ_ONLY, DSTATE_LABEL, DSTATE_TABULAR, DSTATE_WORK_IN_MARGIN})
    SetState(state, false);
  m_surfaceOptions &= static_cast<uint16_t>(~(SURF_MARGIN_SHOWN | SURF_WORK_IN_MARGIN));
  CDesignUtilViewHelper::EndDesign();
}

void CDesignViewHelper::ResetDesignDisplay() {
  // Title, display flags, the two-state texts and the design states.
  ResetSurfaceState();
}

void CDesignViewHelper::ResetForm() {
  m_designTabOrder.clear();
  CDesignUtilViewHelper::ResetForm();
}

int CDesignViewHelper::LoadDesignForm(const TBOBJINFO& reference) {
  if (LoadFormObject(reference) != 0) return -1;
  if (m_helperFlags & HELPER_REPAIRED) {
    SetHelperFlag(HELPER_REPAIRED, false);
    if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, m_windowKind == KIND_QUERY_DESIGNER ? 16999 : 16998);
  }
  MeasureForm();
  return 0;
}

int CDesignViewHelper::ReloadDesignObject(const TBOBJINFO& reference) {
  CloseForm();
  if (LoadDesignForm(reference) != 0) {
    fwCheckDbError(m_dbctx, 0, nullptr, 1);
    CreateDefaultFonts(1);
    return -1;
  }
  if (PrepareRunTimeValues() != 0 || (ResetFontUses(), PrepareForm()) != 0) return -1;
  return 0;
}

// --- Opening -----------------------------------------------------------------------------

int CDesignViewHelper::StartNewObject(const TBOBJINFO& reference) {
  ClearSelection();
  UnlockObject();
  TBOBJINFO object = reference;
  object.name = UntitledName();
  object.flags = static_cast<uint16_t>((object.flags & ~OBJF_PUBLIC) | OBJF_PRIVATE | OBJF_NEW);
  if (ReloadDesignObject(object) != 0) return -1;
  ApplyBackgroundDefaults();
  m_reference = object;
  m_extent.right = 425;
  m_extent.bottom = std::max<int32_t>(m_extent.bottom, GetFrameContentHeight());
  ResetDesignDisplay();
  return 0;
}

int CDesignViewHelper::OpenExistingObject(const TBOBJINFO& reference) {
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!header || !m_ctx) return -1;
  const bool forms = m_windowKind != KIND_QUERY_DESIGNER;
  // 1-2. Another user's lock, or a public object this user may not change.
  SetState(DSTATE_READ_ONLY, false);
  bool readOnly = false;
  const bool lockedByOther = acfIsLockedObject(*header, reference) && !(m_locked && m_lockedObject.Equal(reference));
  const bool publicRefused = (reference.flags & OBJF_PUBLIC) && !tbfPublicOK(*header);
  if (lockedByOther || publicRefused) {
    const bool queryForAll = !forms && (reference.flags & 0x0300) == 0x0300;
    if (!queryForAll) {
      if (lockedByOther && !publicRefused) {
        if (fwAskQuestion(*m_ctx, forms ? IDS_FORM_IN_USE : IDS_SCREEN_IN_USE) != IDYES) {
          if (m_justStarted)
            if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_FV_CLOSEWINDOWKIND, 0, m_windowKind);
          return -1;
        }
      } else {
        fwReportMessage(*m_ctx, FWMB_INFORMATION, forms ? IDS_FORM_READ_ONLY : IDS_SCREEN_READ_ONLY);
      }
      readOnly = true;
    }
  }
  // 3. The lock passes from the old object to the new one.
  ClearSelection();
  ClearCurrentBox();
  UnlockObject();
  if (ReloadDesignObject(reference) != 0) return -1;
  if (!readOnly) LockObject();
  // 4. A definition that asks to be opened read-only.
  if (m_formOptions & kOpenReadOnlyOption) {
    m_formOptions = static_cast<uint16_t>(m_formOptions & ~kOpenReadOnlyOption);
    if (!readOnly) {
      fwReportMessage(*m_ctx, FWMB_INFORMATION, forms ? IDS_FORM_READ_ONLY : IDS_SCREEN_READ_ONLY);
      UnlockObject();
      readOnly = true;
    }
  }
  if (readOnly) {
    SetState(DSTATE_READ_ONLY, true);
    m_reference.flags |= OBJF_NONE;
    m_formOptions |= FORMO_NEW_FORM;
  }
  // 5. An automatically generated object is saved only under a name.
  const uint8_t layout = reference.startCode ? reference.startCode : reference.newLayout;
  if ((m_reference.flags & OBJF_NONE) ||
      ((reference.flags & OBJF_NEW) &&
       (layout == NEWLAYOUT_BASIC || layout == NEWLAYOUT_BLANK || layout == NEWLAYOUT_LABEL))) {
    m_reference.name = UntitledName();
    m_reference.flags = static_cast<uint16_t>((m_reference.flags & ~OBJF_PUBLIC) | OBJF_PRIVATE);
  }
  // 6.
  AfterObjectOpened();
  if (m_view) m_view->PostMessage(WM_FV_RECALCEXTENT);
  if (m_helperFlags & HELPER_BOXES_DELETED) SetHelperFlag(HELPER_BOXES_DELETED, false);
  return 0;
}

int CDesignViewHelper::AfterObjectOpened() {
  ResetDesignDisplay();
  ScrollToPosition(QPoint(0, 0));
  ComputeRowHeight();
  SetState(DSTATE_TABULAR, m_designKind == DESIGN_TABULAR);
  SetState(DSTATE_CONTENT_SHOWN, !TestSurfaceOption(SURF_VALUES));
  // The boxes show their content descriptions (or the record) at their
  // heights.
  OnBoxesChanged();
  BuildTabOrder();
  CBox* first = GetFirstTabBox(false);
  if (!first) first = GetFirstBox();
  if (first) {
    AddToSelection(first);
    SetCurrentBox(first);
  }
  // The design takes the keyboard focus of the main window. The box that
  // held it went with the form this one replaced, while the Open dialog
  // had the main window inactive; activated again with no focus of its
  // own, the main window would give it to the first window of its focus
  // chain (the query window), which the client area then makes active, and
  // the click that activated it would not reach the designer's close
  // button.
  if (!FocusCurrentBox() && m_view) m_view->SetFocus();
  // The position panes describe the box the design starts on.
  UpdatePositionStatus();
  return 0;
}

// --- Naming and saving ------------------------------------------------------------------------

int CDesignViewHelper::ChooseObjectName(TBOBJINFO& chosen) {
  TBSELOBJ selection;
  selection.kind = static_cast<uint8_t>(GetObjectKind());
  if (!IsUntitledName(m_reference.name)) {
    selection.choice = m_reference;
  } else {
    selection.choice.flags = m_reference.flags;
    selection.choice.newLayout = m_reference.newLayout;
    selection.choice.startCode = m_reference.startCode;
    selection.choice.description = m_reference.description;
  }
  selection.choice.flags = static_cast<uint16_t>(selection.choice.flags & ~(OBJF_NONE | OBJF_NEW));
  if (!(selection.choice.flags & (OBJF_PUBLIC | OBJF_PRIVATE))) selection.choice.flags |= OBJF_PRIVATE;
  const bool forms = GetObjectKind() == OBJ_FORM;
  if (forms && m_designKind == DESIGN_TABULAR) selection.option |= kTabularSelection;
  CSaveObjectDlg::SetTemplateId(forms ? 2817 : 2818);
  CSaveObjectDlg dialog(fwGetMainFrame());
  dialog.SetObjectInfo(m_dbctx, &selection);
  if (dialog.DoModal() != IDOK) return -1;
  chosen = selection.choice;
  return 0;
}

int CDesignViewHelper::ReconcileOpenWindows(const std::string& name) {
  CFvarTNGDoc* doc = DocOf(m_document);
  if (!doc || !m_ctx) return 0;
  int result = 0;
  for (const auto& [kind, helper] : doc->FormWindows(false)) {
    if (kind == KIND_MENU_DESIGNER || kind == KIND_FORM_DESIGNER || kind == KIND_QUERY_DESIGNER) continue;
    if (helper->m_formType != m_formType || intlLowerCase(helper->m_reference.name) != intlLowerCase(name)) continue;
    if (kind == KIND_EDIT) {
      CRecordEditWindow* edit = doc->EditWindowOfKind(KIND_EDIT);
      if (!edit) continue;
      switch (doc->AskSaveEditedRecord(KIND_EDIT)) {
        case ASKSAVE_CANCEL: return kDesignCancelled;
        case ASKSAVE_EDIT:
          if (doc->SaveEditedRecord(*edit, SAVE_WRITE) != 0) result = -1;
          break;
        default: helper->UpdateAutoNumbers(); break;
      }
    } else if (kind == KIND_RECORD_SKELETON) {
      if (helper->HasModifiedBoxes()) return kDesignCancelled;
      doc->CloseWindowOfKind(KIND_RECORD_SKELETON);
    }
  }
  return result;
}

int CDesignViewHelper::SaveObject(bool saveAs) {
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!header || !m_ctx) return -1;
  // 1. Pending properties, and a record area with contents.
  if (HasPendingProperties()) {
    if (!ApplyPendingProperties(true)) return -1;
    Checkpoint();
  }
  if (!RequireRecordBox()) return -1;
  // 2. A name: asked for a new, read-only or untitled object. The object
  // held so far keeps its lock until the save under the new name worked.
  TBOBJINFO target = m_reference;
  bool renamed = false;
  bool reconcileFailed = false;
  if ((m_formOptions & FORMO_NEW_FORM) || IsUntitledName(m_reference.name) || saveAs) {
    if (ChooseObjectName(target) != 0) return -1;
    renamed = true;
  } else {
    const int reconciled = ReconcileOpenWindows(m_reference.name);
    if (reconciled == kDesignCancelled) return kDesignCancelled;
    reconcileFailed = reconciled != 0;
  }
  // 3. The compulsory sort checked, the flags of a saved object, the tab
  // order, the definition stored.
  m_sort.Validate([&](const SORTFLDID& key) { return key.field != 0 && header->Field(key.field) != nullptr; });
  const uint16_t formOptions = m_formOptions;
  const uint16_t helperFlags = m_helperFlags;
  m_formOptions = static_cast<uint16_t>(m_formOptions & ~FORMO_NEW_FORM);
  m_helperFlags = static_cast<uint16_t>(m_helperFlags & ~HELPER_FORM_CHANGED);
  target.flags = static_cast<uint16_t>(target.flags & ~(OBJF_NONE | OBJF_NEW));
  AssignTabOrder((target.flags & kUsageBits) == OBJF_EDIT);
  const std::vector<uint8_t> definition = WriteDefinition();
  if (tbfSaveObject(*header, GetObjectKind(), target, definition) != 0) {
    // 4. A failed save keeps the lock, the name and the flags it had.
    m_formOptions = formOptions;
    m_helperFlags = helperFlags;
    fwCheckDbError(m_dbctx, 0, nullptr, 1);
    return -1;
  }
  if (renamed && m_locked && !m_lockedObject.Equal(target)) UnlockObject();
  SetState(DSTATE_READ_ONLY, false);
  m_reference = target;
  // 5. The lock, the title, the windows of this form.
  LockObject();
  SetTitleSuffix(QString::fromStdString(m_reference.name));
  if (CFvarTNGDoc* doc = DocOf(m_document)) {
    doc->ReloadFormInViews(m_reference, m_formType, !reconcileFailed);
    // A form saved with its uses chosen is at once the form of each window
    // use it was given, as the user meant by choosing it, not only once it
    // is chosen again in Select Forms.
    if (renamed && GetObjectKind() == OBJ_FORM) {
      for (const auto& [use, kind] : {std::pair<uint16_t, UINT>{OBJF_DISPLAY, KIND_DISPLAY},
                                      {OBJF_EDIT, KIND_EDIT}, {OBJF_REPORT, KIND_REPORT}}) {
        if ((target.flags & use) && doc->ApplySelectedForm(kind, m_reference) == ASKSAVE_CANCEL) break;
      }
    }
  }
  ActivateWindow(false);
  UpdateScrollSizes(0, 0);
  FocusCurrentBox();
  RetargetPropertiesDialog(false);
  // 6.
  RunLayoutChecks();
  return 0;
}

int CDesignViewHelper::QuerySaveChanges() {
  if (HasPendingProperties() && !ApplyPendingProperties(true)) return -1;
  if (!IsFormChanged() || !m_ctx) return 0;
  switch (fwAskYesNoCancel(*m_ctx, m_windowKind == KIND_QUERY_DESIGNER ? IDS_SAVE_SCREEN : IDS_SAVE_FORM)) {
    case IDYES: return SaveObject(false) == 0 ? 0 : -1;
    case IDNO: m_helperFlags = static_cast<uint16_t>(m_helperFlags & ~HELPER_FORM_CHANGED); return 0;
    default: return -1;
  }
}

int CDesignViewHelper::QueryCloseForm() { return QuerySaveChanges() == 0 ? 1 : 0; }

int CDesignViewHelper::PrintDefinition() {
  if (!m_ctx) return -1;
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(*m_ctx, fwGetMainFrame(), nullptr);
  if (!job) return -1;
  DumpDefinition(job->output);
  if (tnospace(job->output)) fwCheckDbError(m_dbctx, 0, nullptr, 1);
  fwEndTextPrint(*job);
  return 0;
}

// --- Layout checks ---------------------------------------------------------------------------

QPoint CDesignViewHelper::UnprintableOffsets() const {
  CFvarTNGApp* app = fwGetApp();
  QPrinter* printer = app ? app->GetPrinterDC() : nullptr;
  if (!printer) return {};
  const QRectF paper = printer->paperRect(QPrinter::Inch);
  const QRectF page = printer->pageRect(QPrinter::Inch);
  return QPoint(static_cast<int>((page.left() - paper.left()) * PixelsPerInchX()),
                static_cast<int>((page.top() - paper.top()) * PixelsPerInchY()));
}

uint16_t CDesignViewHelper::CheckPageWidth() {
  const PAGESETUP& page = Context().pageSetup;
  int32_t width = page.pageWidth;
  int32_t right = page.rightMargin;
  if (UnitsToPixelsX(width) || UnitsToPixelsX(right)) return 0;
  for (const CBox* box : LiveBoxes(BOXLIST_MARGIN))
    if (box->m_boxRect.right > width) return IDS_EXCEEDS_PAGE;
  if (m_layoutKind == LAYOUT_LABELS) return 0;
  for (const CBox* box : LiveBoxes(BOXLIST_RECORD))
    if (box->m_boxRect.right > width - right) return IDS_RECORD_IN_MARGIN;
  return 0;
}

uint16_t CDesignViewHelper::CheckMarginBoxes() {
  const PAGESETUP& page = Context().pageSetup;
  int32_t left = page.leftMargin, top = page.topMargin, right = page.rightMargin, bottom = page.bottomMargin;
  int32_t width = page.pageWidth, height = page.pageHeight;
  if (UnitsToPixelsX(left) || UnitsToPixelsX(right) || UnitsToPixelsX(width) || UnitsToPixelsY(top, nullptr) ||
      UnitsToPixelsY(bottom, nullptr) || UnitsToPixelsY(height, nullptr))
    return 0;
  // The record area as it is painted and clicked: its edges, not its size.
  const QRect record(QPoint(left, top), QPoint(width - right - 1, height - bottom - 1));
  const QRect sheet(0, 0, width, height);
  const QPoint offsets = UnprintableOffsets();
  const QRect printable = sheet.adjusted(offsets.x(), offsets.y(), -offsets.x(), -offsets.y());
  for (const CBox* box : LiveBoxes(BOXLIST_MARGIN)) {
    const QRect r(QPoint(box->m_boxRect.left, box->m_boxRect.top),
                  QPoint(box->m_boxRect.right - 1, box->m_boxRect.bottom - 1));
    if (r.intersects(record)) return IDS_MARGIN_IN_RECORD;
    if (!r.intersects(sheet)) return IDS_MARGIN_OFF_PAGE;
    if (!r.intersects(printable) || r.left() < printable.left() || r.top() < printable.top())
      return IDS_MARGIN_UNPRINTABLE;
  }
  return 0;
}

uint16_t CDesignViewHelper::CheckLabelHeight() {
  const PAGESETUP& page = Context().pageSetup;
  int32_t labelHeight = page.rightMargin;  // a label form keeps the label height there
  if (UnitsToPixelsY(labelHeight, nullptr)) return 0;
  int32_t lowest = 0;
  for (CBox* box : LiveBoxes(BOXLIST_RECORD)) {
    if (box->m_kind == BOXK_FIELD && box->m_maxLines == 0) return IDS_LABEL_HEIGHT;
    int32_t bottom = box->m_boxRect.bottom;
    const bool labelAbove = (box->m_flags & BOXF_SHOW_LABEL) && (box->m_labelFlags & (LBL_ABOVE_LEFT | LBL_ABOVE_CENTRE | LBL_ABOVE_RIGHT));
    if (labelAbove && box->m_type != BOXT_LITERAL) bottom += LineHeight();
    lowest = std::max(lowest, bottom);
  }
  return lowest > labelHeight ? IDS_LABEL_HEIGHT : 0;
}

void CDesignViewHelper::RunLayoutChecks() {
  if (!m_ctx) return;
  const bool labels = m_layoutKind == LAYOUT_LABELS;
  std::vector<uint16_t> messages;
  if (m_reference.flags & OBJF_REPORT_PRINT) messages.push_back(CheckPageWidth());
  if (!labels && !LiveBoxes(BOXLIST_MARGIN).empty()) messages.push_back(CheckMarginBoxes());
  if (labels) messages.push_back(CheckLabelHeight());
  for (uint16_t id : messages)
    if (id) fwReportMessage(*m_ctx, FWMB_INFORMATION, id);
}

// --- The design-time tab order ------------------------------------------------------------

void CDesignViewHelper::BuildTabOrder() {
  CDesignUtilViewHelper::BuildTabOrder();
  m_designTabOrder.clear();
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!(box->m_state & (BOXS_HIDDEN | BOXS_DELETED))) m_designTabOrder.push_back(box.get());
}

CBox* CDesignViewHelper::GetFirstTabBox(bool includeSkipped) const {
  if (m_designTabOrder.empty()) return CDesignUtilViewHelper::GetFirstTabBox(includeSkipped);
  return m_designTabOrder.front();
}

CBox* CDesignViewHelper::GetLastTabBox(bool includeSkipped) const {
  if (m_designTabOrder.empty()) return CDesignUtilViewHelper::GetLastTabBox(includeSkipped);
  return m_designTabOrder.back();
}

CBox* CDesignViewHelper::GetNextTabBox(CBox* box, bool forward, bool includeSkipped) const {
  const std::vector<CBox*>& order = m_designTabOrder;
  if (order.empty()) return CDesignUtilViewHelper::GetNextTabBox(box, forward, includeSkipped);
  if (order.size() == 1) return nullptr;
  const auto found = std::find(order.begin(), order.end(), box);
  if (found == order.end()) return nullptr;
  const size_t start = static_cast<size_t>(found - order.begin());
  size_t i = start;
  for (;;) {
    i = forward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
    if (i == start) return nullptr;
    CBox* next = order[i];
    if (!next || (next->m_state & BOXS_HIDDEN)) continue;
    if (next->m_tabSkip && !includeSkipped) continue;
    return next;
  }
}

int CDesignViewHelper::OnRecordRemoved(int32_t recno) {
  if (recno != GetRecno()) return 0;
  if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_COMMAND, kCloseRecordPreview);
  if (TestSurfaceOption(SURF_VALUES)) ToggleViewRecords(true);
  return 0;
}
