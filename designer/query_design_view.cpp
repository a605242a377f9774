// The query-screen designer's window: its first update, its commands and
// the rule that enables each.
#include "designer/query_design_view.h"

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "app/window_kinds.h"
#include "designer/design_html_export.h"
#include "designer/designer_installers.h"
#include "forms/box.h"
#include "forms/form_document.h"
#include "textbase/textbase_doc.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/messages.h"

namespace {

// Routes the menu, toolbar and context-menu commands of the query-screen designer to its helper.
// The message map sends this window's own ids to OnCommand and OnUpdateCommand; IsCommandEnabled
// decides which are available, and ids without a case in either switch go on to CDesignWindowView.
// OnCommand does little itself: it calls the helper and, after a successful edit, takes a
// checkpoint.
enum : UINT {
  ID_EXPORT_HTML = 32947,
  ID_ADD_SETS_BOX = 32949,
  ID_OPEN_SCREEN = 32950,
  ID_SAVE_SCREEN = 32951,
  ID_SAVE_SCREEN_AS = 32952,
  ID_PRINT_DEFINITION = 32953,
  ID_HTML_PREVIEW = 32960,
  ID_ADD_QUERY_BOX = 32961,
  ID_SCREEN_PROPERTIES = 33029,
  ID_SCREEN_SCRIPT = 33051,
  ID_BOX_PROPERTIES = 33005,
  ID_CLOSE_DESIGNER = 33053,
  ID_FILE_SAVE = 57603,
  ID_TAB_ORDER = 32943,
  ID_REFRESH = 32857,
};

constexpr uint16_t IDS_SCREEN_EMPTY = 16849;  // "There are no boxes to select. The query screen is empty."

// Inclusive id ranges handed to the base constructor; a single command has equal ends. The list is
// wider than the message map below: 57603, for example, stands only here, though both switches
// have a case for it.
constexpr std::pair<UINT, UINT> kCommands[] = {
    {32947, 32947}, {32949, 32953}, {32960, 32961}, {33022, 33024}, {33029, 33029}, {33051, 33051},
    {33053, 33053}, {57603, 57603}, {57643, 57644}, {57634, 57637}, {32997, 32997}, {32964, 32964},
    {33032, 33035}, {33078, 33079}, {32928, 32929}, {32789, 32789}, {57642, 57642}, {32943, 32943},
    {33037, 33046}, {32946, 32946}, {33018, 33018}, {32989, 32989}, {57607, 57607}, {57609, 57609},
    {33005, 33005}, {32857, 32857},
};

}  // namespace

// The query-screen designer's own commands; the shared ones are mapped by
// CDesignWindowView.
BEGIN_MESSAGE_MAP(CQBEDesignView, CDesignWindowView)
  ON_COMMAND_RANGE(32947, 32947, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32947, 32947, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32949, 32953, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32949, 32953, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32960, 32961, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32960, 32961, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33022, 33024, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33022, 33024, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33029, 33029, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33029, 33029, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33051, 33051, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33051, 33051, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33053, 33053, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33053, 33053, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33005, 33005, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33005, 33005, &CQBEDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32857, 32857, &CQBEDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32857, 32857, &CQBEDesignView::OnUpdateCommand)
END_MESSAGE_MAP()

CQBEDesignView::CQBEDesignView()
    : CDesignWindowView(std::make_unique<CQBEDesignViewHelper>(), 190, kCommands, IDS_SCREEN_EMPTY) {}

CQBEDesignView::~CQBEDesignView() = default;

// Add Query Box asks for a plain field box; the helper's CreateBox turns that kind into a
// CQueryBox. The other Add commands keep the base's kinds.
uint16_t CQBEDesignView::KindOfAdd(UINT id) const {
  return id == ID_ADD_QUERY_BOX ? uint16_t{BOXK_FIELD} : CDesignWindowView::KindOfAdd(id);
}

// The answer depends on the helper's state at the time of the call, so nothing is cached here.
bool CQBEDesignView::IsCommandEnabled(UINT id) {
  CQBEDesignViewHelper& h = DesignHelper();
  switch (id) {
    case ID_OPEN_SCREEN:
    case ID_SAVE_SCREEN_AS: return true;
    // A read-only screen blocks both save commands but not Save As, which stays available above.
    case ID_SAVE_SCREEN:
    case ID_FILE_SAVE: return !h.TestState(DSTATE_READ_ONLY);
    case ID_EXPORT_HTML: return true;
    // Deleted boxes stay in the list with a mark, so the list's size alone does not tell whether
    // there is anything to preview.
    case ID_HTML_PREVIEW: {
      for (const auto& box : h.Context().recordBoxes.Boxes())
        if (!box->IsDeleted()) return true;
      return false;
    }
    case ID_PRINT_DEFINITION: return true;
    // The dialogs are installed from elsewhere as callables; until then they are empty and the
    // command is greyed.
    case ID_SCREEN_PROPERTIES: return static_cast<bool>(desScreenPropertiesDialog());
    case ID_SCREEN_SCRIPT: return static_cast<bool>(desScreenScriptDialog());
    // Offered once the box-properties dialogs are installed.
    case ID_BOX_PROPERTIES: return h.SelectionCount() > 0 && desBoxPropertiesInstalled();
    case ID_TAB_ORDER: return true;
    case ID_REFRESH: return true;
    // Ids such as Add Sets Box, Add Query Box and Close have no rule here and follow the base's.
    default: return CDesignWindowView::IsCommandEnabled(id);
  }
}

// Checkpoints are taken here for the commands whose helper methods leave it to the caller.
// Cancelled or failed edits must not take one.
void CQBEDesignView::OnCommand(UINT id) {
  CQBEDesignViewHelper& h = DesignHelper();
  switch (id) {
    case ID_OPEN_SCREEN:
      // The open command runs inside the base's wrapper rather than directly, since it can replace
      // the whole screen under this window.
      RunOpenCommand([&h] { return h.OpenDesignCommand(); });
      break;
    case ID_SAVE_SCREEN:
    // The argument tells Save from Save As: false keeps the current name where there is one, true
    // is the Save As command.
    case ID_FILE_SAVE: h.SaveObject(false); break;
    case ID_SAVE_SCREEN_AS: h.SaveObject(true); break;
    case ID_PRINT_DEFINITION: h.PrintDefinition(); break;
    case ID_CLOSE_DESIGNER: CloseFrame(); break;
    case ID_ADD_SETS_BOX:
      // Zero means success here, as it does for the screen properties and the script.
      if (h.AddSetsBox(h.PrimaryBox()) == 0) h.Checkpoint();
      break;
    case ID_SCREEN_PROPERTIES:
      if (h.EditScreenProperties() == 0) h.Checkpoint();
      break;
    case ID_SCREEN_SCRIPT:
      if (h.EditScreenScript() == 0) h.Checkpoint();
      break;
    case ID_BOX_PROPERTIES:
      // Unlike its neighbours this call answers with a truth value, so the test is not against 0.
      if (h.ShowPropertiesForSelection()) h.Checkpoint();
      break;
    case ID_EXPORT_HTML: h.ExportQueryScreenToHtml(); break;
    case ID_HTML_PREVIEW: desHtmlPreview(h); break;
    case ID_REFRESH: RefreshDesign(); break;
    // Add Query Box ends up here too: the base handles it, and KindOfAdd supplies the kind of box.
    default: CDesignWindowView::OnCommand(id); break;
  }
}
