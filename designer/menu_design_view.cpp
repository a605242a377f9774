// The menu-screen designer's window: its commands and the rule that
// enables each.
#include "designer/menu_design_view.h"

#include "designer/design_html_export.h"
#include "designer/designer_installers.h"
#include "forms/box_codes.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/messages.h"

namespace {

// Carries the menu-screen designer's commands from the message map to the CMenuDesignViewHelper
// that does the work. OnCommand calls the helper for the ids it names and leaves the others to
// CDesignWindowView; IsCommandEnabled divides the ids in a similar way to say whether a command is
// offered, and KindOfAdd turns the two Add commands into box kinds. A new command therefore needs
// its message-map entries as well as its cases in these switches. Script and property edits take a
// checkpoint only when the helper reports that they went through.
enum : UINT {
  ID_OPEN_MENU = 32955,
  ID_SAVE_MENU = 32956,
  ID_SAVE_MENU_AS = 32957,
  ID_PRINT_DEFINITION = 32958,
  ID_EXPORT_HTML = 32959,
  ID_ADD_TEXTBASE_BOX = 32962,
  ID_SCREEN_PROPERTIES = 32967,
  ID_ADD_MENU_BOX = 33047,
  ID_SCREEN_SCRIPT = 33051,
  ID_CLOSE_DESIGNER = 33055,
  ID_FILE_SAVE = 57603,
  ID_BOX_PROPERTIES = 33005,
  ID_REFRESH = 32857,
};

constexpr uint16_t IDS_NO_BOXES = 16842;  // "There are no boxes to select. The form is empty."

// Anchor and Top (33041) is not offered for menu screens.
constexpr std::pair<UINT, UINT> kCommands[] = {
    {32955, 32959}, {32962, 32962}, {32964, 32964}, {32967, 32967}, {32997, 32997}, {33027, 33027},
    {33047, 33048}, {33032, 33035}, {33078, 33079}, {33023, 33023}, {32928, 32929}, {32789, 32789},
    {57642, 57642}, {32943, 32943}, {33051, 33051}, {33055, 33055}, {57603, 57603}, {57643, 57644},
    {57634, 57637}, {33037, 33040}, {33042, 33046}, {32946, 32946}, {33018, 33018}, {32989, 32989},
    {57607, 57607}, {57609, 57609}, {33005, 33005}, {32857, 32857},
};

}  // namespace

// The menu-screen designer's own commands; the shared ones are mapped by
// CDesignWindowView.
BEGIN_MESSAGE_MAP(CSearchMenuDesignView, CDesignWindowView)
  ON_COMMAND_RANGE(32955, 32959, &CSearchMenuDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32955, 32959, &CSearchMenuDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32962, 32962, &CSearchMenuDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32962, 32962, &CSearchMenuDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32967, 32967, &CSearchMenuDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32967, 32967, &CSearchMenuDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33027, 33027, &CSearchMenuDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33027, 33027, &CSearchMenuDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33047, 33048, &CSearchMenuDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33047, 33048, &CSearchMenuDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33051, 33051, &CSearchMenuDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33051, 33051, &CSearchMenuDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33055, 33055, &CSearchMenuDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33055, 33055, &CSearchMenuDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33005, 33005, &CSearchMenuDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33005, 33005, &CSearchMenuDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32857, 32857, &CSearchMenuDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32857, 32857, &CSearchMenuDesignView::OnUpdateCommand)
END_MESSAGE_MAP()

CSearchMenuDesignView::CSearchMenuDesignView()
    : CDesignWindowView(std::make_unique<CMenuDesignViewHelper>(), 191, kCommands, IDS_NO_BOXES) {}

CSearchMenuDesignView::~CSearchMenuDesignView() = default;

// A textbase box travels under the field kind, since a menu screen has no boxes for fields. The
// helper's CreateBox makes a CSearchMenuBox for either kind and sets the menu-screen type only for
// kAddMenuScreenBox, so the two methods must agree on these values.
uint16_t CSearchMenuDesignView::KindOfAdd(UINT id) const {
  switch (id) {
    case ID_ADD_TEXTBASE_BOX: return BOXK_FIELD;
    case ID_ADD_MENU_BOX: return kAddMenuScreenBox;
    default: return CDesignWindowView::KindOfAdd(id);
  }
}

bool CSearchMenuDesignView::IsCommandEnabled(UINT id) {
  switch (id) {
    case ID_OPEN_MENU:
    case ID_SAVE_MENU:
    case ID_SAVE_MENU_AS:
    // Save is offered even when nothing has changed; SaveMenuScreen itself refuses a screen whose
    // boxes fail its check.
    case ID_FILE_SAVE: return true;
    case ID_PRINT_DEFINITION: return true;
    case ID_EXPORT_HTML: return true;
    // The dialog is an installed function. While none is installed it tests as false and the
    // command stays disabled; the script dialog below follows the same rule.
    case ID_SCREEN_PROPERTIES: return static_cast<bool>(desScreenPropertiesDialog());
    case ID_SCREEN_SCRIPT: return static_cast<bool>(desScreenScriptDialog());
    // Offered once the box-properties dialogs are installed.
    case ID_BOX_PROPERTIES: return DesignHelper().SelectionCount() > 0 && desBoxPropertiesInstalled();
    case ID_REFRESH: return true;
    // Close Designer and the Add commands have no case here, so the base class decides about them.
    default: return CDesignWindowView::IsCommandEnabled(id);
  }
}

void CSearchMenuDesignView::OnCommand(UINT id) {
  CMenuDesignViewHelper& h = DesignHelper();
  switch (id) {
    case ID_OPEN_MENU:
      // The helper asks about unsaved changes before it shows the Open dialog, so no question is
      // needed here.
      RunOpenCommand([&h] { return h.OpenMenuScreenCommand(); });
      break;
    case ID_SAVE_MENU:
    // Both Save ids act alike: false keeps the present file name, but still asks for one when the
    // screen is unnamed.
    case ID_FILE_SAVE: h.SaveMenuScreen(false); break;
    case ID_SAVE_MENU_AS: h.SaveMenuScreen(true); break;
    case ID_CLOSE_DESIGNER: CloseFrame(); break;
    case ID_SCREEN_SCRIPT:
      // Zero means the edit was accepted. A cancelled or refused dialog gives another value and
      // must leave no checkpoint, or there would be a step that changes nothing.
      if (h.EditMenuScreenScript() == 0) h.Checkpoint();
      break;
    case ID_SCREEN_PROPERTIES:
      if (h.EditMenuScreenProperties() == 0) h.Checkpoint();
      break;
    case ID_PRINT_DEFINITION: h.PrintDefinition(); break;
    case ID_EXPORT_HTML: desExportMenuScreenToHtml(h, MENUHTML_FLOWING); break;
    case ID_BOX_PROPERTIES:
      if (h.ShowPropertiesForSelection()) h.Checkpoint();
      break;
    case ID_REFRESH: RefreshDesign(); break;
    default: CDesignWindowView::OnCommand(id); break;
  }
}
