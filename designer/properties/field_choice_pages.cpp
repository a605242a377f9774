// The link-field, rich-text and picture box dialogs and their pages.
#include "designer/properties/field_choice_pages.h"

#include <QComboBox>
#include <QListWidget>

#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/file_dialogs.h"
#include "app/window_kind_ids.h"
#include "designer/properties/box_validators.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/links.h"
#include "forms/box.h"
#include "forms/boxes/picture_box.h"
#include "forms/surface/design_lists.h"
#include "forms/surface/design_util_view_helper.h"
#include "forms/surface/search_menu_design_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"

namespace {

// Lets the user bind a box to what it shows: a link field and its display field, a rich text
// field, or a picture from a file or an image field. The field pages fill a list, find the row of
// the box's current content item by packed item data, and write a newly chosen row to the box at
// once through the surface. m_busy marks such a write, so the select handlers do nothing while it
// runs. The picture page instead collects edits in members with a state per control, and
// ApplyChanges later writes the changed ones to the box.
enum : int {
  IDC_FIELDS = 3501,
  IDC_FIELD_LINE = 1145,
  IDC_SELECT_FIELD = 1110,
  IDC_DISPLAY = 1324,
  IDC_DISPLAY_LINE = 1174,
  IDC_SELECT_DISPLAY = 1123,
  IDC_FROM_FILE = 1147,
  IDC_FROM_FIELD = 1148,
  IDC_FILE = 1143,
  IDC_BROWSE = 1144,
  IDC_IMAGE_FIELD = 1149,
  IDC_THUMBNAIL = 1150,
  IDC_FILE_LABEL = 3290,
  IDC_FIELD_LABEL = 3291,
};

// The IDS values are message numbers handed to desInform, while FAMILY_PICTURE_FILE goes to the
// file dialog as its file family.
enum : uint16_t {
  IDS_NOT_BESIDE_MENU_FILE = 16841,
  IDS_NO_RICH_TEXT_FIELD = 16869,
  IDS_NO_LINK_FIELD = 18287,
  IDS_NO_DISPLAY_FIELD = 18288,
  FAMILY_PICTURE_FILE = 12326,
};

constexpr uint16_t kThumbnail = 0x2000;
constexpr uint8_t kSourceField = 1;
constexpr uint8_t kSourceFile = 3;

// Packs the field number into the low 16 bits and the link field into the high 16, so field 5
// through link 2 gives 131077. List rows must carry the same packing, because ShowSelection
// compares the two numbers.
int ItemData(const FBOXITEM& item) { return item.field | (item.linkField << 16); }

}  // namespace

// --- Pages choosing fields --------------------------------------------------------------

bool CDesFieldChoicePage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  // The caption is taken from the template's own text, so this has to happen before ShowSelection
  // first overwrites the line.
  m_selectedCaption = GetDlgItemText(IDC_FIELD_LINE);
  if (m_surface && m_surface->DbCtx()) desFillFieldList(*m_surface->DbCtx(), GetDlgItem(IDC_FIELDS), nullptr, FieldFilter());
  if (auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS); list && list->count()) {
    // Signals are held back so that putting the first row current does not pass for a choice by
    // the user.
    const QSignalBlocker block(list);
    list->setCurrentRow(0);
  }
  return true;
}

void CDesFieldChoicePage::Retarget(bool) {
  // Place 0 is only asked for; SetContentItem turns it into DESITEM_NONE when the item there is
  // not a field item.
  m_box = FirstBox();
  SetContentItem(m_box && !m_box->m_items.empty() ? 0 : DESITEM_NONE);
}

const FBOXITEM* CDesFieldChoicePage::FieldItem() const {
  // The place is checked again on each call, because the box's items can change after m_field was
  // set. The result points into the box's own item list.
  return m_box && m_field >= 0 && static_cast<size_t>(m_field) < m_box->m_items.size() ? &m_box->m_items[static_cast<size_t>(m_field)]
                                                                                         : nullptr;
}

