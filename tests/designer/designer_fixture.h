// Test support for the form designer: the running program on the books
// textbase, the designer window opened by Design Form with its Open Form
// dialog answered, and the helper and menus the tests look at.
#pragma once

#include <QString>
#include <functional>

#include "designer/form_design_view.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/ask_load_object_dlg.h"

namespace designertest {

// The rows of Open Form's Start With for forms.
enum : int {
  ROW_EXISTING = 0,
  ROW_BASIC = 1,
  ROW_BLANK = 2,
  ROW_LABELS = 3,
  ROW_TABULAR = 4,
};

class DesignerTest : public doctest::DocumentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Design Form, with Open Form answered by `answer` (a row chosen and OK
  // by default); the designer's view, or null when it closed.
  CFormDesignView* Design(const std::function<void(CAskLoadObject&)>& answer);
  CFormDesignView* DesignNew(int row);
  // Open Form on a saved form of that name.
  static void ChooseSaved(CAskLoadObject& dialog, const QString& name);
  CFormDesignView* View() const;
  CFormDesignViewHelper& Helper() const { return View()->DesignHelper(); }
  CDBHeader& Header() { return *doc->GetDBCtx()->engPrimaryDBh(); }
  // A command sent to the main frame, as a menu would.
  void Press(UINT command);
  // The text of the command's item in a menu bar (empty when it has none).
  QString MenuText(UINT bar, UINT command);
  // Answers Save Form As with a name, place and uses (OBJF_*).
  void AnswerSaveAs(const QString& name, uint16_t uses, bool publicPlace = false);
  // Saves a stored form made of field boxes in the designer's units.
  void StoreForm(const std::string& name, uint16_t flags, const std::vector<uint16_t>& fields);

  CFvarTNGDoc* doc = nullptr;
  platform::DialogResponder dialogs;
};

}  // namespace designertest
