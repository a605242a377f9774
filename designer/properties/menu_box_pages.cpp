// The menu-screen box dialog and the Contents and Icon pages.
#include "designer/properties/menu_box_pages.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/dib_file.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/file_dialogs.h"
#include "app/dialogs/gdi_utils.h"
#include "app/messages.h"
#include "designer/element_dialogs.h"
#include "designer/properties/box_validators.h"
#include "engine/files.h"
#include "engine/menuline.h"
#include "forms/box.h"
#include "forms/boxes/search_menu_box.h"
#include "forms/surface/search_menu_design_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "textbase/sets/ask_load_set_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

enum : int {
  IDC_NAME_LINE = 3425,
  IDC_SPECIFY = 3283,
  IDC_DESCRIPTION = 3522,
  IDC_CHANGE_ICON = 3605,
  IDC_REMOVE_ICON = 3602,
  IDC_ICON_PATH = 1112,
  IDC_ICON_PICTURE = 3610,
};

enum : uint16_t {
  IDS_NOT_BESIDE_MENU_FILE = 16841,
  IDS_NOT_A_BITMAP = 17004,
  IDS_NOT_BMP = 17007,
  OPEN_TEXTBASE = 12288,
  OPEN_MENU_SCREEN = 12313,
  OPEN_ICON = 12298,
};

constexpr int kDescriptionLimit = 1024;

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can have for letters outside ASCII.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The chosen file's folder and name; the name loses its extension only
// when that is the kind's own as the program writes it: on a file system
// where case tells files apart "ICON.BMP" would not be found as
// "ICON.bmp".
void SplitChosen(const OPENFILENAME& chosen, std::string_view extension, std::string& folder, std::string& name) {
  fwSplitFileDialogPath(chosen, &folder, &name, true);
  // "logo.bmp" becomes "logo", while "LOGO.BMP" stays whole. A name that is nothing but the
  // extension is also kept, so the result does not become empty here.
  if (name.size() > extension.size() && name.ends_with(extension)) name.resize(name.size() - extension.size());
}

}  // namespace

// Gives null when the surface is null, is not a menu screen or has no folder yet. The pointer
// leads into the surface's own string, so use it at once and do not keep it.
const std::string* desMenuFileFolder(const CDesignUtilViewHelper* surface) {
  const auto* menu = dynamic_cast<const CSearchMenuDesignViewHelper*>(surface);
  return menu && !menu->GetMenuFileDirectory().empty() ? &menu->GetMenuFileDirectory() : nullptr;
}

// --- Contents page -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesSMBoxContentPage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_SPECIFY, &CDesSMBoxContentPage::OnSpecify)
  ON_EN_CHANGE(IDC_DESCRIPTION, &CDesSMBoxContentPage::OnDescription)
END_MESSAGE_MAP()

bool CDesSMBoxContentPage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  Filling filling(*this);
  UpdateData(false);  // the limit
  return true;
}

// Copies the single selected box's target and text into the page. With several boxes or none,
// everything is empty and the states are dropped, so ApplyChanges finds no box or no change to
// write. The box itself is not touched before ApplyChanges.
void CDesSMBoxContentPage::Retarget(bool) {
  m_multi = SelectedCount() > 1;
  m_targetFile.clear();
  m_targetDir.clear();
  m_description.clear();
  m_states.clear();
  CBox* box = m_multi ? nullptr : FirstBox();
  if (box) {
    // A box may have no menu line yet; its target then stays empty.
    if (box->m_menuLine) {
      m_targetFile = box->m_menuLine->targetFile;
      m_targetDir = box->m_menuLine->targetDir;
    }
    m_description = QString::fromStdString(box->GetLiteralText());
    SetState(IDC_SPECIFY, DESSTATE_LOADED);
    SetState(IDC_DESCRIPTION, DESSTATE_LOADED);
  }
  m_modified = false;
  if (GetWidget()) {
    Filling filling(*this);
    UpdateData(false);
    Refresh();
  }
}

// Clears the name line before anything else, so several boxes or a missing target leave it blank.
// The folder is passed on only when the menu screen has none of its own.
void CDesSMBoxContentPage::Refresh() {
  if (!GetWidget()) return;
  SetDlgItemText(IDC_NAME_LINE, QString());
  fwEnableDlgItems(this, m_multi ? 0 : 1, {IDC_SPECIFY, 3290, IDC_DESCRIPTION, IDC_NAME_LINE, 3291});
  if (!m_multi && !m_targetFile.empty())
    fwSetPathText(GetDlgItem(IDC_NAME_LINE), m_targetFile, desMenuFileFolder(m_surface) ? std::string() : m_targetDir,
                  m_boxKind == 3 ? FK_TEXTBASE : FK_MENU_SCREEN);
}