int CDesFieldChoicePage::SetContentItem(int item) {
  // An item outside the list or of another type than ITEM_FIELD is dropped, so a non-negative
  // m_field named a field item when it was set here.
  m_field = m_box && item >= 0 && static_cast<size_t>(item) < m_box->m_items.size() &&
                    m_box->m_items[static_cast<size_t>(item)].type == ITEM_FIELD
                ? item
                : DESITEM_NONE;
  // The page can be retargeted before its window exists; then only the place is remembered.
  if (GetWidget()) Refresh();
  return 1;
}

int CDesFieldChoicePage::SelectedData(int listId) const {
  auto* list = GetDlgItemWidget<QListWidget>(listId);
  // A list can have a current row that is not selected, so both are tested. -1 stays apart from
  // packed data, which callers test with data < 0.
  if (!list || !list->currentItem() || list->selectedItems().isEmpty()) return -1;
  return list->currentItem()->data(Qt::UserRole).toInt();
}

// Finds the item's row by its packed data, not its text. The select method is called only to make
// the sole choice for a box that has no item yet.
void CDesFieldChoicePage::ShowSelection(int listId, int lineId, const FBOXITEM* item, void (CDesFieldChoicePage::*select)()) {
  auto* list = GetDlgItemWidget<QListWidget>(listId);
  if (!list) return;
  SetDlgItemText(lineId, QString());
  int row = -1;
  if (item)
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toInt() == ItemData(*item)) row = i;
  {
    const QSignalBlocker block(list);
    // When the item has no row, the first row is highlighted but the line stays empty, so the
    // highlight alone does not mean the box has that field.
    list->setCurrentRow(row >= 0 ? row : list->count() ? 0 : -1);
  }
  // Both texts go into one arg call, which replaces them in a single pass, so a percent sign in
  // the caption or a field name is not taken for a place marker. In the other branch m_busy keeps
  // a redraw during a write from starting a second write.
  if (item && row >= 0) {
    SetDlgItemText(lineId, QStringLiteral("%1 %2").arg(m_selectedCaption, list->item(row)->text()));
  } else if (!item && list->count() == 1 && !m_busy && m_box) {
    // The only choice there is is made at once.
    (this->*select)();
  }
}

bool CDesFieldChoicePage::SetFieldItem() {
  const int data = SelectedData(IDC_FIELDS);
  // Nothing is built until a row is selected, a box is there and the page's own exchange has
  // succeeded.
  if (data < 0 || !m_box || !UpdateData(true)) return false;
  FBOXITEM item;
  item.type = ITEM_FIELD;
  // Undoes the packing of ItemData: 131077 gives field 5 and link field 2.
  item.field = static_cast<uint16_t>(data & 0xFFFF);
  item.linkField = static_cast<uint16_t>(data >> 16);
  // Raised around the surface call, so that a redraw it causes on this page neither picks a sole
  // row nor runs a select handler again.
  m_busy = true;
  // With a current item the new one replaces it; a null pointer asks for an added item instead.
  FBOXITEM* over = m_field >= 0 ? &m_box->m_items[static_cast<size_t>(m_field)] : nullptr;
  const int result = m_surface->SetContentItem(*m_box, over, item, over != nullptr, std::string());
  m_busy = false;
  // Zero is the surface's success value, so a refusal leaves m_field as it was.
  if (result != 0) return false;
  // After a first field item was written, FieldItem looks for it at place 0.
  if (m_field < 0) m_field = 0;
  return true;
}

// --- Link Field page ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesLinkFieldBoxFieldPage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_SELECT_FIELD, &CDesLinkFieldBoxFieldPage::OnSelectLinkButton)
  ON_LBN_DBLCLK(IDC_FIELDS, &CDesLinkFieldBoxFieldPage::OnSelectLinkButton)
  ON_BN_CLICKED(IDC_SELECT_DISPLAY, &CDesLinkFieldBoxFieldPage::OnSelectDisplay)
  ON_LBN_DBLCLK(IDC_DISPLAY, &CDesLinkFieldBoxFieldPage::OnSelectDisplay)
END_MESSAGE_MAP()

