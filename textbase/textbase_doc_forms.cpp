// CFvarTNGDoc: choosing the forms the windows use (for the user or as the
// textbase's defaults), reloading windows when a form or the options
// change, and starting the designers and the record skeleton window.
#include <QCollator>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "forms/form_window_view.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "platform/framework/messages.h"
#include "platform/framework/scroll_view.h"
#include "forms/document_window.h"
#include "textbase/form_selection.h"
#include "textbase/menus/search_menu_view.h"
#include "textbase/record_edit_window.h"
#include "textbase/report_window.h"
#include "textbase/query/qbe_view_helper.h"
#include "textbase/textbase_doc.h"

namespace {

// OnSelectForms, OnDesign and OnChangeDefaults are each handed one of these ids and turn it into a
// dialog code, a window kind or a template.
constexpr UINT ID_SELECT_FORMS = 32815;
constexpr UINT ID_SELECT_QUERY_SCREEN = 32823;
constexpr UINT ID_SELECT_REPORT_PRINTING = 32920;
constexpr UINT ID_SELECT_SKELETON = 32807;
constexpr UINT ID_EDIT_SKELETON = 32808;
constexpr UINT ID_DESIGN_FORM = 32816;
constexpr UINT ID_DESIGN_QUERY_SCREEN = 32824;
constexpr UINT ID_DESIGN_MENU_SCREEN = 32848;
constexpr UINT ID_DEFAULT_FORMS = 33019;
constexpr UINT ID_DEFAULT_QUERY_SCREEN = 33020;
constexpr UINT ID_DEFAULT_SKELETON = 33021;
constexpr UINT ID_OPEN_SKELETON = 32862;
// The helper flag of a record skeleton window opened for one skeleton.
constexpr uint16_t kOpenedForOneSkeleton = 0x10;

// Select Record Skeleton and Edit Record Skeleton are not offered while any
// of these is set: the set being made, searching off, no automatic edit.
constexpr uint32_t kSkeletonOff = 0x2000409;

// The windows of the five form entries of a selection, in its order.
constexpr UINT kEntryWindows[] = {KIND_DISPLAY, KIND_EDIT, KIND_REPORT, KIND_PRINTING, KIND_QUERY_SCREEN};

// The holder is built on first use and stays empty until docSetFormSelectionDialog fills it, so
// installing a dialog does not depend on the order in which static objects are initialised.
FORMSELECTIONDIALOG& SelectionDialog() {
  static FORMSELECTIONDIALOG dialog;
  return dialog;
}

ELEMENTCHOOSER& ElementChooser() {
  static ELEMENTCHOOSER chooser;
  return chooser;
}

// The current-form class of a window kind: 0 for a kind without one.
int FormClassOf(UINT kind) {
  // Both edit kinds give CUR_EDIT. What tells them apart is the header the class is written to,
  // which ApplySelectedForm picks from the same kind.
  switch (kind) {
    case KIND_DISPLAY: return CUR_DISPLAY;
    case KIND_EDIT: case KIND_EDIT_SECONDARY: return CUR_EDIT;
    case KIND_REPORT: return CUR_REPORT;
    case KIND_PRINTING: return CUR_REPORT_PRINT;
    case KIND_QUERY_SCREEN: return CUR_QUERY_SCREEN;
    default: return 0;
  }
}

bool IsDesigner(UINT kind) {
  return kind == KIND_MENU_DESIGNER || kind == KIND_FORM_DESIGNER || kind == KIND_QUERY_DESIGNER;
}

// Two form names as the user's locale compares them, case ignored.
bool SameFormName(const std::string& a, const std::string& b) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) == 0;
}

}  // namespace

void docSetFormSelectionDialog(FORMSELECTIONDIALOG dialog) { SelectionDialog() = std::move(dialog); }

// With no dialog installed the answer is IDCANCEL, so SelectFormsOfKind leaves everything as it
// was.
int docRunFormSelectionDialog(int code, CDBCtx& context, CDBHeader& header, FSELEDIT& selection, int extra) {
  return SelectionDialog() ? SelectionDialog()(code, context, header, selection, extra) : IDCANCEL;
}

