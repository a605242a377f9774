// Search Thesaurus and Thesaurus Entry Properties.
#include "editing/thesaurus/thesaurus_dialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/thesaurus.h"
#include "forms/search_thes_target.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"

namespace {

// Search Thesaurus.
constexpr int IDC_SEARCH_TEXT = 3206;
constexpr int IDC_TERMS = 3205;
constexpr int IDC_PASTE = 3121;
constexpr int IDC_REPLACE = 3077;
constexpr int IDC_PROPERTIES = 3122;
constexpr int IDC_SEARCH = 3123;
constexpr int IDC_PASTED = 3261;
constexpr int IDC_CLOSE = 3070;
constexpr UINT HELP_SEARCH = 2860;
// Thesaurus Entry Properties.
constexpr int IDC_ENTRY = 1213;
constexpr int IDC_SCOPE_NOTE = 1214;
constexpr int IDC_OTHER_NOTES = 1215;
constexpr int IDC_RELATIONSHIPS = 1216;
// The same number as IDC_PASTE in the other dialog. They do not clash because each dialog has its
// own message map; IDC_PROPERTIES and IDC_CLOSE serve both dialogs.
constexpr int IDC_SELECT = 3121;
constexpr UINT HELP_PROPERTIES = 2859;

constexpr uint16_t IDS_NO_TERMS = 16971;   // "No terms were found matching your search criteria."
constexpr uint16_t IDS_EMPTY = 16972;      // "The thesaurus is empty."
constexpr uint16_t IDS_MULTIPLE = 16764;   // "There are multiple entries for this term - the thesaurus is ..."
// Start 7 and length 3 are kept as 0x00070003. RowTerm takes them apart again, so both must change
// together.
constexpr int kPositionsRole = Qt::UserRole;        // preferred term's start << 16 | own term's length
// Negative when several records hold the term; such a row can be pasted, but its properties cannot
// be shown.
constexpr int kRecordRole = Qt::UserRole + 1;       // the row's record
// The relationship fields in the order the list shows them.
constexpr int kRelationshipOrder[] = {THES_BT, THES_NT, THES_RT, THES_USE, THES_UF};

QListWidget* ListOf(const CWnd* dialog, int id) {
  return dialog->GetDlgItemWidget<QListWidget>(id);
}

CTX* Context() { return g_engineCtx; }

}  // namespace

// --- Search Thesaurus ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSearchThesaurusDlg, CDialog)
  ON_EN_CHANGE(IDC_SEARCH_TEXT, &CSearchThesaurusDlg::OnSearchChanged)
  ON_LBN_SELCHANGE(IDC_TERMS, &CSearchThesaurusDlg::OnSelChange)
  ON_LBN_DBLCLK(IDC_TERMS, &CSearchThesaurusDlg::OnPaste)
  ON_BN_CLICKED(IDC_SEARCH, &CSearchThesaurusDlg::OnSearch)
  ON_BN_CLICKED(IDC_PASTE, &CSearchThesaurusDlg::OnPaste)
  ON_BN_CLICKED(IDC_REPLACE, &CSearchThesaurusDlg::OnReplace)
  ON_BN_CLICKED(IDC_PROPERTIES, &CSearchThesaurusDlg::OnProperties)
  ON_BN_CLICKED(IDC_CLOSE, &CSearchThesaurusDlg::OnClose)
END_MESSAGE_MAP()

CSearchThesaurusDlg::CSearchThesaurusDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = HELP_SEARCH; }

CSearchThesaurusDlg::~CSearchThesaurusDlg() = default;

// Must succeed before the dialog is shown. It keeps pointers to the thesaurus and the target, so
// both must outlive the dialog. An unbound thesaurus gives 0 and nothing is kept.
int CSearchThesaurusDlg::Init(UINT callerId, CFldThesCtx& thesaurus, CSearchThesTarget& target,
                              const std::string& captionSuffix) {
  if (!thesaurus.IsBound()) return 0;
  m_caller = callerId;
  m_thesaurus = &thesaurus;
  m_target = &target;
  m_suffix = captionSuffix;
  return 1;
}

