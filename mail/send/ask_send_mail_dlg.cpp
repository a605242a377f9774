// The send-mail options dialog and its pages.
#include "mail/send/ask_send_mail_dlg.h"

#include <QComboBox>
#include <QListWidget>

#include "app/application.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/dialogs/file_dialogs.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/util.h"
#include "forms/surface/design_lists.h"
#include "mail/send/send_mail_report.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "textbase/form_selection.h"

namespace {

// Ids are unique only within a page: 1165 is the added text on Mailing Information and the add
// button on the attachments page. A control has to be looked up through the page that owns it.
enum : int {
  IDC_PLACEHOLDER = 1003,
  // Mailing Information
  IDC_TO = 1161,
  IDC_FROM = 1162,
  IDC_CC = 1163,
  IDC_BCC = 1164,
  IDC_ADDED_TEXT = 1165,
  IDC_SUBJECT = 1167,
  // Mail Format
  IDC_INDIVIDUAL = 1156,
  IDC_ADDRESS_FIELD = 1157,
  IDC_FORMAT = 1170,
  IDC_PER_RECORD = 1336,
  IDC_SIGNATURE = 1340,
  // Form & File Attachments
  IDC_SPECIFY_FORM = 1159,
  IDC_FORM_NAME = 1160,
  IDC_ADD_ATTACHMENT = 1165,
  IDC_REMOVE_ATTACHMENT = 1166,
  IDC_ATTACHMENTS = 1171,
  IDC_ATTACHMENT_PATH = 1192,
};

enum : uint16_t {
  IDS_NO_SUBJECT = 16848,
  IDS_NO_TO = 16864,
  IDS_NO_FROM = 16865,
  IDS_NO_ADDRESS_FIELD = 59718,
  IDS_PROFILE_NOT_SAVED = 20942,
};

constexpr uint16_t kAttachmentFamily = 12329;   // "Select File Attachment"
constexpr int kMailReportSelection = 4646;      // the form selection's request for a mail report
constexpr size_t kReportEntry = 2;              // the report form's entry of a selection record

// The edit boxes show lines with "\n"; the record keeps "\r\n".
QString Shown(const std::string& text) { return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
std::string Stored(const QString& text) {
  // Line ends are first brought to "\n", so that a "\r\n" already there does not turn into
  // "\r\r\n": "a\r\nb\nc" is stored as "a\r\nb\r\nc". The length limit applies to the text after
  // this.
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\n'), QStringLiteral("\r\n"));
  return uCopyChars(lines.toStdString(), SENDMAILREPORT::kMaxTextChars);
}

// Packs a field and its link into the form of the list's item data, as ShowParams and
// OnAddressField unpack it: field 5 with link 2 gives 131077. Both sides have to change together.
int FieldData(uint16_t field, uint16_t link) { return field | (link << 16); }

}  // namespace

// The pages' common exchange.

void CAskSendmailPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate) {
    ShowParams();
    return;
  }
  // The controls are stored first because Validate looks at the record. A save outside OK stops
  // after storing, so half-filled options are not refused then.
  CollectParams();
  if (m_dialog.OkInProgress()) Validate(pDX);
}

CTX& CAskSendmailPage::Ctx() const { return *m_dbctx.Ctx(); }

// Mailing Information.

void CAskSendmailMailInfo::ShowParams() {
  if (!GetWidget()) return;
  SetDlgItemText(IDC_FROM, Shown(m_options.From));
  SetDlgItemText(IDC_TO, Shown(m_options.To));
  SetDlgItemText(IDC_CC, Shown(m_options.CC));
  SetDlgItemText(IDC_BCC, Shown(m_options.BCC));
  SetDlgItemText(IDC_SUBJECT, Shown(m_options.Subject));
  SetDlgItemText(IDC_ADDED_TEXT, Shown(m_options.AddedText));
  // Mailing to the records' addresses: To and Cc keep their texts unused.
  fwEnableDlgItems(this, !m_options.IndividualMailing, {IDC_TO, IDC_CC});
}

void CAskSendmailMailInfo::CollectParams() {
  // PagesToData also calls this for a page never made; without the check, the missing controls
  // could overwrite the record with empty texts.
  if (!GetWidget()) return;
  m_options.From = Stored(GetDlgItemText(IDC_FROM));
  m_options.To = Stored(GetDlgItemText(IDC_TO));
  m_options.CC = Stored(GetDlgItemText(IDC_CC));
  m_options.BCC = Stored(GetDlgItemText(IDC_BCC));
  m_options.Subject = Stored(GetDlgItemText(IDC_SUBJECT));
  m_options.AddedText = Stored(GetDlgItemText(IDC_ADDED_TEXT));
}

