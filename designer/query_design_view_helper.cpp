// CQBEDesignViewHelper: starting and opening query screens, a record form
// turned into one, the query window's screen copied, the record-area check,
// and the query screen's boxes.
#include "designer/query_design_view_helper.h"

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "designer/designer_installers.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/query_box.h"
#include "forms/form_definition.h"
#include "platform/framework/dialog.h"
#include "platform/framework/messages.h"
#include "platform/framework/scroll_view.h"
#include "textbase/ask_load_object_dlg.h"
#include "textbase/query/qbe_view_helper.h"
#include "textbase/textbase_doc.h"

namespace {

// Starts, loads, fills and saves query screens on top of the general design helper.
// OpenDesignCommand asks for a start and sends it to StartNewObject, CopyCurrentQueryScreen or
// OpenExistingObject; LoadDesignForm prepares a new screen or reads a record form and converts it.
// m_loadMode makes GetObjectKind answer as a form during that one read. All field-like boxes are
// created as CQueryBox through CreateBox, and a save is refused until some box has contents.
constexpr UINT ID_OPEN_QUERY_SCREEN = 32950;
constexpr uint16_t IDS_NO_BOX_WITH_CONTENTS = 16854;  // "Query screen must contain at least one box with contents."
constexpr int32_t kNewScreenWidth = 455;
constexpr uint32_t kBoxChangeCode = 224;  // every box is told the form changed

// Gives null for a null document as well as for one of another class, so callers need only one
// test.
CFvarTNGDoc* DocOf(CFormDocument* document) { return dynamic_cast<CFvarTNGDoc*>(document); }

// The helper of the document's query window, when it is open.
CQBEViewHelper* QueryWindowOf(CFvarTNGDoc* doc) {
  // Each step may yield null: no document, no open query window, or a window of another class.
  auto* view = doc ? dynamic_cast<CQueryWindowView*>(doc->FindViewOfKind(KIND_QUERY_SCREEN)) : nullptr;
  return view ? &view->QueryHelper() : nullptr;
}

}  // namespace

// LoadDesignForm sets the form type, object kind and definition kind to these same values again
// after it has read a record form.
CQBEDesignViewHelper::CQBEDesignViewHelper() : CDesignViewHelper(KIND_QUERY_DESIGNER) {
  m_contextMenuId = 190;
  m_formType = 2;
  m_objectKind = OBJ_QUERY_SCREEN;
  m_definitionKind = DEFKIND_QUERY_SCREEN;
  m_defaultsKind = KIND_QUERY_SCREEN;
  m_designKind = DESIGN_QUERY_SCREEN;
}

CQBEDesignViewHelper::~CQBEDesignViewHelper() = default;

int CQBEDesignViewHelper::GetObjectKind() const {
  // While a display or edit form is read to become a query screen, the
  // stored object is a form.
  return m_loadMode == LOAD_RECORD_FORM ? OBJ_FORM : OBJ_QUERY_SCREEN;
}

// The form designer of the same document is closed before this one starts. The open command is
// posted, not called, so its dialog comes up only after this start has returned to the message
// loop.
void CQBEDesignViewHelper::StartDesign() {
  if (CFvarTNGDoc* doc = DocOf(m_document)) doc->CloseWindowOfKind(KIND_FORM_DESIGNER);
  CDesignViewHelper::StartDesign();
  if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_COMMAND, ID_OPEN_QUERY_SCREEN);
}