bool CSearchThesaurusDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(GetWindowText() + QStringLiteral(": ") + QString::fromStdString(m_suffix));
  SetDlgItemText(IDC_PASTED, QStringLiteral("0"));
  // Before any search there is no found set, so this empties the list and sets the buttons to
  // match.
  Fill();
  return true;
}

void CSearchThesaurusDlg::UpdateButtons() {
  const QListWidget* list = ListOf(this, IDC_TERMS);
  const bool selected = list && list->currentRow() >= 0;
  fwEnableDlgItems(this, !GetDlgItemText(IDC_SEARCH_TEXT).isEmpty(), {IDC_SEARCH});
  fwEnableDlgItems(this, selected, {IDC_PASTE, IDC_PROPERTIES});
  // The query browser is never offered Replace; OnReplace checks the caller again.
  fwEnableDlgItems(this, selected && m_caller != kQueryBrowser, {IDC_REPLACE});
}

void CSearchThesaurusDlg::OnSearchChanged() { UpdateButtons(); }
void CSearchThesaurusDlg::OnSelChange() { UpdateButtons(); }

// Rebuilds the list from the found set, where a null set simply gives an empty list, and leaves
// the first row selected.
void CSearchThesaurusDlg::Fill() {
  QListWidget* list = ListOf(this, IDC_TERMS);
  if (!list) return;
  list->clear();
  for (int32_t i = 0; m_found && i < m_found->getSetCount(); ++i) {
    const int32_t recno = m_found->getRecno(i);
    std::string line;
    uint16_t start = 0, own = 0;
    // A record that cannot be formatted gets no row. Row numbers may then differ from positions in
    // the set, which is why each row carries its own record number.
    if (m_thesaurus->formatBrowserLine(recno, line, start, own) != ST_OK) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(line));
    item->setData(kPositionsRole, (static_cast<uint32_t>(start) << 16) | own);
    item->setData(kRecordRole, recno);
    list->addItem(item);
  }
  if (list->count() > 0) {
    list->setCurrentRow(0);
    list->setFocus();
  }
  // Needed for an empty list as well, where no row is selected and Paste, Replace and Properties
  // must go grey.
  UpdateButtons();
}

// Tells two outcomes apart: a null set means that the search itself failed and only the pending
// error is reported, while an empty set gets the message that nothing was found or that the
// thesaurus is empty.
void CSearchThesaurusDlg::OnSearch() {
  const std::string text = GetDlgItemText(IDC_SEARCH_TEXT).toStdString();
  if (text.empty() || !m_thesaurus) return;
  std::unique_ptr<CRecSet> found;
  {
    CWaitCursor wait;
    found = m_thesaurus->searchTerm(text);
  }
  if (!found || found->getSetCount() == 0) {
    if (found && Context()) {
      CDBHeader* header = m_thesaurus->ThesaurusHeader();
      if (header) header->TotRecs();
      const bool empty = !header || header->Database().getRecordTotal(1) == 0;
      fwReportMessage(*Context(), FWMB_INFORMATION, empty ? IDS_EMPTY : IDS_NO_TERMS);
    }
    fwCheckDbError(m_thesaurus->ErrorCtx(), 0, nullptr, 1);
  }
  // Done for a search without hits too, so that the list never shows terms from an earlier search.
  m_found = std::move(found);
  Fill();
}

// A row may hold its own term and, further on, the preferred one. With the row "abc -> xyz", start
// 7 and length 3, pasting gives "xyz" and otherwise "abc". A start of 0 means there is no
// preferred term, and the whole row is the answer.
std::string CSearchThesaurusDlg::RowTerm(bool forPasting) const {
  const QListWidget* list = ListOf(this, IDC_TERMS);
  const QListWidgetItem* item = list ? list->currentItem() : nullptr;
  if (!item) return {};
  const uint32_t positions = item->data(kPositionsRole).toUInt();
  const int start = static_cast<int>(positions >> 16);
  const int own = static_cast<int>(positions & 0xFFFF);
  const QString row = item->text();
  if (start == 0) return row.toStdString();
  return (forPasting ? row.mid(start) : row.left(own)).toStdString();
}