void CDesSMBoxContentPage::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_DESCRIPTION, m_description);
  // On loading this puts the limit on the edit. On saving it checks the length, except while the
  // dialog is being discarded, when too long a text must not hold the user back.
  if (!pDX->m_bSaveAndValidate || !Discarding()) DDV_MaxChars(pDX, m_description, kDescriptionLimit);
}

void CDesSMBoxContentPage::OnDescription() {
  if (m_filling) return;
  Changed(IDC_DESCRIPTION);
}

// Kind 3 chooses a textbase, the other kind a menu screen. Cancelling leaves the page as it was. A
// file outside the menu's folder only brings a notice and is still taken.
void CDesSMBoxContentPage::OnSpecify() {
  std::unique_ptr<OPENFILENAME> chosen =
      fwOpenFileDialog(this, m_boxKind == 3 ? OPEN_TEXTBASE : OPEN_MENU_SCREEN, OFN_HIDEREADONLY);
  if (!chosen) return;
  std::string folder, name;
  SplitChosen(*chosen, m_boxKind == 3 ? ".cba" : ".cbm", folder, name);
  // Kept as chosen: the menu screen looks beside itself first.
  if (m_boxKind == 3)
    if (const std::string* menuFolder = desMenuFileFolder(m_surface); menuFolder && !tFilePathsEqual(folder, *menuFolder))
      desInform(IDS_NOT_BESIDE_MENU_FILE);
  // The typed text is read before m_description is tested below; otherwise a description just
  // entered could be taken for empty and replaced by the file name.
  UpdateData(true);
  m_targetDir = folder;
  m_targetFile = name;
  if (m_description.isEmpty()) {
    // The file's name names the line until the user says otherwise.
    std::string shown = name;
    // SplitChosen may have left an extension on, so both kinds are taken off here. This happens on
    // a copy: m_targetFile must keep the name under which the file was found.
    tRemoveExt(shown, FK_TEXTBASE);
    tRemoveExt(shown, FK_MENU_SCREEN);
    m_description = QString::fromStdString(shown);
    Filling filling(*this);
    UpdateData(false);
    // The text was set by the program, under the guard, so the change has to be marked by hand or
    // ApplyChanges would not store it.
    Changed(IDC_DESCRIPTION);
  }
  Changed(IDC_SPECIFY);
  Refresh();
}

int CDesSMBoxContentPage::ApplyChanges() {
  if (!m_modified) return 1;
  if (GetWidget() && !UpdateData(true)) return 0;
  CBox* box = m_multi ? nullptr : FirstBox();
  if (box && State(IDC_SPECIFY) == DESSTATE_CHANGED) {
    // Make is used because the box may have no menu line so far; a line is created only when there
    // is a target to store.
    MenuLineEx& line = box->m_menuLine.Make();
    line.targetFile = m_targetFile;
    line.targetDir = m_targetDir;
    SetState(IDC_SPECIFY, DESSTATE_LOADED);
  }
  if (box && State(IDC_DESCRIPTION) == DESSTATE_CHANGED) {
    // The new text must be in the box before its content is loaded and laid out again.
    box->SetLiteralText(m_description.toStdString());
    m_surface->LoadBoxContent(*box);
    box->Relayout();
    SetState(IDC_DESCRIPTION, DESSTATE_LOADED);
  }
  m_modified = false;
  return 1;
}

// --- Icon page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesSMBoxIconPage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_CHANGE_ICON, &CDesSMBoxIconPage::OnChange)
  ON_BN_CLICKED(IDC_REMOVE_ICON, &CDesSMBoxIconPage::OnRemove)
END_MESSAGE_MAP()

void CDesSMBoxIconPage::Retarget(bool) {
  m_multi = SelectedCount() > 1;
  m_iconFile.clear();
  m_iconDir.clear();
  m_path.clear();
  m_loadTried = false;
  CBox* box = m_multi ? nullptr : FirstBox();
  if (box && box->m_menuLine && !box->m_menuLine->iconFile.empty()) {
    m_iconFile = box->m_menuLine->iconFile;
    m_iconDir = box->m_menuLine->iconDir;
    tcatfname(m_iconFile, m_iconDir, FK_ICON, m_path);
  }
  SetState(IDC_CHANGE_ICON, box ? DESSTATE_LOADED : DESSTATE_UNKNOWN);
  m_modified = false;
  if (GetWidget()) Refresh();
}

