// Maintain Thesaurus: finding the thesaurus, choosing one, THESMAINT and
// its lock, and the command.
#include "editing/thesaurus/thesaurus_maint.h"

#include <QListWidget>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "editing/thesaurus/thesaurus_textbases.h"
#include "engine/files.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/view.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_GONE = 16553;            // "File '%s', and possibly other textbase files, no longer exist. ..."
constexpr uint16_t IDS_READ_ONLY = 1198;        // "Cannot maintain the thesaurus because it is read-only."
constexpr uint16_t IDS_NO_WRITE = 16651;        // "... the Silent password does not grant Write access."
constexpr uint16_t IDS_NO_FULL_ACCESS = 16652;  // "... the Silent password does not grant Full Access to all thesaurus fields."
constexpr uint16_t IDS_IN_USE = 16415;          // "Cannot maintain the thesaurus because someone else is already doing so."
constexpr size_t kNoneText = 5;                 // the context's standard name "<none>"
constexpr int IDC_FIELDS = 3202;
constexpr int IDC_THESAURUS = 3425;
constexpr UINT HELP_MAINTAIN = 2841;

// The windows that close before a thesaurus textbase maintains itself.
constexpr UINT kOwnThesaurusCloses[] = {147, 148, 134, 131, 142, 132, 130, 136, 144, 137, 156, 159};

// An empty folder stays empty, since a lone "/" would name the root. "data" becomes "data/", and
// "data/" is returned as it is.
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

QListWidget* ListOf(CWnd* dialog, int id) {
  return dialog->GetDlgItemWidget<QListWidget>(id);
}

}  // namespace

std::optional<CFldThes> edtFieldThesaurus(const CDBHeader& header, uint16_t fno) {
  const FLDDEF* field = header.Field(fno);
  if (!field || (field->flags & kThesaurusFieldSkip)) return std::nullopt;
  std::optional<CFldThes> binding = header.getFldThesaurus(fno);
  if (!binding) return std::nullopt;
  // Only this copy is completed; the header's own binding keeps its empty folder.
  binding->folder = WithSeparator(binding->folder.empty() ? header.folder : binding->folder);
  binding->field = fno;
  return binding;
}

// Each later binding is compared with the first one alone, not with the others. Four fields bound
// to A, B, A and B therefore give a count of 3, although there are two thesauri. That is enough
// for edtMaintainThesaurus, which only tells none, one and several apart.
THESDISCOVERY edtFindThesauri(const CDBHeader& header) {
  THESDISCOVERY found;
  std::optional<CFldThes> first;
  // Field numbers run from 1 to FieldCount, which leaves 0 free to mean "no field" in the rest of
  // this code.
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const std::optional<CFldThes> binding = edtFieldThesaurus(header, fno);
    if (!binding) continue;
    if (!first) {
      first = binding;
      found.firstField = fno;
      found.count = 1;
    } else if (!tFileSpecsEqual(binding->name, binding->folder, first->name, first->folder, FK_TEXTBASE)) {
      ++found.count;
    }
  }
  return found;
}

// The list is taken by value, so the caller's vector is not reordered. Every number in it must
// belong to an existing field, because the comparison reads the field's name without a null test.
std::vector<uint16_t> edtSortedFieldRows(const CTX& ctx, const CDBHeader& header, std::vector<uint16_t> fields) {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  if (options && options->SortFieldLists) {
    // Names are compared in folded form. The stable sort keeps fields whose folded names are equal
    // in the order the caller gave them.
    std::stable_sort(fields.begin(), fields.end(), [&](uint16_t a, uint16_t b) {
      return intlFold(ctx, header.Field(a)->name) < intlFold(ctx, header.Field(b)->name);
    });
  }
  return fields;
}

void edtShowThesaurusBox(CWnd* dialog, int id, const CTX& ctx, const CDBHeader& header, const CFldThes* binding) {
  CWnd* box = dialog->GetDlgItem(id);
  if (!box) return;
  if (!binding) {
    box->SetWindowText(QString::fromStdString(ctx.stdObjectNames[kNoneText]));
    return;
  }
  // A thesaurus beside the textbase by its file name alone.
  if (binding->folder.empty() || tFilePathsEqual(binding->folder, header.folder))
    box->SetWindowText(QString::fromStdString(binding->name));
  else
    fwSetPathText(box, binding->name, binding->folder, FK_TEXTBASE);
}

// --- THESMAINT ------------------------------------------------------------------

THESMAINT::THESMAINT(CDBHeader& header) : m_header(&header) {}