// Serves both Paste and Replace; the control number passed on tells the target which one is
// wanted. The dialog stays open, so several terms can be pasted in turn.
void CSearchThesaurusDlg::Paste(unsigned command) {
  const std::string term = RowTerm(true);
  if (term.empty()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // A target that refuses the term leaves the count and the focus as they were.
  if (!m_target || !m_target->PasteThesaurusTerm(term, command)) return;
  SetDlgItemText(IDC_PASTED, QString::number(++m_pasted));
  // Focus returns to where the user was working, ready for the next term.
  fwFocusDlgItem(this, command == IDC_REPLACE ? IDC_REPLACE : IDC_TERMS);
}

void CSearchThesaurusDlg::OnPaste() { Paste(IDC_PASTE); }

void CSearchThesaurusDlg::OnReplace() {
  if (m_caller != kQueryBrowser) Paste(IDC_REPLACE);
}

void CSearchThesaurusDlg::OnProperties() {
  const QListWidget* list = ListOf(this, IDC_TERMS);
  const QListWidgetItem* item = list ? list->currentItem() : nullptr;
  if (!item || !m_thesaurus) return;
  const int32_t recno = item->data(kRecordRole).toInt();
  if (recno < 0) {
    if (Context()) fwReportMessage(*Context(), FWMB_ERROR, IDS_MULTIPLE);
    return;
  }
  CThesEntryPropDlg properties(this);
  // Asks for the row's own term, not the preferred one, since the entry is shown under the term
  // that was listed.
  properties.InitReadOnly(*m_thesaurus, recno, RowTerm(false));
  properties.DoModal();
}

void CSearchThesaurusDlg::OnClose() { EndDialog(1); }

// Ends with the same result as OnClose but drops the found set, which OnClose keeps.
void CSearchThesaurusDlg::OnCancel() {
  m_found.reset();
  EndDialog(1);
}

// --- Thesaurus Entry Properties -----------------------------------------------------

BEGIN_MESSAGE_MAP(CThesEntryPropDlg, CDialog)
  ON_BN_CLICKED(IDC_PROPERTIES, &CThesEntryPropDlg::OnProperties)
  ON_LBN_DBLCLK(IDC_RELATIONSHIPS, &CThesEntryPropDlg::OnProperties)
  ON_BN_CLICKED(IDC_SELECT, &CThesEntryPropDlg::OnSelect)
  ON_BN_CLICKED(IDC_CLOSE, &CThesEntryPropDlg::OnClose)
END_MESSAGE_MAP()

CThesEntryPropDlg::CThesEntryPropDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = HELP_PROPERTIES; }

// Prepares the mode in which relationships can be followed and a term chosen. The record is looked
// up from the term, so m_recno is not used here.
void CThesEntryPropDlg::Init(CFldThesCtx& thesaurus, const std::string& term) {
  m_thesaurus = &thesaurus;
  m_term = term;
  m_readOnly = false;
}

// Shows one known record. The term serves only as the heading, as no lookup is made with it.
void CThesEntryPropDlg::InitReadOnly(CFldThesCtx& thesaurus, int32_t recno, const std::string& term) {
  m_thesaurus = &thesaurus;
  m_term = term;
  m_recno = recno;
  m_readOnly = true;
}

bool CThesEntryPropDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_readOnly) {
    // Close is the default button; nothing can be followed or chosen.
    if (CWnd* close = GetDlgItem(IDC_CLOSE))
      if (auto* button = qobject_cast<QPushButton*>(close->GetWidget())) button->setDefault(true);
    ShowRecord(m_recno, m_term);
    fwEnableDlgItems(this, 0, {IDC_PROPERTIES, IDC_SELECT});
    return true;
  }
  if (CWnd* select = GetDlgItem(IDC_SELECT))
    if (auto* button = qobject_cast<QPushButton*>(select->GetWidget())) button->setDefault(true);
  // Must come before LoadEntry, which loads its terms through this list.
  m_list.RedirectList(m_thesaurus);
  // Kept apart from the entry on show, which changes as relationships are followed; OnSelect
  // compares with it.
  m_first = m_term;
  LoadEntry(m_term);
  return true;
}

