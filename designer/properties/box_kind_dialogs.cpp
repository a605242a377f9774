// The sheet and dialog the box kinds share, the text-box, script-button,
// script-input and multiple-selection dialogs, and the factory.
#include "designer/properties/box_kind_dialogs.h"

#include <QLabel>
#include <span>

#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/gdi_utils.h"
#include "app/dialogs/large_text_editor_dlg.h"
#include "app/window_kind_ids.h"
#include "designer/properties/box_properties_dlg.h"
#include "designer/properties/box_validators.h"
#include "designer/properties/field_choice_pages.h"
#include "designer/properties/menu_box_pages.h"
#include "designer/properties/query_box_pages.h"
#include "forms/box.h"
#include "forms/form_fonts.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/font_dialog.h"
#include "platform/framework/log_font.h"
#include "platform/framework/message_box.h"
#include "platform/framework/messages.h"

namespace {

// Supplies the property dialogs for the kinds of boxes that can be selected. The factory picks a
// dialog by kind, and the dialog's constructor fills its CDesKindSheet with the pages that kind
// needs. Retarget loads the selection into a page's members, the handlers record the user's edits
// there, and ApplyChanges writes them to the boxes or the surface. What links these steps is a
// state kept for each control id: unknown, loaded or changed, where only changed values are
// written. Retarget drops edits that were not applied, so apply before moving to another
// selection.
enum : int {
  IDC_LABEL_1 = 3290,
  IDC_LABEL_2 = 3291,
  IDC_TEXT = 3203,
  IDC_ENLARGE = 1188,
  IDC_CHOICE = 1058,
  IDC_ALT_OPTION = 3875,
  IDC_ALT_LABEL = 3294,
  IDC_ALT_TEXT = 3980,
  IDC_NEW_WINDOW = 3877,
  IDC_CAPTION = 1127,
  IDC_SET_FONT = 1129,
  IDC_SAMPLE = 1107,
};

enum : uint16_t {
  IDS_TEXT_BOX_EDITOR = 21369,
  IDS_ALT_TEXT_EMPTY = 16857,
};

constexpr int kTextLimit = 4096;
constexpr int kCaptionLimit = 50;

// The item flags of the text-box HTML lists, by entry of the form
// designer's list; the query-screen list ends with "New record link", the
// menu-screen list after "HTML file reference".
constexpr uint16_t kFormTreatments[] = {0, 0x0001, 0x0200, 0x0040, 0x0002, 0x0080, 0x0400, 0x0800, 0x1000};
// The position in these tables is the row in the combo box, so their order must follow the lists
// in the templates. Row 5 means 0x0400 here but 0x0080 in the form designer's table.
constexpr uint16_t kQueryTreatments[] = {0, 0x0001, 0x0200, 0x0040, 0x0002, 0x0400};
constexpr uint16_t kMenuTreatments[] = {0, 0x0001, 0x0200, 0x0040, 0x0002};

// Templates other than the two tested get the form designer's table.
std::span<const uint16_t> Treatments(UINT templateId) {
  if (templateId == 2723) return kQueryTreatments;
  if (templateId == 2846) return kMenuTreatments;
  return kFormTreatments;
}

}  // namespace

// Without a surface the window kind is taken as 0.
int desHelpByDesigner(const CDesignUtilViewHelper* surface, int query, int menu, int other) {
  const uint32_t kind = surface ? surface->WindowKind() : 0;
  return kind == KIND_QUERY_DESIGNER ? query : kind == KIND_MENU_DESIGNER ? menu : other;
}

// --- The sheet ----------------------------------------------------------------------------

void CDesKindSheet::Attach(CDesignUtilViewHelper* surface, CWnd* dialog) {
  for (Entry& entry : m_entries) entry.page->Attach(surface, dialog, this);
}

// With keepRow set the active page stays, however many boxes are selected. The switch to Position
// comes before the pages load, and since that page is not marked single, the loop does not switch
// a second time.
void CDesKindSheet::Retarget(bool keepRow, size_t selected) {
  // A page of one box has nothing to show for several: Position takes over.
  if (selected > 1 && !keepRow)
    for (Entry& entry : m_entries)
      if (entry.single && GetActivePage() == entry.page.get()) ActivateShared(SHAREDPAGE_POSITION);
  // Hidden pages are retargeted as well, because ApplyAll goes through the whole list and must not
  // write to the boxes of an earlier selection.
  for (Entry& entry : m_entries) entry.page->Retarget(keepRow);
}

