// "Edit Fields": the field list, the working definition of the field on
// screen, Add, Change, Delete, Up, Down, Find, Finish and Cancel All, and
// the field sheet whose third page follows the type.
#include "admin/field_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "admin/field_lines.h"
#include "admin/field_types.h"
#include "admin/structure_changes.h"
#include "admin/structure_header.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/messages.h"
#include "engine/calc.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/message_box.h"
#include "platform/framework/tab_columns.h"

namespace {

// The templates that can serve as third page. Each must be known to PageOf, because ShowField,
// ClearEdited and ResetPages use its result for these ids without a null test.
constexpr UINT kTypePages[] = {CFieldTypeSubstitutionPage::IDD, CFieldTypeLinkPage::IDD,
                               CFieldTypeCompDatePage::IDD,     CFieldTypeCompNumbPage::IDD,
                               CFieldTypeAutoDatePage::IDD,     CFieldTypeAutoNumbPage::IDD};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// A link needs both a textbase and a field number; a link field without a link record counts as
// incomplete too.
bool LinkIncomplete(const FLDDEF& f) {
  if (f.type != FT_LINK) return false;
  const auto* link = std::get_if<LinkInfoEx>(&f.typeInfo);
  return !link || link->textbase.empty() || link->field == 0;
}

}  // namespace

// --- the field list ----------------------------------------------------------

void admFillFieldList(QListWidget* list, const CTX& ctx, const CDBHeader& header, int sort, bool hideDeleted,
                      uint16_t select) {
  if (!list) return;
  // Removing rows and setting the current one would otherwise report selections the user did not
  // make.
  const QSignalBlocker quiet(list);
  std::vector<uint16_t> order;
  const auto wanted = [&](uint16_t fno) { return !hideDeleted || !header.Field(fno)->Gone(); };
  if (sort == FIELDSORT_TYPE) {
    // The order of types is that of the table, which ends with 0; within a type the fields keep
    // field order. A type missing from the table would not be listed under this sort.
    for (int t = 0; admFieldTypeCodes[t] != 0; ++t) {
      for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
        if (header.Field(fno)->type == admFieldTypeCodes[t] && wanted(fno)) order.push_back(fno);
      }
    }
  } else {
    for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
      if (wanted(fno)) order.push_back(fno);
    }
  }
  std::vector<std::pair<QString, uint16_t>> lines;
  lines.reserve(order.size());
  std::string line;
  for (const uint16_t fno : order) {
    admFormatFieldLine(ctx, header, fno, line, true);
    lines.emplace_back(QString::fromStdString(line), fno);
  }
  if (sort == FIELDSORT_NAME) {
    // Compares the formatted lines, which start with the name. The sort is stable, so lines that
    // differ in case alone keep field order.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
      return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
  }
  // The lines are put into the items the list has (a refill after a change
  // mostly finds the same number of lines), which costs far less than
  // making them anew.
  // One line high each: the view need not measure 500 lines at every
  // selection.
  list->setUniformItemSizes(true);
  list->setUpdatesEnabled(false);
  while (list->count() > static_cast<int>(lines.size())) delete list->takeItem(list->count() - 1);
  // Stays -1, and so no row is current, when the field to select is hidden as deleted or does not
  // exist.
  int selected = -1;
  for (size_t row = 0; row < lines.size(); ++row) {
    const auto& [text, fno] = lines[row];
    QListWidgetItem* item = list->item(static_cast<int>(row));
    if (!item) {
      item = new QListWidgetItem(text);
      list->addItem(item);
    } else if (item->text() != text) {
      item->setText(text);
    }
    // Checked apart from the text, since a reused row can keep its text and still stand for
    // another field number.
    if (item->data(Qt::UserRole).toUInt() != fno) item->setData(Qt::UserRole, fno);
    if (fno == select) selected = static_cast<int>(row);
  }
  list->setCurrentRow(selected);
  // Name, type and marks in columns as wide as their widest: a long name
  // pushes no type into the index column.
  framework::ShowTabColumns(list);
  list->setUpdatesEnabled(true);
}

// Gives the field number kept in a row, or 0 for no list, no such row or row -1, which Qt uses for
// no selection.
uint16_t admFieldListItem(const QListWidget* list, int row) {
  const QListWidgetItem* item = list && row >= 0 ? list->item(row) : nullptr;
  return item ? static_cast<uint16_t>(item->data(Qt::UserRole).toUInt()) : 0;
}

// --- the sheet -----------------------------------------------------------------

CDefineFieldSheet::CDefineFieldSheet() {
  // These two stay in the sheet at indexes 0 and 1; ChooseTypePage puts the type's own page after
  // them.
  AddPage(&typePage);
  AddPage(&validationPage);
}

// Pages outside the sheet are attached as well, because ShowField, ClearEdited and ResetPages call
// them too.
void CDefineFieldSheet::Attach(CDefineTextbaseFieldDlg* dialog) {
  m_dlg = dialog;
  for (CFieldSheetPage* page : std::initializer_list<CFieldSheetPage*>{
           &typePage, &validationPage, &substitutionPage, &linkPage, &compDatePage, &compNumbPage, &autoDatePage,
           &autoNumbPage})
    page->AttachDialog(dialog, this);
}