void CAskSendmailMailInfo::Validate(CDataExchange* pDX) {
  // A missing subject or sender is the user's choice: Yes fails the save and points at the box,
  // while another answer lets OK go on.
  if (m_options.Subject.empty() && fwAskQuestion(Ctx(), IDS_NO_SUBJECT) == IDYES) {
    pDX->PrepareCtrl(IDC_SUBJECT);
    pDX->Fail();
  }
  if (m_options.From.empty() && fwAskQuestion(Ctx(), IDS_NO_FROM) == IDYES) {
    pDX->PrepareCtrl(IDC_FROM);
    pDX->Fail();
  }
  // Individual mailing takes its addresses from the address field, so only the other mode needs a
  // 'To:' text, and there it cannot be waived.
  if (!m_options.IndividualMailing && m_options.To.empty()) {
    fwReportMessage(Ctx(), FWMB_ERROR, IDS_NO_TO);
    pDX->PrepareCtrl(IDC_TO);
    pDX->Fail();
  }
}

// Mail Format.

BEGIN_MESSAGE_MAP(CAskSendmailFormat, CPropertyPage)
  ON_BN_CLICKED(IDC_INDIVIDUAL, &CAskSendmailFormat::OnIndividual)
  ON_CBN_SELCHANGE(IDC_ADDRESS_FIELD, &CAskSendmailFormat::OnAddressField)
END_MESSAGE_MAP()

bool CAskSendmailFormat::OnInitDialog() {
  // The list is filled before the base class takes over, because ShowParams picks from it; with an
  // empty list it would return without choosing a field.
  desFillFieldList(m_dbctx, nullptr, GetDlgItem(IDC_ADDRESS_FIELD), FLDLIST_TEXTS);
  return CAskSendmailPage::OnInitDialog();
}

void CAskSendmailFormat::ShowParams() {
  if (!GetWidget()) return;
  if (QComboBox* formats = fwComboOf(this, IDC_FORMAT))
    formats->setCurrentIndex(m_options.Format >= 0 && m_options.Format < formats->count() ? m_options.Format : 0);
  const bool individual = m_options.IndividualMailing != 0;
  CheckDlgButton(IDC_INDIVIDUAL, individual);
  CheckDlgButton(IDC_PER_RECORD, m_options.SingleMailing);
  fwEnableDlgItems(this, individual, {IDC_PER_RECORD, IDC_ADDRESS_FIELD});
  SetDlgItemText(IDC_SIGNATURE, Shown(m_options.Signature));
  QComboBox* fields = fwComboOf(this, IDC_ADDRESS_FIELD);
  if (!fields) return;
  // Only the display is cleared; FldNo and LnkFldNo stay in the record, so ticking the box again
  // brings the same field back.
  if (!individual) {
    fields->setCurrentIndex(-1);
    return;
  }
  if (fields->count() == 0) return;
  // Showing changes the record here: Validate reads FldNo, not the list, so a proposal that was
  // only displayed would be refused as missing.
  if (m_options.FldNo == 0) {
    // No field yet: the first one listed is proposed and taken.
    const int data = fields->itemData(0).toInt();
    m_options.FldNo = static_cast<uint16_t>(data & 0xFFFF);
    m_options.LnkFldNo = static_cast<uint16_t>(data >> 16);
  }
  const int at = fields->findData(FieldData(m_options.FldNo, m_options.LnkFldNo));
  fields->setCurrentIndex(at >= 0 ? at : 0);
}

// The address field is not read here, because OnAddressField and ShowParams write it to the record
// themselves.
void CAskSendmailFormat::CollectParams() {
  if (!GetWidget()) return;
  if (QComboBox* formats = fwComboOf(this, IDC_FORMAT); formats && formats->currentIndex() >= 0)
    m_options.Format = formats->currentIndex();
  m_options.IndividualMailing = IsDlgButtonChecked(IDC_INDIVIDUAL) ? 1 : 0;
  m_options.SingleMailing = IsDlgButtonChecked(IDC_PER_RECORD) ? 1 : 0;
  m_options.Signature = Stored(GetDlgItemText(IDC_SIGNATURE));
}

void CAskSendmailFormat::Validate(CDataExchange* pDX) {
  if (m_options.IndividualMailing && m_options.FldNo == 0) {
    fwReportMessage(Ctx(), FWMB_ERROR, IDS_NO_ADDRESS_FIELD);
    pDX->PrepareCtrl(IDC_ADDRESS_FIELD);
    pDX->Fail();
  }
}