// m_lockFile is still null here when Open was refused or the thesaurus is the textbase's own.
THESMAINT::~THESMAINT() { tclose(m_lockFile); }

// Field 0 is the mark that IsOwnThesaurus tests. Open then succeeds at once and takes no lock
// file.
void THESMAINT::TakeOwnTextbase() {
  m_field = 0;
  m_binding = CFldThes{WithSeparator(m_header->folder), m_header->name, 0};
}

// On failure the object is left as it was. A new one then still has field 0 and would pass for its
// own thesaurus, so a caller that is not sure of the binding must test the result before calling
// Open.
bool THESMAINT::TakeField(uint16_t fno) {
  const std::optional<CFldThes> binding = edtFieldThesaurus(*m_header, fno);
  if (!binding) return false;
  m_field = fno;
  m_binding = *binding;
  return true;
}

// Call TakeOwnTextbase or TakeField first, as they set the binding used here. The checks run from
// the cheapest to the lock, which comes last, so a refusal on the way has nothing to release.
// m_lockFile is set only on success.
int THESMAINT::Open(CTX& ctx) {
  // A thesaurus textbase maintained from itself holds its lock already.
  if (IsOwnThesaurus()) return 1;
  const std::string& folder = m_binding.folder;
  const std::string& name = m_binding.name;
  std::string path;
  // This call also fills in the path that the message names; the write check below has no use for
  // it.
  if (!dbCheckAccess(&ctx, DBACC_EXISTS, folder, name, &path)) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_GONE, path);
    return 0;
  }
  if (!dbCheckAccess(&ctx, DBACC_WRITE, folder, name)) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_READ_ONLY);
    return 0;
  }
  {
    // The inner block limits the life of this header: it is released before the lock file is
    // opened.
    std::unique_ptr<CDBHeader> thesaurus = dbGetDBh(ctx, folder, name, 0, DBH_READ);
    if (!thesaurus) {
      fwCheckError(ctx, nullptr, 0, nullptr, 1);
      return 0;
    }
    if (edtCheckThesaurusHeader(ctx, *thesaurus, name) != 0) return 0;
    // The pages open the thesaurus with its silent password, which must
    // let them write every thesaurus field.
    if (!thesaurus->masterHash.empty() && thesaurus->silentExists) {
      // This part runs only when the thesaurus has a master password and a silent one. First the
      // password's general rights are tested, then its setting for each field.
      if (thesaurus->silent.rights & PWR_READ_ONLY) {
        fwReportMessage(ctx, FWMB_ERROR, IDS_NO_WRITE);
        return 0;
      }
      // The fields are looked up by name because their numbers may differ between thesaurus
      // textbases. One hidden or read-only field is enough to refuse the whole maintenance.
      for (const char* field : kThesaurusFieldNames) {
        if (!(thesaurus->silent.FieldSetting(thesaurus->FldNameToFldNo(field)) & (PWF_HIDDEN | PWF_READ_ONLY)))
          continue;
        fwReportMessage(ctx, FWMB_ERROR, IDS_NO_FULL_ACCESS);
        return 0;
      }
    }
  }
  // The lock file is made once, then held open and locked.
  tclose(tTBFileOpen(ctx, folder, name, FK_THES_LOCK, TFO_CREATE));
  // The creating open above is closed at once and its result is not tested. This second open
  // decides whether there is a file to lock.
  tagTFILE* lock = tTBFileOpen(ctx, folder, name, FK_THES_LOCK, TFO_UPDATE);
  // The null test must come first, so that a failed open goes to the error handling below and not
  // into tLockExclusive.
  if (lock && tLockExclusive(lock) == ST_OK) {
    m_lockFile = lock;
    return 1;
  }
  tclose(lock);
  // A sharing error from the lock means that another holder has the file. It is cleared and
  // replaced by the in-use message; any other error is reported as the engine left it.
  if (ctx.errorDesc.errType == ERRT_LOCK && ctx.errorDesc.sysCode == SYSCODE_SHARING) {
    uResetError(ctx, nullptr);
    fwReportMessage(ctx, FWMB_ERROR, IDS_IN_USE);
  } else {
    fwCheckError(ctx, nullptr, 0, nullptr, 1);
  }
  return 0;
}

// --- Select Thesaurus to Maintain ----------------------------------------------------

BEGIN_MESSAGE_MAP(CMaintainThesaurusDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_FIELDS, &CMaintainThesaurusDlg::OnSelChange)
  ON_LBN_DBLCLK(IDC_FIELDS, &CMaintainThesaurusDlg::OnOK)
END_MESSAGE_MAP()