CFieldSheetPage* CDefineFieldSheet::PageOf(UINT templateId) {
  switch (templateId) {
    case CDefineFieldTypePage::IDD: return &typePage;
    case CDefineFieldValidationPage::IDD: return &validationPage;
    case CFieldTypeSubstitutionPage::IDD: return &substitutionPage;
    case CFieldTypeLinkPage::IDD: return &linkPage;
    case CFieldTypeCompDatePage::IDD: return &compDatePage;
    case CFieldTypeCompNumbPage::IDD: return &compNumbPage;
    case CFieldTypeAutoDatePage::IDD: return &autoDatePage;
    case CFieldTypeAutoNumbPage::IDD: return &autoNumbPage;
    default: return nullptr;
  }
}

// Makes the third page match the type of the working definition. m_typePage holds the template in
// the sheet now, 0 for none; a deleted field gets none.
void CDefineFieldSheet::ChooseTypePage() {
  const FLDDEF& work = m_dlg->Work();
  const UINT wanted = work.Gone() ? 0 : admTypePageTemplate(work.type);
  if (wanted == m_typePage) return;
  const int active = GetActiveIndex();
  CFieldSheetPage* old = PageOf(m_typePage);
  // The new page is added before the old one goes. With tab 2 active, a change from link to
  // computed date makes four pages for a moment, then three, and index 2 is the new page.
  if (CFieldSheetPage* page = PageOf(wanted)) {
    AddPage(page);
    SetActivePage(page);
  }
  if (old) RemovePage(old);
  m_typePage = wanted;
  // Back to the tab that was active; a third tab with no third page left
  // gives the first.
  SetActivePage(active < GetPageCount() ? active : 0);
}

// The third page must be settled first, since the loop shows just the pages then in the sheet.
void CDefineFieldSheet::ShowField(bool newField) {
  ChooseTypePage();
  for (int i = 0; i < GetPageCount(); ++i) static_cast<CFieldSheetPage*>(GetPage(i))->ShowField(newField);
  // The type pages out of the sheet keep no window, but their state follows
  // a new field (the link page forgets its copy).
  if (newField) {
    for (const UINT id : kTypePages) {
      if (id != m_typePage) PageOf(id)->ShowField(true);
    }
  }
}

// Applies the validation page, then the type's page, and stops at the first refusal. Changes the
// validation page has recorded by then stay pending.
bool CDefineFieldSheet::ApplyPages() {
  if (!validationPage.ApplyEdits()) return false;
  CFieldSheetPage* page = PageOf(m_typePage);
  return !page || page->ApplyEdits();
}

void CDefineFieldSheet::ClearEdited() {
  validationPage.ClearEdited();
  for (const UINT id : kTypePages) PageOf(id)->ClearEdited();
}

void CDefineFieldSheet::ResetPages() {
  for (const UINT id : kTypePages) PageOf(id)->Reset();
}

void CDefineFieldSheet::ActivatePage(UINT templateId) {
  // A page that is not in the sheet is passed over, so asking for the page of another type does
  // nothing.
  if (CFieldSheetPage* page = PageOf(templateId); page && GetPageIndex(page) >= 0) SetActivePage(page);
}

void CDefineFieldSheet::OnTabClicked(int) { m_tabClicked = true; }

void CDefineFieldSheet::TabNotice(UINT templateId) {
  // The message belongs to a click on the tab. The mark is used up by one notice, so pages
  // activated by the program stay silent.
  if (!m_tabClicked) return;
  m_tabClicked = false;
  if (templateId != CDefineFieldValidationPage::IDD || !m_dlg) return;
  CTX& ctx = *m_dlg->Db().Ctx();
  if (m_dlg->CurrentField() == 0) {
    fwReportMessage(ctx, FWMB_INFORMATION, 16756);
  } else if (!admTypeHasValidation(m_dlg->Work().type)) {
    fwReportMessage(ctx, FWMB_INFORMATION, 16725);
  }
}

// --- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDefineTextbaseFieldDlg, CDialog)
  ON_EN_CHANGE(IDC_NAME, &CDefineTextbaseFieldDlg::OnNameChange)
  ON_LBN_SELCHANGE(IDC_FIELDS, &CDefineTextbaseFieldDlg::OnFieldSelected)
  ON_CBN_SELCHANGE(IDC_SORT, &CDefineTextbaseFieldDlg::OnSortChosen)
  ON_BN_CLICKED(IDC_HIDE_DELETED, &CDefineTextbaseFieldDlg::OnSortChosen)
  ON_BN_CLICKED(IDC_FIND, &CDefineTextbaseFieldDlg::OnFind)
  ON_BN_CLICKED(IDC_ADD, &CDefineTextbaseFieldDlg::OnAdd)
  ON_BN_CLICKED(IDC_CHANGE, &CDefineTextbaseFieldDlg::OnChange)
  ON_BN_CLICKED(IDC_DELETE, &CDefineTextbaseFieldDlg::OnDelete)
  ON_BN_CLICKED(IDC_UP, &CDefineTextbaseFieldDlg::OnUp)
  ON_BN_CLICKED(IDC_DOWN, &CDefineTextbaseFieldDlg::OnDown)
  ON_BN_CLICKED(IDC_FINISH, &CDefineTextbaseFieldDlg::OnFinish)
