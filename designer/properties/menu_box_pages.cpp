// The menu-screen box dialog and the Contents and Icon pages.
#include "designer/properties/menu_box_pages.h"

#include <QPushButton>

#include "app/app_context.h"
#include "app/dialogs/dib_file.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "designer/properties/box_validators.h"
#include "engine/files.h"
#include "engine/menuline.h"
#include "forms/box.h"
#include "forms/boxes/search_menu_box.h"
#include "forms/surface/search_menu_design_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"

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
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The chosen file's folder and name; the name loses its extension only
// when that is the kind's own as the program writes it: on a file system
// where case tells files apart "ICON.BMP" would not be found as
// "ICON.bmp".
void SplitChosen(const OPENFILENAME& chosen, std::string_view extension, std::string& folder, std::string& name) {
  fwSplitFileDialogPath(chosen, &folder, &name, true);
  if (name.size() > extension.size() && name.ends_with(extension)) name.resize(name.size() - extension.size());
}

}  // namespace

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

void CDesSMBoxContentPage::Retarget(bool) {
  m_multi = SelectedCount() > 1;
  m_targetFile.clear();
  m_targetDir.clear();
  m_description.clear();
  m_states.clear();
  CBox* box = m_multi ? nullptr : FirstBox();
  if (box) {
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
  if (!pDX->m_bSaveAndValidate || !Discarding()) DDV_MaxChars(pDX, m_description, kDescriptionLimit);
}

void CDesSMBoxContentPage::OnDescription() {
  if (m_filling) return;
  Changed(IDC_DESCRIPTION);
}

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
  UpdateData(true);
  m_targetDir = folder;
  m_targetFile = name;
  if (m_description.isEmpty()) {
    // The file's name names the line until the user says otherwise.
    std::string shown = name;
    tRemoveExt(shown, FK_TEXTBASE);
    tRemoveExt(shown, FK_MENU_SCREEN);
    m_description = QString::fromStdString(shown);
    Filling filling(*this);
    UpdateData(false);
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
    MenuLineEx& line = box->m_menuLine.Make();
    line.targetFile = m_targetFile;
    line.targetDir = m_targetDir;
    SetState(IDC_SPECIFY, DESSTATE_LOADED);
  }
  if (box && State(IDC_DESCRIPTION) == DESSTATE_CHANGED) {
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

void CDesSMBoxIconPage::ShowPicture() {
  auto* button = GetDlgItemWidget<QPushButton>(IDC_ICON_PICTURE);
  if (!button || m_loadTried) return;
  m_loadTried = true;
  QImage image;
  if (!m_path.empty() && g_engineCtx) {
    image = fwLoadBitmapFile(*g_engineCtx, m_path);
    g_engineCtx->errorDesc.Clear();
  }
  // Stretched over the whole button; an empty button without one.
  const QSize size = button->size().isValid() ? button->size() : QSize(64, 64);
  button->setIconSize(size);
  button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image.scaled(size))));
}

void CDesSMBoxIconPage::OnChange() {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(this, OPEN_ICON, OFN_HIDEREADONLY);
  if (!chosen || !g_engineCtx) return;
  const std::string path = chosen->files.empty() ? chosen->lpstrFile : chosen->files.front();
  std::string extension;
  fwGetFileDialogExtension(*chosen, extension);
  if (Lower(extension) != "bmp") {
    fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_NOT_BMP, path);
    return;
  }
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
    if (auto* menuBox = dynamic_cast<CSearchMenuBox*>(box)) menuBox->LoadIconBitmap(true);
    SetState(IDC_CHANGE_ICON, DESSTATE_LOADED);
  }
  m_modified = false;
  return 1;
}

// --- The dialog -----------------------------------------------------------------------------

CDesMenuBoxPropertiesDlg::CDesMenuBoxPropertiesDlg(const PROPERTYPAGES& pages)
    : CDesKindPropertiesDlg(pages.dialog ? pages.dialog : 2697, false) {
  const int kind = pages.menuBoxKind ? pages.menuBoxKind : pages.kind;
  m_toolKey = 2655;  // both menu box dialogs share one place on the screen
  m_contents = &m_sheet.Add<CDesSMBoxContentPage>(SHAREDPAGE_NONE, true, pages.contents ? pages.contents : 2698, kind);
  m_sheet.Add<CDesBoxLayoutPage>(SHAREDPAGE_POSITION, false, pages.position, pages.kind);
  m_sheet.Add<CDesBoxTextAttrPage>(SHAREDPAGE_FONT, false, pages.font, pages.kind);
  m_icon = &m_sheet.Add<CDesSMBoxIconPage>(SHAREDPAGE_ICON, true, kind);
}