void CDesKindSheet::RefreshAll() {
  for (Entry& entry : m_entries) entry.page->Refresh();
}

// Stops at the first page that refuses and gives 0. Pages before it have already been applied and
// are not rolled back.
int CDesKindSheet::ApplyAll() {
  for (Entry& entry : m_entries)
    if (!entry.page->ApplyChanges()) return 0;
  return 1;
}

// Names the active page by a code that sheets of different kinds have in common, so the matching
// page can be opened elsewhere with ActivateShared.
int CDesKindSheet::SharedCode() const {
  const CPropertyPage* active = GetActivePage();
  for (const Entry& entry : m_entries)
    if (entry.page.get() == active) return entry.shared;
  return SHAREDPAGE_NONE;
}

void CDesKindSheet::ActivateShared(int code) {
  // Several pages can carry SHAREDPAGE_NONE, so it does not identify one; without this test the
  // first of them would be activated. A code that no page here has leaves the active page alone.
  if (code == SHAREDPAGE_NONE) return;
  for (Entry& entry : m_entries)
    if (entry.shared == code) {
      SetActivePage(entry.page.get());
      return;
    }
}

// --- The dialog -----------------------------------------------------------------------------

CDesKindPropertiesDlg::~CDesKindPropertiesDlg() {
  // The pages go with the sheet: their windows first.
  if (GetWidget()) DestroyWindow();
}

void CDesKindPropertiesDlg::RetargetPages(bool keepRow) {
  m_sheet.Retarget(keepRow, m_surface ? m_surface->SelectionCount() : 0);
}

// --- Text page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesTextLitContentsPage, CDesPropertyPage)
  ON_EN_CHANGE(IDC_TEXT, &CDesTextLitContentsPage::OnTextChange)
  ON_BN_CLICKED(IDC_ENLARGE, &CDesTextLitContentsPage::OnEnlarge)
END_MESSAGE_MAP()

bool CDesTextLitContentsPage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  Filling filling(*this);
  UpdateData(false);  // the limit
  return true;
}

int CDesTextLitContentsPage::HelpTopic() const { return desHelpByDesigner(m_surface, 2833, 2832, 2829); }

// Text can be edited for a single box only. With several selected m_box is null and the state
// unknown, so ApplyChanges has nothing to write.
void CDesTextLitContentsPage::Retarget(bool) {
  m_text.clear();
  m_multi = SelectedCount() > 1;
  m_box = m_multi ? nullptr : FirstBox();
  SetState(IDC_TEXT, m_box ? DESSTATE_LOADED : DESSTATE_UNKNOWN);
  if (m_box) m_text = QString::fromStdString(m_box->GetLiteralText());
  m_modified = false;
  if (GetWidget()) {
    // Showing the loaded text would otherwise reach OnTextChange and mark the page as modified.
    Filling filling(*this);
    UpdateData(false);
    Refresh();
  }
}

void CDesTextLitContentsPage::Refresh() {
  if (!GetWidget()) return;
  fwEnableDlgItems(this, m_multi ? 0 : 1, {IDC_LABEL_1, IDC_LABEL_2, IDC_TEXT});
}

void CDesTextLitContentsPage::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_TEXT, m_text);
  // On loading, the check sets the length limit of the edit, which is why OnInitDialog runs an
  // exchange. On saving it refuses text that is too long, except while the edits are being
  // discarded.
  if (!pDX->m_bSaveAndValidate || !Discarding()) DDV_MaxChars(pDX, m_text, kTextLimit);
}

void CDesTextLitContentsPage::OnTextChange() {
  if (m_filling) return;
  Changed(IDC_TEXT);
}

void CDesTextLitContentsPage::OnEnlarge() {
  // Brings the typed text into m_text first, so the editor starts from what is on screen. If the
  // exchange refuses it, the editor does not open.
  if (!UpdateData(true)) return;
  QString text = m_text;
  CLargeTextEditorDlg editor(this);
  editor.SetText(IDS_TEXT_BOX_EDITOR, text, kTextLimit);
  if (editor.DoModal() == IDOK && editor.Changed() && text != m_text) {
    m_text = text;
    {
      // The guard silences OnTextChange while the result is shown, so Changed has to be called
      // explicitly below.
      Filling filling(*this);
      UpdateData(false);
    }
    Changed(IDC_TEXT);
    Refresh();
  }
}