END_MESSAGE_MAP()

CDefineTextbaseFieldDlg::CDefineTextbaseFieldDlg(CWnd* parent) : CDialog(IDD, parent) {}

CDefineTextbaseFieldDlg::~CDefineTextbaseFieldDlg() {
  // A window closed without Finish or Cancel All (the program ending) keeps
  // neither list.
  if (m_edit && m_snapshot) {
    dbFreeChgList(m_edit->pendingList);
    dbFreeChgList(m_edit->committedList);
  }
}

// Must run before the dialog opens, since OnInitDialog relies on m_edit and the attached pages. It
// copies the parts of the header that editing may change, which OnCancel moves back, and starts
// with both change lists empty.
void CDefineTextbaseFieldDlg::Setup(CDBCtx* dbctx, DBEDIT* edit) {
  m_dbctx = dbctx;
  m_edit = edit;
  CDBHeader& header = *edit->header;
  m_savedFields = dbCopyFldDefs(header);
  m_savedLogEnabled = header.logEnabled;
  m_savedLogField1 = header.logField1;
  m_savedLogField2 = header.logField2;
  m_savedSilentExists = header.silentExists;
  m_savedSilent = header.silent;
  m_savedPasswords = dbCopyFldPsWd(header.accessPasswords);
  m_savedSilentGroup = header.silentGroup;
  m_savedGroups = header.acGroups;
  header.Database().BackupXLists(m_backup);
  m_snapshot = true;
  edit->work.Clear();
  dbFreeChgList(edit->committedList);
  dbFreeChgList(edit->pendingList);
  m_nameEdited = m_pageModified = false;
  m_secondaries.clear();
  m_lastPreExisting = 0;
  // Ends as the highest number of a field that existed before; UpdateButtons uses it as the limit
  // for moving new fields up.
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    if (header.Field(fno)->flags & FF_PRE_EXISTING) m_lastPreExisting = fno;
  }
  m_sheet.Attach(this);
}

bool CDefineTextbaseFieldDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_caption = GetWindowText();
  fwInitEmbeddedSheet(this, &m_sheet);
  fwPlaceOverDlgItem(this, &m_sheet, IDC_SHEET);
  if (auto* name = GetDlgItemWidget<QLineEdit>(IDC_NAME)) name->setMaxLength(kMaxNameChars);
  if (auto* sort = GetDlgItemWidget<QComboBox>(IDC_SORT)) sort->setCurrentIndex(FIELDSORT_NONE);
  CheckDlgButton(IDC_HIDE_DELETED, 0);
  m_sort = FIELDSORT_NONE;
  m_hideDeleted = false;
  CDBHeader& header = Header();
  uint16_t current = m_edit->currentField;
  // The remembered field may be gone since the last time; the first live one takes its place.
  if (!header.Field(current)) current = admFirstLiveField(header, 1);
  m_edit->currentField = current;
  FillList();
  // Loads the working definition, which the buttons, the title and the pages read.
  ShowField(current, true);
  MakeAddDefault();
  GotoDlgCtrl(GetDlgItem(IDC_NAME));
  // False tells the framework that the focus has been set here, as in MFC.
  return false;
}

void CDefineTextbaseFieldDlg::FillList() {
  // Keeps OnFieldSelected from treating the refill as the user's choice, which would ask about
  // pending changes.
  m_filling = true;
  admFillFieldList(GetDlgItemWidget<QListWidget>(IDC_FIELDS), *Db().Ctx(), Header(), m_sort, m_hideDeleted,
                   m_edit->currentField);
  m_filling = false;
}

QString CDefineTextbaseFieldDlg::TypedName() const { return GetDlgItemText(IDC_NAME).trimmed(); }

// Fills the working definition with a copy of field n, or with a fresh Text field if there is no
// such entry. The pages edit this copy; Commit writes it back to the header.
void CDefineTextbaseFieldDlg::LoadWork(uint16_t n) {
  FLDDEF& work = m_edit->work;
  const FLDDEF* entry = Header().Field(n);
  if (!entry) {
    work.Clear();
    work.valid = VALIDVAL();
    work.type = 0;
    // A Text field, made as a type change makes one (nothing recorded).
    admRecordFieldChange(*Db().Ctx(), Header(), 0, CHG_CHANGE, CHGC_TYPE, FT_TEXT, 0, nullptr, nullptr, &work, nullptr);
    return;
  }
  work.Copy(*entry);
  // The working copy gets a validation record even when the field has none, so it can be edited in
  // place. OnFinish frees records whose flags are still 0.
  if (!work.valid) work.valid = VALIDVAL();
}