void docSetInitialElementChooser(ELEMENTCHOOSER chooser) { ElementChooser() = std::move(chooser); }

// This follows the same rule as the form selection dialog: without an installed chooser the result
// is IDCANCEL and ChangeTextbaseDefaults writes nothing.
int docRunInitialElementChooser(int templateId, CDBCtx& context, FSELEDIT& selection) {
  return ElementChooser() ? ElementChooser()(templateId, context, selection) : IDCANCEL;
}

// The order of the codes is the order of selection.entries, and other code relies on the
// positions: kEntryWindows covers entries 0 to 4 and SelectFormsOfKind reads the skeleton from
// entry 5. Reordering one table means reordering them all.
void admSetDefaultElementNames(const CTX& ctx, FSELEDIT& selection) {
  constexpr int kElementCodes[] = {CUR_DISPLAY, CUR_EDIT, CUR_REPORT, CUR_REPORT_PRINT, CUR_QUERY_SCREEN, CUR_SKELETON};
  for (size_t i = 0; i < std::size(kElementCodes); ++i) selection.entries[i].info.SetFromFlags(ctx, kElementCodes[i]);
}

// --- the windows' helpers ---

CPersistentViewHelper* CFvarTNGDoc::ViewHelperOf(CView* view) {
  // A null view is allowed, since dynamic_cast of null gives null. Callers can therefore pass the
  // result of FindViewOfKind straight in and test only the helper.
  if (auto* form = dynamic_cast<CFormWindowView*>(view)) return &form->Helper();
  if (auto* query = dynamic_cast<CQueryWindowView*>(view)) return &query->QueryHelper();
  return nullptr;
}

// The callers loop over this list rather than over GetViews because ReloadViewForm may close the
// report window and open another, which would disturb a loop over the live views. The helpers
// belong to their windows, so a report's helper must not be used after such a reload.
std::vector<std::pair<UINT, CPersistentViewHelper*>> CFvarTNGDoc::FormWindows(bool designers) const {
  std::vector<std::pair<UINT, CPersistentViewHelper*>> windows;
  bool reportSeen = false;
  for (CView* view : GetViews()) {
    CPersistentViewHelper* helper = ViewHelperOf(view);
    const UINT kind = WindowKindOf(view);
    if (!helper || (!designers && IsDesigner(kind))) continue;
    // One report window counts; another is the same report printed.
    if (kind == KIND_REPORT) {
      if (reportSeen) continue;
      reportSeen = true;
    }
    windows.emplace_back(kind, helper);
  }
  return windows;
}

// --- selecting forms ---

int CFvarTNGDoc::SelectFormsOfKind(int code, int extra) {
  if (code != SELDLG_FORMS && code != SELDLG_WINDOW_FORM && code != SELDLG_QUERY_SCREEN && code != SELDLG_SKELETON &&
      code != SELDLG_REPORT_PRINTING)
    return 0;
  // In the secondary edit window the choice is the secondary textbase's.
  const bool secondary = WindowKindOf(GetActiveView()) == KIND_EDIT_SECONDARY && m_db.SecondaryHeader();
  // Both conditions must hold for the secondary textbase to be used; with no secondary header the
  // primary one serves even if the active window is the secondary edit window.
  CDBHeader* header = secondary ? m_db.SecondaryHeader() : m_db.engPrimaryDBh();
  if (!header) return 0;
  FSELEDIT selection;
  // The dialog starts from the forms now current, so confirming it without a change does not begin
  // from an empty selection.
  tbfGetCurrent(*header, selection, 0);
  selection.options |= FSEL_OPTION_CURRENT;
  selection.dialogMode = kFormSelectionDialogMode;
  if (docRunFormSelectionDialog(code, m_db, *header, selection, extra) != IDOK) return 0;
  // This test comes before the one for the skeleton, so from the secondary edit window each
  // accepted code ends in ApplySelection, which looks only at secondaryEdit.
  if (secondary) {
    ApplySelection(selection, true);
  } else if (code == SELDLG_SKELETON) {
    const TBOBJINFO& skeleton = selection.entries[5].info;
    TBOBJINFO choice = skeleton;
    if (skeleton.flags & OBJF_NONE) {
      // No skeleton: none is current from now on, for this session and
      // the next.
      choice.Clear();
      choice.flags = OBJF_NONE;
    }
    if (tbfUpdateCurrent(*header, CUR_SKELETON, choice, CURRENT_BY_USER) != ST_OK) fwCheckDbError(&m_db, 0, nullptr, 1);
    // For "no skeleton" the two places hold different things: tbfUpdateCurrent gets a cleared
    // reference with OBJF_NONE set, while the header's list for the session gets an empty
    // TBOBJINFO.
    header->CurrentForms()[5] = (skeleton.flags & OBJF_NONE) ? TBOBJINFO() : skeleton;
  } else {
    ApplyDefaultForms(selection);
  }
  // A result of 1 says that the dialog was confirmed; the results of applying the forms are not
  // passed on.
  return 1;
}