int CDesLinkFieldBoxFieldPage::FieldFilter() const { return FLDLIST_LINKS | FLDLIST_OWN; }

// Without a surface the page falls back to the second topic.
int CDesLinkFieldBoxFieldPage::HelpTopic() const {
  return m_surface && m_surface->WindowKind() == KIND_QUERY_DESIGNER ? 2776 : 2773;
}

// The display item is found by its place directly after the link item, so it cannot exist without
// one.
const FBOXITEM* CDesLinkFieldBoxFieldPage::DisplayItem() const {
  if (!FieldItem()) return nullptr;
  const size_t next = static_cast<size_t>(m_field) + 1;
  return next < m_box->m_items.size() ? &m_box->m_items[next] : nullptr;
}

// The link field is tested first, because DisplayItem is also null when there is no link and would
// give the wrong message.
uint16_t CDesLinkFieldBoxFieldPage::MissingMessage() const {
  return !FieldItem() ? IDS_NO_LINK_FIELD : !DisplayItem() ? IDS_NO_DISPLAY_FIELD : 0;
}

void CDesLinkFieldBoxFieldPage::Refresh() {
  if (!GetWidget()) return;
  // The order matters: showing the link list may choose a sole link field, and the display list
  // can be filled only once the link is known.
  ShowSelection(IDC_FIELDS, IDC_FIELD_LINE, FieldItem(), &CDesFieldChoicePage::OnSelectField);
  FillDisplayFields();
  // ShowSelection takes a member pointer of the base class, hence the cast. It is valid because
  // the call is made on this same object, which is of the derived class.
  ShowSelection(IDC_DISPLAY, IDC_DISPLAY_LINE, DisplayItem(),
                static_cast<void (CDesFieldChoicePage::*)()>(&CDesLinkFieldBoxFieldPage::OnSelectDisplay));
}

// Rebuilds the display list from the textbase that the current link field leads to. It ends with
// no row current; ShowSelection sets the row afterwards.
void CDesLinkFieldBoxFieldPage::FillDisplayFields() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_DISPLAY);
  if (!list) return;
  const QSignalBlocker block(list);
  list->clear();
  SetDlgItemText(IDC_DISPLAY_LINE, QString());
  const FBOXITEM* link = FieldItem();
  CDBCtx* db = m_surface ? m_surface->DbCtx() : nullptr;
  // The old rows are already gone here, so without a link field the list is left empty and offers
  // nothing from a former link.
  if (!link || !db) return;
  // A linked textbase that cannot be opened leaves the list empty.
  const CDBHeader* linked = lnkGetLinkedTB(*db, link->field);
  if (!linked) {
    // The failed open is not reported here, so its error is cleared and does not linger in the
    // database context.
    db->ErrorDesc().Clear();
    return;
  }
  // Field numbers start at 1 and run up to and including FieldCount.
  for (uint16_t f = 1; f <= linked->FieldCount(); ++f) {
    const FLDDEF* field = linked->Field(f);
    // Left out are deleted and unnamed fields, link and rich text fields, and fields without a
    // term index.
    if (!field || field->Gone() || field->name.empty() || field->type == FT_LINK || field->type == FT_RICH_TEXT ||
        !(field->indexFlags & IF_TERM))
      continue;
    std::string name;
    // A field whose name cannot be made is skipped. The rows that remain carry the field in the
    // low half and the link field in the high half, as ItemData packs them.
    if (!lnkGetLinkFieldName(*db, f, link->field, name)) continue;
    (new QListWidgetItem(QString::fromStdString(name), list))->setData(Qt::UserRole, f | (link->field << 16));
  }
  list->setCurrentRow(-1);
}

void CDesLinkFieldBoxFieldPage::OnSelectField() {
  // When nothing was written, the old display item is kept, because it still belongs to the
  // unchanged link field.
  if (m_busy || !SetFieldItem()) return;
  // The display field is chosen anew for every link field.
  if (const FBOXITEM* display = DisplayItem()) m_surface->RemoveContentItem(*m_box, display);
  // Refills the display list for the new link, and if that list has a single row, it is chosen
  // right away.
  Refresh();
}