// With `ask`, settles what is pending, then loads field n and resets the pages. Without it,
// redraws from the working definition as it stands, which is what Refresh, Commit and Move need.
// False means the former field is still current.
bool CDefineTextbaseFieldDlg::ShowField(uint16_t n, bool ask) {
  if (ask) {
    const int answer = ApplyPending(16705, false, false);
    // The list has already moved to the row clicked, so the selection is put back on the field
    // still being edited. The signals are blocked, or this would come back through
    // OnFieldSelected.
    if (answer == IDCANCEL || answer == kApplyFailed) {
      if (auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS)) {
        const QSignalBlocker quiet(list);
        for (int row = 0; row < list->count(); ++row) {
          if (admFieldListItem(list, row) == m_edit->currentField) list->setCurrentRow(row);
        }
      }
      return false;
    }
    // The apply may have renumbered the fields (Add): n still names the
    // entry the user chose only when nothing was added.
  }
  m_edit->currentField = Header().Field(n) ? n : 0;
  if (ask) {
    m_sheet.ResetPages();
    // The pages drop their state before the new definition is loaded, and their edit marks after
    // it, so text typed for the former field is not applied to this one.
    LoadWork(m_edit->currentField);
    m_sheet.ClearEdited();
  }
  if (m_edit->currentField == 0) m_sheet.ActivatePage(CDefineFieldTypePage::IDD);
  // Refresh.
  const FLDDEF& work = Work();
  // A redraw keeps a name being typed; an untouched or blank box gets the name of the working
  // definition. m_filling stops OnNameChange from taking this as an edit.
  if (!m_nameEdited || TypedName().isEmpty()) {
    m_filling = true;
    SetDlgItemText(IDC_NAME, QString::fromStdString(work.name));
    m_filling = false;
  }
  // A field not named yet (the first of a new textbase) leaves the title
  // as it is, never "Edit Fields: " with nothing after it.
  SetWindowText(work.name.empty() ? m_caption : m_caption + ": " + QString::fromStdString(work.name));
  if (auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS)) {
    const QSignalBlocker quiet(list);
    int selected = -1;
    for (int row = 0; row < list->count(); ++row) {
      if (admFieldListItem(list, row) == m_edit->currentField) selected = row;
    }
    list->setCurrentRow(selected);
  }
  // `ask` is passed as newField: the pages forget unapplied text when a field was loaded and keep
  // it on a plain redraw.
  m_sheet.ShowField(ask);
  UpdateButtons();
  MakeAddDefault();
  return true;
}

void CDefineTextbaseFieldDlg::Refresh() { ShowField(m_edit->currentField, false); }

void CDefineTextbaseFieldDlg::SetPageModified() {
  m_pageModified = true;
  UpdateButtons();
}

// Applies one change to the working definition and adds it to the pending list. Discard drops that
// list, and Commit moves it to the committed one.
int CDefineTextbaseFieldDlg::RecordChange(uint8_t subKind, uint16_t code, uint32_t value, uint32_t value2,
                                         const std::string* text, const void* record) {
  const int result = admRecordFieldChange(*Db().Ctx(), Header(), m_edit->currentField, subKind, code, value, value2,
                                          text, record, &m_edit->work, &m_edit->pendingList);
  UpdateButtons();
  return result;
}

bool CDefineTextbaseFieldDlg::SomethingToApply() const {
  // A name box edited down to blanks does not count by itself, while text typed on a page counts
  // even before it is recorded.
  return m_edit->pendingList || (m_nameEdited && !TypedName().isEmpty()) || m_pageModified;
}

bool CDefineTextbaseFieldDlg::DefinesNewField() const {
  // With no current field the definition can only become a new one; otherwise the name must have
  // been edited to one that no entry bears, deleted entries included.
  if (m_edit->currentField == 0) return true;
  if (!m_nameEdited) return false;
  const QString typed = TypedName();
  if (typed.isEmpty()) return false;
  const CDBHeader& header = Header();
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    if (typed.compare(QString::fromStdString(header.Field(fno)->name), Qt::CaseInsensitive) == 0) return false;
  }
  return true;
}

bool CDefineTextbaseFieldDlg::ChangeEnabled() const {
  // A field whose data is deleted too cannot be changed. One with FF_DELETED alone can, and
  // DoChange may then reuse it.
  return m_edit->currentField != 0 && !(Work().flags & FF_DELETED_DATA) && SomethingToApply();
}

void CDefineTextbaseFieldDlg::UpdateButtons() {
  if (!GetWidget()) return;
  const CDBHeader& header = Header();
  const QString typed = TypedName();
  EnableButton(IDC_FIND, !GetDlgItemText(IDC_NAME).isEmpty());
  // Names of deleted fields block Add here as well, because the loop does not skip them; case is
  // ignored.
  bool add = !typed.isEmpty();
  for (uint16_t fno = 1; add && fno <= header.FieldCount(); ++fno) {
    if (typed.compare(QString::fromStdString(header.Field(fno)->name), Qt::CaseInsensitive) == 0) add = false;
  }
  EnableButton(IDC_ADD, add);
  EnableButton(IDC_CHANGE, ChangeEnabled());
  const uint16_t n = m_edit->currentField;
  const FLDDEF* f = header.Field(n);
  EnableButton(IDC_DELETE, f && !f->Gone());
  // Moving is offered in field order alone, since under a sort by name or type the neighbouring
  // row need not be the neighbouring field.
  const bool movable = f && !f->Gone() && !(f->flags & FF_PRE_EXISTING) && m_sort == FIELDSORT_NONE;
  EnableButton(IDC_DOWN, movable && n < header.FieldCount());
  // New fields stay behind those that existed before. With the last such field at 5, field 7 can
  // move up and field 6 cannot; in a fresh textbase the limit is field 1.
  const uint16_t first = header.fresh ? 1 : static_cast<uint16_t>(m_lastPreExisting + 1);
  EnableButton(IDC_UP, movable && n > first);
}

