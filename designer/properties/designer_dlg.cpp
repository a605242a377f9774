// The frame of the box-properties dialogs.
#include "designer/properties/designer_dlg.h"

#include <QPushButton>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/messages.h"
#include "designer/properties/box_validators.h"
#include "forms/box.h"
#include "forms/surface/design_lists.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/message_box.h"
#include "platform/framework/messages.h"
#include "platform/framework/property_sheet.h"

namespace {

// Runs the cycle of editing, applying and closing for a dialog built around an embedded property
// sheet. Pages report an edit by message, which sets m_pending; SetPending passes that on to the
// surface and the Apply button. Apply validates the active page, lets the derived class send its
// pages, tells the surface and then reloads the pages through Retarget. m_validationOff is raised
// when edits are thrown away, so that pages asking about it can skip their checks, and Retarget
// lowers it again.
enum : int {
  IDC_PLACEHOLDER = 1003,
  IDC_APPLY = 3101,
  IDC_CLOSE = 3070,
  IDC_HELP = 3001,
};

enum : uint16_t {
  IDS_APPLY_DIALOG_CHANGES = 16891,
  IDS_MULTIPLE_SELECTION = 33169,
};

constexpr int kShow = 5;  // SW_SHOW
constexpr int kHide = 0;  // SW_HIDE

}  // namespace

int desAskQuestion(uint16_t id) {
  // A message box is the only way a question is seen; silent output (or a
  // box already up) answers 0, which is no Yes.
  return g_engineCtx ? fwReportMessage(*g_engineCtx, FWMB_QUESTION, id) : 0;
}

void desInform(uint16_t id) {
  if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_INFORMATION, id);
}

BEGIN_MESSAGE_MAP(CDesPropertiesFrameDlg, CDialog)
  ON_BN_CLICKED(IDC_APPLY, &CDesPropertiesFrameDlg::OnApplyButton)
  ON_BN_CLICKED(IDC_CLOSE, &CDesPropertiesFrameDlg::OnClose)
  ON_MESSAGE(WM_DESPROP_CHANGED, &CDesPropertiesFrameDlg::OnChanged)
  ON_MESSAGE(WM_DESPROP_ISDISCARDING, &CDesPropertiesFrameDlg::OnIsDiscarding)
  ON_MESSAGE(WM_DESPROP_GETITEM, &CDesPropertiesFrameDlg::OnGetItem)
  ON_MESSAGE(WM_DESPROP_ISPENDING, &CDesPropertiesFrameDlg::OnIsPending)
  ON_MESSAGE(WM_DESPROP_REFRESH, &CDesPropertiesFrameDlg::OnRefresh)
  ON_MESSAGE(WM_DESPROP_APPLYFIRST, &CDesPropertiesFrameDlg::OnApplyFirst)
END_MESSAGE_MAP()

CDesPropertiesFrameDlg::~CDesPropertiesFrameDlg() {
  // Unlike DestroyDialogWindow, this does not save the window's position.
  if (GetWidget()) DestroyWindow();
}

bool CDesPropertiesFrameDlg::CreateDialogWindow() {
  if (GetWidget()) return true;
  return Create(m_template, nullptr);
}

void CDesPropertiesFrameDlg::DestroyDialogWindow() {
  if (!GetWidget()) return;
  // The position has to be read while the window still exists.
  desSaveToolPosition(this, m_toolKey);
  DestroyWindow();
}

bool CDesPropertiesFrameDlg::OnInitDialog() {
  CPropertySheet* sheet = Sheet();
  // The pages get their surface and dialog pointers before the sheet is embedded, so their own
  // initialisation can use them.
  AttachPages();
  CDialog::OnInitDialog();
  if (fwInitEmbeddedSheet(this, sheet)) fwPlaceOverDlgItem(this, sheet, IDC_PLACEHOLDER);
  // Kept without any suffix, so Retarget can build the title afresh each time instead of adding
  // the suffix twice.
  m_baseTitle = GetWindowText();
  desRestoreToolPosition(this, m_toolKey);
  // Changes may have been marked before there was a window; this brings the new Apply button into
  // line.
  SetPending(m_pending != 0);
  return true;
}

void CDesPropertiesFrameDlg::Show(bool show) { ShowWindow(show ? kShow : kHide); }

void CDesPropertiesFrameDlg::SetPending(bool pending) {
  m_pending = pending ? 1 : 0;
  if (m_surface) m_surface->SetPendingProperties(pending);
  // The flag and the surface are already up to date here; only the button needs a window.
  if (!GetWidget()) return;
  fwEnableDlgItems(this, m_pending, {IDC_APPLY});
  if (auto* apply = GetDlgItemWidget<QPushButton>(IDC_APPLY)) {
    apply->setDefault(pending);
    apply->setAutoDefault(pending);
  }
}

// Drops the pending mark but does not reload the controls. Their contents stay until Retarget, and
// until then pages are told that changes are being discarded.
void CDesPropertiesFrameDlg::Reset() {
  SetPending(false);
  m_validationOff = 1;
}