void CDesLinkFieldBoxFieldPage::OnSelectDisplay() {
  const int data = SelectedData(IDC_DISPLAY);
  // A display field needs its link item in front of it, so nothing is written before a link field
  // is chosen.
  if (m_busy || data < 0 || !FieldItem() || !UpdateData(true)) return;
  FBOXITEM item;
  item.type = ITEM_LINK_DISPLAY;
  item.field = static_cast<uint16_t>(data & 0xFFFF);
  item.linkField = static_cast<uint16_t>(data >> 16);
  // DisplayItem returns a const pointer, but the item belongs to m_box, which this page may
  // change. Null means that the display item is added.
  FBOXITEM* over = const_cast<FBOXITEM*>(DisplayItem());
  m_busy = true;
  m_surface->SetContentItem(*m_box, over, item, over != nullptr, std::string());
  m_busy = false;
  // The list is refilled before the selection is shown, so the row is looked up among the current
  // link's fields.
  FillDisplayFields();
  ShowSelection(IDC_DISPLAY, IDC_DISPLAY_LINE, DisplayItem(),
                static_cast<void (CDesFieldChoicePage::*)()>(&CDesLinkFieldBoxFieldPage::OnSelectDisplay));
}

CDesLinkFieldBoxPropertiesDlg::CDesLinkFieldBoxPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesKindPropertiesDlg(pages.dialog ? pages.dialog : 2638, true) {
  // A dialog number of 0 in pages falls back to 2638. The address of the field page is kept for
  // the checks at closing.
  m_field = &m_sheet.Add<CDesLinkFieldBoxFieldPage>(SHAREDPAGE_NONE, true);
  m_sheet.Add<CDesBoxLayoutPage>(SHAREDPAGE_POSITION, false, pages.position, pages.kind);
  m_sheet.Add<CDesBoxFramingPage>(SHAREDPAGE_LABELS, false, pages.labels, pages.kind);
  m_sheet.Add<CDesBoxTextAttrPage>(SHAREDPAGE_FONT, false, pages.font, pages.kind);
}

int CDesLinkFieldBoxPropertiesDlg::CheckItemPending() {
  // The field page's own check also gives 1, so nothing is held up here: its choices are already
  // in the box.
  return m_sheet.GetActivePage() == m_field ? m_field->CheckPending() : 1;
}

void CDesLinkFieldBoxPropertiesDlg::BeforeClose() {
  // This only informs the user; it returns nothing that could keep the dialog open.
  if (const uint16_t message = m_field->MissingMessage()) desInform(message);
}

// --- Rich Text Field page ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesRichTextBoxFieldPage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_SELECT_FIELD, &CDesRichTextBoxFieldPage::OnSelectButton)
  ON_LBN_DBLCLK(IDC_FIELDS, &CDesRichTextBoxFieldPage::OnSelectButton)
END_MESSAGE_MAP()

int CDesRichTextBoxFieldPage::FieldFilter() const { return FLDLIST_RICH_TEXT; }

int CDesRichTextBoxFieldPage::HelpTopic() const { return desHelpByDesigner(m_surface, 2776, 2773, 2773); }

void CDesRichTextBoxFieldPage::Refresh() {
  if (!GetWidget()) return;
  ShowSelection(IDC_FIELDS, IDC_FIELD_LINE, FieldItem(), &CDesFieldChoicePage::OnSelectField);
}

void CDesRichTextBoxFieldPage::OnSelectField() {
  // A failed write returns before the box's view flag is touched.
  if (m_busy || !SetFieldItem()) return;
  // The box shows its field as rich text.
  m_box->m_viewFlags |= BOXV_FORCED_VALUE;
  Refresh();
}

