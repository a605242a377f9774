// The form designer's window: its first update, its commands and the rule
// that enables each, the context point of Paste Here, the private messages.
#include "designer/form_design_view.h"

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "app/window_kinds.h"
#include "designer/design_html_export.h"
#include "designer/designer_installers.h"
#include "engine/dbctx.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/form_document.h"
#include "forms/surface/design_lists.h"
#include "output/display_prev_view.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/messages.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {

// kCommands and the message map repeat these ids as bare numbers, so a changed value has to be
// changed there too. The run 32998 to 33001, for example, stands for the four rich-text and
// link-field commands.
enum : UINT {
  ID_OPEN_FORM = 32921,
  ID_SAVE_FORM = 32922,
  ID_SAVE_FORM_AS = 32923,
  ID_PRINT_DEFINITION = 32924,
  ID_CLOSE_DESIGNER = 33052,
  ID_FILE_SAVE = 57603,
  ID_ADD_FORM_BOX = 32926,
  ID_ADD_RICH_TEXT = 32998,
  ID_SELECT_RICH_TEXT = 32999,
  ID_ADD_LINK_FIELD = 33000,
  ID_SELECT_LINK_FIELD = 33001,
  ID_ADD_BUTTON = 33033,
  ID_SELECT_BUTTONS = 33035,
  ID_ADD_INPUT = 33078,
  ID_SELECT_INPUTS = 33079,
  ID_VIEW_RECORDS = 32930,
  ID_PREVIEW = 32931,
  ID_HTML_PREVIEW = 32960,
  ID_EXPORT_EDIT_FORM = 33218,
  ID_DES_NEXT_RECORD = 59654,
  ID_DES_PREVIOUS_RECORD = 59655,
  ID_DES_FIRST_RECORD = 59652,
  ID_DES_LAST_RECORD = 59653,
  ID_REFRESH = 32857,
  ID_COMPULSORY_SORT = 32932,
  ID_HEADERS_FOOTERS = 32934,
  ID_PAGE_SETUP = 32935,
  ID_SHOW_MARGIN = 32936,
  ID_WORK_IN_MARGIN = 32937,
  ID_TAB_ORDER = 32943,
  ID_FORM_PROPERTIES = 32944,
  ID_FORM_SCRIPT = 33050,
  ID_BOX_PROPERTIES = 33005,
};

constexpr uint16_t IDS_NO_BOXES = 16842;  // "There are no boxes to select. The form is empty."

// The default stands for ID_DES_PREVIOUS_RECORD, so another id would also move back. OnCommand
// passes only the four record-move ids.
int MoveOf(UINT id) {
  switch (id) {
    case ID_DES_FIRST_RECORD: return MOVE_FIRST;
    case ID_DES_LAST_RECORD: return MOVE_LAST;
    case ID_DES_NEXT_RECORD: return MOVE_NEXT;
    default: return MOVE_PREVIOUS;
  }
}

// The commands the view handles, in runs.
constexpr std::pair<UINT, UINT> kCommands[] = {
    {32921, 32924}, {33052, 33052}, {57603, 57603}, {57643, 57644}, {57634, 57637}, {32997, 32997},
    {32926, 32926}, {32998, 33001}, {32964, 32964}, {33032, 33035}, {33078, 33079}, {33023, 33023},
    {33025, 33025}, {32928, 32929}, {32789, 32789}, {57642, 57642}, {32930, 32931}, {59652, 59655},
    {32857, 32857}, {32932, 32932}, {32934, 32937}, {32943, 32944}, {33050, 33050}, {33005, 33005},
    {33037, 33046}, {32946, 32946}, {33018, 33018}, {32989, 32989}, {57607, 57607}, {57609, 57609},
    {32960, 32960}, {33218, 33218},
};

}  // namespace