void CDesSMBoxIconPage::Refresh() {
  if (!GetWidget()) return;
  SetDlgItemText(IDC_ICON_PATH, QString());
  fwEnableDlgItems(this, m_multi ? 0 : 1, {IDC_CHANGE_ICON, IDC_REMOVE_ICON, IDC_ICON_PATH, 3290, IDC_ICON_PICTURE});
  if (!m_multi && !m_iconFile.empty())
    fwSetPathText(GetDlgItem(IDC_ICON_PATH), m_iconFile, desMenuFileFolder(m_surface) ? std::string() : m_iconDir, FK_ICON);
  ShowPicture();
}

// Tries to load each icon once, even if that fails, so repeated refreshes do not read the file
// again. Whoever changes m_path must therefore clear m_loadTried before calling Refresh.
void CDesSMBoxIconPage::ShowPicture() {
  auto* button = GetDlgItemWidget<QPushButton>(IDC_ICON_PICTURE);
  if (!button || m_loadTried) return;
  m_loadTried = true;
  QImage image;
  if (!m_path.empty() && g_engineCtx) {
    image = fwLoadBitmapFile(*g_engineCtx, m_path);
    // A picture that cannot be loaded just leaves the button empty; its error is dropped so that
    // it does not turn up in a later message.
    g_engineCtx->errorDesc.Clear();
  }
  // Stretched over the whole button; an empty button without one.
  const QSize size = button->size().isValid() ? button->size() : QSize(64, 64);
  button->setIconSize(size);
  button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image.scaled(size))));
}

// Checks the chosen file fully before touching the members, so a refused file leaves the present
// icon in place.
void CDesSMBoxIconPage::OnChange() {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(this, OPEN_ICON, OFN_HIDEREADONLY);
  if (!chosen || !g_engineCtx) return;
  const std::string path = chosen->files.empty() ? chosen->lpstrFile : chosen->files.front();
  std::string extension;
  fwGetFileDialogExtension(*chosen, extension);
  // Case does not matter for this test: "LOGO.BMP" is accepted, and SplitChosen then keeps its
  // name whole so that it can be found again.
  if (Lower(extension) != "bmp") {
    fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_NOT_BMP, path);
    return;
  }
  // The extension alone proves nothing, so the file is really loaded once. The loader's own error
  // is cleared because a message of this page is shown instead.
  if (fwLoadDibFile(*g_engineCtx, path).empty()) {
    g_engineCtx->errorDesc.Clear();
    fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_NOT_A_BITMAP, path);
    return;
  }
  SplitChosen(*chosen, ".bmp", m_iconDir, m_iconFile);
  tcatfname(m_iconFile, m_iconDir, FK_ICON, m_path);
  if (const std::string* menuFolder = desMenuFileFolder(m_surface); menuFolder && !tFilePathsEqual(m_iconDir, *menuFolder))
    desInform(IDS_NOT_BESIDE_MENU_FILE);
  m_loadTried = false;
  Changed(IDC_CHANGE_ICON);
  Refresh();
}

// An icon is removed by emptying its names. The picture must be marked as not tried, or
// ShowPicture would return early and leave the old one on the button.
void CDesSMBoxIconPage::OnRemove() {
  m_iconFile.clear();
  m_iconDir.clear();
  m_path.clear();
  m_loadTried = false;
  Changed(IDC_CHANGE_ICON);
  Refresh();
}

int CDesSMBoxIconPage::ApplyChanges() {
  if (!m_modified) return 1;
  CBox* box = m_multi ? nullptr : FirstBox();
  if (box && State(IDC_CHANGE_ICON) == DESSTATE_CHANGED) {
    MenuLineEx& line = box->m_menuLine.Make();
    // No icon is an all-zero icon field.
    line.iconFile = m_iconFile;
    line.iconDir = m_iconDir;
    // This has to follow the two assignments, since the names in the menu line say which icon the
    // box shows. Boxes of another class only get the names stored.
    if (auto* menuBox = dynamic_cast<CSearchMenuBox*>(box)) menuBox->LoadIconBitmap(true);
    SetState(IDC_CHANGE_ICON, DESSTATE_LOADED);
  }
  m_modified = false;
  return 1;
}