CDesRichTextBoxPropertiesDlg::CDesRichTextBoxPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesKindPropertiesDlg(pages.dialog ? pages.dialog : 2630, true) {
  m_field = &m_sheet.Add<CDesRichTextBoxFieldPage>(SHAREDPAGE_NONE, true);
  m_sheet.Add<CDesBoxLayoutPage>(SHAREDPAGE_POSITION, false, pages.position, pages.kind);
  m_sheet.Add<CDesBoxFramingPage>(SHAREDPAGE_LABELS, false, pages.labels, pages.kind);
}

int CDesRichTextBoxPropertiesDlg::CheckItemPending() {
  return m_sheet.GetActivePage() == m_field ? m_field->CheckPending() : 1;
}

void CDesRichTextBoxPropertiesDlg::BeforeClose() {
  // Here the message comes only while the field page is in front, whereas the link field dialog
  // tells it from whichever page is active.
  if (m_sheet.GetActivePage() == m_field && !m_field->FieldItem()) desInform(IDS_NO_RICH_TEXT_FIELD);
}

// --- Picture page ----------------------------------------------------------------------------

std::string desPictureFileText(const std::string& folder, const std::string& name, const std::string& textbaseFolder,
                               const std::string* menuFolder, bool& warn) {
  // Tests the textbase folder first, so a picture there needs no warning even for a menu. With
  // neither folder matching nor a menu, "C:\Pics\" and "a.bmp" give "C:\Pics\a.bmp".
  warn = false;
  if (!textbaseFolder.empty() && tFilePathsEqual(folder, textbaseFolder)) return name;
  if (menuFolder) {
    // The bare name is kept even when the folders differ; the caller has to tell the user.
    warn = !tFilePathsEqual(folder, *menuFolder);
    return name;
  }
  // The two are simply joined, so the folder must end with its separator.
  return folder + name;
}

BEGIN_MESSAGE_MAP(CDesPictureBoxImagePage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_FROM_FILE, &CDesPictureBoxImagePage::OnFileRadio)
  ON_BN_CLICKED(IDC_FROM_FIELD, &CDesPictureBoxImagePage::OnFieldRadio)
  ON_CBN_SELCHANGE(IDC_IMAGE_FIELD, &CDesPictureBoxImagePage::OnFieldChange)
  ON_BN_CLICKED(IDC_THUMBNAIL, &CDesPictureBoxImagePage::OnThumbnail)
  ON_EN_CHANGE(IDC_FILE, &CDesPictureBoxImagePage::OnFileText)
  ON_BN_CLICKED(IDC_BROWSE, &CDesPictureBoxImagePage::OnBrowse)
END_MESSAGE_MAP()

int CDesPictureBoxImagePage::HelpTopic() const { return desHelpByDesigner(m_surface, 2822, 2821, 2818); }

bool CDesPictureBoxImagePage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  // Whether there are image fields is settled once, from the filled combo box. Retarget, Refresh
  // and ApplyChanges rely on it to decide if a field can be the source.
  if (Has(IDC_IMAGE_FIELD) && m_surface && m_surface->DbCtx()) {
    desFillFieldList(*m_surface->DbCtx(), nullptr, GetDlgItem(IDC_IMAGE_FIELD), FLDLIST_IMAGES);
    if (QComboBox* combo = fwComboOf(this, IDC_IMAGE_FIELD)) m_hasImageFields = combo->count() > 0;
  }
  return true;
}