// The form designer's own commands; the shared ones are mapped by
// CDesignWindowView.
BEGIN_MESSAGE_MAP(CFormDesignView, CDesignWindowView)
  ON_COMMAND_RANGE(32921, 32924, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32921, 32924, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33052, 33052, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33052, 33052, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32926, 32926, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32926, 32926, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32998, 33001, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32998, 33001, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33025, 33025, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33025, 33025, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32930, 32931, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32930, 32931, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(59652, 59655, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(59652, 59655, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32857, 32857, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32857, 32857, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32932, 32932, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32932, 32932, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32934, 32937, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32934, 32937, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32944, 32944, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32944, 32944, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33050, 33050, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33050, 33050, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33005, 33005, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33005, 33005, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(32960, 32960, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32960, 32960, &CFormDesignView::OnUpdateCommand)
  ON_COMMAND_RANGE(33218, 33218, &CFormDesignView::OnCommand)
  ON_UPDATE_COMMAND_UI_RANGE(33218, 33218, &CFormDesignView::OnUpdateCommand)
END_MESSAGE_MAP()

CFormDesignView::CFormDesignView()
    : CDesignWindowView(std::make_unique<CFormDesignViewHelper>(), 189, kCommands, IDS_NO_BOXES) {}

CFormDesignView::~CFormDesignView() = default;

// Names the box kinds whose add commands this designer handles itself. Another id, ID_ADD_BUTTON
// and ID_ADD_INPUT among them, is answered by the base class.
uint16_t CFormDesignView::KindOfAdd(UINT id) const {
  switch (id) {
    case ID_ADD_FORM_BOX: return BOXK_FIELD;
    case ID_ADD_RICH_TEXT: return BOXK_RICH_TEXT;
    case ID_ADD_LINK_FIELD: return BOXK_LINK_FIELD;
    default: return CDesignWindowView::KindOfAdd(id);
  }
}

// In a tabular form boxes are pasted at a point only in the margin area.
bool CFormDesignView::CanPasteHereAtPoint() {
  // LayoutColumns arranges the record boxes of a tabular form as columns, so a chosen point would
  // not hold there. It leaves the form alone while the margin is worked in, and there the point
  // counts.
  CFormDesignViewHelper& helper = DesignHelper();
  return helper.DesignKind() != DESIGN_TABULAR || helper.TestSurfaceOption(SURF_WORK_IN_MARGIN);
}

// Removing a column leaves the others to be chained and laid out again. LayoutColumns returns at
// once for a form that is not tabular, while the margin is worked in, or with no live record box,
// so no test is needed here.
void CFormDesignView::AfterBoxesRemoved() { DesignHelper().LayoutColumns(); }

// --- The rule of each command -----------------------------------------------------------------

bool CFormDesignView::IsCommandEnabled(UINT id) {
  // The flags read here are shared by several cases. A command without a case below, such as
  // Close, Refresh or the compulsory sort, gets its answer from the base class.
  CFormDesignViewHelper& h = DesignHelper();
  const bool tabular = h.DesignKind() == DESIGN_TABULAR;
  const bool labels = h.DesignKind() == DESIGN_LABEL;
  const bool inMargin = h.TestSurfaceOption(SURF_WORK_IN_MARGIN) != 0;
  const bool selected = h.SelectionCount() > 0;
  CDBCtx* db = h.DbCtx();
  // This and the next rule are lambdas so that the textbase is asked only when one of their own
  // commands is tested. Without a database context they answer false before asking.
  auto hasRichText = [&] { return db && desTextbaseHasRichTextField(*db); };
  auto hasLinkField = [&] { return db && desTextbaseHasLinkField(*db) && !tabular && !labels && !inMargin; };
  // Deleted boxes stay in the list with a mark, so a list that is not empty does not prove there
  // is something to preview. One box without the mark is enough.
  auto recordBox = [&] {
    for (const auto& box : h.Context().recordBoxes.Boxes())
      if (!box->IsDeleted()) return true;
    return false;
  };
  switch (id) {
    // Save As keeps the same rule as Open and ignores DSTATE_READ_ONLY, so a read-only form can
    // still be saved under another name. Save below tests both states.
    case ID_OPEN_FORM:
    case ID_SAVE_FORM_AS: return !h.TestState(DSTATE_SEARCH_DISABLED);
    case ID_PRINT_DEFINITION: return true;
    case ID_SAVE_FORM:
    case ID_FILE_SAVE: return !h.TestState(DSTATE_SEARCH_DISABLED) && !h.TestState(DSTATE_READ_ONLY);
    case ID_ADD_RICH_TEXT:
    case ID_SELECT_RICH_TEXT: return hasRichText();
    case ID_ADD_LINK_FIELD:
    case ID_SELECT_LINK_FIELD: return hasLinkField();
    case ID_ADD_BUTTON:
    case ID_SELECT_BUTTONS:
    case ID_ADD_INPUT:
    case ID_SELECT_INPUTS: return !labels && !inMargin;
    case ID_VIEW_RECORDS: return !h.TestState(DSTATE_NO_RECORDS);
    case ID_PREVIEW:
    case ID_HTML_PREVIEW: return !h.TestState(DSTATE_NO_RECORDS) && recordBox();
    // Besides the state test, the open form's reference must carry OBJF_EDIT; a display or report
    // form without that flag cannot be exported this way.
    case ID_EXPORT_EDIT_FORM: return !h.TestState(DSTATE_SEARCH_DISABLED) && (h.m_reference.flags & OBJF_EDIT);
    case ID_DES_FIRST_RECORD:
    case ID_DES_LAST_RECORD:
    case ID_DES_NEXT_RECORD:
    case ID_DES_PREVIOUS_RECORD: return !h.TestState(DSTATE_NO_RECORD_MOVES);
    case ID_HEADERS_FOOTERS: return !inMargin && static_cast<bool>(desHeaderFooterDialog());
    // Label forms have their own set-up; other forms the installed one.
    case ID_PAGE_SETUP: return labels || static_cast<bool>(desPageSetupDialog());
    case ID_SHOW_MARGIN: return !labels;
    // The margin can be worked in only while it is shown. ToggleMarginArea keeps the same rule
    // from its side by leaving the margin before hiding it.
    case ID_WORK_IN_MARGIN: return h.TestSurfaceOption(SURF_MARGIN_SHOWN) != 0;
    case ID_TAB_ORDER: return !inMargin && !tabular;
    case ID_FORM_PROPERTIES: return static_cast<bool>(desFormPropertiesDialog());
    case ID_FORM_SCRIPT: return static_cast<bool>(desFormScriptDialog());
    // Offered once the box-properties dialogs are installed.
    case ID_BOX_PROPERTIES: return selected && desBoxPropertiesInstalled();
    default: return CDesignWindowView::IsCommandEnabled(id);
  }
}

// --- The commands ----------------------------------------------------------------------------------

void CFormDesignView::OnCommand(UINT id) {
  // An edit that went through is followed by Checkpoint, and a cancelled one is not, so a Cancel
  // adds no step. The Edit methods report success as 0. Headers and Footers has no Checkpoint here
  // because EditHeadersAndFooters takes its own.
  CFormDesignViewHelper& h = DesignHelper();
  switch (id) {
    case ID_OPEN_FORM:
      RunOpenCommand([&h] { return h.OpenDesignCommand(); });
      break;
    case ID_SAVE_FORM:
    case ID_FILE_SAVE: h.SaveObject(false); break;
    case ID_SAVE_FORM_AS: h.SaveObject(true); break;
    case ID_PRINT_DEFINITION: h.PrintDefinition(); break;
    case ID_CLOSE_DESIGNER: CloseFrame(); break;
    case ID_VIEW_RECORDS: h.ToggleViewRecords(false); break;
    case ID_PREVIEW: OnPreview(); break;
    case ID_HTML_PREVIEW: desHtmlPreview(h); break;
    case ID_EXPORT_EDIT_FORM: h.ExportEditFormToHtml(); break;
    case ID_DES_FIRST_RECORD:
    case ID_DES_LAST_RECORD:
    case ID_DES_NEXT_RECORD:
    case ID_DES_PREVIOUS_RECORD: OnMoveRecord(id); break;
    case ID_REFRESH: OnRefresh(); break;
    case ID_COMPULSORY_SORT:
      if (h.EditCompulsorySort() == 0) h.Checkpoint();
      break;
    case ID_HEADERS_FOOTERS: h.EditHeadersAndFooters(); break;
    case ID_PAGE_SETUP:
      // A label form has its own dialog because it keeps the label width and height in the page's
      // bottom and right margin fields. Both methods return 0 only after the new values were
      // applied.
      if ((h.DesignKind() == DESIGN_LABEL ? h.EditLabelPageSetup() : h.EditPageSetup()) == 0) h.Checkpoint();
      break;
    case ID_SHOW_MARGIN: h.ToggleMarginArea(); break;
    case ID_WORK_IN_MARGIN: h.ToggleWorkInMargin(); break;
    case ID_FORM_PROPERTIES:
      if (h.EditFormProperties() == 0) h.Checkpoint();
      break;
    case ID_FORM_SCRIPT:
      if (h.EditFormScript() == 0) h.Checkpoint();
      break;
    case ID_BOX_PROPERTIES:
      // The result has the opposite sense to the Edit methods above: true, not 0, leads to the
      // checkpoint.
      if (h.ShowPropertiesForSelection()) h.Checkpoint();
      break;
    default: CDesignWindowView::OnCommand(id); break;
  }
}

void CFormDesignView::AfterUndoRedo() {
  CFormDesignViewHelper& h = DesignHelper();
  // The snapshot brought its own surface options: the boxes are shown as
  // they say, and the margin is left for the record area.
  if (h.TestSurfaceOption(SURF_WORK_IN_MARGIN)) h.ToggleWorkInMargin();
  // Only the state is brought into line with the restored option. Calling ToggleMarginArea here
  // would flip the very option the snapshot has just set.
  h.SetState(DSTATE_MARGIN_SHOWN, h.TestSurfaceOption(SURF_MARGIN_SHOWN) != 0);
}

void CFormDesignView::OnPreview() {
  CFormDesignViewHelper& h = DesignHelper();
  auto* doc = dynamic_cast<CFvarTNGDoc*>(h.Document());
  // Nothing happens when the document is of another class or already has a preview window; an open
  // preview is not filled again from here.
  if (!doc || doc->FindViewOfKind(KIND_PREVIEW)) return;
  if (!doc->ShowWindowOfKind(KIND_PREVIEW)) return;
  // The view is looked up again because it exists only after ShowWindowOfKind has succeeded. It is
  // handed the helper, so it previews the form as it stands in the designer.
  if (auto* preview = dynamic_cast<CDisplayPrevView*>(doc->FindViewOfKind(KIND_PREVIEW))) preview->PreviewDesignedForm(h);
}

void CFormDesignView::OnMoveRecord(UINT id) {
  CFormDesignViewHelper& h = DesignHelper();
  int result = 0;
  {
    // The inner block ends the wait cursor before the result is handled, so that it is not still
    // showing while an error message is up.
    CWaitCursor wait;
    result = h.MoveAndLoad(MoveOf(id));
  }
  if (result == 0) {
    // After a good move the current box is kept if it can be seen. With nothing selected, or the
    // first selected box hidden, the first live box of the working area becomes the current one.
    if (h.Selection().empty() || h.Selection().front()->IsHidden())
      if (CBox* first = h.GetFirstBox()) h.SetCurrentBox(first);
  } else if (result == kRecordGone) {
    // The error is reported first, then the record is taken out of the document's set so that
    // later moves do not meet it again. Other failures get no handling here.
    fwCheckDbError(h.DbCtx(), 0, nullptr, 1);
    if (CFormDocument* document = h.Document()) document->RemoveRecordFromSet(h.GetRecno());
  }
}

void CFormDesignView::OnRefresh() { RefreshDesign(); }

