// CAskTBMFile: the Open and Select Menu Screen dialog.
#include "textbase/menus/ask_tbm_file_dlg.h"

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/menu_screen_files.h"
#include "engine/files.h"
#include "platform/framework/data_exchange.h"

namespace {

// Turns a request into a checked radio button and the user's answer back into the request, for
// both menu-screen dialogs. The template comes from SetTemplateId, but the help topic and button
// meanings come from the request's purpose, so the two must agree. The request is held by
// reference and must outlive the dialog; its choice changes only on OK.
constexpr int IDC_FIRST_CHOICE = 1142;
constexpr int IDC_CURRENT_FILE = 1145;
constexpr int IDC_SPECIFIED_IN = 1146;
constexpr uint16_t IDS_SOURCE_FIRST = 21200;  // 21200 to 21203: sources 1 to 4
constexpr uint16_t IDS_SOURCE_WINDOW = 21204;  // "Current menu screen window"
constexpr UINT HELP_SELECT = 2449;
constexpr UINT HELP_OPEN = 2008;

UINT g_nextTemplate = IDD_OPEN_MENU_SCREEN;

}  // namespace

void CAskTBMFile::SetTemplateId(UINT templateId) { g_nextTemplate = templateId; }

CAskTBMFile::CAskTBMFile(MENUFILEREQUEST& request, CWnd* parent)
    : CDialog(g_nextTemplate, parent), m_request(request) {
  m_nIDHelp = request.purpose == MENUREQ_SELECT ? HELP_SELECT : HELP_OPEN;
}

bool CAskTBMFile::OnInitDialog() {
  const bool select = m_request.purpose == MENUREQ_SELECT;
  if (select)
    m_nChecked = m_request.choice == MENUCHOICE_EXISTING ? 1 : 0;
  else
    m_nChecked = m_request.purpose == MENUREQ_OPEN_NONE_CURRENT ? 1 : 0;
  // Without a current file there is none to open.
  if (!select && m_request.purpose == MENUREQ_OPEN_NONE_CURRENT) fwEnableDlgItems(this, 0, {IDC_FIRST_CHOICE});
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  // Folder and file in the request are overwritten here, even if the user cancels later. A
  // window's own file is kept.
  if (m_request.from != MENUFROM_WINDOW && options) {
    m_request.folder = options->startMenuPath;
    m_request.file = options->startMenuFile;
  }
  fwSetPathText(GetDlgItem(IDC_CURRENT_FILE), m_request.file, m_request.folder, FK_MENU_SCREEN);
  const uint8_t source = options ? options->startMenuSource : uint8_t{STARTMENU_NONE};
  // Source 1 gives string 21200 and source 4 gives 21203; any other source leaves 0 and the text
  // untouched.
  uint16_t where = 0;
  if (m_request.from == MENUFROM_WINDOW)
    where = IDS_SOURCE_WINDOW;
  else if (source >= STARTMENU_COMMAND_LINE && source <= STARTMENU_PROGRAM_DIR)
    where = static_cast<uint16_t>(IDS_SOURCE_FIRST + source - 1);
  if (where) fwSetDlgItemString(this, IDC_SPECIFIED_IN, where);
  // Called last because the base loads the controls from m_nChecked, which must be set by then.
  return CDialog::OnInitDialog();
}

void CAskTBMFile::DoDataExchange(CDataExchange* pDX) { DDX_Radio(pDX, IDC_FIRST_CHOICE, m_nChecked); }

void CAskTBMFile::OnOK() {
  if (!UpdateData(true)) return;
  if (m_request.purpose == MENUREQ_SELECT) {
    m_request.choice = m_nChecked == 1 ? MENUCHOICE_EXISTING : MENUCHOICE_NONE;
  } else {
    // In button order. An index outside 0 to 2, such as -1 for no button checked, becomes a new
    // file.
    constexpr uint8_t kChoices[] = {MENUCHOICE_CURRENT, MENUCHOICE_NEW, MENUCHOICE_EXISTING};
    m_request.choice = m_nChecked >= 0 && m_nChecked < 3 ? kChoices[m_nChecked] : uint8_t{MENUCHOICE_NEW};
  }
  EndDialog(IDOK);
}
