// The field-box properties dialog, its sheet and its Contents page.
#include "designer/properties/box_properties_dlg.h"

#include <QListWidget>

#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/embedded_sheets.h"
#include "designer/designer_installers.h"
#include "designer/properties/box_kind_dialogs.h"
#include "forms/box.h"
#include "forms/surface/design_lists.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/messages.h"

namespace {

enum : int {
  IDC_PLACEHOLDER = 1003,
  IDC_ITEMS = 3107,
  IDC_DELETE = 3123,
  IDC_UP = 3178,
  IDC_DOWN = 3179,
  IDC_ITEMS_LABEL = 3291,
  IDC_ORDER_LABEL = 3290,
};

}  // namespace

// --- Contents -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesBoxContentPage, CDesPropertyPage)
  ON_LBN_SELCHANGE(IDC_ITEMS, &CDesBoxContentPage::OnSelect)
  ON_BN_CLICKED(IDC_DELETE, &CDesBoxContentPage::OnDelete)
  ON_BN_CLICKED(IDC_UP, &CDesBoxContentPage::OnUp)
  ON_BN_CLICKED(IDC_DOWN, &CDesBoxContentPage::OnDown)
END_MESSAGE_MAP()

void CDesBoxContentPage::Attach(CDesignUtilViewHelper* surface, CWnd* dialog, CPropertySheet* sheet) {
  // The base class attach comes first. The nested sheet then gets this page as its parent, so its
  // own pages can call back to AddItem and CurrentItem here.
  CDesPropertyPage::Attach(surface, dialog, sheet);
  m_contents.Attach(surface, dialog, this);
}

bool CDesBoxContentPage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  // The nested sheet is laid over the placeholder control only when its window could be created.
  // Without it the page still opens with its list and buttons.
  if (fwInitEmbeddedSheet(this, &m_contents)) fwPlaceOverDlgItem(this, &m_contents, IDC_PLACEHOLDER);
  return true;
}

// Null when the page sits in a sheet of another type or in none, so callers test the result before
// using it.
CDesBoxPropertiesSheet* CDesBoxContentPage::Owner() const { return dynamic_cast<CDesBoxPropertiesSheet*>(m_sheet); }

// The index comes from the number stored with the list entry, not from the row. It is checked
// against the box because the list may be older than the item vector: with three items, a stored 3
// gives DESITEM_NONE.
int CDesBoxContentPage::CurrentItem() const {
  auto* list = GetWidget() ? GetDlgItemWidget<QListWidget>(IDC_ITEMS) : nullptr;
  if (!list || list->selectedItems().isEmpty() || !m_box) return DESITEM_NONE;
  const int item = list->currentItem()->data(Qt::UserRole).toInt();
  return item >= 0 && static_cast<size_t>(item) < m_box->m_items.size() ? item : DESITEM_NONE;
}

void CDesBoxContentPage::Refill() {
  if (!GetWidget() || !m_surface || !m_surface->DbCtx()) return;
  m_inSelect = true;  // the refill's own selection is not the user's
  desFillContentItemList(*m_surface->DbCtx(), this, GetDlgItem(IDC_ITEMS), m_box ? &m_box->m_items : nullptr, true, false);
  m_inSelect = false;
}

void CDesBoxContentPage::Select(int row) {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_ITEMS);
  if (!list) return;
  {
    // Signals are blocked so that this change does not also arrive through OnSelect, which could
    // ask about pending text. TakeRow below then handles the row exactly once.
    const QSignalBlocker block(list);
    if (row < 0 || row >= list->count()) {
      list->clearSelection();
      row = -1;
    } else {
      list->setCurrentRow(row);
    }
  }
  // Selected by code: taken as a click would be, whether or not the row
  // was selected already.
  TakeRow(row);
}

// The common end of a user's click and a selection made by code: it records the row, loads the
// item into the nested sheet and tells the owner sheet. While m_loading is set the owner is not
// told, so Retarget and SelectItem cause no notification from here.
void CDesBoxContentPage::TakeRow(int row) {
  if (m_multi) return;
  const int item = CurrentItem();
  m_row = row;
  m_contents.SetContentItem(item);
  if (!m_loading)
    if (CDesBoxPropertiesSheet* owner = Owner()) owner->NotifyItemSelected(item);
  fwUpdateMoveButtons(this, GetDlgItem(IDC_ITEMS));
}