int CQBEDesignViewHelper::OpenDesignCommand() {
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  // Pending changes are settled first; any result but 0 leaves the present screen untouched.
  if (!header || QuerySaveChanges() != 0) return -1;
  TBSELOBJ selection;
  selection.kind = OBJ_QUERY_SCREEN;
  tbfGetSelectableObjects(*header, selection, SELOBJ_ALL);
  // The query window's screen, when it was changed there, can be started
  // from.
  CFvarTNGDoc* doc = DocOf(m_document);
  CQBEViewHelper* queryWindow = QueryWindowOf(doc);
  // The extra start is offered only when the query window is open and its screen was changed
  // there; otherwise the saved screen already says the same.
  if (queryWindow && queryWindow->m_screenChanged) {
    selection.choice.flags |= OBJF_NEW;
    selection.choice.startCode = STARTCODE_CURRENT_QUERY_SCREEN;
  }
  CAskLoadObject dialog(fwGetMainFrame());
  dialog.SetSelectableObjects(m_dbctx, &selection);
  // An untitled screen has no stored element that the list could preselect.
  if (!IsUntitledName(m_reference.name)) dialog.SetPreselected(m_reference);
  if (dialog.DoModal() != IDOK) {
    // A designer that never got a screen would stay as an empty window, so cancelling closes it;
    // one already showing a screen just keeps it. The close is posted because this command still
    // runs inside that window.
    if (m_justStarted)
      if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_FV_CLOSEWINDOWKIND, 0, KIND_QUERY_DESIGNER);
    return -1;
  }
  ClosePropertiesDialog();
  const TBOBJINFO& choice = selection.choice;
  // The start code has priority; the layout counts only when it is 0.
  const uint8_t code = choice.startCode ? choice.startCode : choice.newLayout;
  int result = -1;
  // Only Basic and Blank are truly new. A record form chosen as a start also carries OBJF_NEW but
  // falls through to OpenExistingObject, because it has to be read from storage.
  if ((choice.flags & OBJF_NEW) && (code == STARTCODE_BASIC || code == STARTCODE_BLANK))
    result = StartNewObject(choice);
  else if ((choice.flags & OBJF_NEW) && code == STARTCODE_CURRENT_QUERY_SCREEN)
    result = CopyCurrentQueryScreen();
  else
    result = OpenExistingObject(choice);
  // After a failure m_justStarted keeps its value, so cancelling the next dialog can still close
  // the fresh designer.
  if (result != 0) return result;
  m_justStarted = false;
  m_designKind = DESIGN_QUERY_SCREEN;
  NotifyAllBoxes(static_cast<int>(kBoxChangeCode));
  if (m_view) m_view->PostMessage(WM_FV_RECALCEXTENT);
  return 0;
}

// Takes over the query window's screen and its current connectors. It gives -1 when that window is
// closed or the copy fails; by then the selection is cleared and the old object unlocked.
int CQBEDesignViewHelper::CopyCurrentQueryScreen() {
  CFvarTNGDoc* doc = DocOf(m_document);
  CQBEViewHelper* queryWindow = QueryWindowOf(doc);
  if (!queryWindow) return -1;
  // The selection and the current box refer to boxes that the revert replaces, so they are dropped
  // first.
  ClearSelection();
  ClearCurrentBox();
  UnlockObject();
  if (RevertToSaved(*queryWindow) != 0) return -1;
  // The boxes take the connectors the searcher set there, box for box.
  std::vector<CBox*> source;
  // Deleted boxes are left out on both sides; otherwise one deleted box would shift every later
  // connector to the wrong box.
  for (const auto& box : queryWindow->Context().recordBoxes.Boxes())
    if (!box->IsDeleted()) source.push_back(box.get());
  size_t next = 0;
  for (const auto& box : Context().recordBoxes.Boxes()) {
    if (box->IsDeleted()) continue;
    // With fewer source boxes than boxes here, the rest keep the connectors they were loaded with.
    if (next >= source.size()) break;
    // A box that is not a query box takes no connector but still uses up its place, so the pairs
    // stay aligned.
    if (auto* query = dynamic_cast<CQueryBox*>(box.get())) {
      query->SetConnector(source[next]->GetConnector());
      // The connector is kept twice, as a value and as flag bits. Both bits are cleared first, so
      // going from 1 (OR) to 2 (NOT) leaves only the NOT bit, and any other value leaves neither.
      query->m_flags = static_cast<uint16_t>((query->m_flags & ~(BOXF_QUERY_OR | BOXF_QUERY_NOT)) |
                                             (source[next]->GetConnector() == 1   ? BOXF_QUERY_OR
                                              : source[next]->GetConnector() == 2 ? BOXF_QUERY_NOT
                                                                                  : 0));
    }
    ++next;
  }
  // The copy starts as a private, unnamed element, whatever the source was, so a save cannot land
  // on the source's name.
  m_reference.flags = static_cast<uint16_t>((m_reference.flags & ~OBJF_PUBLIC) | OBJF_NONE | OBJF_PRIVATE);
  m_reference.name = UntitledName();
  m_formOptions |= FORMO_NEW_FORM;
  SetState(DSTATE_READ_ONLY, false);
  AfterObjectOpened();
  // The copy exists only in memory, so it counts as changed before the user edits anything.
  MarkFormChanged();
  return 0;
}