void CAskSendmailFormat::OnIndividual() {
  // The order matters: ShowParams rewrites the controls from the record, so a signature typed but
  // not yet stored would be lost without the collect.
  CollectParams();
  ShowParams();
}

void CAskSendmailFormat::OnAddressField() {
  QComboBox* fields = fwComboOf(this, IDC_ADDRESS_FIELD);
  if (!fields || fields->currentIndex() < 0) return;
  const int data = fields->currentData().toInt();
  m_options.FldNo = static_cast<uint16_t>(data & 0xFFFF);
  m_options.LnkFldNo = static_cast<uint16_t>(data >> 16);
}

// Form & File Attachments.

BEGIN_MESSAGE_MAP(CAskSendmailFormFile, CPropertyPage)
  ON_BN_CLICKED(IDC_SPECIFY_FORM, &CAskSendmailFormFile::OnSpecifyForm)
  ON_BN_CLICKED(IDC_ADD_ATTACHMENT, &CAskSendmailFormFile::OnAddAttachment)
  ON_BN_CLICKED(IDC_REMOVE_ATTACHMENT, &CAskSendmailFormFile::OnRemoveAttachment)
  ON_LBN_SELCHANGE(IDC_ATTACHMENTS, &CAskSendmailFormFile::OnSelectAttachment)
END_MESSAGE_MAP()

void CAskSendmailFormFile::Bind() {
  // The page edits its own copy of the list, which reaches the record through CollectParams. Index
  // 0 is set even for an empty list, since FillList checks the range.
  m_attachments = m_options.attachments;
  m_selected = 0;
}

void CAskSendmailFormFile::ShowParams() {
  if (!GetWidget()) return;
  SetDlgItemText(IDC_FORM_NAME, QString::fromStdString(m_options.form.name));
  FillList();
}

void CAskSendmailFormFile::FillList() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_ATTACHMENTS);
  if (!list) return;
  list->clear();
  for (const std::string& path : m_attachments) {
    std::string folder, name;
    tGetPath(path, folder, name);
    list->addItem(QString::fromStdString(name));
  }
  const bool any = m_selected >= 0 && m_selected < static_cast<int>(m_attachments.size());
  if (any) list->setCurrentRow(m_selected);
  fwSetPathText(GetDlgItem(IDC_ATTACHMENT_PATH), any ? m_attachments[static_cast<size_t>(m_selected)] : std::string(),
                std::string(), FK_AS_GIVEN);
  fwEnableDlgItems(this, !m_attachments.empty(), {IDC_REMOVE_ATTACHMENT});
}

// No widget check is needed, unlike on the other pages: Bind has filled the list before the page
// is made, so an unvisited page stores back what it was given.
void CAskSendmailFormFile::CollectParams() { m_options.attachments = m_attachments; }

void CAskSendmailFormFile::OnSpecifyForm() {
  CDBHeader* header = m_dbctx.engPrimaryDBh();
  if (!header) return;
  FSELEDIT selection;
  tbfGetCurrent(*header, selection, 0);
  // Whatever tbfGetCurrent reported is dropped, and the dialog starts from the selection as it
  // stands, with the record's form in the report entry.
  m_dbctx.ErrorDesc().Clear();
  selection.entries[kReportEntry].info = m_options.form;
  selection.options |= FSEL_OPTION_CURRENT;
  selection.dialogMode = kFormSelectionDialogMode;
  if (docRunFormSelectionDialog(kMailReportSelection, m_dbctx, *header, selection, 0) == IDOK) {
    m_options.form = selection.entries[kReportEntry].info;
    m_options.form.name = TBOBJINFO::FitName(m_options.form.name);
    SetDlgItemText(IDC_FORM_NAME, QString::fromStdString(m_options.form.name));
  }
  fwFocusDlgItem(this, IDC_SPECIFY_FORM);
}

void CAskSendmailFormFile::OnAddAttachment() {
  CWnd* main = fwGetMainFrame();
  if (main) main->EnableWindow(false);
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(this, kAttachmentFamily, 0);
  // Enabled again before the returns below, or a cancelled choice would leave the main window
  // disabled.
  if (main) main->EnableWindow(true);
  if (!chosen || chosen->lpstrFile.empty()) return;
  if (uCharCount(chosen->lpstrFile) > SENDMAILREPORT::kMaxPathChars) return;
  m_attachments.push_back(chosen->lpstrFile);
  m_selected = static_cast<int>(m_attachments.size()) - 1;
  FillList();
}

