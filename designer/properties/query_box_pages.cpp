// The query-box and sets-box dialog, the Fields page and the HTML page.
#include "designer/properties/query_box_pages.h"

#include <QListWidget>

#include <QLineEdit>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "designer/properties/box_validators.h"
#include "forms/box.h"
#include "forms/surface/design_lists.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/messages.h"

namespace {

// Edits query boxes and sets boxes through a property sheet; the Fields and HTML pages are added
// for query boxes only. The Fields page changes the box's items at once through the surface, after
// asking the dialog to settle pending changes, and then reloads the labels and font pages. The
// HTML page works the other way: Retarget loads the box's flags into members, the handlers change
// the members and mark the controls as changed, Refresh shows them, and ApplyChanges sends only
// what was marked. A filling flag keeps the handlers quiet while the page writes its own controls.
enum : int {
  IDC_FIELDS = 3501,
  IDC_CONTENTS = 3107,
  IDC_ADD = 3108,
  IDC_REPLACE = 3077,
  IDC_DELETE = 3123,
  IDC_UP = 3178,
  IDC_DOWN = 3179,
  IDC_TREAT = 1264,
  IDC_INDEX_BOX = 1263,
  IDC_PASSWORD_BOX = 3581,
  IDC_CHOICE = 1260,
  IDC_SHOW_TERMS = 3688,
  IDC_RESTRICT = 3687,
  IDC_COUNT = 3686,
  IDC_HINT = 3292,
  IDC_HINT_MORE = 3293,
};

enum : uint16_t {
  IDS_NOT_A_NUMBER = 16802,
  IDS_COUNT_RANGE = 18284,
  IDS_COUNT_HIGH = 16859,
  IDS_COUNT_UNRESTRICTED = 18283,
};

// Bits of a box's m_webFlags. WEB_BY_LINK is read only together with WEB_BROWSER: 0x3000 is the
// browser treatment by link.
enum : uint16_t {
  WEB_APPLET = 0x0040,
  WEB_DROP_LIST = 0x0080,
  WEB_RESTRICTED = 0x0100,
  WEB_SHOW_TERMS = 0x0200,
  WEB_PASSWORD = 0x0400,
  WEB_BROWSER = 0x1000,
  WEB_BY_LINK = 0x2000,
};

// Stays below 65536, so an accepted count fits in 16 bits.
constexpr uint32_t kMaxCount = 65000;
constexpr uint32_t kProposedCount = 1000;
// Five characters still allow 99999, so the limit on typing does not replace the range check.
constexpr int kCountChars = 5;
// Values of m_choice beyond the two browser treatments, 0 and 1. The applet has no row in the
// combo and is shown as no choice.
constexpr int kDropList = 2;
constexpr int kApplet = 3;

}  // namespace

// --- Fields page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesQueryBoxFieldsPage, CDesPropertyPage)
  ON_LBN_SELCHANGE(IDC_CONTENTS, &CDesQueryBoxFieldsPage::OnContentsSelect)
  ON_BN_CLICKED(IDC_ADD, &CDesQueryBoxFieldsPage::OnAdd)
  ON_LBN_DBLCLK(IDC_FIELDS, &CDesQueryBoxFieldsPage::OnAdd)
  ON_BN_CLICKED(IDC_REPLACE, &CDesQueryBoxFieldsPage::OnReplace)
  ON_BN_CLICKED(IDC_DELETE, &CDesQueryBoxFieldsPage::OnDelete)
  ON_BN_CLICKED(IDC_UP, &CDesQueryBoxFieldsPage::OnUp)
  ON_BN_CLICKED(IDC_DOWN, &CDesQueryBoxFieldsPage::OnDown)
END_MESSAGE_MAP()

bool CDesQueryBoxFieldsPage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  if (m_surface && m_surface->DbCtx()) desFillFieldList(*m_surface->DbCtx(), GetDlgItem(IDC_FIELDS), nullptr, FLDLIST_INDEXED);
  // AddField needs a selected field, so the first one is selected to make Add usable at once.
  if (auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS); list && list->count()) list->setCurrentRow(0);
  return true;
}