// Gives 0 when the exchange refuses the text, with the edits still pending, and 1 otherwise, also
// when there was nothing to do.
int CDesTextLitContentsPage::ApplyChanges() {
  if (!m_modified) return 1;
  if (GetWidget() && !UpdateData(true)) return 0;
  if (State(IDC_TEXT) == DESSTATE_CHANGED && m_box) {
    m_box->SetLiteralText(m_text.toStdString());
    m_surface->LoadBoxContent(*m_box);
    // Comes last, so that the layout works with the new content. Setting the state back to loaded
    // afterwards keeps a second apply from writing the text again.
    m_box->Relayout();
    SetState(IDC_TEXT, DESSTATE_LOADED);
  }
  m_modified = false;
  return 1;
}

// --- HTML page of text boxes ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesTextLitWebSettingsPage, CDesPropertyPage)
  ON_CBN_SELCHANGE(IDC_CHOICE, &CDesTextLitWebSettingsPage::OnChoice)
  ON_BN_CLICKED(IDC_ALT_OPTION, &CDesTextLitWebSettingsPage::OnAltOption)
  ON_EN_CHANGE(IDC_ALT_TEXT, &CDesTextLitWebSettingsPage::OnAltText)
  ON_BN_CLICKED(IDC_NEW_WINDOW, &CDesTextLitWebSettingsPage::OnNewWindow)
END_MESSAGE_MAP()

int CDesTextLitWebSettingsPage::HelpTopic() const { return desHelpByDesigner(m_surface, 2801, 2800, 2797); }

// A choice of -1, for boxes that differ, or one past the table gives 0, the same as row 0.
uint16_t CDesTextLitWebSettingsPage::FlagOf(int choice) const {
  const auto list = Treatments(GetTemplateId());
  return choice >= 0 && static_cast<size_t>(choice) < list.size() ? list[static_cast<size_t>(choice)] : 0;
}

int CDesTextLitWebSettingsPage::ChoiceOf(uint16_t flags) const {
  // Tested in list order: the first flag the word has names the entry.
  const auto list = Treatments(GetTemplateId());
  // Starts at 1 because entry 0 has no flag bits to test. In the form designer's list the flags
  // 0x0240 hold both 0x0200 and 0x0040, and the result is row 2, as 0x0200 comes first.
  for (size_t i = 1; i < list.size(); ++i)
    if (flags & list[i]) return static_cast<int>(i);
  return 0;
}

void CDesTextLitWebSettingsPage::Retarget(bool) {
  m_states.clear();
  m_choice = -1;
  m_alt = m_newWindow = 0;
  m_altText.clear();
  CBox* box = FirstBox();
  // The page works on the first item of the box. An empty box has none, and the controls then keep
  // their unknown states.
  m_item = box && !box->m_items.empty() ? 0 : DESITEM_NONE;
  const FBOXITEM* item = m_item == 0 ? &box->m_items.front() : nullptr;
  if (item) {
    SetState(IDC_CHOICE, m_surface->IsPropertyUniform(IDC_CHOICE));
    if (State(IDC_CHOICE)) m_choice = ChoiceOf(item->webFlags);
    if (AltAllowed()) {
      SetState(IDC_ALT_OPTION, m_surface->IsPropertyUniform(IDC_ALT_OPTION));
      // A check value is 0 or 1 when the selected boxes agree and 2 when they differ. The
      // alternative text is loaded only for a plain 1, where the option is on throughout.
      m_alt = State(IDC_ALT_OPTION) ? ((item->webFlags & 0x0004) ? 1 : 0) : 2;
      if (m_alt == 1) {
        SetState(IDC_ALT_TEXT, m_surface->IsPropertyUniform(IDC_ALT_TEXT));
        if (State(IDC_ALT_TEXT)) m_altText = QString::fromStdString(item->fileAltText);
      }
    }
    if (WindowAllowed()) {
      SetState(IDC_NEW_WINDOW, m_surface->IsPropertyUniform(IDC_NEW_WINDOW));
      m_newWindow = State(IDC_NEW_WINDOW) ? ((item->webFlags & 0x2000) ? 1 : 0) : 2;
    }
  }
  m_modified = false;
  if (GetWidget()) {
    Filling filling(*this);
    // The combo box is set by hand, since DoDataExchange carries nothing but the alternative text.
    ShowComboRow(IDC_CHOICE, m_choice);
    UpdateData(false);
    Enabling();
  }
}

void CDesTextLitWebSettingsPage::Refresh() { Enabling(); }

