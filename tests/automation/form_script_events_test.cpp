// The form-script events of records and query screens, each run by the
// script of a real form in the real window that fires it, as the user's
// command there fires it: the display, edit and query-screen forms of the
// catalog carry one script whose procedures say, in a message, that they
// ran.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/form_definition.h"
#include "tests/editing/editing_fixture.h"
#include "tests/forms/window_fixture.h"
#include "textbase/query/qbe_view_helper.h"

namespace {

using edittest::F_AUTHOR;
using edittest::F_TITLE;

constexpr UINT kNewRecord = 32799;
constexpr UINT kSaveRecord = 32802;
constexpr UINT kDuplicateRecord = 32803;
constexpr UINT kNewQuery = 32820;
constexpr UINT kOmitRecord = 32825;

// Every event procedure tells that it ran, and lets its action go on.
const char kEventsScript[] =
    "function ran(name) { Application.message('ran ' + name); return true; }\n"
    "function onRecordNew() { return ran('onRecordNew'); }\n"
    "function onRecordDuplicate() { return ran('onRecordDuplicate'); }\n"
    "function onRecordSaved() { return ran('onRecordSaved'); }\n"
    "function onFormClear() { return ran('onFormClear'); }\n"
    "function onRecordOmit() { return ran('onRecordOmit'); }\n";

class FormScriptEvents : public edittest::EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    if (HasFatalFailure()) return;
    // The display and edit forms: Title and Author, with the script.
    FORMDEF def = formtest::EmptyForm();
    for (uint16_t field : {F_TITLE, F_AUTHOR}) {
      BOXDEF box = formtest::FieldBoxDef(field, field == F_TITLE ? "Title" : "Author");
      if (!def.recordBoxes.empty()) {
        box.m_top = 10;
        box.anchors = {0};
      } else {
        box.m_anchorMode = ANCHOR_FORM;
      }
      def.recordBoxes.push_back(box);
    }
    def.form.script = kEventsScript;
    def.form.scriptLanguage = 1;
    for (int formClass : {CUR_DISPLAY, CUR_EDIT}) SaveCurrent(OBJ_FORM, formClass, frmWriteDefinition(def, 96));
    // The query screen: the basic one, with the script.
    ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
    Pump();
    CQBEViewHelper* query = doc->QueryHelperOfKind(KIND_QUERY_SCREEN);
    ASSERT_NE(query, nullptr);
    query->Context().scriptText = kEventsScript;
    query->Context().scriptLanguage = 1;
    SaveCurrent(OBJ_QUERY_SCREEN, CUR_QUERY_SCREEN, query->WriteDefinition());
    // The windows open again on their scripted forms.
    for (UINT kind : {KIND_QUERY_SCREEN, KIND_DISPLAY}) doc->CloseWindowOfKind(kind);
    Pump();
    ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
    Pump();
  }
  void SaveCurrent(uint8_t kind, int formClass, const std::vector<uint8_t>& definition) {
    TBOBJINFO info;
    info.name = "Scripted";
    info.flags = OBJF_PUBLIC;
    ASSERT_EQ(tbfSaveObject(Header(), kind, info, definition), 0);
    ASSERT_EQ(tbfUpdateCurrent(Header(), formClass, info, CURRENT_BY_USER), ST_OK);
  }
  // How many times the script said the event ran.
  size_t Ran(const std::string& event) {
    size_t count = 0;
    for (const std::string& box : Boxes()) count += box.find("ran " + event) != std::string::npos;
    return count;
  }
};

TEST_F(FormScriptEvents, EachEventIsRunByTheScriptOfTheWindowItsCommandIsPressedIn) {
  const struct {
    const char* event;
    UINT window;  // the window the command is pressed in
    UINT command;
    std::function<void()> prepare;  // what the window holds before
  } cases[] = {
      {"onRecordSaved", KIND_EDIT, kSaveRecord,
       [this] {
         CEditingViewHelper* edit = EditRecord(1);
         ASSERT_NE(edit, nullptr);
         ASSERT_NE(Box(edit, F_AUTHOR), nullptr);
         Box(edit, F_AUTHOR)->SetValueText("Herbert, Frank");
       }},
      {"onRecordDuplicate", KIND_EDIT, kDuplicateRecord, [this] { ASSERT_NE(EditRecord(1), nullptr); }},
      {"onRecordNew", KIND_DISPLAY, kNewRecord, [] {}},
      {"onFormClear", KIND_QUERY_SCREEN, kNewQuery,
       [this] { ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1); }},
      // Last: the record omitted leaves the set.
      {"onRecordOmit", KIND_DISPLAY, kOmitRecord, [] {}},
  };
  // The script's messages are answered, however many the windows' opening
  // and clearing bring besides the command's own event.
  for (int n = 0; n < 100; ++n) boxes.answer(IDOK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    c.prepare();
    Pump();
    ASSERT_EQ(doc->ActivateView(c.window), 1);
    Pump();
    const size_t before = Ran(c.event);
    Main()->SendMessage(WM_COMMAND, c.command);
    Pump();
    EXPECT_EQ(Ran(c.event), before + 1) << "messages: " << ::testing::PrintToString(Boxes());
    // The edit window's record goes unsaved, and the window with it.
    if (CEditingViewHelper* edit = Edit()) {
      edit->DiscardRecordChanges();
      doc->CloseWindowOfKind(KIND_EDIT);
      Pump();
    }
  }
}

}  // namespace