// Asks for the selection first because a Qt list keeps its current row after the selection is
// cleared; -1 means that no item is selected.
int CDesQueryBoxFieldsPage::CurrentRow() const {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_CONTENTS);
  return list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
}

void CDesQueryBoxFieldsPage::Refill() {
  if (!GetWidget() || !m_surface || !m_surface->DbCtx()) return;
  auto* list = GetDlgItemWidget<QListWidget>(IDC_CONTENTS);
  if (!list) return;
  // Rebuilding the list would otherwise report selection changes and overwrite m_row halfway
  // through.
  const QSignalBlocker block(list);
  desFillContentItemList(*m_surface->DbCtx(), this, GetDlgItem(IDC_CONTENTS), m_box ? &m_box->m_items : nullptr, true, false);
}

// Selects a row, or clears the selection when the row is out of range, with signals blocked;
// OnContentsSelect then runs exactly once, even if the row did not change.
void CDesQueryBoxFieldsPage::SelectRow(int row) {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_CONTENTS);
  if (!list) return;
  {
    const QSignalBlocker block(list);
    if (row >= 0 && row < list->count()) list->setCurrentRow(row);
    else list->clearSelection();
  }
  OnContentsSelect();
}

void CDesQueryBoxFieldsPage::Retarget(bool keepRow) {
  m_multi = SelectedCount() > 1;
  // Items belong to one box, so with several selected there is no box to edit and the handlers do
  // nothing.
  m_box = m_multi ? nullptr : FirstBox();
  // Taken before the list is refilled, because SelectRow overwrites m_row.
  const int row = keepRow && m_row >= 0 ? m_row : 0;
  m_modified = false;
  if (!GetWidget()) return;
  Refill();
  // Keeps the row within a list that may have become shorter: row 4 with three items left gives
  // row 2. An empty box gives -1, which clears the selection.
  if (m_box) SelectRow(std::min<int>(row, static_cast<int>(m_box->m_items.size()) - 1));
  Refresh();
}

void CDesQueryBoxFieldsPage::Refresh() {
  if (!GetWidget()) return;
  const int single = m_multi ? 0 : 1;
  // Sets the whole group by whether one box is being edited; Replace and Delete are then narrowed
  // below to the case of a selected item.
  fwEnableDlgItems(this, single, {3290, 3291, 3292, IDC_FIELDS, IDC_CONTENTS, IDC_DELETE, IDC_ADD, IDC_REPLACE});
  if (m_multi) {
    fwEnableDlgItems(this, 0, {IDC_UP, IDC_DOWN});
    return;
  }
  Enable(IDC_REPLACE, CurrentRow() >= 0);
  Enable(IDC_DELETE, CurrentRow() >= 0);
  fwUpdateMoveButtons(this, GetDlgItem(IDC_CONTENTS));
}

void CDesQueryBoxFieldsPage::OnContentsSelect() {
  // Remembered so that Retarget can return to the same row when asked to keep it.
  m_row = CurrentRow();
  fwUpdateMoveButtons(this, GetDlgItem(IDC_CONTENTS));
  Refresh();
}

void CDesQueryBoxFieldsPage::RetargetOthers() {
  if (auto* dlg = dynamic_cast<CDesQueryBoxPropertiesDlg*>(m_dialog)) dlg->RetargetLabelsAndFont();
}

// Adds the field selected in the field list to the box, or puts it in place of the selected item.
// Unlike most property changes this is written immediately and does not wait for Apply.
void CDesQueryBoxFieldsPage::AddField(bool replace) {
  auto* fields = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  if (!m_box || !fields || fields->selectedItems().isEmpty() || !UpdateData(true)) return;
  const int row = CurrentRow();
  if (replace && row < 0) return;
  // Pending changes are settled first: the item chain changes now.
  if (m_dialog) m_dialog->SendMessage(WM_DESPROP_APPLYFIRST);
  // The list packs two numbers into one: the field in the low 16 bits and the link field in the
  // high 16. 0x00020005 is field 5 through link field 2.
  const int data = fields->currentItem()->data(Qt::UserRole).toInt();
  FBOXITEM item;
  item.type = ITEM_FIELD;
  item.field = static_cast<uint16_t>(data & 0xFFFF);
  item.linkField = static_cast<uint16_t>(data >> 16);
  // The address is taken only after pending changes are settled, so it is not held across that
  // step.
  FBOXITEM* over = replace ? &m_box->m_items[static_cast<size_t>(row)] : nullptr;
  // Any result but 0 means the item was not accepted; the list and the other pages then stay as
  // they are.
  if (m_surface->SetContentItem(*m_box, over, item, replace, std::string()) != 0) return;
  m_box->m_flags &= static_cast<uint16_t>(~BOXF_LOCKED);
  Refill();
  SelectRow(replace ? row : row + 1 < static_cast<int>(m_box->m_items.size()) && row >= 0 ? row + 1
                                                                                          : static_cast<int>(m_box->m_items.size()) - 1);
  RetargetOthers();
  // Add again takes the next field.
  if (!replace && fields->currentRow() + 1 < fields->count()) fields->setCurrentRow(fields->currentRow() + 1);
}