// --- Pages that need the target ---------------------------------------------------------------

namespace {

enum : int {
  IDC_SPECIFY_ELEMENTS = 3896,
  IDC_ACTION_NONE = 3000,
  IDC_ACTION_WINDOW = 3901,
  IDC_ACTION_QUERY = 3902,
  IDC_WINDOW_CHOICE = 3903,
  IDC_SPECIFY_QUERY = 3904,
  IDC_ACTION_APP = 3905,
  IDC_SPECIFY_APP = 3906,
  IDC_QUERY_NAME = 1111,
  IDC_APP_NAME = 1112,
  IDC_APP_LIST = 1173,
  IDC_APP_FILE = 1172,
};

enum : uint16_t {
  IDS_APPLY_BEFORE_QUERY = 16858,
  IDS_APPLY_BEFORE_APP = 16867,
  IDS_APPLY_BEFORE_ELEMENTS = 16895,
  IDS_NO_SAVED_SETS = 16903,
  IDS_NO_HTML_APPS = 16911,
};

// The element names the page shows, in the menu line's order.
constexpr int kElementNames[MLINIT_COUNT] = {3806, 3807, 3808, 3809, 3816, 3817};

// Unpacks one stored element of the menu line; ApplyChanges of the elements page packs it back.
// The index must be below MLINIT_COUNT.
TBOBJINFO Element(const MenuLineEx& line, size_t i) {
  TBOBJINFO info;
  info.Unpack(line.initial[i]);
  return info;
}

}  // namespace

// The folder comes from the Contents page, so a target chosen there but not yet applied already
// counts. If none is given, the menu screen's own folder is used, and failing that an empty
// string.
std::string CDesSMBoxTargetPage::TargetFolder() const {
  if (!m_contents.TargetDir().empty()) return m_contents.TargetDir();
  const std::string* menuFolder = desMenuFileFolder(m_surface);
  return menuFolder ? *menuFolder : std::string();
}

// Called before a chooser reads the target. It returns true at once when the target has no pending
// change; otherwise it asks the user and applies the whole dialog. On false the callers stop
// without opening their chooser.
bool CDesSMBoxTargetPage::TargetApplied(uint16_t question) {
  if (!m_contents.TargetPending()) return true;
  if (desAskQuestion(question) != IDYES) return false;
  auto* dialog = dynamic_cast<CDesPropertiesFrameDlg*>(m_dialog);
  // Choosing from the old target after a refused Apply would store a choice
  // the new target may not have.
  if (!dialog || dialog->Apply() != 1) return false;
  // Reached only after the Apply has succeeded, so a refused one leaves no checkpoint.
  if (m_surface) m_surface->Checkpoint();
  return true;
}

BEGIN_MESSAGE_MAP(CDesSMBoxIniObjPage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_SPECIFY_ELEMENTS, &CDesSMBoxIniObjPage::OnSpecify)
END_MESSAGE_MAP()

void CDesSMBoxIniObjPage::Retarget(bool) {
  m_multi = SelectedCount() > 1;
  CBox* box = m_multi ? nullptr : FirstBox();
  // A box without a menu line is read as a default one, so the loop below needs no special case.
  // It is a copy, and the box gets no line merely by being selected.
  const MenuLineEx line = box && box->m_menuLine ? *box->m_menuLine : MenuLineEx();
  for (size_t i = 0; i < MLINIT_COUNT; ++i) m_elements[i] = Element(line, i);
  SetState(IDC_SPECIFY_ELEMENTS, box ? DESSTATE_LOADED : DESSTATE_UNKNOWN);
  m_modified = false;
  if (GetWidget()) Refresh();
}

void CDesSMBoxIniObjPage::Refresh() {
  if (!GetWidget()) return;
  fwEnableDlgItems(this, m_multi ? 0 : 1, {3290, 3291, 3292, 3293, 3294, 3295, 3296, IDC_SPECIFY_ELEMENTS});
  for (size_t i = 0; i < MLINIT_COUNT; ++i)
    SetDlgItemText(kElementNames[i], m_multi || !HasTarget() ? QString() : QString::fromStdString(m_elements[i].name));
  // The call above has just enabled the button for a single box, so this must come after it.
  // Without a target there are no elements to choose from.
  if (!m_multi && !HasTarget()) GetDlgItem(IDC_SPECIFY_ELEMENTS)->EnableWindow(false);
}