void CDesBoxContentPage::Retarget(bool keepRow) {
  m_loading = true;
  // With keepRow the old row is wanted again, but the new box may be shorter: row 4 on a box of
  // three items becomes min(4, 2) = 2 further down. Otherwise the first row is taken.
  const int row = keepRow && m_row >= 0 ? m_row : 0;
  m_multi = SelectedCount() >= 2;
  // With several boxes selected m_box stays null, which is what makes CurrentItem, AddItem,
  // OnDelete and Move do nothing.
  m_box = m_multi ? nullptr : FirstBox();
  if (GetWidget()) {
    Refill();
    m_row = -1;
    if (m_box && !m_box->m_items.empty()) {
      Select(std::min<int>(row, static_cast<int>(m_box->m_items.size()) - 1));
    } else {
      m_contents.SetContentItem(DESITEM_NONE);
    }
    if (m_contents.GetWidget()) m_contents.GetWidget()->setVisible(!m_multi);
    fwUpdateMoveButtons(this, GetDlgItem(IDC_ITEMS));
  }
  m_loading = false;
  // Loading the controls is not an edit, so the page starts out unmodified.
  m_modified = false;
}

void CDesBoxContentPage::Refresh() {
  if (!GetWidget()) return;
  fwEnableDlgItems(this, !m_multi, {IDC_ITEMS_LABEL, IDC_ITEMS, IDC_ORDER_LABEL, IDC_DELETE});
  if (m_multi) fwEnableDlgItems(this, 0, {IDC_UP, IDC_DOWN});
  else fwUpdateMoveButtons(this, GetDlgItem(IDC_ITEMS));
  // Runs after the general enabling above, since a single box without items would otherwise leave
  // Delete switched on.
  if (m_multi || !m_box || m_box->m_items.empty()) Enable(IDC_DELETE, false);
}

void CDesBoxContentPage::OnSelect() {
  if (m_inSelect) return;
  auto* list = GetDlgItemWidget<QListWidget>(IDC_ITEMS);
  if (!list) return;
  const int row = list->selectedItems().isEmpty() ? -1 : list->currentRow();
  m_inSelect = true;
  // Pending text is asked about only when the row really changes and an earlier row was taken. Any
  // answer but 1 keeps the old row.
  if (row != m_row && m_row >= 0 && m_contents.CheckPending() != 1) {
    // Typed text keeps its row until it is added or thrown away.
    if (row >= 0) {
      const QSignalBlocker block(list);
      list->setCurrentRow(m_row);
    }
    m_inSelect = false;
    return;
  }
  TakeRow(row);
  m_inSelect = false;
}

// Called by the owner sheet when an item is chosen elsewhere. During OnSelect it returns at once,
// because this page is then the source of the notification.
void CDesBoxContentPage::SelectItem(int item) {
  if (!GetWidget() || m_inSelect || item < 0) return;
  m_loading = true;
  desSyncListSelectionByData(GetDlgItem(IDC_ITEMS), item);
  // The row is taken over only if the list really shows the item now. Using the item index as the
  // row relies on the list being in item order.
  if (CurrentItem() == item && m_row != item) {
    m_row = item;
    m_contents.SetContentItem(item);
    fwUpdateMoveButtons(this, GetDlgItem(IDC_ITEMS));
  }
  m_loading = false;
}

