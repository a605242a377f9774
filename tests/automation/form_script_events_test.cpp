// The form-script events of records and query screens, each run by the
// script of a real form in the real window that fires it, as the user's
// command there fires it. The display, edit and query-screen forms of the
// catalog each carry a script whose procedures count, in the session
// store, that they ran and in which form: the test reads the store, so no
// message box of the script's can come before the test is ready for it
// (opening the query screen fires onFormClear, for one).
#include <gtest/gtest.h>

#include <functional>
#include <map>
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

// Every event procedure counts its run under "<form> <event>" and lets
// its action go on.
std::string EventsScript(const std::string& form) {
  return "function ran(name) {\n"
         "  var store = Application.sessionStore, key = '" +
         form +
         " ' + name;\n"
         "  store.value(key, String(Number(store.value(key)) + 1));\n"
         "  return true;\n"
         "}\n"
         "function onRecordNew() { return ran('onRecordNew'); }\n"
         "function onRecordDuplicate() { return ran('onRecordDuplicate'); }\n"
         "function onRecordSaved() { return ran('onRecordSaved'); }\n"
         "function onFormClear() { return ran('onFormClear'); }\n"
         "function onRecordOmit() { return ran('onRecordOmit'); }\n";
}

const char* const kForms[] = {"display", "edit", "query"};

class FormScriptEvents : public edittest::EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    if (HasFatalFailure()) return;
    // The display and edit forms: Title and Author, each with its script.
    for (const auto& [formClass, form] : {std::pair<int, std::string>{CUR_DISPLAY, "display"}, {CUR_EDIT, "edit"}}) {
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
      def.form.script = EventsScript(form);
      def.form.scriptLanguage = 1;
      SaveCurrent(OBJ_FORM, formClass, form, frmWriteDefinition(def, 96));
    }
    // The query screen: the basic one, with its script.
    ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
    Pump();
    CQBEViewHelper* query = doc->QueryHelperOfKind(KIND_QUERY_SCREEN);
    ASSERT_NE(query, nullptr);
    query->Context().scriptText = EventsScript("query");
    query->Context().scriptLanguage = 1;
    SaveCurrent(OBJ_QUERY_SCREEN, CUR_QUERY_SCREEN, "query", query->WriteDefinition());
    // The windows open again on their scripted forms.
    for (UINT kind : {KIND_QUERY_SCREEN, KIND_DISPLAY}) doc->CloseWindowOfKind(kind);
    Pump();
    ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
    Pump();
  }
  void SaveCurrent(uint8_t kind, int formClass, const std::string& name, const std::vector<uint8_t>& definition) {
    TBOBJINFO info;
    info.name = name;
    info.flags = OBJF_PUBLIC;
    ASSERT_EQ(tbfSaveObject(Header(), kind, info, definition), 0);
    ASSERT_EQ(tbfUpdateCurrent(Header(), formClass, info, CURRENT_BY_USER), ST_OK);
  }
  // How many times the form's script counted the event.
  int Ran(const std::string& form, const std::string& event) {
    const auto& store = *app.SessionStore();
    const auto found = store.find(form + " " + event);
    return found == store.end() ? 0 : std::stoi(found->second);
  }
};

TEST_F(FormScriptEvents, EachEventIsRunByTheScriptOfTheWindowItsCommandIsPressedIn) {
  const struct {
    const char* event;
    UINT window;  // the window the command is pressed in
    UINT command;
    const char* form;  // the form whose script runs the event
    std::function<void()> prepare;  // what the window holds before
  } cases[] = {
      {"onRecordSaved", KIND_EDIT, kSaveRecord, "edit",
       [this] {
         CEditingViewHelper* edit = EditRecord(1);
         ASSERT_NE(edit, nullptr);
         ASSERT_NE(Box(edit, F_AUTHOR), nullptr);
         Box(edit, F_AUTHOR)->SetValueText("Herbert, Frank");
       }},
      {"onRecordDuplicate", KIND_EDIT, kDuplicateRecord, "edit", [this] { ASSERT_NE(EditRecord(1), nullptr); }},
      // The new record is made in the edit window, whose script says so.
      {"onRecordNew", KIND_DISPLAY, kNewRecord, "edit", [] {}},
      {"onFormClear", KIND_QUERY_SCREEN, kNewQuery, "query",
       [this] { ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1); }},
      // Last: the record omitted leaves the set. New Query closed the
      // display window with the old query's records.
      {"onRecordOmit", KIND_DISPLAY, kOmitRecord, "display",
       [this] { ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    c.prepare();
    if (HasFatalFailure()) return;
    Pump();
    ASSERT_EQ(doc->ActivateView(c.window), 1);
    Pump();
    std::map<std::string, int> before;
    for (const char* form : kForms) before[form] = Ran(form, c.event);
    Main()->SendMessage(WM_COMMAND, c.command);
    Pump();
    // Once, and only by the script of the form it belongs to.
    for (const char* form : kForms)
      EXPECT_EQ(Ran(form, c.event), before[form] + (form == std::string(c.form) ? 1 : 0)) << "the " << form << " form's script";
    // The edit window's record goes unsaved, and the window with it.
    if (CEditingViewHelper* edit = Edit()) {
      edit->DiscardRecordChanges();
      doc->CloseWindowOfKind(KIND_EDIT);
      Pump();
    }
  }
}

}  // namespace