// The members hold the true values, so the check boxes are rewritten from them here, under the
// guard. Handlers change the members first and then call this.
void CDesTextLitWebSettingsPage::Enabling() {
  if (!GetWidget()) return;
  Filling filling(*this);
  fwEnableDlgItems(this, AltAllowed() ? 1 : 0, {IDC_ALT_OPTION, IDC_ALT_LABEL});
  Enable(IDC_ALT_TEXT, AltAllowed() && m_alt == 1);
  Enable(IDC_NEW_WINDOW, WindowAllowed());
  ShowCheck(IDC_ALT_OPTION, m_alt);
  ShowCheck(IDC_NEW_WINDOW, m_newWindow);
}

void CDesTextLitWebSettingsPage::DoDataExchange(CDataExchange* pDX) {
  // The class serves several templates, so the exchange is made only where Has finds the control.
  if (Has(IDC_ALT_TEXT)) DDX_Text(pDX, IDC_ALT_TEXT, m_altText);
}

bool CDesTextLitWebSettingsPage::ValidatePage() {
  if (!CDesPropertyPage::ValidatePage()) return false;
  // Only told: the link is written with its own text instead.
  if (m_alt == 1 && m_altText.isEmpty()) desInform(IDS_ALT_TEXT_EMPTY);
  return true;
}

void CDesTextLitWebSettingsPage::OnChoice() {
  if (m_filling) return;
  const int choice = ComboRow(IDC_CHOICE);
  if (choice == m_choice) return;
  // Saves the typed alternative text before the new choice changes which controls are enabled.
  // Picking the row already chosen ends above and does not count as a change.
  UpdateData(true);
  m_choice = choice;
  // Row 4 is flag 0x0002 in all three tables, and any other row switches the alternative text
  // option off.
  if (m_choice != 4) m_alt = 0;
  if (!WindowAllowed()) m_newWindow = 0;
  Changed(IDC_CHOICE);
  Enabling();
  fwFocusDlgItem(this, IDC_CHOICE);
}

void CDesTextLitWebSettingsPage::OnAltOption() {
  if (m_filling) return;
  m_alt = Toggle(IDC_ALT_OPTION, m_alt);
  Changed(IDC_ALT_OPTION);
  UpdateData(true);
  Enabling();
}

void CDesTextLitWebSettingsPage::OnAltText() {
  if (m_filling) return;
  Changed(IDC_ALT_TEXT);
}

void CDesTextLitWebSettingsPage::OnNewWindow() {
  if (m_filling) return;
  m_newWindow = Toggle(IDC_NEW_WINDOW, m_newWindow);
  Changed(IDC_NEW_WINDOW);
  UpdateData(true);
  Enabling();
}

int CDesTextLitWebSettingsPage::ApplyChanges() {
  if (!m_modified) return 1;
  if (GetWidget() && !UpdateData(true)) return 0;
  // The flag is sent instead of the row, because the same row can mean different flags in
  // different designers.
  if (State(IDC_CHOICE) == DESSTATE_CHANGED) m_surface->SetProperty(IDC_CHOICE, {FlagOf(m_choice)}, m_item);
  // A mixed option (2) is never sent.
  if (State(IDC_ALT_OPTION) == DESSTATE_CHANGED && m_alt != 2) m_surface->SetProperty(IDC_ALT_OPTION, {m_alt}, m_item);
  // The text is sent only while the option is on, so text typed before the option was switched off
  // does not reach the boxes.
  if (State(IDC_ALT_TEXT) == DESSTATE_CHANGED && m_alt == 1)
    m_surface->SetProperty(IDC_ALT_TEXT, {0, 0, m_altText.toStdString()}, m_item);
  if (State(IDC_NEW_WINDOW) == DESSTATE_CHANGED && m_newWindow != 2)
    m_surface->SetProperty(IDC_NEW_WINDOW, {m_newWindow}, m_item);
  // Changed entries go back to loaded, including a mixed option that was held back, so the next
  // apply sends only newer edits.
  for (auto& [id, state] : m_states)
    if (state == DESSTATE_CHANGED) state = DESSTATE_LOADED;
  m_modified = false;
  return 1;
}