void CDefineTextbaseFieldDlg::EnableButton(int id, bool enable) {
  QWidget* window = GetWidget();
  if (!window) return;
  // The controls are looked up once per window and kept by id. A new window empties the cache, and
  // a QPointer whose widget was destroyed reads as null and is looked up again.
  if (m_buttonsOf != window) {
    m_buttons.clear();
    m_buttonsOf = window;
  }
  QPointer<QWidget>& button = m_buttons[id];
  if (!button) button = framework::FindControl(window, id);
  if (button) button->setEnabled(enable);
}

void CDefineTextbaseFieldDlg::MakeAddDefault() { SetDefID(IDC_ADD); }

// Drops the pending changes and edit marks but leaves the working definition as changed, so
// callers load it again afterwards. Committed changes stay.
void CDefineTextbaseFieldDlg::Discard() {
  dbFreeChgList(m_edit->pendingList);
  m_nameEdited = m_pageModified = false;
  m_sheet.ClearEdited();
}

// Settles unapplied edits before another field or action. Returns IDYES when applied, IDNO when
// declined, IDCANCEL, kApplyFailed when the user said yes but the definition was refused, or
// kNothingToApply.
int CDefineTextbaseFieldDlg::ApplyPending(uint16_t questionId, bool withCancel, bool checkLink) {
  CTX& ctx = *Db().Ctx();
  if (SomethingToApply()) {
    // For a deleted field no question is put, and the edits are dropped as if the answer were no.
    int answer = IDNO;
    if (!Work().Gone()) answer = withCancel ? fwAskYesNoCancel(ctx, questionId) : fwAskQuestion(ctx, questionId);
    // Change is taken when the current field allows it, otherwise the definition is added as a new
    // field, as with current field 0.
    if (answer == IDYES) return (ChangeEnabled() ? DoChange() : DoAdd()) ? IDYES : kApplyFailed;
    if (answer == IDNO) {
      if (questionId == 16705) {
        Discard();
        LoadWork(m_edit->currentField);
      }
      return IDNO;
    }
    return IDCANCEL;
  }
  // Reached when nothing is pending: an unfinished link is then asked about, and an answer other
  // than yes keeps the user on the field.
  if (checkLink && m_edit->currentField != 0 && LinkIncomplete(Work()) && fwAskQuestion(ctx, 16762) != IDYES)
    return IDCANCEL;
  return kNothingToApply;
}

// Reports the first problem found and returns false. `except` is the field being renamed, 0 for a
// new one; `withWork` also refuses the name of the definition on screen.
bool CDefineTextbaseFieldDlg::ValidateName(const std::string& name, uint16_t except, bool withWork) {
  CTX& ctx = *Db().Ctx();
  if (name.empty()) {
    fwReportMessage(ctx, FWMB_ERROR, 16755);
    return false;
  }
  // Names that differ can still turn into the same SQL identifier, so both forms are compared.
  const std::string sql = trlMakeSQLIdentifier(name);
  const auto clash = [&](const std::string& other) {
    if (SameIgnoringCase(other, name)) {
      fwReportMessage(ctx, FWMB_ERROR, 16706, name);
      return true;
    }
    if (!other.empty() && trlMakeSQLIdentifier(other) == sql) {
      fwReportMessage(ctx, FWMB_ERROR, 16768, sql, name);
      return true;
    }
    return false;
  };
  const CDBHeader& header = Header();
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF& f = *header.Field(fno);
    // The name of a field marked FF_DELETED is free to be used again.
    if (fno == except || (f.flags & FF_DELETED)) continue;
    if (clash(f.name)) return false;
  }
  if (withWork && !Work().name.empty() && clash(Work().name)) return false;
  // Goes by whole code points, so a character that takes two UTF-16 units is tested as one.
  for (const char32_t c : QString::fromStdString(name).toStdU32String()) {
    if (!tisFieldChar(c)) {
      fwReportMessage(ctx, FWMB_ERROR, 16707);
      return false;
    }
  }
  return true;
}