// The base builds the screen; the rest gives it a query screen's state. The width must be set
// before UpdateScrollSizes, and the properties dialog is pointed at the new screen last.
int CQBEDesignViewHelper::StartNewObject(const TBOBJINFO& reference) {
  if (CDesignViewHelper::StartNewObject(reference) != 0) return -1;
  AfterObjectOpened();
  m_designKind = DESIGN_QUERY_SCREEN;
  SetState(DSTATE_READ_ONLY, false);
  m_extent.right = kNewScreenWidth;
  UpdateScrollSizes(0, 0);
  ResetDesignDisplay();
  RetargetPropertiesDialog(false);
  return 0;
}

int CQBEDesignViewHelper::LoadDesignForm(const TBOBJINFO& reference) {
  const uint8_t code = reference.startCode ? reference.startCode : reference.newLayout;
  // Basic and Blank have nothing to read, only fonts to set up: variant 0 for Basic, 1 for Blank.
  if ((reference.flags & OBJF_NEW) && (code == STARTCODE_BASIC || code == STARTCODE_BLANK))
    return CreateDefaultFonts(code == STARTCODE_BASIC ? 0 : 1) != 0 ? -1 : 0;
  // The open dialog hands a record form over as the start of a new screen.
  // (A saved query screen may carry usage bits of its own: only the start
  // code tells a record form.)
  const bool recordForm = (reference.flags & OBJF_NEW) && code == STARTCODE_FROM_RECORD_FORM;
  if (!recordForm) return CDesignViewHelper::LoadDesignForm(reference);
  // The caller's reference is const and still describes a new screen. The copy loses the new flag
  // and the start code, so the base loads it as a stored element.
  TBOBJINFO form = reference;
  form.flags = static_cast<uint16_t>(form.flags & ~OBJF_NEW);
  form.startCode = 0;
  // Lets GetObjectKind answer OBJ_FORM during the base load. The mode is put back before the
  // result is tested, so a failed read does not leave the helper posing as a form designer.
  m_loadMode = LOAD_RECORD_FORM;
  const int result = CDesignViewHelper::LoadDesignForm(form);
  m_loadMode = LOAD_QUERY_SCREEN;
  if (result != 0) return -1;
  // The form becomes an unnamed query screen, saved only under a name.
  m_reference.name.clear();
  m_reference.flags |= OBJF_NONE;
  // The read-only option belonged to the form; the new screen must be editable and counts as never
  // saved.
  m_formOptions = static_cast<uint16_t>((m_formOptions & ~kOpenReadOnlyOption) | FORMO_NEW_FORM);
  MakeQueryScreenFromForm(true);
  // The read was made as a form, so the query-screen kinds are set again for the saves that
  // follow.
  m_formType = 2;
  m_objectKind = OBJ_QUERY_SCREEN;
  m_definitionKind = DEFKIND_QUERY_SCREEN;
  return 0;
}

// Walks the fields in number order and appends one box for each that can be searched. Any option
// but 0 asks for no boxes, and a missing header is not an error.
int CQBEDesignViewHelper::CreateDefaultBoxes(int options) {
  if (options) return 0;
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!header) return 0;
  CBoxList& list = Context().recordBoxes;
  CBox* previous = nullptr;
  // Field numbers start at 1 and include the last one.
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
    const FLDDEF* field = header->Field(fno);
    if (!field || (field->flags & (FF_GONE | FF_HIDDEN)) || field->name.empty()) continue;
    // Fields with neither a term nor a word index get no box.
    if (!(field->indexFlags & (IF_TERM | IF_WORD))) continue;
    std::unique_ptr<CBox> box = CreateBox(BOXK_FIELD);
    // Boxes appended before a failure stay in the list; the -1 tells the caller that the set is
    // incomplete.
    if (!box || desInitBoxFromDefaults(*box, *header, fno, 0, field->name, KIND_QUERY_SCREEN, KIND_QUERY_SCREEN,
                                       m_displayOptions) != 0)
      return -1;
    box->m_anchorMode = ANCHOR_FLOAT;
    // Each box hangs on the one before it, skipped fields left out: if fields 1, 3 and 4 qualify,
    // 3 floats from 1 and 4 from 3. The first box has no anchor.
    if (previous) box->SetAnchorList({previous});
    // The list takes ownership; previous is only a pointer into it for the next round.
    previous = list.Append(std::move(box));
  }
  return 0;
}