// Loads the part of the term list around the term, then looks for the term in it. When either step
// fails, the entry on show stays as it is, because ShowRecord has not yet been called.
bool CThesEntryPropDlg::LoadEntry(const std::string& term) {
  if (m_list.LoadAround(term) != ST_OK) return false;
  const int32_t index = m_list.FindEntryByStg(term);
  if (index < 0) return false;
  ShowRecord(m_list.Entry(index).number, m_list.Entry(index).text);
  return true;
}

// Empties all the fields first, so that a field that is missing or unreadable in this record does
// not keep text from the entry shown before.
void CThesEntryPropDlg::ShowRecord(int32_t recno, const std::string& term) {
  SetDlgItemText(IDC_ENTRY, QString::fromStdString(term));
  SetDlgItemText(IDC_SCOPE_NOTE, QString());
  SetDlgItemText(IDC_OTHER_NOTES, QString());
  QListWidget* list = ListOf(this, IDC_RELATIONSHIPS);
  if (list) list->clear();
  if (recno < 0) {
    // Several records hold the term: nothing can be shown.
    if (Context()) fwReportMessage(*Context(), FWMB_ERROR, IDS_MULTIPLE);
    fwEnableDlgItems(this, 0, {IDC_PROPERTIES});
    // Posted rather than closed at once, because this can run inside OnInitDialog; the close is
    // then handled after the dialog has been set up.
    PostMessage(WM_COMMAND, IDC_CLOSE);
    return;
  }
  std::string text;
  for (int relationship : kRelationshipOrder) {
    if (m_thesaurus->GetFieldText(recno, relationship, text) != ST_OK || text.empty()) continue;
    const QString name = QString::fromStdString(m_thesaurus->GetFieldName(relationship)).toUpper();
    // One field holds several entries separated by the character 0x1F. For a field named
    // "Narrower" with entries A and B the rows are "NARROWER", a tab and A, then just a tab and B.
    // SelectedTerm relies on that tab.
    const QStringList entries = QString::fromStdString(text).split(QChar(0x1F));
    for (int i = 0; list && i < entries.size(); ++i)
      list->addItem((i == 0 ? name : QString()) + QStringLiteral("\t") + entries[i]);
  }
  if (m_thesaurus->GetFieldText(recno, THES_SCOPE_NOTE, text) == ST_OK)
    SetDlgItemText(IDC_SCOPE_NOTE, QString::fromStdString(text));
  if (m_thesaurus->GetFieldText(recno, THES_OTHER_NOTES, text) == ST_OK)
    SetDlgItemText(IDC_OTHER_NOTES, QString::fromStdString(text));
  const bool rows = list && list->count() > 0;
  // Selects a row so that Properties and Select have a term to work on right away.
  if (!m_readOnly && rows) list->setCurrentRow(0);
  fwEnableDlgItems(this, !m_readOnly && rows, {IDC_PROPERTIES});
}

std::string CThesEntryPropDlg::SelectedTerm() const {
  const QListWidget* list = ListOf(this, IDC_RELATIONSHIPS);
  const QListWidgetItem* item = list ? list->currentItem() : nullptr;
  if (!item) return {};
  const QString row = item->text();
  // Takes what follows the first tab. For a row without one, indexOf gives -1, the start becomes 0
  // and the whole row is returned.
  return row.mid(row.indexOf(QLatin1Char('\t')) + 1).toStdString();
}

// Follows the selected relationship by loading that term into this same dialog.
void CThesEntryPropDlg::OnProperties() {
  // Checked here as well as by the disabled button, since a double-click on the list also arrives
  // here.
  if (m_readOnly) return;
  const std::string term = SelectedTerm();
  if (!term.empty()) LoadEntry(term);
}

// Answers IDOK only for a term other than the one the dialog was opened with. Opened for A,
// followed to B and with A chosen from B's list, it answers IDCANCEL. The choice is the selected
// relationship, not the entry on show.
void CThesEntryPropDlg::OnSelect() {
  if (m_readOnly) return;
  m_chosen = SelectedTerm();
  EndDialog(!m_chosen.empty() && m_chosen != m_first ? IDOK : IDCANCEL);
}

void CThesEntryPropDlg::OnClose() { EndDialog(IDCANCEL); }