// Turns the working definition into a new last field. The name, the link and the pages are checked
// before the insertion is recorded, so a refusal leaves the field table without a new entry.
bool CDefineTextbaseFieldDlg::DoAdd() {
  CTX& ctx = *Db().Ctx();
  CDBHeader& header = Header();
  const auto refuse = [&] {
    GotoDlgCtrl(GetDlgItem(IDC_NAME));
    return false;
  };
  if (header.FieldCount() >= kMaxFields) {
    fwReportMessage(ctx, FWMB_ERROR, 16715, static_cast<int>(kMaxFields));
    MakeAddDefault();
    // Clearing the box must not count as typing, and the edit mark is dropped as well, so the
    // refused name is not pending any more.
    m_filling = true;
    SetDlgItemText(IDC_NAME, QString());
    m_filling = false;
    m_nameEdited = false;
    return refuse();
  }
  const std::string name = TypedName().toStdString();
  if (!ValidateName(name, 0, true)) return refuse();
  // The number the field will have once inserted: with 12 fields, 13.
  const auto newNo = static_cast<uint16_t>(header.FieldCount() + 1);
  FLDDEF& work = m_edit->work;
  if (work.type == FT_LINK) {
    const auto* link = std::get_if<LinkInfoEx>(&work.typeInfo);
    if (link && !link->textbase.empty() && !admCheckSecondaryLink(Db(), *m_edit, newNo, link->folder, link->textbase))
      return false;
  }
  if (m_pageModified && !m_sheet.ApplyPages()) return false;
  // There is one Access Control field at most. If the header has one already, the new field is
  // made a Text field after a message naming the existing one.
  if (work.type == FT_ACCESS_CONTROL && header.acFieldNo != 0) {
    fwReportMessage(ctx, FWMB_INFORMATION, 16761, header.Field(header.acFieldNo)->name);
    RecordChange(CHG_CHANGE, CHGC_TYPE, FT_TEXT, 0, nullptr, nullptr);
  }
  work.name = name;
  // The definition may be a copy of an old or deleted field; these marks describe that field and
  // must not pass to the new one.
  work.flags &= static_cast<uint16_t>(~(FF_DELETED | FF_DELETED_DATA | FF_PRE_EXISTING | FF_PRE_DELETED));
  // Goes straight to the committed list, so the insertion stands before the pending changes that
  // Commit appends and that refer to the new field.
  admRecordFieldChange(ctx, header, newNo, CHG_INSERT_FIELD, CHGC_FIELD_TABLE, 0, 0, &name, nullptr, nullptr,
                       &m_edit->committedList);
  // What was recorded for the definition belongs to the new field.
  for (DBCHG* node = m_edit->pendingList; node; node = node->next) node->fno = newNo;
  Commit(newNo);
  MakeAddDefault();
  GotoDlgCtrl(GetDlgItem(IDC_NAME));
  return true;
}

// Applies the pending edits to the current field: name first, then the pages, then Commit. An
// edited name means a rename, or the reuse of the field if it was deleted.
bool CDefineTextbaseFieldDlg::DoChange() {
  CDBHeader& header = Header();
  const uint16_t n = m_edit->currentField;
  FLDDEF& work = m_edit->work;
  std::string name = TypedName().toStdString();
  if (!ValidateName(name, n, false)) {
    GotoDlgCtrl(GetDlgItem(IDC_NAME));
    return false;
  }
  if (SameIgnoringCase(name, work.name)) {
    // A change of case alone, such as "title" to "Title", is still recorded as a rename, while the
    // same spelling records nothing.
    if (name != work.name) RecordChange(CHG_RENAME, CHGC_RENAME, 0, 0, &name, nullptr);
  } else if (work.flags & FF_DELETED) {
    // Read before the reuse is recorded and put back afterwards, so the mark does not depend on
    // what the recording does to the entry.
    const uint16_t preDeleted = header.Field(n)->flags & FF_PRE_DELETED;
    admRecordFieldChange(*Db().Ctx(), header, n, CHG_REUSE_DELETED, CHGC_FIELD_TABLE, 0, 0, &name, nullptr, nullptr,
                         &m_edit->committedList);
    FLDDEF& entry = *header.Field(n);
    entry.flags |= static_cast<uint16_t>(FF_PRE_EXISTING | preDeleted);
    // Takes over the reused entry; otherwise Commit would copy the old deleted definition over it.
    LoadWork(n);
  } else {
    RecordChange(CHG_RENAME, CHGC_RENAME, 0, 0, &name, nullptr);
  }
  work.name = name;
  if (m_pageModified && !m_sheet.ApplyPages()) return false;
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  // Commit refills the list, so the scroll position is saved and put back around it.
  const int scroll = list ? list->verticalScrollBar()->value() : 0;
  Commit(n);
  if (list) list->verticalScrollBar()->setValue(scroll);
  MakeAddDefault();
  GotoDlgCtrl(GetDlgItem(IDC_FIELDS));
  return true;
}

// Writes the working definition into entry n and redraws. The entry must exist by now, so DoAdd
// records the insertion first.
void CDefineTextbaseFieldDlg::Commit(uint16_t n) {
  CDBHeader& header = Header();
  if (m_edit->work.type != 0) {
    if (FLDDEF* entry = header.Field(n)) {
      entry->Clear();
      entry->Copy(m_edit->work);
      // The definition just copied may have become an Access Control field or ceased to be one, so
      // the header's number for it is worked out again.
      header.setACFldNo();
    }
  }
  admAppendChangeList(&m_edit->committedList, m_edit->pendingList);
  // The nodes now belong to the committed list; the pointer is cleared and not freed, or they
  // would be freed twice.
  m_edit->pendingList = nullptr;
  m_nameEdited = m_pageModified = false;
  m_sheet.ClearEdited();
  // Set before FillList, which selects this field in the list.
  m_edit->currentField = n;
  FillList();
  ShowField(n, false);
  if (auto* name = GetDlgItemWidget<QLineEdit>(IDC_NAME)) name->selectAll();
}

// Goes through the message map like a click, so OnChange still tests whether Change is allowed.
void CDefineTextbaseFieldDlg::PressChange() { SendMessage(WM_COMMAND, IDC_CHANGE); }