// Removes the selected item and selects the one that takes its place, or the new last one:
// deleting row 2 of three selects row 1.
void CDesQueryBoxFieldsPage::OnDelete() {
  const int row = CurrentRow();
  if (!m_box || row < 0 || static_cast<size_t>(row) >= m_box->m_items.size()) return;
  if (m_dialog) m_dialog->SendMessage(WM_DESPROP_APPLYFIRST);
  m_surface->RemoveContentItem(*m_box, &m_box->m_items[static_cast<size_t>(row)]);
  Refill();
  if (m_box->m_items.empty()) {
    // With no items left SelectRow is not called, so the remembered row is reset here. The focus
    // goes to the field list because Delete is about to be disabled.
    m_row = -1;
    fwFocusDlgItem(this, IDC_FIELDS);
  } else {
    SelectRow(std::min<int>(row, static_cast<int>(m_box->m_items.size()) - 1));
  }
  Refresh();
}

// Moves the selected item by one place and lets the selection follow it. A result other than 0
// from the surface means nothing moved.
void CDesQueryBoxFieldsPage::Move(bool down) {
  const int row = CurrentRow();
  if (!m_box || row < 0) return;
  if (m_dialog) m_dialog->SendMessage(WM_DESPROP_APPLYFIRST);
  if (m_surface->MoveContentItem(*m_box, &m_box->m_items[static_cast<size_t>(row)], down) != 0) return;
  Refill();
  SelectRow(row + (down ? 1 : -1));
  const int pressed = down ? IDC_DOWN : IDC_UP;
  CWnd* button = GetDlgItem(pressed);
  // Keeps the focus on the pressed button for repeated moves. When the item reaches an end and
  // that button is disabled, the opposite one gets the focus.
  fwFocusDlgItem(this, button && button->IsWindowEnabled() ? pressed : down ? IDC_UP : IDC_DOWN);
}

void CDesQueryBoxFieldsPage::MakeLabel() {
  if (m_box && m_surface) m_surface->MakeQueryBoxLabel(m_box);
}

bool CDesQueryBoxFieldsPage::OnKillActive() {
  // The label is made before the other pages reload, so that they load the new one.
  MakeLabel();
  RetargetOthers();
  return CDesPropertyPage::OnKillActive();
}

// The items were written as they were edited, so only the label is left to make here, and the page
// cannot refuse.
int CDesQueryBoxFieldsPage::ApplyChanges() {
  MakeLabel();
  return 1;
}

// --- HTML page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesQueryBoxBrowsePage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_TREAT, &CDesQueryBoxBrowsePage::OnTreat)
  ON_BN_CLICKED(IDC_INDEX_BOX, &CDesQueryBoxBrowsePage::OnIndexBox)
  ON_BN_CLICKED(IDC_PASSWORD_BOX, &CDesQueryBoxBrowsePage::OnPasswordBox)
  ON_CBN_SELCHANGE(IDC_CHOICE, &CDesQueryBoxBrowsePage::OnChoice)
  ON_BN_CLICKED(IDC_SHOW_TERMS, &CDesQueryBoxBrowsePage::OnShowTerms)
  ON_BN_CLICKED(IDC_RESTRICT, &CDesQueryBoxBrowsePage::OnRestrict)
  ON_EN_CHANGE(IDC_COUNT, &CDesQueryBoxBrowsePage::OnCount)
