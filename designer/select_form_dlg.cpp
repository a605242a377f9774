// "Select Forms".
#include "designer/select_form_dlg.h"

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "designer/select_window_form_dlg.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/strings.h"
#include "platform/framework/control_notify.h"
#include "textbase/form_selection.h"

namespace {

// Shows the four form choices of an FSELEDIT and lets the user change one at a time or set all
// four back to the textbase defaults. The dialog works directly on the caller's FSELEDIT, so
// SetContext and SetWindowContext must run before DoModal. A row's button hands that same FSELEDIT
// to CSelectWindowFormDlg, and FillRows then redraws the rows from what its entries hold.
constexpr int IDC_REVERT = 3046;
constexpr uint16_t IDS_PUBLIC = 17596;           // " (public)"
constexpr uint16_t IDS_CREATED = 20680;          // "%s (Created: %s %s)"
constexpr uint16_t IDS_GENERATED = 20681;        // "%s <automatically generated>"
constexpr uint16_t IDS_SELECT_FORMS = 17600;
constexpr uint16_t IDS_INITIAL_FORMS = 17632;    // a menu-screen box's textbase
constexpr uint16_t IDS_DEFAULT_FORMS = 17603;
constexpr UINT kHelp = 2020;

// The four rows: button, name and comment controls, and the use the row's
// button chooses; the row's entry of the FSELEDIT is its place here.
struct Row {
  int button, name, comment;
  uint8_t use;
};
constexpr Row kRows[] = {
    {3810, 3806, 3801, FSEL_DISPLAY},
    {3811, 3807, 3802, FSEL_EDIT},
    {3812, 3808, 3803, FSEL_REPORT},
    {3813, 3809, 3804, FSEL_REPORT_PRINTING},
};
// Runs parallel to kRows: index i is the same FSELEDIT entry in both, so a change of order here
// must also be made there and in the entry numbers of CSelectWindowFormDlg.
constexpr int kRowUses[] = {CUR_DISPLAY, CUR_EDIT, CUR_REPORT, CUR_REPORT_PRINT};

}  // namespace

BEGIN_MESSAGE_MAP(CSelectFormDlg, CDialog)
  ON_CONTROL_RANGE(BN_CLICKED, 3810, 3813, &CSelectFormDlg::OnRow)
  ON_BN_CLICKED(IDC_REVERT, &CSelectFormDlg::OnRevert)
END_MESSAGE_MAP()

CSelectFormDlg::CSelectFormDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kHelp; }

// A null header falls back to the primary textbase's; with a null db as well it stays null, and
// OnRevert then does nothing.
void CSelectFormDlg::SetContext(CDBCtx* db, CDBHeader* header) {
  m_db = db;
  m_header = header ? header : db ? db->engPrimaryDBh() : nullptr;
}

void CSelectFormDlg::SetWindowContext(FSELEDIT* selection, int request) {
  m_selection = selection;
  m_request = request;
}

bool CSelectFormDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_request == SELDLG_INITIAL_FORMS) {
    fwSetDlgItemString(this, 0,
                       m_selection && m_selection->menuBoxInitial ? IDS_INITIAL_FORMS : IDS_DEFAULT_FORMS);
    fwEnableDlgItems(this, 0, {IDC_REVERT});
  } else {
    fwSetDlgItemString(this, 0, IDS_SELECT_FORMS);
  }
  FillRows();
  return true;
}

void CSelectFormDlg::FillRows() {
  if (!m_selection || !g_engineCtx) return;
  CTX& ctx = *g_engineCtx;
  admSetDefaultElementNames(ctx, *m_selection);
  std::string publicMark;
  wuLoadString(ctx, publicMark, IDS_PUBLIC);
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const TBOBJINFO& form = m_selection->entries[i].info;
    std::string name, comment;
    if (!form.name.empty()) {
      name = form.name + ((form.flags & OBJF_PUBLIC) ? publicMark : std::string());
      // OBJF_NONE is tested first, so an element with both flags reads as automatically generated;
      // an element with neither flag gets its creation date and time.
      if (form.flags & OBJF_NONE)
        wuLoadString(ctx, comment, IDS_GENERATED, form.description);
      else if (form.flags & OBJF_EMPTY)
        comment = form.description;
      else
        wuLoadString(ctx, comment, IDS_CREATED, form.description, form.createdDate, form.createdTime);
    }
    SetDlgItemText(kRows[i].name, QString::fromStdString(name));
    SetDlgItemText(kRows[i].comment, QString::fromStdString(comment));
  }
}

// Finds the row by its button id: 3812 is kRows[2], so the child dialog gets FSEL_REPORT and edits
// entry 2. The rows are refilled whatever DoModal returns, because a cancelled child has already
// put the FSELEDIT back.
void CSelectFormDlg::OnRow(UINT id) {
  if (!m_selection || !m_db) return;
  for (const Row& row : kRows) {
    if (static_cast<int>(id) != row.button) continue;
    CSelectWindowFormDlg dlg(this);
    if (dlg.Init(*m_db, m_header, *m_selection, SELDLG_WINDOW_FORM, row.use) != 0) {
      fwCheckDbError(m_db, 0, nullptr, 1);
      return;
    }
    dlg.DoModal();
    fwFocusDlgItem(this, row.button);
    FillRows();
  }
}

void CSelectFormDlg::OnRevert() {
  if (!m_selection || !m_header || !g_engineCtx) return;
  for (size_t i = 0; i < std::size(kRowUses); ++i) {
    FSELEDIT::Entry& entry = m_selection->entries[i];
    entry.chosen = 1;
    tbfGetTextbaseDefault(*m_header, OBJ_FORM, kRowUses[i], entry.info);
    // Added once the default is in info, so that the fetch cannot overwrite it, and before
    // SetFromFlags completes the entry.
    entry.info.flags |= OBJF_DEFAULT;
    entry.info.SetFromFlags(*g_engineCtx, kRowUses[i]);
  }
  FillRows();
}