void CDefineTextbaseFieldDlg::OnNameChange() {
  if (m_filling) return;
  m_nameEdited = true;
  UpdateButtons();
}

void CDefineTextbaseFieldDlg::OnFieldSelected() {
  if (m_filling) return;
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  const uint16_t n = admFieldListItem(list, list ? list->currentRow() : -1);
  // No selected row gives 0; the current field then stays.
  if (n == 0) return;
  ShowField(n, true);
  GotoDlgCtrl(GetDlgItem(IDC_FIELDS));
}

void CDefineTextbaseFieldDlg::OnSortChosen() {
  // A combo box without a choice has index -1, which counts as 0.
  if (auto* sort = GetDlgItemWidget<QComboBox>(IDC_SORT)) m_sort = std::max(0, sort->currentIndex());
  m_hideDeleted = IsDlgButtonChecked(IDC_HIDE_DELETED) != 0;
  FillList();
  // Shows the field as newly chosen, so pending edits are asked about first.
  ShowField(m_edit->currentField, true);
}

void CDefineTextbaseFieldDlg::OnFind() {
  const QString typed = TypedName();
  if (typed.isEmpty()) {
    fwReportMessage(*Db().Ctx(), FWMB_ERROR, 16755);
    return;
  }
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  for (int row = 0; list && row < list->count(); ++row) {
    // The lines begin with the field name, so this finds the first shown row whose name starts
    // with the typed text. Fields hidden from the list are not found.
    if (!list->item(row)->text().startsWith(typed, Qt::CaseInsensitive)) continue;
    // The text was a search and not a new name: with the mark cleared it does not count as
    // pending, and the found field's name replaces it.
    m_nameEdited = false;
    ShowField(admFieldListItem(list, row), true);
    return;
  }
  MessageBeep(0xFFFFFFFF);
}

void CDefineTextbaseFieldDlg::OnAdd() { DoAdd(); }

void CDefineTextbaseFieldDlg::OnChange() {
  if (ChangeEnabled()) DoChange();
}

void CDefineTextbaseFieldDlg::OnDelete() {
  CDBHeader& header = Header();
  const uint16_t n = m_edit->currentField;
  const FLDDEF* f = header.Field(n);
  if (!f || f->Gone()) return;
  const bool ac = f->type == FT_ACCESS_CONTROL;
  // Chooses between two pairs of questions. A fresh textbase, a field added since, or one deleted
  // before gives 16711, or 16718 for Access Control; an existing field gives 16708 or 16709.
  const bool light = header.fresh || !(f->flags & FF_PRE_EXISTING) || (f->flags & FF_PRE_DELETED);
  const uint16_t question = light ? (ac ? 16718 : 16711) : (ac ? 16709 : 16708);
  if (fwAskQuestion(*Db().Ctx(), question) != IDYES) return;
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  const int scroll = list ? list->verticalScrollBar()->value() : 0;
  // The deletion is committed at once; Cancel All can still undo it from the snapshot.
  admRecordFieldChange(*Db().Ctx(), header, n, CHG_DELETE, CHGC_FIELD_TABLE, 0, 0, nullptr, nullptr, nullptr,
                       &m_edit->committedList);
  // Edits pending for the deleted field go with it, so the ShowField below finds nothing to ask
  // about.
  Discard();
  if (n <= m_lastPreExisting && !header.Field(n)) --m_lastPreExisting;
  m_edit->currentField = admFirstLiveField(header, n);
  FillList();
  if (list) list->verticalScrollBar()->setValue(scroll);
  ShowField(m_edit->currentField, true);
  MakeAddDefault();
  GotoDlgCtrl(GetDlgItem(IDC_NAME));
}

void CDefineTextbaseFieldDlg::Move(bool up) {
  if (ApplyPending(16705, false, false) == kApplyFailed) return;
  // Read after ApplyPending, because applying may have added a field and made it current.
  const uint16_t n = m_edit->currentField;
  CDBHeader& header = Header();
  // Tested again here, since the current field may have changed since the buttons were last
  // updated.
  if (up ? n < 2 : n >= header.FieldCount()) return;
  admRecordFieldChange(*Db().Ctx(), header, n, up ? CHG_MOVE_UP : CHG_MOVE_DOWN, CHGC_FIELD_TABLE, 0, 0, nullptr,
                       nullptr, nullptr, &m_edit->committedList);
  const auto moved = static_cast<uint16_t>(up ? n - 1 : n + 1);
  m_edit->currentField = moved;
  // The field has a new number: field 4 moved up is now 3. The definition is loaded from there, so
  // the redraw below need not load it again.
  LoadWork(moved);
  FillList();
  ShowField(moved, false);
  const int pressed = up ? IDC_UP : IDC_DOWN;
  // At the end of its way the field disables the button just pressed, so the focus goes to the
  // opposite one.
  if (!GetDlgItem(pressed)->IsWindowEnabled()) GotoDlgCtrl(GetDlgItem(up ? IDC_DOWN : IDC_UP));
}

void CDefineTextbaseFieldDlg::OnUp() { Move(true); }

void CDefineTextbaseFieldDlg::OnDown() { Move(false); }