void CDesBoxContentPage::OnDelete() {
  const int item = CurrentItem();
  if (item < 0 || !m_box) return;
  // SendMessage returns only after the dialog has handled the message, so that work is finished
  // before the item vector changes.
  if (m_dialog) m_dialog->SendMessage(WM_DESPROP_APPLYFIRST);
  m_surface->RemoveContentItem(*m_box, &m_box->m_items[static_cast<size_t>(item)]);
  Refill();
  m_row = -1;
  if (m_box->m_items.empty()) {
    m_contents.SetContentItem(DESITEM_NONE);
    // Nothing is left to delete: the focus moves on to the sheet's page.
    if (m_contents.GetWidget()) m_contents.GetWidget()->setFocus();
  } else {
    // The item that moved up into the gap is selected, or the new last one: deleting item 2 of
    // three leaves two, and min(2, 1) selects row 1.
    Select(std::min<int>(item, static_cast<int>(m_box->m_items.size()) - 1));
  }
  if (CDesBoxPropertiesSheet* owner = Owner()) {
    // Select has already notified the owner, but before this reload. The selection is therefore
    // sent again, so that the reloaded page gets it too.
    owner->RefreshItemPages();
    owner->NotifyItemSelected(CurrentItem());
  }
  Refresh();
}

void CDesBoxContentPage::Move(bool down) {
  const int item = CurrentItem();
  if (item < 0 || !m_box) return;
  // A nonzero result means nothing was moved, so list and selection stay as they are.
  if (m_surface->MoveContentItem(*m_box, &m_box->m_items[static_cast<size_t>(item)], down) != 0) return;
  Refill();
  m_row = -1;
  Select(item + (down ? 1 : -1));
  if (CDesBoxPropertiesSheet* owner = Owner()) {
    owner->RefreshItemPages();
    owner->NotifyItemSelected(CurrentItem());
  }
  // Must run before IsWindowEnabled is read below, since the new row decides which of the two
  // buttons can still be used.
  fwUpdateMoveButtons(this, GetDlgItem(IDC_ITEMS));
  // The focus stays on the button pressed while it can be pressed again.
  const int pressed = down ? IDC_DOWN : IDC_UP;
  CWnd* button = GetDlgItem(pressed);
  fwFocusDlgItem(this, button && button->IsWindowEnabled() ? pressed : down ? IDC_UP : IDC_DOWN);
}

// Returns 1 when the item was stored, and 0 without a box or when the surface refuses it. A
// replace with no current item becomes an add.
int CDesBoxContentPage::AddItem(const FBOXITEM& value, bool replace, const std::string* defaultText) {
  if (!m_box) return 0;
  if (m_dialog) m_dialog->SendMessage(WM_DESPROP_APPLYFIRST);
  const int item = CurrentItem();
  FBOXITEM* over = replace && item >= 0 ? &m_box->m_items[static_cast<size_t>(item)] : nullptr;
  if (m_surface->SetContentItem(*m_box, over, value, replace && over, defaultText ? *defaultText : std::string()) != 0)
    return 0;
  // A replaced item keeps its index, while an added one is last: a box that now holds four items
  // selects row 3.
  const int row = replace && over ? item : static_cast<int>(m_box->m_items.size()) - 1;
  Refill();
  m_row = -1;
  // Reloaded before Select, so the notification sent from TakeRow already finds the new item
  // there.
  if (CDesBoxPropertiesSheet* owner = Owner()) owner->RefreshItemPages();
  Select(row);
  Refresh();
  return 1;
}

// The fields to check belong to the active page of the nested sheet. Without such a page, or
// before it has a window, there is nothing to refuse.
bool CDesBoxContentPage::ValidatePage() {
  CDesPropertyPage* page = m_contents.ActiveDesPage();
  return !page || !page->GetWidget() || page->UpdateData(true);
}

int CDesBoxContentPage::HelpTopic() const {
  CDesPropertyPage* page = m_contents.ActiveDesPage();
  return page ? page->HelpTopic() : 0;
}

bool CDesBoxContentPage::OnKillActive() {
  const int pending = m_multi ? 1 : m_contents.CheckPending();
  // An answer of 2 keeps the user on this page, and 6 lets them leave without the base class
  // check. Anything else, including the 1 used for several boxes, goes through that check.
  if (pending == 2) return false;
  if (pending == 6) return true;
  return CDesPropertyPage::OnKillActive();
}

// --- The sheet ------------------------------------------------------------------------------

CDesBoxPropertiesSheet::CDesBoxPropertiesSheet(const PROPERTYPAGES& pages)
    : m_position(pages.position ? pages.position : 2649, pages.kind),
      m_labels(pages.labels ? pages.labels : 2048, pages.kind) {
  AddPage(&m_contents);
  AddPage(&m_position);
  AddPage(&m_labels);
  AddPage(&m_paragraphs);
  AddPage(&m_format);
  AddPage(&m_web);
}

