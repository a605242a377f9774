// The HTML page of the field-box dialog.
#include "designer/properties/web_settings_page.h"

#include <QLineEdit>
#include <QListWidget>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "forms/box.h"
#include "forms/form_definition.h"
#include "forms/format_sequences.h"
#include "forms/surface/design_lists.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/control_notify.h"

namespace {

// Drives the web page of the box dialog, moving treatment data between the selected boxes and the
// controls. Retarget fills the item list and picks a row, TakeRow and LoadItem copy that row's
// flags into the members, and Refresh shows the members and enables the controls that the
// treatment allows. OnCommand takes the user's edits back into the members and marks each one
// changed. ApplyChanges then hands the changed ones to the surface as properties. The members, not
// the controls, are the state the methods share, so text still in the edit field must be read by
// ReadControls before a Refresh.
enum : int {
  IDC_ITEMS = 3107,
  IDC_TREATMENT = 1058,
  IDC_BOX_TREATMENT = 1059,
  IDC_ALT_LINK = 3875,
  IDC_FILE_REF = 3876,
  IDC_NEW_WINDOW = 3877,
  IDC_ALT_TEXT = 3980,
  IDC_ALT_LABEL = 3294,
};
constexpr uint16_t IDS_APPLY_FIRST = 16891;
constexpr uint16_t IDS_NO_ALT_TEXT = 16857;
constexpr int kAltTextLength = 256;

// Indexed by combo row: row 3 is 0x40 and row 4 is 0x2, so the bits do not rise with the rows.
// Changing the order changes what each row stores.
constexpr int kBits[] = {0, 0x1, 0x200, 0x40, 0x2, 0x80, 0x100, 0x8, 0x10, 0x400, 0x800, 0x1000};
// The order in which several bits show their first.
constexpr int kFirstOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Takes combo rows, not flag bits. A row of -1 (mixed or no item) matches none of these three
// tests, so every dependent control is then off.
bool AltOffered(int t) { return t == 2 || t == 3 || t == 4 || t == 8; }
bool FileOffered(int t) { return t == 7 || t == 8; }
bool WindowOffered(int t) { return t == 2 || t == 5 || t == 6 || (t >= 8 && t <= 11); }

}  // namespace

int desWebTreatmentBit(int index) { return index >= 0 && index < 12 ? kBits[index] : 0; }

// Words with several treatment bits resolve to the lowest row that matches: 0x42 holds 0x40 (row
// 3) and 0x2 (row 4) and gives 3.
int desWebTreatmentIndex(uint16_t webFlags) {
  for (int index : kFirstOrder)
    if (webFlags & kBits[index]) return index;
  // Bits outside the table do not count, so a word with only the new-window bit 0x2000 also gives
  // row 0.
  return 0;
}

bool CDesBoxWebSettingsPage::OnInitDialog() {
  if (auto* edit = GetDlgItemWidget<QLineEdit>(IDC_ALT_TEXT)) edit->setMaxLength(kAltTextLength);
  return CDesPropertyPage::OnInitDialog();
}

bool CDesBoxWebSettingsPage::EditForm() const { return m_surface && (m_surface->m_formOptions & FORMO_EDIT); }

// Rebuilds the page for the current selection. The kept row is only a wish: row 5 in a list of
// three falls back to row 0, and an empty list gives -1. Edits not yet applied are dropped.
void CDesBoxWebSettingsPage::Retarget(bool keepRow) {
  const int row = keepRow ? m_row : 0;
  CBox* box = FirstBox();
  auto* list = GetWidget() ? GetDlgItemWidget<QListWidget>(IDC_ITEMS) : nullptr;
  m_row = -1;
  if (list && m_surface && m_surface->DbCtx()) {
    static const std::vector<FBOXITEM> kNone;
    // Filling the list can raise selection changes; the flag makes OnRowChanged ignore them, so no
    // half-filled list is loaded and no question is asked.
    m_inSelect = true;
    desFillContentItemList(*m_surface->DbCtx(), this, GetDlgItem(IDC_ITEMS),
                           box && SelectedCount() == 1 ? &box->m_items : &kNone, true, false);
    m_inSelect = false;
    const int chosen = row >= 0 && row < list->count() ? row : (list->count() ? 0 : -1);
    {
      const QSignalBlocker block(list);
      list->setCurrentRow(chosen);
    }
    // The signals were blocked while the row was set, so the row has to be loaded by hand.
    TakeRow(chosen);
  } else {
    TakeRow(SelectedCount() > 1 && box && !box->m_items.empty() ? 0 : -1);
  }
  m_modified = false;
}

void CDesBoxWebSettingsPage::TakeRow(int row) {
  m_row = row;
  LoadItem();
}