void CDesSMBoxIniObjPage::OnSpecify() {
  // The order of the tests matters: the question about applying is put only when there is one box
  // and it has a target.
  if (m_multi || !HasTarget() || !TargetApplied(IDS_APPLY_BEFORE_ELEMENTS)) return;
  FSELEDIT selection;
  for (size_t i = 0; i < MLINIT_COUNT; ++i) {
    // An element that names nothing and is no Basic element is an empty
    // choice to the chooser.
    if (!(m_elements[i].flags & OBJF_NONE) && m_elements[i].name.empty()) m_elements[i].flags |= OBJF_EMPTY;
    selection.entries[i].info = m_elements[i];
  }
  selection.defaults = 1;
  selection.menuBoxInitial = 1;
  selection.targetFolder = TargetFolder();
  selection.targetName = m_contents.TargetFile();
  CFvarTNGApp* app = fwGetApp();
  // Without an open document the chooser gets no context; it still opens, but with its buttons
  // disabled.
  CTextbaseDocBase* document = app ? app->GetCurrentDocument() : nullptr;
  CAskTBMenuForms ask(document ? document->GetDBCtx() : nullptr, selection, this);
  if (ask.DoModal() != IDOK) return;
  for (size_t i = 0; i < MLINIT_COUNT; ++i) {
    FSELEDIT::Entry& entry = selection.entries[i];
    // The dialog fills the entries in place. Only those the user really chose are taken over, and
    // the others keep what the page had. An empty choice loses its name, so the page shows a blank
    // for it.
    if (!entry.chosen) continue;
    if (entry.info.flags & OBJF_EMPTY) entry.info.name.clear();
    m_elements[i] = entry.info;
  }
  Changed(IDC_SPECIFY_ELEMENTS);
  Refresh();
}

int CDesSMBoxIniObjPage::ApplyChanges() {
  if (!m_modified) return 1;
  CBox* box = m_multi ? nullptr : FirstBox();
  if (box && State(IDC_SPECIFY_ELEMENTS) == DESSTATE_CHANGED) {
    MenuLineEx& line = box->m_menuLine.Make();
    for (size_t i = 0; i < MLINIT_COUNT; ++i) {
      const std::vector<uint8_t> packed = m_elements[i].Pack();
      // The copy is held to the smaller of the two sizes, so an element that packs longer than its
      // field cannot run into the next one.
      std::copy_n(packed.begin(), std::min(packed.size(), line.initial[i].size()), line.initial[i].begin());
    }
    SetState(IDC_SPECIFY_ELEMENTS, DESSTATE_LOADED);
  }
  m_modified = false;
  return 1;
}

BEGIN_MESSAGE_MAP(CDesSMBoxIniActPage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_ACTION_NONE, &CDesSMBoxIniActPage::OnRadio)
  ON_BN_CLICKED(IDC_ACTION_WINDOW, &CDesSMBoxIniActPage::OnRadio)
  ON_BN_CLICKED(IDC_ACTION_APP, &CDesSMBoxIniActPage::OnRadio)
  ON_BN_CLICKED(IDC_ACTION_QUERY, &CDesSMBoxIniActPage::OnRadio)
  ON_CBN_SELCHANGE(IDC_WINDOW_CHOICE, &CDesSMBoxIniActPage::OnWindow)
  ON_BN_CLICKED(IDC_SPECIFY_QUERY, &CDesSMBoxIniActPage::OnSavedQuery)
  ON_BN_CLICKED(IDC_SPECIFY_APP, &CDesSMBoxIniActPage::OnHtmlApp)
END_MESSAGE_MAP()

