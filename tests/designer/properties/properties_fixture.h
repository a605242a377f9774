// Test support for the box-properties dialogs: a form designer's surface
// on the books textbase with the property dialogs installed, the field-box
// dialog opened on a selection, and the controls of its pages.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "designer/properties/box_properties_dlg.h"
#include "platform/framework/message_box.h"
#include "tests/forms/surface_fixture.h"

namespace proptest {

class PropertiesTest : public surfacetest::SurfaceTest {
 protected:
  PropertiesTest();
  ~PropertiesTest() override;

  // A form of field boxes: Title at (1, 0.1) inch, Author below it, Year
  // right of Title; widths 2 inches; every box's label above it.
  static FORMDEF Books();
  // The live record-area box of a field.
  static CBox* Field(CFormWindowViewHelper& s, uint16_t field);
  // Selects the boxes (the first given first) and opens the dialog.
  CDesBoxPropertiesDlg& Open(surfacetest::TestSurface& s, std::vector<CBox*> boxes);
  // The dialog the surface shows now (null for none or another kind).
  CDesBoxPropertiesDlg* Shown(surfacetest::TestSurface& s) const;
  // Turns the sheet to a page of the dialog.
  static void Turn(CDesBoxPropertiesDlg& dlg, CPropertyPage& page);
  // Texts of the message boxes shown since the last call.
  std::vector<std::string> Messages();
  static bool Enabled(CWnd& page, int id);

  platform::MessageBoxResponder boxes;
  size_t seen = 0;
};

}  // namespace proptest