// Loads the first box into the members and then shows them. With several boxes selected the source
// is -1 and nothing is loaded.
void CDesPictureBoxImagePage::Retarget(bool) {
  m_multi = SelectedCount() > 1;
  m_file.clear();
  m_thumbnail = 0;
  m_states.clear();
  int row = -1;
  if (m_multi) {
    m_source = -1;
  } else if (auto* box = dynamic_cast<CPictureBox*>(FirstBox())) {
    m_source = 0;
    // DESSTATE_LOADED is the starting point; ApplyChanges writes only the values whose state has
    // since become changed, apart from the thumbnail flag.
    SetState(IDC_FROM_FILE, DESSTATE_LOADED);
    SetState(IDC_FILE, DESSTATE_LOADED);
    SetState(IDC_IMAGE_FIELD, DESSTATE_LOADED);
    // A box with a field source is shown as a file box when no image field can be offered.
    if (m_hasImageFields && box->GetSourceKind() == kSourceField) {
      m_source = 1;
      m_thumbnail = box->TestPictureFlags2(kThumbnail) ? 1 : 0;
      uint16_t field = 0, link = 0;
      box->GetField(field, link);
      // The combo rows are looked up by field and link packed as in ItemData; findData gives -1
      // when the field is not listed.
      if (QComboBox* combo = fwComboOf(this, IDC_IMAGE_FIELD)) row = combo->findData(field | (link << 16));
    } else {
      m_file = QString::fromStdString(box->GetFileName());
    }
  }
  m_modified = false;
  if (GetWidget()) {
    // Keeps the handlers quiet through m_filling while code fills the controls, so loading a box
    // does not mark it as edited.
    Filling filling(*this);
    ShowComboRow(IDC_IMAGE_FIELD, row);
    UpdateData(false);
    Refresh();
  }
}

void CDesPictureBoxImagePage::Refresh() {
  if (!GetWidget()) return;
  Filling filling(*this);
  const bool single = !m_multi;
  if (m_multi) {
    fwEnableDlgItems(this, 0, {IDC_FROM_FILE, IDC_FROM_FIELD, IDC_IMAGE_FIELD, IDC_FIELD_LABEL, IDC_THUMBNAIL,
                               IDC_FILE_LABEL, IDC_FILE, IDC_BROWSE});
    return;
  }
  // A template without the field radio button offers files only, so the file controls do not
  // depend on m_source there.
  const bool withFields = Has(IDC_FROM_FIELD);
  const bool file = !withFields || m_source == 0;
  fwEnableDlgItems(this, single && file ? 1 : 0, {IDC_FILE_LABEL, IDC_FILE, IDC_BROWSE});
  if (withFields) {
    Enable(IDC_FROM_FILE, true);
    Enable(IDC_FROM_FIELD, m_hasImageFields);
    fwEnableDlgItems(this, m_source == 1 ? 1 : 0, {IDC_FIELD_LABEL, IDC_IMAGE_FIELD, IDC_THUMBNAIL});
  }
}

void CDesPictureBoxImagePage::DoDataExchange(CDataExchange* pDX) {
  // The radio buttons are left out while m_source is -1, so saving with several boxes selected
  // keeps that value.
  if (Has(IDC_FROM_FILE) && Has(IDC_FROM_FIELD) && m_source >= 0) DDX_Radio(pDX, IDC_FROM_FILE, m_source);
  DDX_Text(pDX, IDC_FILE, m_file);
  if (Has(IDC_THUMBNAIL)) DDX_Check(pDX, IDC_THUMBNAIL, m_thumbnail);
}

void CDesPictureBoxImagePage::OnFileRadio() {
  if (m_filling || m_source == 0) return;
  m_source = 0;
  Changed(IDC_FROM_FILE);
  Refresh();
  fwFocusDlgItem(this, IDC_FILE);
}

void CDesPictureBoxImagePage::OnFieldRadio() {
  if (m_filling || m_source == 1) return;
  m_source = 1;
  // Both radio buttons record a change of source under IDC_FROM_FILE, the one state ApplyChanges
  // looks at for it.
  Changed(IDC_FROM_FILE);
  ShowComboRow(IDC_IMAGE_FIELD, 0);  // the first Image field
  // Row 0 was set by code, so it is marked here; otherwise ApplyChanges would change the source
  // without writing the field.
  Changed(IDC_IMAGE_FIELD);
  Refresh();
  fwFocusDlgItem(this, IDC_IMAGE_FIELD);
}

void CDesPictureBoxImagePage::OnFieldChange() {
  if (m_filling) return;
  Changed(IDC_IMAGE_FIELD);
  Refresh();
}

void CDesPictureBoxImagePage::OnThumbnail() {
  if (m_filling) return;
  m_thumbnail = IsDlgButtonChecked(IDC_THUMBNAIL) ? 1 : 0;
  // The thumbnail has no state of its own and shares that of the image field, so ApplyChanges
  // writes the field again with it.
  Changed(IDC_IMAGE_FIELD);
  Refresh();
}