CMaintainThesaurusDlg::CMaintainThesaurusDlg(CDBHeader& header, CTX& ctx, CWnd* parent)
    : CDialog(IDD, parent), m_header(header), m_ctx(ctx) {
  m_nIDHelp = HELP_MAINTAIN;
}

bool CMaintainThesaurusDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  QListWidget* list = ListOf(this, IDC_FIELDS);
  std::vector<uint16_t> fields;
  for (uint16_t fno = 1; fno <= m_header.FieldCount(); ++fno)
    if (edtFieldThesaurus(m_header, fno)) fields.push_back(fno);
  for (uint16_t fno : edtSortedFieldRows(m_ctx, m_header, fields)) {
    const std::optional<CFldThes> binding = edtFieldThesaurus(m_header, fno);
    auto* item = new QListWidgetItem(QString::fromStdString(m_header.Field(fno)->name + "\t" + binding->name));
    // The rows may be sorted, so a row's position says nothing about its field. The number travels
    // with the item for OnSelChange to read back.
    item->setData(Qt::UserRole, fno);
    if (list) list->addItem(item);
  }
  if (list && list->count() > 0) list->setCurrentRow(0);
  // Called directly so that m_field and the thesaurus box are set even when the list is empty and
  // no selection change occurs.
  OnSelChange();
  return true;
}

// With no current item the row is -1 and the field 0, which OnOK takes as nothing chosen.
void CMaintainThesaurusDlg::OnSelChange() {
  QListWidget* list = ListOf(this, IDC_FIELDS);
  m_row = list ? list->currentRow() : -1;
  const QListWidgetItem* item = list ? list->currentItem() : nullptr;
  m_field = item ? static_cast<uint16_t>(item->data(Qt::UserRole).toUInt()) : 0;
  const std::optional<CFldThes> binding = edtFieldThesaurus(m_header, m_field);
  edtShowThesaurusBox(this, IDC_THESAURUS, m_ctx, m_header, binding ? &*binding : nullptr);
}

// Also runs on a double click in the list. The selection is read again first, and without a field
// the dialog stays open.
void CMaintainThesaurusDlg::OnOK() {
  OnSelChange();
  if (m_field == 0) return;
  EndDialog(IDOK);
}


// --- the command -----------------------------------------------------------------------

int edtMaintainThesaurus(CFvarTNGDoc& document) {
  // A document has one maintenance window at most, so a second command only brings it forward and
  // leaves the lock alone.
  if (document.FindViewOfKind(KIND_THESAURUS_MAINTENANCE)) {
    document.ActivateWindowOfKind(KIND_THESAURUS_MAINTENANCE);
    return 1;
  }
  CDBHeader* header = document.GetDBCtx()->engPrimaryDBh();
  if (!header || !g_engineCtx) return 0;
  CTX& ctx = *g_engineCtx;
  // Held by this pointer until the window takes it, so each early return below destroys it and
  // gives back a lock already taken.
  auto maintenance = std::make_unique<THESMAINT>(*header);
  const bool own = (header->options & TBOPT_THESAURUS) != 0;
  if (own) {
    maintenance->TakeOwnTextbase();
  } else {
    const THESDISCOVERY found = edtFindThesauri(*header);
    if (found.count == 0) return 0;
    if (found.count == 1) {
      // The result needs no test: firstField was found through the same edtFieldThesaurus call
      // that TakeField makes.
      maintenance->TakeField(found.firstField);
    } else {
      CMaintainThesaurusDlg dialog(*header, ctx, fwGetMainFrame());
      if (dialog.DoModal() != IDOK || !maintenance->TakeField(dialog.ChosenField())) return 0;
    }
  }
  // These two windows close before Open is tried, so they stay closed even if it refuses.
  document.CloseWindowOfKind(KIND_BROWSE_THESAURUS_EDIT);
  document.CloseWindowOfKind(KIND_QUERY_THESAURUS);
  if (!maintenance->Open(ctx)) return 0;
  if (own) {
    // The user must agree to leave the current record before the other windows close. A refusal
    // returns with those windows still open.
    if (!document.ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return 0;
    for (const UINT kind : kOwnThesaurusCloses) document.CloseWindowOfKind(kind);
  }
  auto* view = dynamic_cast<CThesaurusMaintenanceWindow*>(
      document.OpenAppWindow(KIND_THESAURUS_MAINTENANCE, nullptr, APPWINDOWPARAM()));
  if (!view) return 0;
  // Ownership passes to the window here, and the lock then lasts as long as the window keeps the
  // object.
  view->OpenApplication(std::move(maintenance));
  return 1;
}