void CDesSMBoxIniActPage::Retarget(bool) {
  m_multi = SelectedCount() > 1;
  m_window = -1;
  m_query.clear();
  m_radio = 0;
  m_app = 0;
  m_states.clear();
  CBox* box = m_multi ? nullptr : FirstBox();
  if (box) {
    m_apps = CHTMLAppList();
    if (HasTarget()) {
      m_apps.Load(TargetFolder(), m_contents.TargetFile());
      // The names are stripped once here, since both the page and the chooser dialog show them
      // from this list.
      for (size_t i = 0; i < m_apps.UserCount(); ++i)
        m_apps.Entry(i).name = fwStripMenuText(QString::fromStdString(m_apps.Entry(i).name)).toStdString();
    }
    const MenuLineEx line = box->m_menuLine ? *box->m_menuLine : MenuLineEx();
    switch (line.initialAction) {
      case MLACT_WINDOW:
        m_radio = 1;
        // Windows are stored counting from 1 and shown counting from 0: a stored 3 selects row 2,
        // and a stored 0 gives -1, no row. ApplyChanges adds the 1 again. App positions are stored
        // unshifted.
        m_window = line.actionArgument - 1;
        break;
      case MLACT_HTML_APP:
        m_radio = 2;
        // A position the list no longer reaches shows its first entry.
        m_app = line.actionArgument < m_apps.UserCount() ? line.actionArgument : 0;
        break;
      case MLACT_QUERY:
        m_radio = 3;
        m_query = line.queryName;
        break;
      default: break;
    }
    for (int id : {IDC_ACTION_NONE, IDC_WINDOW_CHOICE, IDC_SPECIFY_QUERY, IDC_SPECIFY_APP}) SetState(id, DESSTATE_LOADED);
  }
  m_modified = false;
  if (GetWidget()) {
    Filling filling(*this);
    UpdateData(false);
    Refresh();
  }
}

// An empty list shows no name. Otherwise m_app must lie within the list, which Retarget and the
// chooser see to.
void CDesSMBoxIniActPage::ShowApp() {
  SetDlgItemText(IDC_APP_NAME, m_apps.UserCount() ? QString::fromStdString(m_apps.Entry(static_cast<size_t>(m_app)).name)
                                                  : QString());
}

// Works from the broad to the narrow: enables everything for a single box, disables the three
// detail controls, then gives back only the one that belongs to m_radio. With 3, for example, the
// query button is enabled and the query name shown. Without a target the radio buttons stay usable
// but no detail does.
void CDesSMBoxIniActPage::Refresh() {
  if (!GetWidget()) return;
  fwEnableDlgItems(this, m_multi ? 0 : 1,
                   {IDC_ACTION_NONE, IDC_ACTION_WINDOW, IDC_ACTION_APP, IDC_ACTION_QUERY, IDC_WINDOW_CHOICE, IDC_SPECIFY_QUERY,
                    IDC_SPECIFY_APP, IDC_QUERY_NAME, IDC_APP_NAME});
  GetDlgItem(IDC_QUERY_NAME)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_APP_NAME)->ShowWindow(SW_HIDE);
  if (m_multi || !FirstBox()) return;
  fwEnableDlgItems(this, 0, {IDC_WINDOW_CHOICE, IDC_SPECIFY_QUERY, IDC_SPECIFY_APP});
  SetDlgItemText(IDC_QUERY_NAME, QString::fromStdString(m_query));
  ShowApp();
  if (!HasTarget()) return;
  if (m_radio == 1) GetDlgItem(IDC_WINDOW_CHOICE)->EnableWindow(true);
  if (m_radio == 2) {
    GetDlgItem(IDC_SPECIFY_APP)->EnableWindow(true);
    GetDlgItem(IDC_APP_NAME)->ShowWindow(SW_SHOW);
  }
  if (m_radio == 3) {
    GetDlgItem(IDC_SPECIFY_QUERY)->EnableWindow(true);
    GetDlgItem(IDC_QUERY_NAME)->ShowWindow(SW_SHOW);
  }
}

void CDesSMBoxIniActPage::DoDataExchange(CDataExchange* pDX) {
  // m_radio is the button's place within the group, not its id: 0 none, 1 window, 2 app, 3 query.
  // The table in ApplyChanges has to keep the same order.
  DDX_Radio(pDX, IDC_ACTION_NONE, m_radio);
  DDX_CBIndex(pDX, IDC_WINDOW_CHOICE, m_window);
}

void CDesSMBoxIniActPage::OnRadio() {
  if (m_filling) return;
  const int before = m_radio;
  UpdateData(true);
  // Clicking the button that is already on must not put the window choice back to its first row.
  if (m_radio == before) return;
  m_window = m_radio == 1 ? 0 : -1;
  // The first row is preset without the user picking it, so it has to be marked too, or the action
  // would be stored without its window.
  if (m_radio == 1) Changed(IDC_WINDOW_CHOICE);
  Changed(IDC_ACTION_NONE);
  Filling filling(*this);
  UpdateData(false);
  Refresh();
}

void CDesSMBoxIniActPage::OnWindow() {
  if (m_filling) return;
  UpdateData(true);
  Changed(IDC_WINDOW_CHOICE);
}