void CAskSendmailFormFile::OnRemoveAttachment() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_ATTACHMENTS);
  const int row = list ? list->currentRow() : -1;
  if (row < 0 || row >= static_cast<int>(m_attachments.size())) return;
  m_attachments.erase(m_attachments.begin() + row);
  // The selection stays on the same row, now holding the next file, or moves up after the last
  // row: removing row 2 of rows 0 to 2 selects row 1. Removing the only file gives -1, which
  // FillList takes as no selection.
  m_selected = row < static_cast<int>(m_attachments.size()) ? row : row - 1;
  FillList();
  if (m_attachments.empty()) fwFocusDlgItem(this, IDC_ADD_ATTACHMENT);
}

void CAskSendmailFormFile::OnSelectAttachment() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_ATTACHMENTS);
  const int row = list ? list->currentRow() : -1;
  if (row < 0 || row >= static_cast<int>(m_attachments.size())) return;
  // Only the path is refreshed; FillList would clear the list in the middle of its own selection
  // change.
  m_selected = row;
  fwSetPathText(GetDlgItem(IDC_ATTACHMENT_PATH), m_attachments[static_cast<size_t>(row)], std::string(), FK_AS_GIVEN);
}

// The sheet and the dialog.

CAskSendmailSheet::CAskSendmailSheet(CAskSendMailDlg& dialog, SENDMAILREPORT& options, CDBCtx& dbctx)
    : CProfiledSheet(QString()),
      info(CAskSendmailMailInfo::IDD, dialog, options, dbctx),
      format(CAskSendmailFormat::IDD, dialog, options, dbctx),
      files(CAskSendmailFormFile::IDD, dialog, options, dbctx),
      store(kSendMailSection, dbctx, options),
      manage(*this, store) {
  // The order is relied on: OnInitDialog opens pages 1 and 0 by number.
  AddPage(&info);
  AddPage(&format);
  AddPage(&files);
  AddPage(&manage);
  files.Bind();
  store.SetCurrentName(options.LastProfileName);
}

// Only the attachments page keeps a copy of its data. Without this, a record filled from a profile
// would get the old list back at the next CollectParams.
void CAskSendmailSheet::DataToPages() { files.Bind(); }

void CAskSendmailSheet::PagesToData() {
  info.CollectParams();
  format.CollectParams();
  files.CollectParams();
}

CAskSendMailDlg::CAskSendMailDlg(SENDMAILREPORT& options, CDBCtx& dbctx, CWnd* parent)
    : CDialog(IDD, parent), m_options(options), m_dbctx(dbctx), m_sheet(*this, options, dbctx) {
  m_nIDHelp = kHelpTopic;
}

bool CAskSendMailDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_okInProgress = false;
  fwInitEmbeddedSheet(this, &m_sheet);
  fwPlaceOverDlgItem(this, &m_sheet, IDC_PLACEHOLDER);
  // The first two pages are made at once: OK checks both.
  m_sheet.SetActivePage(1);
  m_sheet.SetActivePage(0);
  return true;
}

void CAskSendMailDlg::OnOK() {
  // While set, a page save also runs Validate; every way out of this method clears it.
  m_okInProgress = true;
  CPropertyPage* active = m_sheet.GetActivePage();
  // The active page is checked first, so that its own gaps are shown before the user is sent to
  // another page.
  if (active && active->GetWidget() && !active->UpdateData(true)) {
    m_okInProgress = false;
    return;
  }
  // Every other page made stores (and checks) its controls; a page never
  // made keeps what it was bound with.
  for (int i = 0; i < m_sheet.GetPageCount(); ++i) {
    CPropertyPage* page = m_sheet.GetPage(i);
    if (page == active || page == &m_sheet.manage || !page->GetWidget()) continue;
    if (!page->UpdateData(true)) {
      // Cleared before the switch, so a page save set off by changing pages does not validate
      // again.
      m_okInProgress = false;
      m_sheet.SetActivePage(i);
      return;
    }
  }
  m_sheet.PagesToData();
  const QString pending = m_sheet.manage.GetWidget() ? m_sheet.manage.GetPendingName() : QString();
  // Any answer but Yes returns to the dialog, though the pages have been stored in the record by
  // then; LastProfileName changes only when the dialog really closes.
  if (!pending.isEmpty() && fwAskQuestion(*m_dbctx.Ctx(), IDS_PROFILE_NOT_SAVED, pending.toStdString()) != IDYES) {
    m_okInProgress = false;
    return;
  }
  m_options.LastProfileName = m_sheet.store.GetCurrentName();
  m_okInProgress = false;
  EndDialog(IDOK);
}