// Copies the current row's values into the members, clears all change marks and redraws. Values
// that differ among the selected boxes get -1 for a combo and 2 for a check box.
void CDesBoxWebSettingsPage::LoadItem() {
  CBox* box = FirstBox();
  m_states.clear();
  m_boxTreatment = -1;
  if (m_surface && box && m_surface->IsPropertyUniform(IDC_BOX_TREATMENT)) {
    // 0x400 wins when both bits are set: 0x480 shows as 1, not 2.
    m_boxTreatment = (box->m_webFlags & 0x400) ? 1 : (box->m_webFlags & 0x80) ? 2 : 0;
    SetState(IDC_BOX_TREATMENT, DESSTATE_LOADED);
  }
  // The row may be -1 or lie past the first box's items; then there is no item and the item
  // controls are disabled.
  const FBOXITEM* item = box && m_row >= 0 && m_row < static_cast<int>(box->m_items.size()) ? &box->m_items[static_cast<size_t>(m_row)] : nullptr;
  m_itemLoaded = item != nullptr;
  const bool single = SelectedCount() == 1;
  // A single box always has a known value; with several boxes the surface must confirm that the
  // property is the same in all of them.
  auto known = [&](int id) { return single || (m_surface && m_surface->IsPropertyUniform(id)); };
  m_treatment = -1;
  if (item && known(IDC_TREATMENT)) {
    m_treatment = desWebTreatmentIndex(item->webFlags);
    SetState(IDC_TREATMENT, DESSTATE_LOADED);
  }
  const uint16_t flags = item ? item->webFlags : 0;
  // Three results: 0 when the treatment does not offer the link, 0 or 1 from the flag when the
  // value is known, 2 when it is offered but differs. The file reference and the new window follow
  // the same pattern.
  m_altLink = AltOffered(m_treatment) ? (item && known(IDC_ALT_LINK) ? ((flags & TREAT_ALT_TEXT) ? 1 : 0) : 2) : 0;
  m_fileRef = FileOffered(m_treatment) ? (item && known(IDC_FILE_REF) ? ((flags & TREAT_FILE_URL) ? 1 : 0) : 2) : 0;
  m_altText = m_altLink == 1 && item ? QString::fromStdString(item->fileAltText) : QString();
  m_newWindow = WindowOffered(m_treatment) ? (item && known(IDC_NEW_WINDOW) ? ((flags & 0x2000) ? 1 : 0) : 2) : 0;
  m_modified = false;
  Refresh();
}

// Shows the members and derives from them what is enabled. It overwrites the alternate text field
// with m_altText, so callers that react to an edit run ReadControls first.
void CDesBoxWebSettingsPage::Refresh() {
  if (!GetWidget()) return;
  Filling filling(*this);
  // Without the edit option the box has no treatment of its own; 0 here also keeps the item
  // controls available through the test below.
  if (!EditForm()) m_boxTreatment = 0;
  Enable(IDC_BOX_TREATMENT, EditForm());
  ShowComboRow(IDC_BOX_TREATMENT, m_boxTreatment);
  // A mixed box treatment (-1) counts as none, so the items can still be edited; 1 or 2 locks the
  // list and all item controls.
  const bool plain = m_boxTreatment <= 0;
  const bool item = plain && m_itemLoaded;
  Enable(IDC_ITEMS, plain);
  Enable(IDC_TREATMENT, item);
  Enable(IDC_ALT_LINK, item && AltOffered(m_treatment));
  Enable(IDC_ALT_LABEL, item && AltOffered(m_treatment));
  Enable(IDC_ALT_TEXT, item && AltOffered(m_treatment) && m_altLink == 1);
  Enable(IDC_FILE_REF, item && FileOffered(m_treatment));
  Enable(IDC_NEW_WINDOW, item && WindowOffered(m_treatment));
  if (!plain || m_itemLoaded) {
    ShowComboRow(IDC_TREATMENT, m_treatment);
    ShowCheck(IDC_ALT_LINK, m_altLink);
    ShowCheck(IDC_FILE_REF, m_fileRef);
    ShowCheck(IDC_NEW_WINDOW, m_newWindow);
    SetDlgItemText(IDC_ALT_TEXT, m_altText);
  }
}

// Only the text is read here; OnCommand keeps the combo and check box members up to date as they
// change.
void CDesBoxWebSettingsPage::ReadControls() {
  if (!GetWidget()) return;
  m_altText = GetDlgItemText(IDC_ALT_TEXT);
}

// An alternate link without text brings a notice but does not hold the user on the page: the
// result is true either way.
bool CDesBoxWebSettingsPage::ValidatePage() {
  ReadControls();
  if (m_altLink == 1 && m_altText.isEmpty() && g_engineCtx && !Discarding())
    fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_NO_ALT_TEXT);
  return true;
}