// Offers the saved sets of the target textbase and keeps the name of the chosen one. The focus
// returns to the button on every way out once the target is settled.
void CDesSMBoxIniActPage::OnSavedQuery() {
  if (m_multi || !HasTarget() || !TargetApplied(IDS_APPLY_BEFORE_QUERY)) return;
  TBSELOBJ sets;
  sets.kind = OBJ_SET;
  sets.textbaseFolder = TargetFolder();
  sets.textbaseName = m_contents.TargetFile();
  // Starting with failure lets a missing engine context take the same way as a failed listing or
  // an empty one: a single notice that there are no saved sets.
  STATUS status = ST_FAIL;
  if (g_engineCtx) status = tbfGetSelectableTBMObjects(*g_engineCtx, sets, sets.textbaseFolder, sets.textbaseName, SELOBJ_ALL);
  if (g_engineCtx) g_engineCtx->errorDesc.Clear();
  if (status == ST_FAIL || sets.entries.empty()) {
    desInform(IDS_NO_SAVED_SETS);
    fwFocusDlgItem(this, IDC_SPECIFY_QUERY);
    return;
  }
  sets.choice.name = m_query;
  CAskLoadSetDlg ask(this);
  ask.SetParams(&sets, DLGCODE_SELECT_SAVED_QUERY);
  if (ask.DoModal() == IDOK) {
    // The name is fitted to its stored field before it is shown, so the page displays what will
    // really be kept.
    m_query = TBOBJINFO::FitName(sets.choice.name, MenuLineEx::kQueryNameField - 1);
    Changed(IDC_SPECIFY_QUERY);
    Refresh();
  }
  fwFocusDlgItem(this, IDC_SPECIFY_QUERY);
}

void CDesSMBoxIniActPage::OnHtmlApp() {
  if (m_multi || !HasTarget() || !TargetApplied(IDS_APPLY_BEFORE_APP)) return;
  if (!m_apps.UserCount()) {
    desInform(IDS_NO_HTML_APPS);
    fwFocusDlgItem(this, IDC_SPECIFY_APP);
    return;
  }
  CAskHTMLAppDlg ask(m_apps, m_app, this);
  if (ask.DoModal() == IDOK) {
    // The position is read only after OK; cancelling keeps the former app.
    m_app = ask.Position();
    Changed(IDC_SPECIFY_APP);
    Refresh();
  }
  fwFocusDlgItem(this, IDC_SPECIFY_APP);
}

// A window and an app share actionArgument, so each is written only when its own radio button is
// on. Window row 2 is stored as 3, app position 2 as 2. A window picked before switching to
// another action is thus not stored.
int CDesSMBoxIniActPage::ApplyChanges() {
  if (!m_modified) return 1;
  if (GetWidget() && !UpdateData(true)) return 0;
  CBox* box = m_multi ? nullptr : FirstBox();
  if (box) {
    MenuLineEx& line = box->m_menuLine.Make();
    static constexpr uint8_t kActions[] = {MLACT_NONE, MLACT_WINDOW, MLACT_HTML_APP, MLACT_QUERY};
    // The radio index can be -1 when no button is on; anything outside the table is stored as no
    // action.
    if (State(IDC_ACTION_NONE) == DESSTATE_CHANGED) line.initialAction = kActions[m_radio >= 0 && m_radio < 4 ? m_radio : 0];
    if (m_radio == 1 && State(IDC_WINDOW_CHOICE) == DESSTATE_CHANGED) line.actionArgument = static_cast<uint8_t>(m_window + 1);
    if (m_radio == 2 && State(IDC_SPECIFY_APP) == DESSTATE_CHANGED) line.actionArgument = static_cast<uint8_t>(m_app);
    if (m_radio == 3 && State(IDC_SPECIFY_QUERY) == DESSTATE_CHANGED) line.queryName = m_query;
    for (int id : {IDC_ACTION_NONE, IDC_WINDOW_CHOICE, IDC_SPECIFY_QUERY, IDC_SPECIFY_APP}) SetState(id, DESSTATE_LOADED);
  }
  m_modified = false;
  return 1;
}

// --- The two small dialogs -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAskHTMLAppDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_APP_LIST, &CAskHTMLAppDlg::OnSelChange)
  ON_LBN_DBLCLK(IDC_APP_LIST, &CAskHTMLAppDlg::OnDblClk)
END_MESSAGE_MAP()

CAskHTMLAppDlg::CAskHTMLAppDlg(const CHTMLAppList& apps, int position, CWnd* parent)
    : CDialog(2732, parent), m_apps(apps), m_position(position) {
  m_nIDHelp = 2842;
}