void CDesPictureBoxImagePage::OnFileText() {
  if (m_filling) return;
  // The text itself is not read here; ApplyChanges fetches it through UpdateData.
  Changed(IDC_FILE);
}

void CDesPictureBoxImagePage::OnBrowse() {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(this, FAMILY_PICTURE_FILE, OFN_HIDEREADONLY);
  if (!chosen) return;
  std::string folder, name;
  fwSplitFileDialogPath(*chosen, &folder, &name, true);
  // An empty folder makes desPictureFileText skip the comparison with the textbase.
  const std::string textbaseFolder = m_surface && m_surface->DbCtx() ? m_surface->DbCtx()->TextbaseFolder() : std::string();
  const auto* menu = dynamic_cast<const CSearchMenuDesignViewHelper*>(m_surface);
  // Null stands for a design that is not a menu or has no menu file directory; then a whole path
  // may be stored.
  const std::string* menuFolder = menu && !menu->GetMenuFileDirectory().empty() ? &menu->GetMenuFileDirectory() : nullptr;
  bool warn = false;
  m_file = QString::fromStdString(desPictureFileText(folder, name, textbaseFolder, menuFolder, warn));
  if (warn) desInform(IDS_NOT_BESIDE_MENU_FILE);
  {
    Filling filling(*this);
    // The guard keeps OnFileText from answering this text; the change is marked explicitly below.
    SetDlgItemText(IDC_FILE, m_file);
  }
  Changed(IDC_FILE);
  Refresh();
}

int CDesPictureBoxImagePage::ApplyChanges() {
  if (!m_modified) return 1;
  // 0 reports that the controls could not be read, and the pending edits stay marked.
  if (GetWidget() && !UpdateData(true)) return 0;
  auto* box = dynamic_cast<CPictureBox*>(FirstBox());
  if (!box || m_multi) {
    m_modified = false;
    return 1;
  }
  // The source kind is written before the file name or field that goes with it.
  if (m_hasImageFields && State(IDC_FROM_FILE) == DESSTATE_CHANGED) {
    box->SetSourceKind(m_source == 1 ? kSourceField : kSourceFile);
    SetState(IDC_FROM_FILE, DESSTATE_LOADED);
  }
  // The flag is cleared for either source and set again below only for a chosen field with the box
  // ticked, so changing to a file drops it.
  box->ClearPictureFlags2(kThumbnail);
  if (m_source == 0 && State(IDC_FILE) == DESSTATE_CHANGED) {
    box->SetFileName(m_file.toStdString());
    SetState(IDC_FILE, DESSTATE_LOADED);
  }
  if (m_source == 1) {
    QComboBox* combo = fwComboOf(this, IDC_IMAGE_FIELD);
    // Without a current row there is no field to write, and the state stays changed.
    if (combo && combo->currentIndex() >= 0) {
      const int data = combo->currentData().toInt();
      if (State(IDC_IMAGE_FIELD) == DESSTATE_CHANGED)
        box->SetField(static_cast<uint16_t>(data & 0xFFFF), static_cast<uint16_t>(data >> 16));
      if (m_thumbnail == 1) box->SetPictureFlags2(kThumbnail);
      SetState(IDC_IMAGE_FIELD, DESSTATE_LOADED);
    }
  }
  box->Repaint();
  // The height is fitted last, after the picture source is in place.
  box->FitHeightToText();
  m_modified = false;
  return 1;
}

CDesPictureBoxPropertiesDlg::CDesPictureBoxPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesKindPropertiesDlg(pages.dialog ? pages.dialog : 2693, false) {
  // As with the dialog number, a page template of 0 in pages.names falls back to 2704.
  m_picture = &m_sheet.Add<CDesPictureBoxImagePage>(SHAREDPAGE_NONE, false, pages.names ? pages.names : 2704);
  m_sheet.Add<CDesBoxLayoutPage>(SHAREDPAGE_POSITION, false, pages.position, pages.kind);
}