// Writes only what the user changed, so mixed values left alone in a multiple selection stay as
// they are in each box. The box treatment is set without a row, the rest for the current row.
int CDesBoxWebSettingsPage::ApplyChanges() {
  if (!m_modified || !m_surface) return 1;
  ReadControls();
  const int item = m_row;
  if (State(IDC_BOX_TREATMENT) == DESSTATE_CHANGED)
    m_surface->SetProperty(IDC_BOX_TREATMENT, PROPVALUE{m_boxTreatment == 1 ? 0x400 : m_boxTreatment == 2 ? 0x80 : 0});
  if (State(IDC_TREATMENT) == DESSTATE_CHANGED) m_surface->SetProperty(IDC_TREATMENT, PROPVALUE{desWebTreatmentBit(m_treatment)}, item);
  if (State(IDC_ALT_LINK) == DESSTATE_CHANGED) m_surface->SetProperty(IDC_ALT_LINK, PROPVALUE{m_altLink == 1}, item);
  if (State(IDC_FILE_REF) == DESSTATE_CHANGED) m_surface->SetProperty(IDC_FILE_REF, PROPVALUE{m_fileRef == 1}, item);
  if (State(IDC_NEW_WINDOW) == DESSTATE_CHANGED) m_surface->SetProperty(IDC_NEW_WINDOW, PROPVALUE{m_newWindow == 1}, item);
  // The text goes out only while the alternate link is on; text typed before the link was turned
  // off is not stored.
  if (State(IDC_ALT_TEXT) == DESSTATE_CHANGED && m_altLink == 1) {
    PROPVALUE text;
    text.text = m_altText.toStdString();
    m_surface->SetProperty(IDC_ALT_TEXT, text, item);
  }
  // Written values count as loaded again, so a second apply does not write them twice.
  for (auto& [id, state] : m_states)
    if (state == DESSTATE_CHANGED) state = DESSTATE_LOADED;
  m_modified = false;
  return 1;
}

void CDesBoxWebSettingsPage::OnRowChanged() {
  if (m_inSelect) return;
  auto* list = GetDlgItemWidget<QListWidget>(IDC_ITEMS);
  const int row = list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
  // A repeated notice for the current row must not reload it, which would throw away pending
  // edits.
  if (row == m_row) return;
  // Edits belong to the row being left, so they are applied before m_row moves. Any answer but yes
  // lets TakeRow replace them with the new row's values.
  if (m_row >= 0 && m_modified && g_engineCtx) {
    if (fwAskQuestion(*g_engineCtx, IDS_APPLY_FIRST) == IDYES && !ApplyChanges()) {
      m_inSelect = true;
      fwListBoxSelect(GetDlgItem(IDC_ITEMS), m_row);
      m_inSelect = false;
      return;
    }
  }
  TakeRow(row);
}

bool CDesBoxWebSettingsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // Notices raised while the page fills its own controls are not edits and must not mark anything
  // as changed.
  if (m_filling) return CDesPropertyPage::OnCommand(wParam, lParam);
  if (id == IDC_ITEMS && code == LBN_SELCHANGE) {
    OnRowChanged();
    return true;
  }
  if (id == IDC_TREATMENT && code == CBN_SELCHANGE) {
    const int index = ComboRow(IDC_TREATMENT);
    if (index != m_treatment) {
      // Refresh writes m_altText back to the edit field, so text typed since the last read would
      // be lost without this.
      ReadControls();
      m_treatment = index;
      if (index != 4) m_altLink = 0;
      if (index != 7 && index != 8) m_fileRef = 0;
      if (!WindowOffered(index)) m_newWindow = 0;
      Changed(IDC_TREATMENT);
      Refresh();
      fwFocusDlgItem(this, IDC_TREATMENT);
    }
    return true;
  }
  if (id == IDC_BOX_TREATMENT && code == CBN_SELCHANGE) {
    const int index = ComboRow(IDC_BOX_TREATMENT);
    if (index != m_boxTreatment) {
      ReadControls();
      m_boxTreatment = index;
      Changed(IDC_BOX_TREATMENT);
      Refresh();
      fwFocusDlgItem(this, IDC_BOX_TREATMENT);
    }
    return true;
  }
  if (code == BN_CLICKED && (id == IDC_ALT_LINK || id == IDC_FILE_REF || id == IDC_NEW_WINDOW)) {
    // A reference to the member, so one toggle serves all three check boxes.
    int& value = id == IDC_ALT_LINK ? m_altLink : id == IDC_FILE_REF ? m_fileRef : m_newWindow;
    value = Toggle(id, value);
    Changed(id);
    // Only the alternate link governs another control, the text field, so only it needs a Refresh.
    if (id == IDC_ALT_LINK) {
      ReadControls();
      Refresh();
    }
    return true;
  }
  // Typing only sets the mark; the text itself is fetched by ReadControls when it is needed.
  if (id == IDC_ALT_TEXT && code == EN_CHANGE) {
    Changed(IDC_ALT_TEXT);
    return true;
  }
  return CDesPropertyPage::OnCommand(wParam, lParam);
}