bool CQBEDesignViewHelper::CheckRecordArea() {
  // One box with items is enough; deleted boxes do not count, even if they still hold items.
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && !box->m_items.empty()) return true;
  if (m_ctx) fwReportMessage(*m_ctx, FWMB_ERROR, IDS_NO_BOX_WITH_CONTENTS);
  return false;
}

// The check comes before the base's save, so an empty screen is refused before any name is asked
// for or anything written.
int CQBEDesignViewHelper::SaveObject(bool saveAs) {
  if (!CheckRecordArea()) return -1;
  return CDesignViewHelper::SaveObject(saveAs);
}

int CQBEDesignViewHelper::PrepareRunTimeValues() {
  // "Show query operators": the connector buttons show at design time too.
  if (m_formOptions & FORMO_EDIT)
    m_displayOptions |= DISP_QUERY_BUTTONS;
  else
    m_displayOptions &= static_cast<uint16_t>(~DISP_QUERY_BUTTONS);
  return CDesignViewHelper::PrepareRunTimeValues();
}

// Never holds the user back: each remaining box gets its content loaded afresh, then one layout
// pass covers them all.
int CQBEDesignViewHelper::CheckRecordBeforeLeave() {
  for (const auto& box : Context().recordBoxes.Boxes()) {
    if (box->IsDeleted()) continue;
    LoadBoxContent(*box);
  }
  Relayout(0);
  return 0;
}

// Null has two meanings here: a field-like kind that CreateBox makes itself, or a kind this
// designer does not offer.
std::unique_ptr<CBox> CQBEDesignViewHelper::CreateBoxOfKind(uint16_t kind) {
  switch (kind) {
    case BOXK_FIELD:
    case BOXK_RICH_TEXT:
    case BOXK_LINK_FIELD: return nullptr;  // CreateBox makes them query boxes
    case BOXK_LITERAL:
    case BOXK_PICTURE:
    case BOXK_BUTTON:
    case BOXK_INPUT: return CDesignViewHelper::CreateBoxOfKind(kind);
    default: return nullptr;
  }
}

// The area of the copied box is ignored, since this designer keeps its boxes in the record area.
std::unique_ptr<CBox> CQBEDesignViewHelper::CreateClipboardBox(int32_t sourceKind, uint16_t kind, uint16_t) {
  return CreateDesignerClipboardBox(sourceKind, kind);
}

// Tries the ordinary kinds first, then makes a CQueryBox for the three field-like kinds. Null
// means the kind is not available; otherwise the caller owns the box.
std::unique_ptr<CBox> CQBEDesignViewHelper::CreateBox(uint16_t kind) {
  if (std::unique_ptr<CBox> box = CreateBoxOfKind(kind)) return box;
  if (kind != BOXK_FIELD && kind != BOXK_RICH_TEXT && kind != BOXK_LINK_FIELD) return nullptr;
  auto box = std::make_unique<CQueryBox>();
  box->m_area = BOXA_RECORD;
  // The box needs its context, helper and view before it is handed out, so callers can use it at
  // once.
  box->AttachToView(m_dbctx, this, m_view);
  return box;
}

CBox* CQBEDesignViewHelper::AddDesignBox(uint16_t kind) {
  CBox* box = AddBox(kind);
  if (!box) return nullptr;
  // Only the field kind gets the new-box state; literals, pictures and buttons added here do not.
  if (kind == BOXK_FIELD) box->m_state |= kNewQueryBoxState;
  RetargetPropertiesDialog(false);
  RecalcExtent();
  Checkpoint();
  return box;
}

// The open properties dialog must close first, and a refusal ends the command. Layout comes before
// the boxes are told, and the caller takes the checkpoint.
int CQBEDesignViewHelper::EditScreenProperties() {
  if (!ClosePropertiesDialog()) return -1;
  const DESSCREENPROPERTIESDIALOG& dialog = desScreenPropertiesDialog();
  if (!dialog || dialog(*this, DESIGN_QUERY_SCREEN) != IDOK) return -1;
  Relayout(0);
  NotifyAllBoxes(static_cast<int>(kBoxChangeCode));
  MarkFormChanged();
  return 0;
}

int CQBEDesignViewHelper::EditScreenScript() { return desEditScreenScript(*this); }
