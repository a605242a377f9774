// Test support for the form designer.
#include "tests/designer/designer_fixture.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

#include "app/dialogs/save_object_dlg.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/form_definition.h"
#include "platform/framework/command_items.h"
#include "textbase/query/view_report_options_dlg.h"

namespace designertest {

namespace {

constexpr UINT ID_DESIGN_FORM = 32816;
constexpr int IDC_CHOICES = 3029;
constexpr int IDC_SAVED = 3079;
constexpr int IDC_NAME = 3078;
constexpr int IDC_PUBLIC = 3157;
// Pairs a use check box of the save dialog with its flag, so that AnswerSaveAs can compare the
// two.
constexpr struct {
  int id;
  uint16_t flag;
} kUses[] = {{3441, OBJF_DISPLAY}, {3442, OBJF_EDIT}, {3443, OBJF_REPORT}, {3444, OBJF_REPORT_PRINT}};

// Searches depth first, and an empty result means not found. A submenu's match with empty text
// therefore counts as a miss and the search goes on.
QString FindText(QMenu* menu, UINT command) {
  if (!menu) return {};
  for (QAction* action : menu->actions()) {
    if (framework::GetCommandId(action) == command) return action->text();
    if (QMenu* sub = action->menu()) {
      const QString text = FindText(sub, command);
      if (!text.isEmpty()) return text;
    }
  }
  return {};
}

}  // namespace

void DesignerTest::SetUp() {
  DocumentTest::SetUp();
  // Set before the document opens, so that finding the records below already runs under this
  // option.
  Options().AutoReportOpt = RESULTS_DISPLAY;
  doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
}

void DesignerTest::TearDown() {
  if (doc && Alive(doc)) {
    // Clears the changed bit alone, while the view still exists; a test may thus end with its form
    // changed. The cast undoes the promotion of ~ to int.
    if (CFormDesignView* view = View()) view->DesignHelper().m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  }
  DocumentTest::TearDown();
}

CFormDesignView* DesignerTest::View() const {
  return doc ? dynamic_cast<CFormDesignView*>(doc->FindViewOfKind(KIND_FORM_DESIGNER)) : nullptr;
}

void DesignerTest::Press(UINT command) {
  Main()->SendMessage(WM_COMMAND, command);
  Pump();
}

// The answer is queued first because the dialog opens while the command is being sent.
CFormDesignView* DesignerTest::Design(const std::function<void(CAskLoadObject&)>& answer) {
  dialogs.then<CAskLoadObject>(answer);
  doc->ActivateView(KIND_DISPLAY);
  Press(ID_DESIGN_FORM);
  Pump();
  return View();
}

CFormDesignView* DesignerTest::DesignNew(int row) {
  return Design([row](CAskLoadObject& d) {
    platform::Choose(d, IDC_CHOICES, row);
    // The labels row also needs a sheet picked from the second list; the first one will do.
    if (row == ROW_LABELS) platform::Choose(d, IDC_SAVED, 0);
    platform::Press(d, IDOK);
  });
}

void DesignerTest::ChooseSaved(CAskLoadObject& d, const QString& name) {
  platform::Choose(d, IDC_CHOICES, ROW_EXISTING);
  auto* list = d.GetDlgItemWidget<QListWidget>(IDC_SAVED);
  ASSERT_NE(list, nullptr);
  // Matches by prefix, since a row may carry a suffix, as in "Cards (public)". With several
  // matches the last one stays chosen.
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text().startsWith(name)) platform::Choose(d, IDC_SAVED, row);
  platform::Press(d, IDOK);
}

QString DesignerTest::MenuText(UINT bar, UINT command) { return FindText(Main()->GetMenus().GetMenuBar(bar), command); }

void DesignerTest::AnswerSaveAs(const QString& name, uint16_t uses, bool publicPlace) {
  // Captures by value, because the answer runs after this method has returned.
  dialogs.then<CSaveObjectDlg>([name, uses, publicPlace](CSaveObjectDlg& d) {
    platform::Type(d, IDC_NAME, name);
    // A press toggles, so a box is pressed just when its state differs from the wanted one.
    // Disabled boxes stay as they are.
    for (const auto& use : kUses)
      if (((uses & use.flag) != 0) != (d.IsDlgButtonChecked(use.id) != 0) && d.GetDlgItem(use.id)->IsWindowEnabled())
        platform::Press(d, use.id);
    if (publicPlace) platform::Press(d, IDC_PUBLIC);
    platform::Press(d, IDOK);
  });
}

void DesignerTest::StoreForm(const std::string& name, uint16_t flags, const std::vector<uint16_t>& fields) {
  FORMDEF def;
  def.form.horizontalUnits = 1;
  def.form.verticalUnits = 1;
  LOGFONT font;
  font.lfHeight = -16;
  def.form.fonts = {font, font};
  // Fields {1, 2} give two record-area boxes, each with one item.
  for (uint16_t field : fields) {
    BOXDEF& box = def.recordBoxes.emplace_back();
    box.m_type = BOXT_FIELD;
    box.m_area = BOXA_RECORD;
    box.m_width = 300;
    box.m_items.emplace_back().field = field;
  }
  TBOBJINFO info;
  info.name = name;
  info.flags = flags;
  ASSERT_EQ(tbfSaveObject(Header(), OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
}

}  // namespace designertest