END_MESSAGE_MAP()

bool CDesQueryBoxBrowsePage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  if (auto* edit = GetDlgItemWidget<QLineEdit>(IDC_COUNT)) edit->setMaxLength(kCountChars);
  // The hint ends with the pointer to Help, kept in a hidden static of its
  // own.
  if (CWnd* more = GetDlgItem(IDC_HINT_MORE)) {
    SetDlgItemText(IDC_HINT, GetDlgItemText(IDC_HINT) + more->GetWindowText());
    more->ShowWindow(SW_HIDE);
  }
  return true;
}

// Rebuilds the page from the selection. Each group is loaded only if the one above it is known and
// uniform: treatment, kind and choice, then show terms and restriction, then the count. Whatever
// is not reached keeps its reset value.
void CDesQueryBoxBrowsePage::Retarget(bool) {
  m_states.clear();
  m_treat = 0;
  m_kind = m_choice = -1;
  m_showTerms = m_restrict = 0;
  m_count = 0;
  m_countText.clear();
  CBox* box = FirstBox();
  if (box) {
    SetState(IDC_TREAT, m_surface->IsPropertyUniform(IDC_TREAT));
    m_treat = State(IDC_TREAT) ? 1 : 0;
    // Several boxes whose treatments agree but have none show no treatment.
    if (m_treat && !(box->m_webFlags & (WEB_APPLET | WEB_DROP_LIST | WEB_BROWSER | WEB_PASSWORD))) m_treat = 0;
  }
  if (m_treat && m_surface->IsPropertyUniform(IDC_INDEX_BOX)) {
    const uint16_t flags = box->m_webFlags;
    SetState(IDC_INDEX_BOX, DESSTATE_LOADED);
    SetState(IDC_CHOICE, DESSTATE_LOADED);
    // The order decides when several bits are set: applet, browser, drop list, password. With none
    // of them the kind stays -1.
    if (flags & WEB_APPLET) m_kind = 0, m_choice = kApplet;
    else if (flags & WEB_BROWSER) m_kind = 0, m_choice = (flags & WEB_BY_LINK) ? 1 : 0;
    else if (flags & WEB_DROP_LIST) m_kind = 0, m_choice = kDropList;
    else if (flags & WEB_PASSWORD) m_kind = 1;
    if (m_kind == 0 && m_choice != kDropList) {
      SetState(IDC_SHOW_TERMS, m_surface->IsPropertyUniform(IDC_SHOW_TERMS));
      // 2 is the mixed state, for boxes that differ in this setting.
      m_showTerms = State(IDC_SHOW_TERMS) ? ((flags & WEB_SHOW_TERMS) ? 1 : 0) : 2;
    }
    if (m_kind == 0 && m_choice != kApplet) {
      SetState(IDC_RESTRICT, m_surface->IsPropertyUniform(IDC_RESTRICT));
      m_restrict = State(IDC_RESTRICT) ? ((flags & WEB_RESTRICTED) ? 1 : 0) : 2;
      // A count is loaded only when the boxes are all restricted and agree on the number;
      // otherwise the field stays empty.
      if (m_restrict == 1 && m_surface->IsPropertyUniform(IDC_COUNT)) {
        SetState(IDC_COUNT, DESSTATE_LOADED);
        m_count = box->m_dropListCount;
      }
    }
  }
  m_modified = false;
  if (GetWidget()) Refresh();
}