CDesTextLitPropertiesDlg::CDesTextLitPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesKindPropertiesDlg(pages.dialog ? pages.dialog : 2656, false) {
  // The second argument marks a page for one box, which CDesKindSheet::Retarget leaves for
  // Position when several are selected.
  m_text = &m_sheet.Add<CDesTextLitContentsPage>(SHAREDPAGE_NONE, true);
  m_position = &m_sheet.Add<CDesBoxLayoutPage>(SHAREDPAGE_POSITION, false, pages.position, pages.kind);
  m_sheet.Add<CDesBoxTextAttrPage>(SHAREDPAGE_FONT, false, pages.font, pages.kind);
  // No web treatment while the form designer works in the margin area.
  if (pages.html && pages.marginArea) m_web = &m_sheet.Add<CDesTextLitWebSettingsPage>(SHAREDPAGE_NONE, true, pages.html);
}

// --- Caption page ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesScriptButtonCaptionPage, CDesPropertyPage)
  ON_EN_CHANGE(IDC_CAPTION, &CDesScriptButtonCaptionPage::OnCaption)
  ON_BN_CLICKED(IDC_SET_FONT, &CDesScriptButtonCaptionPage::OnSetFont)
END_MESSAGE_MAP()

bool CDesScriptButtonCaptionPage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  Filling filling(*this);
  UpdateData(false);  // the limit
  return true;
}

int CDesScriptButtonCaptionPage::HelpTopic() const { return desHelpByDesigner(m_surface, 2770, 2769, 2767); }

void CDesScriptButtonCaptionPage::Retarget(bool) {
  CBox* box = FirstBox();
  m_caption.clear();
  SetState(IDC_CAPTION, DESSTATE_UNKNOWN);
  // A caption can be edited for one button only, while the font below is offered for several at
  // once if they agree on it.
  if (box && SelectedCount() == 1) {
    SetState(IDC_CAPTION, DESSTATE_LOADED);
    m_caption = QString::fromStdString(box->m_label);  // a button's caption is its name
  }
  SetState(IDC_SET_FONT, box ? m_surface->IsPropertyUniform(IDC_SET_FONT) : 0);
  if (State(IDC_SET_FONT) && box) {
    m_font = box->m_labelFont;
    m_colour = box->m_labelColor;
    if (const FORMFONT* entry = m_surface->GetFontEntry(m_font)) m_logFont = entry->description;
  }
  m_modified = false;
  if (GetWidget()) Refresh();
}

void CDesScriptButtonCaptionPage::Refresh() {
  if (!GetWidget()) return;
  Filling filling(*this);
  if (auto* sample = GetDlgItemWidget<QLabel>(IDC_SAMPLE)) {
    // Buttons with different fonts have no common sample to show, so the label is hidden.
    if (State(IDC_SET_FONT)) {
      const LogFont font = frmToLogFont(m_logFont);
      sample->setText(fwFormatFontDesc(font));
      sample->setFont(ToQFont(font));
      sample->show();
    } else {
      sample->hide();
    }
  }
  fwEnableDlgItems(this, SelectedCount() == 1 ? 1 : 0, {IDC_LABEL_2, IDC_CAPTION});
  // Writes m_caption over whatever is in the edit. A caller that wants to keep typed text must
  // save it first, as OnSetFont does.
  UpdateData(false);
}

void CDesScriptButtonCaptionPage::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_CAPTION, m_caption);
  if (!pDX->m_bSaveAndValidate || !Discarding()) DDV_MaxChars(pDX, m_caption, kCaptionLimit);
}

void CDesScriptButtonCaptionPage::OnCaption() {
  if (m_filling) return;
  Changed(IDC_CAPTION);
}

void CDesScriptButtonCaptionPage::OnSetFont() {
  // A local copy goes to the font dialog, so the page's own state changes only when a font was
  // chosen.
  int state = State(IDC_SET_FONT);
  if (desChooseDesignFont(this, state, CF_EFFECTS, m_logFont, m_colour)) {
    UpdateData(true);
    // The boxes refer to fonts by number, so the chosen description is looked up and its use
    // registered before ApplyChanges sends the number.
    m_font = m_surface->FindFont(m_logFont);
    m_surface->AddFontUse(m_font, m_colour, desWindowColour());
    SetState(IDC_SET_FONT, state);
    Changed(IDC_SET_FONT);
    Refresh();
  }
  fwFocusDlgItem(this, IDC_SET_FONT);
}

