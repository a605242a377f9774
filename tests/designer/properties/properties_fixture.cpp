/*
 * Carries the steps the property-dialog tests share: the dialogs are installed for the life of a
 * test, a three-box form is built, boxes are selected and their dialog is opened. Open passes the
 * selection to the surface, pumps, and returns the dialog that Shown finds there. Messages reads
 * the responder's growing list of message boxes through the index kept in seen.
 */
#include "tests/designer/properties/properties_fixture.h"

#include "forms/box.h"
#include "platform/framework/property_sheet.h"
#include "platform/framework/wnd.h"

namespace proptest {

PropertiesTest::PropertiesTest() { desInstallPropertyDialogs(); }

PropertiesTest::~PropertiesTest() { desRemovePropertyDialogs(); }

FORMDEF PropertiesTest::Books() {
  FORMDEF def = formtest::EmptyForm();
  BOXDEF title = surfacetest::At(1, 100, 10);
  BOXDEF author = surfacetest::At(2, 100, 10, 200, ANCHOR_FLOAT, {0});
  BOXDEF year = surfacetest::At(3, 400, 10, 200, ANCHOR_BOXES, {0});
  def.recordBoxes = {title, author, year};
  return def;
}

CBox* PropertiesTest::Field(CFormWindowViewHelper& s, uint16_t field) {
  // Boxes may have an empty item list, so that is tested before front() is read.
  for (CBox* box : Live(s))
    if (!box->m_items.empty() && box->m_items.front().type == ITEM_FIELD && box->m_items.front().field == field) return box;
  return nullptr;
}

CDesBoxPropertiesDlg& PropertiesTest::Open(surfacetest::TestSurface& s, std::vector<CBox*> list) {
  s.ClearSelection();
  for (CBox* box : list) s.AddToSelection(box);  // the first given is the first selected
  EXPECT_EQ(s.ShowPropertiesForSelection(), 1);
  Pump();
  CDesBoxPropertiesDlg* dlg = Shown(s);
  EXPECT_NE(dlg, nullptr);
  return *dlg;
}

CDesBoxPropertiesDlg* PropertiesTest::Shown(surfacetest::TestSurface& s) const {
  return dynamic_cast<CDesBoxPropertiesDlg*>(s.CurrentPropertiesDialog());
}

void PropertiesTest::Turn(CDesBoxPropertiesDlg& dlg, CPropertyPage& page) {
  EXPECT_TRUE(dlg.PropertiesSheet().SetActivePage(&page));
}

std::vector<std::string> PropertiesTest::Messages() {
  std::vector<std::string> texts;
  // With two texts already read and three in the list, the loop starts at 2 and returns just the
  // third.
  for (size_t i = seen; i < boxes.boxes().size(); ++i) texts.push_back(boxes.boxes()[i].text.toStdString());
  seen = boxes.boxes().size();
  return texts;
}

bool PropertiesTest::Enabled(CWnd& page, int id) {
  CWnd* control = page.GetDlgItem(id);
  // An id the page does not have counts as disabled.
  return control && control->IsWindowEnabled();
}

}  // namespace proptest