void CDesQueryBoxBrowsePage::Refresh() {
  if (!GetWidget()) return;
  // Writing to the controls below can fire their handlers, which would mark settings as changed
  // although the user did nothing.
  Filling filling(*this);
  // Starts with the dependent controls disabled and the count empty, so the branches below only
  // have to enable what applies.
  fwEnableDlgItems(this, 0, {IDC_INDEX_BOX, IDC_CHOICE, IDC_SHOW_TERMS, IDC_RESTRICT, IDC_COUNT, IDC_PASSWORD_BOX});
  SetDlgItemText(IDC_COUNT, QString());
  ShowCheck(IDC_TREAT, m_treat);
  CheckDlgButton(IDC_INDEX_BOX, m_kind == 0 ? 1 : 0);
  CheckDlgButton(IDC_PASSWORD_BOX, m_kind == 1 ? 1 : 0);
  int row = -1;
  if (m_treat) {
    Enable(IDC_INDEX_BOX, true);
    // The password treatment is offered for a single box only.
    Enable(IDC_PASSWORD_BOX, SelectedCount() == 1);
    if (m_kind == 0) {
      Enable(IDC_CHOICE, true);
      if (m_choice < 1) m_choice = 0;
      // The applet has no row of its own, so the combo shows none while m_choice keeps the value.
      row = m_choice == kApplet ? -1 : m_choice;
      Enable(IDC_SHOW_TERMS, m_choice != kDropList);
      if (m_choice == kDropList) {
        Enable(IDC_RESTRICT, true);
        // True for the mixed state as well, so a count can be typed while the boxes differ in
        // their restriction.
        if (m_restrict) {
          Enable(IDC_COUNT, true);
          if (State(IDC_COUNT)) SetDlgItemText(IDC_COUNT, QString::number(m_count));
        }
      }
    } else if (m_kind == 1) {
      m_choice = -1;
    }
  }
  ShowComboRow(IDC_CHOICE, row);
  ShowCheck(IDC_SHOW_TERMS, m_showTerms);
  ShowCheck(IDC_RESTRICT, m_restrict);
}

void CDesQueryBoxBrowsePage::DoDataExchange(CDataExchange* pDX) {
  // Only reads: Refresh is what fills the count field. While changes are being discarded the text
  // is not checked either.
  if (!pDX->m_bSaveAndValidate || Discarding()) return;
  const QString text = GetDlgItemText(IDC_COUNT).trimmed();
  if (text.isEmpty()) {
    // An emptied field withdraws the pending count, so ApplyChanges has nothing to send for it.
    if (State(IDC_COUNT) == DESSTATE_CHANGED) SetState(IDC_COUNT, DESSTATE_UNKNOWN);
    return;
  }
  if (State(IDC_COUNT) != DESSTATE_CHANGED) return;
  bool ok = false;
  // Unsigned parsing refuses a minus sign, so -5 is reported as not being a number, not as out of
  // range.
  const qulonglong value = text.toULongLong(&ok);
  if (!ok) {
    desInform(IDS_NOT_A_NUMBER);
    pDX->PrepareCtrl(IDC_COUNT);
    pDX->Fail();
    return;
  }
  // The range matters only where the count takes effect, that is for a restricted index box that
  // is not an applet.
  if (m_kind == 0 && m_restrict == 1 && m_choice != kApplet && (value == 0 || value > kMaxCount)) {
    if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_COUNT_RANGE, static_cast<int64_t>(kMaxCount));
    if (value == 0) {
      // Entries such as 00 are shown as a plain 0. The guard keeps this write from counting as an
      // edit by the user.
      Filling filling(*this);
      SetDlgItemText(IDC_COUNT, QStringLiteral("0"));
    }
    pDX->PrepareCtrl(IDC_COUNT);
    pDX->Fail();
    return;
  }
  // The mask leaves an accepted count unchanged, as 65000 is below 65536.
  m_count = static_cast<uint32_t>(value & 0xFFFF);
}

// Switching the treatment off forgets everything below it and clears those marks, so that only the
// treatment itself is left for ApplyChanges to act on. Switching it on proposes an index box with
// the first choice and marks both to be written.
void CDesQueryBoxBrowsePage::OnTreat() {
  if (m_filling) return;
  Changed(IDC_TREAT);
  if (m_treat) {
    m_treat = 0;
    m_kind = m_choice = -1;
    for (int id : {IDC_INDEX_BOX, IDC_CHOICE, IDC_SHOW_TERMS, IDC_RESTRICT, IDC_COUNT}) SetState(id, DESSTATE_UNKNOWN);
    m_showTerms = m_restrict = 0;
  } else {
    m_treat = 1;
    if (m_kind < 0) {
      m_kind = 0;
      m_choice = 0;
      Changed(IDC_INDEX_BOX);
      Changed(IDC_CHOICE);
    }
  }
  Refresh();
}