int CDesScriptButtonCaptionPage::ApplyChanges() {
  if (!m_modified) return 1;
  if (GetWidget() && !UpdateData(true)) return 0;
  CBox* box = FirstBox();
  if (State(IDC_CAPTION) == DESSTATE_CHANGED && box) {
    // The caption is stored as the box's label, the same member that Retarget reads, and the
    // surface is then told which property changed.
    box->SetLabelText(m_caption.toStdString());
    m_surface->ApplyBoxPropertyChange(*box, IDC_CAPTION);
    SetState(IDC_CAPTION, DESSTATE_LOADED);
  }
  if (State(IDC_SET_FONT) == DESSTATE_CHANGED) {
    m_surface->SetProperty(IDC_SET_FONT, {m_font, static_cast<int32_t>(m_colour)});
    SetState(IDC_SET_FONT, DESSTATE_LOADED);
  }
  // Collected over the whole selection so that the change is committed once after the loop, when
  // the selected boxes have their new layout.
  bool fitted = false;
  for (CBox* each : m_surface->Selection()) {
    each->Relayout();
    if (each->m_flags & BOXF_SIZE2C) fitted = true;
  }
  // A button sized to its caption moves what is anchored to it.
  if (fitted) m_surface->CommitBoxChange(true, true);
  m_modified = false;
  return 1;
}

CDesScriptButtonPropertiesDlg::CDesScriptButtonPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesKindPropertiesDlg(pages.dialog ? pages.dialog : 2692, false) {
  // Not marked as a page for one box, so it stays open for several buttons, whose common font can
  // still be set.
  m_caption = &m_sheet.Add<CDesScriptButtonCaptionPage>(SHAREDPAGE_NONE, false);
  m_sheet.Add<CDesBoxLayoutPage>(SHAREDPAGE_POSITION, false, pages.position, pages.kind);
}

// --- Script input boxes and several kinds -------------------------------------------------------------

CDesScriptIOPropertiesDlg::CDesScriptIOPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesKindPropertiesDlg(pages.dialog ? pages.dialog : 2742, false) {
  // No contents page is added for this kind, just the three shared ones, so their codes can be
  // matched with other sheets.
  m_sheet.Add<CDesBoxLayoutPage>(SHAREDPAGE_POSITION, false, pages.position, pages.kind);
  m_sheet.Add<CDesBoxFramingPage>(SHAREDPAGE_LABELS, false, pages.labels, pages.kind);
  m_sheet.Add<CDesBoxTextAttrPage>(SHAREDPAGE_FONT, false, pages.font, pages.kind);
}

CDesMultiSelPropertiesDlg::CDesMultiSelPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesKindPropertiesDlg(pages.dialog ? pages.dialog : 2670, false) {
  // Boxes of different kinds share position and font, and the sheet offers no more than these two.
  m_sheet.Add<CDesBoxLayoutPage>(SHAREDPAGE_POSITION, false, pages.position, pages.kind);
  m_sheet.Add<CDesBoxTextAttrPage>(SHAREDPAGE_FONT, false, pages.font, pages.kind);
}

// --- The factory ----------------------------------------------------------------------------

std::unique_ptr<CDesignerDlg> desMakeBoxKindDialog(const PROPERTYPAGES& pages) {
  // Two pairs of kinds share a dialog class, which still receives the exact kind in pages. The
  // caller owns the result and must be ready for null, which a kind not listed here gives.
  switch (pages.kind) {
    case SELKIND_FIELD: return std::make_unique<CDesBoxPropertiesDlg>(pages);
    case SELKIND_LITERAL: return std::make_unique<CDesTextLitPropertiesDlg>(pages);
    case SELKIND_BUTTON: return std::make_unique<CDesScriptButtonPropertiesDlg>(pages);
    case SELKIND_INPUT: return std::make_unique<CDesScriptIOPropertiesDlg>(pages);
    case SELKIND_MULTIPLE: return std::make_unique<CDesMultiSelPropertiesDlg>(pages);
    case SELKIND_PICTURE: return std::make_unique<CDesPictureBoxPropertiesDlg>(pages);
    case SELKIND_RICH_TEXT: return std::make_unique<CDesRichTextBoxPropertiesDlg>(pages);
    case SELKIND_LINK_FIELD: return std::make_unique<CDesLinkFieldBoxPropertiesDlg>(pages);
    case SELKIND_QUERY:
    case SELKIND_SETS: return std::make_unique<CDesQueryBoxPropertiesDlg>(pages);
    case SELKIND_TB_MENU:
    case SELKIND_MENU_SCREEN: return std::make_unique<CDesMenuBoxPropertiesDlg>(pages);
    default: return nullptr;
  }
}