// Entries are applied in order and those not chosen are skipped. The result is that of the last
// chosen entry, or 0 if none was chosen. With display and report chosen, for example, it is the
// report's.
int CFvarTNGDoc::ApplyDefaultForms(const FSELEDIT& selection) {
  int result = 0;
  for (size_t i = 0; i < std::size(kEntryWindows); ++i)
    if (selection.entries[i].chosen) result = ApplySelectedForm(kEntryWindows[i], selection.entries[i].info);
  return result;
}

int CFvarTNGDoc::ApplySelection(const FSELEDIT& selection, bool secondary) {
  if (!secondary) return ApplyDefaultForms(selection);
  return selection.secondaryEdit.chosen ? ApplySelectedForm(KIND_EDIT_SECONDARY, selection.secondaryEdit.info) : 0;
}

// The order is to settle unsaved edits, then record the form as current, then reload the window.
// Leaving early during the first step keeps both the recorded form and the window unchanged. The
// result is 0 when done or when there is nothing to do, -1 when recording fails, and otherwise the
// code of the step that stopped it.
int CFvarTNGDoc::ApplySelectedForm(UINT kind, const TBOBJINFO& form) {
  const int formClass = FormClassOf(kind);
  CDBHeader* header = kind == KIND_EDIT_SECONDARY ? m_db.SecondaryHeader() : m_db.engPrimaryDBh();
  if (!formClass || !header) return 0;
  // Reloading an edit window with another form would happen on top of a record being edited, so
  // its changes are written or discarded first.
  if (kind == KIND_EDIT || kind == KIND_EDIT_SECONDARY) {
    switch (AskSaveEditedRecord(kind)) {
      case ASKSAVE_CANCEL:
        return ASKSAVE_CANCEL;
      case ASKSAVE_EDIT:
      case ASKSAVE_SECONDARY:
        if (CRecordEditWindow* edit = EditWindowOfKind(kind)) {
          // A write that does not succeed ends the change of form, so the user's edits stay in the
          // window under the old form.
          if (const int saved = SaveEditedRecord(*edit, SAVE_WRITE); saved != 0) return saved;
        }
        break;
      default:
        if (CRecordEditWindow* edit = EditWindowOfKind(kind)) {
          edit->EditHelper().UpdateAutoNumbers();
          SaveEditedRecord(*edit, SAVE_DISCARD);
        }
        break;
    }
    // The skeleton window is also an edit window with changes of its own, and it takes over a new
    // edit form below, so it gets the same chance to stop the change.
    if (FindViewOfKind(KIND_RECORD_SKELETON) && QuerySaveSkeleton() != 0) return ASKSAVE_CANCEL;
  }
  if (tbfUpdateCurrent(*header, formClass, form, CURRENT_BY_USER) != ST_OK) {
    fwCheckDbError(&m_db, 0, nullptr, 1);
    return -1;
  }
  // The record skeleton window shows its skeleton in the edit form.
  if (kind == KIND_EDIT)
    if (CRecordEditWindow* skeleton = EditWindowOfKind(KIND_RECORD_SKELETON)) skeleton->TakeEditForm(form);
  // If no window of this kind is open, recording the form was all there was to do.
  CPersistentViewHelper* helper = ViewHelperOf(FindViewOfKind(kind));
  return helper ? ReloadViewForm(*helper, form, false) : 0;
}