void CDesQueryBoxBrowsePage::OnIndexBox() {
  if (m_filling || m_kind == 0) return;
  // Coming from the password treatment, the dependent settings start again as off. Those that fit
  // the choice are marked as changed, so that Apply writes the off values too.
  m_showTerms = m_restrict = 0;
  SetState(IDC_SHOW_TERMS, DESSTATE_UNKNOWN);
  SetState(IDC_RESTRICT, DESSTATE_UNKNOWN);
  SetState(IDC_COUNT, DESSTATE_UNKNOWN);
  m_kind = 0;
  if (m_choice < 0) m_choice = 0;
  if (m_choice != kDropList) Changed(IDC_SHOW_TERMS);
  if (m_choice != kApplet) {
    Changed(IDC_RESTRICT);
    Changed(IDC_COUNT);
  }
  Changed(IDC_INDEX_BOX);
  Changed(IDC_CHOICE);
  Refresh();
}

void CDesQueryBoxBrowsePage::OnPasswordBox() {
  if (m_filling || m_kind == 1) return;
  m_kind = 1;
  m_choice = -1;
  Changed(IDC_INDEX_BOX);
  Changed(IDC_CHOICE);
  // A password box has none of these settings, so any pending change to them is dropped.
  for (int id : {IDC_SHOW_TERMS, IDC_RESTRICT, IDC_COUNT}) SetState(id, DESSTATE_UNKNOWN);
  m_showTerms = m_restrict = 0;
  Refresh();
}

void CDesQueryBoxBrowsePage::OnChoice() {
  if (m_filling) return;
  m_choice = ComboRow(IDC_CHOICE);
  // The treatment and kind are marked along with the choice, since picking a row settles them too.
  for (int id : {IDC_TREAT, IDC_INDEX_BOX, IDC_CHOICE, IDC_COUNT}) Changed(id);
  if (m_choice == kDropList) SetState(IDC_SHOW_TERMS, DESSTATE_UNKNOWN);
  Refresh();
}

void CDesQueryBoxBrowsePage::OnShowTerms() {
  if (m_filling) return;
  m_showTerms = Toggle(IDC_SHOW_TERMS, m_showTerms);
  Changed(IDC_SHOW_TERMS);
}

void CDesQueryBoxBrowsePage::OnRestrict() {
  if (m_filling) return;
  m_restrict = Toggle(IDC_RESTRICT, m_restrict);
  if (m_restrict == 1) {
    // A restriction proposes a count.
    m_count = kProposedCount;
    // Marked before Refresh runs, because Refresh writes the count only when its state is set; the
    // field then shows 1000.
    Changed(IDC_COUNT);
  } else {
    SetState(IDC_COUNT, DESSTATE_UNKNOWN);
  }
  Changed(IDC_RESTRICT);
  Refresh();
}

void CDesQueryBoxBrowsePage::OnCount() {
  if (m_filling) return;
  // The text is not read here, so half-typed numbers raise no message; DoDataExchange checks it on
  // the next save.
  Changed(IDC_COUNT);
}