void CDesBoxPropertiesSheet::Attach(CDesignUtilViewHelper* surface, CWnd* dialog) {
  for (CDesPropertyPage* page : std::initializer_list<CDesPropertyPage*>{&m_contents, &m_position, &m_labels, &m_paragraphs, &m_format, &m_web})
    page->Attach(surface, dialog, this);
}

void CDesBoxPropertiesSheet::NotifyItemSelected(int item) {
  // Selecting an item in a page may lead back here. The flag ends such a nested call at once, so
  // the pages cannot notify each other endlessly.
  if (m_notifying) return;
  m_notifying = true;
  m_contents.SelectItem(item);
  m_format.SelectItem(item);
  m_notifying = false;
}

void CDesBoxPropertiesSheet::RefreshItemPages() { m_format.Reload(); }

void CDesBoxPropertiesSheet::Retarget(bool keepRow, size_t selected) {
  // Several boxes have no one item chain to show.
  if (selected > 1 && !keepRow && GetActivePage() == &m_contents) SetActivePage(&m_position);
  m_contents.Retarget(keepRow);
  m_position.Retarget(keepRow);
  m_labels.Retarget(keepRow);
  m_paragraphs.Retarget(keepRow);
  m_format.Retarget(keepRow);
  m_web.Retarget(keepRow);
}

void CDesBoxPropertiesSheet::RefreshAll() {
  for (CDesPropertyPage* page : std::initializer_list<CDesPropertyPage*>{&m_contents, &m_position, &m_labels, &m_paragraphs, &m_format, &m_web})
    page->Refresh();
}

int CDesBoxPropertiesSheet::ApplyAll() {
  // Stops at the first page that fails. Pages before it have already applied their changes, and
  // those after it are not called.
  for (CDesPropertyPage* page : std::initializer_list<CDesPropertyPage*>{&m_contents, &m_position, &m_labels, &m_paragraphs, &m_format, &m_web})
    if (!page->ApplyChanges()) return 0;
  return 1;
}

// --- The dialog -----------------------------------------------------------------------------

CDesBoxPropertiesDlg::CDesBoxPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesPropertiesFrameDlg(pages.dialog ? pages.dialog : 2648), m_sheet(pages) {}

int CDesBoxPropertiesDlg::CheckItemPending() {
  // With another page active the answer is 1, the same value OnSelect takes as leave to go on.
  return m_sheet.GetActivePage() == &m_sheet.ContentsPage() ? m_sheet.ContentsPage().CheckItemPending() : 1;
}

int CDesBoxPropertiesDlg::GetSharedPage() const {
  const CPropertyPage* page = m_sheet.GetActivePage();
  // The cast is there only to reach the page accessors. The pages are compared by address and not
  // changed.
  auto& sheet = const_cast<CDesBoxPropertiesSheet&>(m_sheet);
  return page == &sheet.PositionPage() ? SHAREDPAGE_POSITION : page == &sheet.LabelsPage() ? SHAREDPAGE_LABELS : SHAREDPAGE_NONE;
}

void CDesBoxPropertiesDlg::ActivateSharedPage(int page) {
  // A code other than these two leaves the active page as it is.
  if (page == SHAREDPAGE_POSITION) m_sheet.SetActivePage(&m_sheet.PositionPage());
  if (page == SHAREDPAGE_LABELS) m_sheet.SetActivePage(&m_sheet.LabelsPage());
}

void CDesBoxPropertiesDlg::RetargetPages(bool keepRow) { m_sheet.Retarget(keepRow, m_surface ? m_surface->SelectionCount() : 0); }

// --- Installation ---------------------------------------------------------------------------

void desInstallPropertyDialogs() {
  // The designers offer Box Properties (33005) once this is installed.
  desInstallBoxPropertiesDialogs([](const PROPERTYPAGES& pages) -> std::unique_ptr<CDesignerDlg> {
    return desMakeBoxKindDialog(pages);
  });
}

void desRemovePropertyDialogs() { desInstallBoxPropertiesDialogs(nullptr); }