bool CDesPropertiesFrameDlg::ValidateActivePage() {
  CDesPropertyPage* page = ActivePage();
  return !page || page->ValidatePage();
}

void CDesPropertiesFrameDlg::Retarget(bool keepRow) {
  RetargetPages(keepRow);
  if (GetWidget()) {
    QString title = m_baseTitle;
    if (m_surface && m_surface->SelectionCount() >= 2) {
      // " (multiple selection)": the string table keeps no leading blank.
      const QString suffix = desString(IDS_MULTIPLE_SELECTION);
      title += suffix.startsWith(QLatin1Char(' ')) ? suffix : QLatin1Char(' ') + suffix;
    }
    SetWindowText(title);
  }
  // Comes after the pages were loaded, so a change reported during loading does not leave Apply
  // enabled.
  SetPending(false);
  m_validationOff = 0;
  // Posted, not sent, so the pages refresh only after the current message has been handled.
  if (GetWidget()) PostMessage(WM_DESPROP_REFRESH);
}

// Answers 1 also when nothing is pending, so callers can read 1 as "nothing left to apply".
int CDesPropertiesFrameDlg::Apply() {
  if (!m_pending) return 1;
  if (!ValidateActivePage()) return 0;
  const int result = ApplyPages();
  // By default the surface is refreshed even after a refusal, because earlier pages may already
  // have changed the boxes.
  if (m_surface && (result == 1 || RefreshAfterFailedApply())) m_surface->AfterPropertiesApplied();
  if (result == 1) {
    Retarget(true);
    // Apply is disabled once nothing is pending, so the focus moves to a button that still works.
    if (CWnd* close = GetWidget() ? GetDlgItem(IDC_CLOSE) : nullptr) close->SetFocus();
    SetPending(false);
  }
  return result;
}

void CDesPropertiesFrameDlg::OnApplyButton() {
  // The checkpoint belongs to the button and the Enter key; an Apply from closing or from
  // OnApplyFirst sets none here.
  if (Apply() == 1 && m_surface) m_surface->Checkpoint();
}

void CDesPropertiesFrameDlg::OnClose() {
  // Any answer but 1 keeps the dialog open, before the question about pending changes is asked.
  if (CheckItemPending() != 1) return;
  BeforeClose();
  if (m_pending && !m_validationOff) {
    if (desAskQuestion(IDS_APPLY_DIALOG_CHANGES) == IDYES) {
      // A refused value keeps the dialog open with the user's edits.
      if (Apply() != 1) return;
    } else {
      // On No, and also when the question could not be shown, the edits are dropped and the pages'
      // checks are turned off for the closing.
      SetPending(false);
      m_validationOff = 1;
    }
  }
  // The surface does the closing, so it stays in step with the dialog it shows.
  if (m_surface) m_surface->ClosePropertiesDialog();
}

void CDesPropertiesFrameDlg::OnHelp() {
  if (CDesPropertyPage* page = ActivePage()) desShowHelp(page->HelpTopic());
}

const FBOXITEM* CDesPropertiesFrameDlg::ItemOf(const CBox* box) const {
  return box && !box->m_items.empty() ? &box->m_items.front() : nullptr;
}

LRESULT CDesPropertiesFrameDlg::OnChanged(WPARAM, LPARAM) {
  SetPending(true);
  return 0;
}

LRESULT CDesPropertiesFrameDlg::OnIsDiscarding(WPARAM, LPARAM) { return m_validationOff; }

LRESULT CDesPropertiesFrameDlg::OnGetItem(WPARAM, LPARAM lParam) {
  // The item's address travels as the message result and should be used at once: adding an item
  // moves the others.
  return reinterpret_cast<LRESULT>(ItemOf(reinterpret_cast<const CBox*>(lParam)));
}

LRESULT CDesPropertiesFrameDlg::OnIsPending(WPARAM, LPARAM) { return m_pending; }

LRESULT CDesPropertiesFrameDlg::OnRefresh(WPARAM, LPARAM) {
  RefreshPages();
  return 0;
}

// Answers 1 only when the user said Yes and everything was applied. Nothing pending, No and a
// refused value all give 0, but after a refusal the changes stay pending.
LRESULT CDesPropertiesFrameDlg::OnApplyFirst(WPARAM, LPARAM) {
  if (!m_pending) return 0;
  if (desAskQuestion(IDS_APPLY_DIALOG_CHANGES) == IDYES) return Apply() == 1 ? 1 : 0;
  SetPending(false);
  return 0;
}

// Escape and the close box close as Close does; Enter applies.
void CDesPropertiesFrameDlg::OnCancel() { OnClose(); }

void CDesPropertiesFrameDlg::OnOK() {
  // The base handler is not called, so Enter never closes the dialog; with nothing pending it does
  // nothing.
  if (m_pending) OnApplyButton();
}