// Pass keep as true when the window only needs refreshing, as after a changed option: the focus is
// then left to ReloadForm. With false, the first box gets the focus, but only if the reload
// succeeded. In the report branch neither form nor keep is used, since DisplayReport takes no
// arguments.
int CFvarTNGDoc::ReloadViewForm(CPersistentViewHelper& helper, const TBOBJINFO& form, bool keep) {
  if (helper.WindowKind() == KIND_REPORT) {
    // The report is made afresh with the new form.
    helper.FireFormClose();
    CloseWindowOfKind(KIND_REPORT);
    DisplayReport();
    return 0;
  }
  const int result = helper.ReloadForm(form);
  if (result == 0 && !keep) helper.FocusFirstBox(true);
  return result;
}

// A window is affected when its form type matches and its form name is equal without regard to
// case. Pass includeEdit as false to leave the primary edit window, and whatever is being typed
// there, alone.
void CFvarTNGDoc::ReloadFormInViews(const TBOBJINFO& form, uint8_t formKind, bool includeEdit) {
  for (const auto& [kind, helper] : FormWindows(false)) {
    if (kind == KIND_EDIT && !includeEdit) continue;
    if (helper->m_formType != formKind || !SameFormName(helper->m_reference.name, form.name)) continue;
    ReloadViewForm(*helper, form, true);
  }
  // The current forms of the session keep the form under its new name.
  if (CDBHeader* header = m_db.engPrimaryDBh()) {
    // Only entries 0 to 3 are compared; the skeleton at index 5 is no form and is left out. The
    // public flag must match as well as the name: saving a public "Letter" replaces a current
    // public "letter" but not a private one.
    for (size_t i = 0; i < 4; ++i) {
      TBOBJINFO& current = header->CurrentForms()[i];
      if (SameFormName(current.name, form.name) && (current.flags & OBJF_PUBLIC) == (form.flags & OBJF_PUBLIC))
        current = form;
    }
  }
}

void CFvarTNGDoc::ReloadAfterAccessChange() {
  for (const auto& [kind, helper] : FormWindows(false)) {
    helper->UpdateAutoNumbers();
    // This is a copy because the reload replaces the helper's form, or closes its window in the
    // case of a report, while the argument is still in use.
    const TBOBJINFO own = helper->m_reference;
    ReloadViewForm(*helper, own, false);
  }
}

// --- after Tools > Options ---

void CFvarTNGDoc::ApplyFormOptions(uint32_t changes) {
  // Of all the option bits only these three concern the layout of generated forms; with none of
  // them set, no window is closed or reloaded.
  if (!(changes & (PREFCHG_FORMS | PREFCHG_EDGE3D | PREFCHG_DELIMITER))) return;
  CloseWindowOfKind(KIND_LOG_FILE);
  CloseWindowOfKind(KIND_TEXTBASE_INFO);
  for (const auto& [kind, helper] : FormWindows(false)) {
    // The edit window's changes are settled before its form can be rebuilt.
    if (kind == KIND_EDIT) LeaveEditChanges(kind);
    // Only a generated form is laid out from the options.
    if (helper->m_reference.flags & OBJF_NONE) ReloadViewForm(*helper, helper->m_reference, true);
  }
}

void CFvarTNGDoc::ApplyViewOptions(uint32_t changes) {
  // The complement lets through every change except a pure forms change: PREFCHG_FORMS alone
  // returns here, while PREFCHG_FORMS with PREFCHG_DELIMITER goes on.
  if (!(changes & ~PREFCHG_FORMS)) return;
  for (const auto& [kind, helper] : FormWindows(false)) {
    // This is the opposite test to the one in ApplyFormOptions, which takes care of windows with
    // generated forms by reloading them.
    if (helper->m_reference.flags & OBJF_NONE) continue;
    if (kind == KIND_EDIT) LeaveEditChanges(kind);
    helper->NotifyAllBoxes(static_cast<int>(changes));
    // The message is posted, so the query is reloaded from the message loop after all windows have
    // been told of the change, not in the middle of this loop.
    if (CScrollView* view = helper->View()) view->PostMessage(WM_FV_RELOADQUERY);
  }
}