// Settles the edits on screen, checks the whole field table and hands the committed changes to the
// caller's list. An early return leaves the dialog open with these changes still held.
void CDefineTextbaseFieldDlg::OnFinish() {
  const int answer = ApplyPending(16705, true, true);
  if (answer == IDCANCEL || answer == kApplyFailed) return;
  CTX& ctx = *Db().Ctx();
  CDBHeader& header = Header();
  // A textbase must keep at least one field that is not deleted.
  if (admFirstLiveField(header, 1) == 0) {
    fwReportMessage(ctx, FWMB_ERROR, 16731);
    return;
  }
  // Holds one name, so with several unfinished fields the question names the last one found.
  std::string incomplete;
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    FLDDEF& f = *header.Field(fno);
    if (f.Gone()) continue;
    if (f.valid) {
      VALIDVAL& v = *f.valid;
      // A range and mask with nothing in it is none.
      if ((v.flags & VF_ENABLE3M) && !(v.flags & (VF_USEMIN | VF_USEMAX | VF_USEMASK)))
        v.flags &= static_cast<uint16_t>(~(VF_ENABLE3M | VF_OVERRIDE | VF_UPDVLIST));
      if ((v.flags & VF_USEVLIST) && !(v.flags & VF_THESLIST) && admFieldListEmpty(header, XLIST_VALIDATION, fno))
        incomplete = f.name;
      // Validation with no flag left is the blank record LoadWork supplied, or one emptied just
      // above.
      if (v.flags == 0) f.FreeValid();
    }
    if (f.type == FT_COMP_NUMBER || f.type == FT_COMP_DATE) {
      const auto* calc = std::get_if<CALCINFO>(&f.typeInfo);
      // Formulas are parsed again even if they passed on their page, as fields they refer to may
      // have been renamed or deleted since.
      CALCCTX state;
      if (!calc || calc->formula.empty()) {
        incomplete = f.name;
      } else if (!cParseExpression(Db(), header, CP_COMPUTED_FIELD, calc->formula, state)) {
        fwCheckDbError(&Db(), 0, nullptr, 1);
        incomplete = f.name;
      }
    }
    if (LinkIncomplete(f)) incomplete = f.name;
  }
  if (!incomplete.empty() && fwAskQuestion(ctx, 16710, incomplete) != IDYES) return;
  m_edit->work.Clear();
  admAppendChangeList(&m_edit->changes, m_edit->committedList);
  // The nodes were moved to the caller's changes, so the list is let go without freeing it.
  m_edit->committedList = nullptr;
  header.Database().RestoreXLists(m_backup, 0);
  FreeSnapshot();
  EndDialog(static_cast<int>(kFinished));
}

// Undoes everything since Setup, committed changes included. The question is put when there is
// something to lose.
void CDefineTextbaseFieldDlg::OnCancel() {
  if ((m_edit->committedList || SomethingToApply()) && fwAskQuestion(*Db().Ctx(), 16729) != IDYES) return;
  CDBHeader& header = Header();
  m_edit->work.Clear();
  dbFreeChgList(m_edit->committedList);
  dbFreeChgList(m_edit->pendingList);
  // The current definitions are freed before the saved ones are moved in.
  dbFreeFldDefs(header);
  // The whole snapshot goes back, also for a dialog opened with no field:
  // an Access Control field added and deleted meanwhile took the groups.
  header.fields = std::move(m_savedFields);
  header.logEnabled = m_savedLogEnabled;
  header.logField1 = m_savedLogField1;
  header.logField2 = m_savedLogField2;
  header.silentExists = m_savedSilentExists;
  header.silent = std::move(m_savedSilent);
  dbFreeFldPsWd(header.accessPasswords);
  header.accessPasswords = std::move(m_savedPasswords);
  header.silentGroup = std::move(m_savedSilentGroup);
  header.acGroups = std::move(m_savedGroups);
  // Must follow the return of the saved fields, from which the number is derived.
  header.setACFldNo();
  header.Database().RestoreXLists(m_backup, 1);
  FreeSnapshot();
  m_edit->currentField = admFirstLiveField(header, 1);
  EndDialog(static_cast<int>(kCancelledAll));
}

void CDefineTextbaseFieldDlg::FreeSnapshot() {
  // From here on the destructor leaves the change lists alone; OnFinish and OnCancel have dealt
  // with them by this point.
  m_snapshot = false;
  m_savedFields.clear();
  m_savedPasswords.clear();
  m_savedSilent = FLDPASSWD();
  m_savedSilentGroup = AccCtrlGroup();
  m_savedGroups = AccCtrlGroupList();
  m_secondaries.clear();
}

// A secondary counts as known when name and hash both match; the name ignores case, the hash does
// not.
bool CDefineTextbaseFieldDlg::SecondaryRemembered(const std::string& name, const std::string& masterHash) const {
  for (const auto& [n, h] : m_secondaries) {
    if (SameIgnoringCase(n, name) && h == masterHash) return true;
  }
  return false;
}

void CDefineTextbaseFieldDlg::RememberSecondary(const std::string& name, const std::string& masterHash) {
  // Blank names or hashes are not kept, and a known pair is not added twice. Setup and
  // FreeSnapshot empty the list.
  if (!name.empty() && !masterHash.empty() && !SecondaryRemembered(name, masterHash))
    m_secondaries.emplace_back(name, masterHash);
}
