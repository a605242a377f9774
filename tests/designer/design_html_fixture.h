// Test support for the designs' web pages: the running program on the
// books textbase with the form designer, the query-screen designer and a
// run-time menu screen at hand; the file dialog answered with a file in
// the test's folder; written pages read back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "designer/query_design_view.h"
#include "platform/framework/common_dialog_responder.h"
#include "tests/designer/designer_fixture.h"

struct FORMDEF;

namespace designertest {

class DesignHtmlTest : public DesignerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  CTrlWebOptions& Web();
  // The query-screen designer on a new screen of the Start With row (1
  // Basic, 2 Blank).
  CQBEDesignView* DesignQueryScreen(int row);
  CQBEDesignView* QView() const;
  // The form designer on a stored form of the definition, saved with the
  // uses (OBJF_*).
  CFormDesignView* DesignStored(const std::string& name, uint16_t uses, const FORMDEF& def);
  // The next file dialog chooses this file of the test's folder; its path.
  std::string AnswerFile(const std::string& name);
  static std::string Read(const std::string& path);
  // The message boxes' texts since the last call.
  std::vector<std::string> NewBoxes();

  platform::CommonDialogResponder files;
  size_t seenBoxes = 0;
};

// A definition of field boxes one below the other (hundredths of an inch)
// and, after them, text boxes (`texts`: their text and item web flags).
FORMDEF FieldsForm(const std::vector<uint16_t>& fields, const std::vector<std::pair<std::string, uint16_t>>& texts = {});

// The ids of the page's hidden inputs, in order.
std::vector<std::string> HiddenIds(const std::string& html);
// The value of one hidden input (empty when missing).
std::string HiddenValue(const std::string& html, const std::string& id);
// The page parsed and checked by tidy as every page is; `allowed` names the
// one attribute a page may repeat (option 1's onSubmit).
void ExpectSoundPageBut(const std::string& html, const std::string& allowed = {});

}  // namespace designertest