// Windows that are not open are passed over, the report because dynamic_cast of a null helper
// gives null again.
void CFvarTNGDoc::RefreshRecordViews() {
  if (CFormWindowViewHelper* display = FormHelperOfKind(KIND_DISPLAY)) display->LoadRecord(0);
  if (auto* report = dynamic_cast<CReportWindow*>(FormHelperOfKind(KIND_REPORT))) report->RestartFormatting(false);
}

// Unlike ApplySelectedForm, this cannot be stopped, and it returns nothing to its callers. Only
// the answer ASKSAVE_EDIT followed by a successful write keeps the changes; every other outcome
// ends in SAVE_DISCARD, so the window no longer holds edits when the caller reloads it.
void CFvarTNGDoc::LeaveEditChanges(UINT kind) {
  CRecordEditWindow* edit = EditWindowOfKind(kind);
  if (!edit) return;
  if (AskSaveEditedRecord(kind) == ASKSAVE_EDIT && SaveEditedRecord(*edit, SAVE_WRITE) == 0) return;
  edit->EditHelper().UpdateAutoNumbers();
  SaveEditedRecord(*edit, SAVE_DISCARD);
}

// --- designers and the record skeleton window ---

int CFvarTNGDoc::StartDesigner(UINT kind, const std::string* menuFolder, const std::string* menuName) {
  // The form and query designers first have an open design saved or given up, and a non-zero
  // answer stops the start with -1. The menu designer skips this and can be opened beside them.
  if (kind != KIND_MENU_DESIGNER) {
    if (QuerySaveDesign() != 0) return -1;
    if (isThesaurus()) CloseWindowOfKind(KIND_THESAURUS_MAINTENANCE);
  }
  // An open designer is only brought forward. Its recorded source window and the design in it stay
  // as they are.
  if (FindViewOfKind(kind)) {
    ActivateWindowOfKind(kind);
    return 0;
  }
  // The window the designer was started from, to which it returns.
  const UINT source = WindowKindOf(GetActiveRecordView());
  // The source kind is read before this call because the new designer window may become the active
  // one.
  if (!ShowWindowOfKind(kind)) return -1;
  // The menu designer leaves the stored source alone, so a form or query designer that is open at
  // the same time still returns to its own window.
  if (kind != KIND_MENU_DESIGNER) m_nDesignSourceKind = source;
  m_nCurrentDesigner = kind;
  // The menu-screen designer remembers the run-time window showing the
  // caller's menu file; the designer starts on its window and keeps it
  // until it ends.
  auto* designer = dynamic_cast<CDesignUtilViewHelper*>(GetViewHelperOfKind(kind, true));
  // Only a caller that names a menu file gets a source window. The name must be equal; the folder
  // is compared only if given, so a null menuFolder accepts the file from any folder. The first
  // match is taken.
  if (auto* menuDesigner = dynamic_cast<CSearchMenuDesignViewHelper*>(designer); menuDesigner && menuName) {
    for (CView* view : GetViews()) {
      auto* menu = dynamic_cast<CSearchMenu*>(view);
      if (!menu || menu->MenuHelper().GetMenuFileName() != *menuName ||
          (menuFolder && menu->MenuHelper().GetMenuFileDirectory() != *menuFolder))
        continue;
      menuDesigner->SetMenuSource(WindowKindOf(view), menu->GetSubId());
      break;
    }
  }
  // StartDesign comes last so that the menu designer already knows its source window when it
  // begins.
  if (designer) designer->StartDesign();
  return 0;
}

int CFvarTNGDoc::EditRecordSkeleton() {
  if (QuerySaveDesign() != 0) return -1;
  if (isThesaurus()) CloseWindowOfKind(KIND_THESAURUS_MAINTENANCE);
  if (FindViewOfKind(KIND_RECORD_SKELETON)) {
    ActivateWindowOfKind(KIND_RECORD_SKELETON);
    return 0;
  }
  if (!ShowWindowOfKind(KIND_RECORD_SKELETON)) return -1;
  // The window is opened for the skeleton its Open Skeleton, which comes up
  // at once, chooses: cancelling that closes it again.
  if (CPersistentViewHelper* helper = ViewHelperOf(FindViewOfKind(KIND_RECORD_SKELETON)))
    helper->m_helperFlags |= kOpenedForOneSkeleton;
  // The command is posted so that it runs after this method has returned, with the window complete
  // and its flag already set.
  if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_COMMAND, ID_OPEN_SKELETON);
  return 0;
}