// Returns 1 when the page is done or had nothing to do, and 0 when the input is refused. In that
// case m_modified stays set and the changes are still pending.
int CDesQueryBoxBrowsePage::ApplyChanges() {
  if (!m_modified) return 1;
  if (GetWidget() && !UpdateData(true)) return 0;
  // Tests and clears a mark in one step, so a setting is sent once and not again on the next
  // Apply. Calling it has an effect even when the result is not used.
  auto sent = [this](int id) {
    if (State(id) != DESSTATE_CHANGED) return false;
    SetState(id, DESSTATE_LOADED);
    return true;
  };
  if (sent(IDC_TREAT) && !m_treat) {
    // Without treatment the dependent properties are all written as 0, and nothing else on the
    // page applies.
    for (int id : {IDC_CHOICE, IDC_SHOW_TERMS, IDC_RESTRICT, IDC_COUNT}) m_surface->SetProperty(id, {0});
    m_modified = false;
    return 1;
  }
  if (m_kind == 1) {
    if (sent(IDC_INDEX_BOX) || sent(IDC_CHOICE)) m_surface->SetProperty(IDC_PASSWORD_BOX, {WEB_PASSWORD});
  } else if (m_kind == 0) {
    // A count out of range is refused before anything is written.
    const bool counted = m_choice != kApplet && m_restrict == 1;
    if (State(IDC_COUNT) == DESSTATE_CHANGED && counted && (m_count == 0 || m_count > kMaxCount)) {
      if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_COUNT_RANGE, static_cast<int64_t>(kMaxCount));
      return 0;
    }
    if (sent(IDC_CHOICE)) {
      if (m_choice == kApplet) m_surface->SetProperty(IDC_CHOICE, {WEB_APPLET});
      else if (m_choice == 0) m_surface->SetProperty(IDC_CHOICE, {WEB_BROWSER, 1});
      else if (m_choice == 1) m_surface->SetProperty(IDC_CHOICE, {WEB_BROWSER, 0});
      else if (m_choice == kDropList) m_surface->SetProperty(IDC_CHOICE, {WEB_DROP_LIST});
    }
    // A setting that the choice does not support is sent as off, whatever its member still holds.
    // The mixed state 2 is sent as off too.
    if (sent(IDC_SHOW_TERMS)) m_surface->SetProperty(IDC_SHOW_TERMS, {m_choice != kDropList && m_showTerms == 1 ? 1 : 0});
    if (sent(IDC_RESTRICT)) m_surface->SetProperty(IDC_RESTRICT, {m_choice != kApplet && m_restrict == 1 ? 1 : 0});
    if (sent(IDC_COUNT)) m_surface->SetProperty(IDC_COUNT, {counted ? static_cast<int32_t>(m_count) : 0});
    // Only a notice, given after the values are written: 1000 passes silently, 1001 brings the
    // message.
    if (m_choice == kDropList && m_restrict == 1 && m_count > kProposedCount && g_engineCtx)
      fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_COUNT_HIGH, static_cast<int32_t>(kProposedCount));
    if (m_choice == kDropList && m_restrict == 0 && g_engineCtx)
      fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_COUNT_UNRESTRICTED, static_cast<int32_t>(kProposedCount));
  }
  // An index box sends its choice and not its kind, so this mark is cleared here and not by sent.
  SetState(IDC_INDEX_BOX, DESSTATE_LOADED);
  m_modified = false;
  return 1;
}

// --- The dialog -----------------------------------------------------------------------------

CDesQueryBoxPropertiesDlg::CDesQueryBoxPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesKindPropertiesDlg(pages.dialog ? pages.dialog : 2654, false),
      m_boxKind(pages.dialogKind ? pages.dialogKind : pages.kind) {
  // Stays null for any other kind of box; PrepareApply relies on that.
  if (m_boxKind == SELKIND_QUERY) m_fields = &m_sheet.Add<CDesQueryBoxFieldsPage>(SHAREDPAGE_NONE, true);
  m_sheet.Add<CDesBoxLayoutPage>(SHAREDPAGE_POSITION, false, pages.position, pages.kind);
  m_labels = &m_sheet.Add<CDesBoxFramingPage>(SHAREDPAGE_LABELS, false, pages.labels, pages.kind);
  m_font = &m_sheet.Add<CDesBoxTextAttrPage>(SHAREDPAGE_FONT, false, pages.font, pages.kind);
  if (m_boxKind == SELKIND_QUERY) m_browse = &m_sheet.Add<CDesQueryBoxBrowsePage>(SHAREDPAGE_NONE, false);
}

// Reloads both pages from the box, dropping edits made there that are not yet applied. The refresh
// is posted, so it runs after the current handler has finished, and only once the dialog has a
// window.
void CDesQueryBoxPropertiesDlg::RetargetLabelsAndFont() {
  m_labels->Retarget(false);
  m_font->Retarget(false);
  if (GetWidget()) PostMessage(WM_DESPROP_REFRESH);
}

void CDesQueryBoxPropertiesDlg::PrepareApply() {
  if (!m_fields) return;
  // The label is brought up to date before the pages are applied, since it depends on the box's
  // items.
  m_fields->MakeLabel();
  // Reloading would lose what the user changed there and not yet applied.
  if (!m_labels->IsModified() && !m_font->IsModified()) RetargetLabelsAndFont();
}