bool CAskHTMLAppDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = GetDlgItemWidget<QListWidget>(IDC_APP_LIST);
  // A position outside the list falls back to the first entry. For an empty list it is also 0,
  // which OnSelChange tests again before reading an entry.
  if (m_position < 0 || static_cast<size_t>(m_position) >= m_apps.UserCount()) m_position = 0;
  if (list) {
    list->addItems(m_apps.Names());
    list->setCurrentRow(m_position);
  }
  // Called directly so that the address is filled in even when setting the row brings no
  // notification, as with an empty list.
  OnSelChange();
  return true;
}

void CAskHTMLAppDlg::OnSelChange() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_APP_LIST);
  // With no current row the last position is kept, so Position() does not turn negative.
  if (list && list->currentRow() >= 0) m_position = list->currentRow();
  SetDlgItemText(IDC_APP_FILE, static_cast<size_t>(m_position) < m_apps.UserCount()
                                   ? QString::fromStdString(m_apps.Entry(static_cast<size_t>(m_position)).address)
                                   : QString());
}

BEGIN_MESSAGE_MAP(CAskTBMenuForms, CDialog)
  ON_BN_CLICKED(ELEMDLG_FORMS, &CAskTBMenuForms::OnForms)
  ON_BN_CLICKED(ELEMDLG_QUERY_SCREEN, &CAskTBMenuForms::OnQueryScreen)
  ON_BN_CLICKED(ELEMDLG_SKELETON, &CAskTBMenuForms::OnSkeleton)
END_MESSAGE_MAP()

CAskTBMenuForms::CAskTBMenuForms(CDBCtx* context, FSELEDIT& selection, CWnd* parent)
    : CDialog(2791, parent), m_context(context), m_selection(selection) {
  m_nIDHelp = 2452;
}

bool CAskTBMenuForms::OnInitDialog() {
  CDialog::OnInitDialog();
  // The default names go into the caller's selection before the dialog can be used, so the
  // choosers start from complete entries.
  if (g_engineCtx) admSetDefaultElementNames(*g_engineCtx, m_selection);
  // The choosers read the elements through an open textbase's context.
  fwEnableDlgItems(this, m_context ? 1 : 0, {ELEMDLG_FORMS, ELEMDLG_QUERY_SCREEN, ELEMDLG_SKELETON});
  return true;
}

// Forwards all three buttons to one chooser, which tells them apart by id. The result goes into
// the selection handed in by the caller, who reads it only after OK.
void CAskTBMenuForms::OnChoose(int button) {
  if (m_context) admChooseInitialElement(*m_context, this, button, m_selection);
  fwFocusDlgItem(this, button);
}

// --- The dialog -----------------------------------------------------------------------------

CDesMenuBoxPropertiesDlg::CDesMenuBoxPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesKindPropertiesDlg(pages.dialog ? pages.dialog : 2697, false) {
  // menuBoxKind wins over kind when it is set: with 0 and kind 3 the result is 3. The menu pages
  // get this value, while the shared position and font pages get pages.kind unchanged.
  const int kind = pages.menuBoxKind ? pages.menuBoxKind : pages.kind;
  m_toolKey = 2655;  // both menu box dialogs share one place on the screen
  // The Contents page must be added first, as the two pages that depend on the target are built
  // with a reference to it. The sheet holds the pages, and the members here only point to them.
  m_contents = &m_sheet.Add<CDesSMBoxContentPage>(SHAREDPAGE_NONE, true, pages.contents ? pages.contents : 2698, kind);
  m_sheet.Add<CDesBoxLayoutPage>(SHAREDPAGE_POSITION, false, pages.position, pages.kind);
  m_sheet.Add<CDesBoxTextAttrPage>(SHAREDPAGE_FONT, false, pages.font, pages.kind);
  m_icon = &m_sheet.Add<CDesSMBoxIconPage>(SHAREDPAGE_ICON, true, kind);
  // Only kind 3 leads to a textbase, so only it gets the pages for initial elements and start
  // action, which read from such a target.
  if (kind == 3) {
    m_elements = &m_sheet.Add<CDesSMBoxIniObjPage>(SHAREDPAGE_NONE, true, *m_contents);
    m_action = &m_sheet.Add<CDesSMBoxIniActPage>(SHAREDPAGE_NONE, true, *m_contents);
  }
}