UINT CFvarTNGDoc::GetDesignSourceKind() const { return m_nDesignSourceKind; }

CFormWindowViewHelper* CFvarTNGDoc::GetCurrentDesigner() const {
  // Zero means that no designer has been started, and then there is no kind to look up.
  return m_nCurrentDesigner ? GetViewHelperOfKind(m_nCurrentDesigner, true) : nullptr;
}

// --- textbase defaults ---

int CFvarTNGDoc::ChangeTextbaseDefaults(int templateId) {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return 0;
  FSELEDIT selection;
  // The last argument is 1 here and 0 in SelectFormsOfKind: this dialog starts from the textbase's
  // defaults, not from the user's current forms.
  tbfGetCurrent(*header, selection, 1);
  selection.defaults = 1;
  if (docRunInitialElementChooser(templateId, m_db, selection) != IDOK) return 0;
  constexpr int kClasses[] = {CUR_DISPLAY, CUR_EDIT, CUR_REPORT, CUR_REPORT_PRINT, CUR_QUERY_SCREEN, CUR_SKELETON};
  for (size_t i = 0; i < std::size(kClasses); ++i) {
    if (!selection.entries[i].chosen) continue;
    // CURRENT_BY_DEFAULT writes the choice as the textbase's default where the other methods use
    // CURRENT_BY_USER. The first failure ends the loop with -1, and entries written before it stay
    // written. Open windows are not reloaded.
    if (tbfUpdateCurrent(*header, kClasses[i], selection.entries[i].info, CURRENT_BY_DEFAULT) != ST_OK) {
      fwCheckDbError(&m_db, 0, nullptr, 1);
      return -1;
    }
  }
  return 1;
}

// --- the commands ---

void CFvarTNGDoc::OnSelectForms(UINT id) {
  switch (id) {
    case ID_SELECT_FORMS: SelectFormsOfKind(SELDLG_FORMS, 0); break;
    case ID_SELECT_QUERY_SCREEN: SelectFormsOfKind(SELDLG_QUERY_SCREEN, 0); break;
    case ID_SELECT_REPORT_PRINTING: SelectFormsOfKind(SELDLG_REPORT_PRINTING, 0); break;
    case ID_SELECT_SKELETON: SelectFormsOfKind(SELDLG_SKELETON, 0); break;
    default: break;
  }
}

// The menu designer is started without a file name here, so StartDesigner looks for no source
// window.
void CFvarTNGDoc::OnDesign(UINT id) {
  switch (id) {
    case ID_DESIGN_FORM: StartDesigner(KIND_FORM_DESIGNER); break;
    case ID_DESIGN_QUERY_SCREEN: StartDesigner(KIND_QUERY_DESIGNER); break;
    case ID_DESIGN_MENU_SCREEN: StartDesigner(KIND_MENU_DESIGNER); break;
    default: break;
  }
}

void CFvarTNGDoc::OnEditSkeleton() { EditRecordSkeleton(); }

// Each id other than the first two counts as the skeleton, so a new defaults command needs its own
// branch here.
void CFvarTNGDoc::OnChangeDefaults(UINT id) {
  ChangeTextbaseDefaults(id == ID_DEFAULT_FORMS         ? ELEMDLG_FORMS
                         : id == ID_DEFAULT_QUERY_SCREEN ? ELEMDLG_QUERY_SCREEN
                                                         : ELEMDLG_SKELETON);
}

void CFvarTNGDoc::OnUpdateSelectOrDesign(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(STATE_SEARCH_DISABLED));
}

void CFvarTNGDoc::OnUpdateSkeleton(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(kSkeletonOff));
}

// Defaults are stored in the textbase itself, so besides an open textbase this needs master access
// and a textbase that is not read-only.
void CFvarTNGDoc::OnUpdateChangeDefaults(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && TestState(COND_MASTER_ACCESS) && !TestState(STATE_READ_ONLY));
}

void CFvarTNGDoc::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }
