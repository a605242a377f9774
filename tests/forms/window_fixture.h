// Test support for form windows: the books textbase of the engine tests
// with three records, open in the program's own context (g_engineCtx for
// the length of a test), and a document over it whose current set holds
// the three records.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "forms/form_document.h"
#include "forms/form_definition.h"
#include "forms/persistent_view_helper.h"
#include "forms/script_host.h"
#include "tests/engine/textbase_fixture.h"

class CScrollView;

namespace formtest {

// The document's side, recording what the windows ask of it.
class TestDocument : public CFormDocument {
 public:
  CDBCtx* GetDBCtx() override { return db; }
  CTBRSet* GetCurrentSet() override { return set.get(); }
  void RemoveRecordFromSet(int32_t recno) override;
  void CloseWindowOfKind(unsigned kind) override { closed.push_back(kind); }
  void SynchronizeWindows(CFormWindowViewHelper*, int32_t, int32_t) override { ++synchronised; }

  CDBCtx* db = nullptr;
  std::unique_ptr<CTBRSet> set;
  std::vector<int32_t> removed;
  std::vector<unsigned> closed;
  int synchronised = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  // Records 1 "Dune" (Herbert), 2 "Emma" (Austen), 3 "Ulysses" (Joyce;
  // a second author entry "Anon").
  WindowTest();
  ~WindowTest() override;

  // A helper of the window kind on the document, measuring with fixed
  // metrics at 96 pixels per inch.
  std::unique_ptr<CPersistentViewHelper> Helper(uint32_t kind = 130);
  // Saves a public form of the definition under the name.
  void SaveForm(const std::string& name, const std::vector<uint8_t>& definition, int kind = OBJ_FORM);
  CDBHeader& header() { return *db.engPrimaryDBh(); }
  // The text a box of the helper shows, found by its label.
  static std::string Shown(CFormWindowViewHelper& helper, const std::string& label);

  testing_support::TextbaseFixture tb;
  CAppContext app;
  CAppContext* saved = nullptr;
  CDBCtx db;
  TestDocument doc;
};

// A script host that records what it is asked and answers as told.
class RecordingHost : public CScriptHost {
 public:
  static inline std::vector<std::string> calls;
  static inline std::map<std::string, int> answers;  // procedure -> answer; absent: 1
  static inline bool failNamedObject = false;
  static inline bool busy = false;  // a procedure is running

  int State() const override { return busy ? HOST_RUNNING : state_; }
  int Start(CFormWindowViewHelper&, uint8_t language, const std::string&) override {
    calls.push_back("start " + std::to_string(language));
    state_ = HOST_STARTED;
    return 0;
  }
  void SetTimeout(int ms) override { calls.push_back("timeout " + std::to_string(ms)); }
  int AddNamedObject(const std::string& name, CFormWindowViewHelper&) override {
    calls.push_back(name);
    return failNamedObject && name == "Command" ? 1 : 0;
  }
  int AddScriptCode(const std::string& code) override {
    calls.push_back("code " + code);
    return 0;
  }
  int RunProcedure(const std::string& name) override {
    calls.push_back("run " + name);
    const auto it = answers.find(name);
    return it == answers.end() ? 1 : it->second;
  }
  bool RequestStop() override { return !busy; }
  void Reset() override { state_ = HOST_IDLE; }
  std::string ErrorText() const override { return "no Command object"; }

 private:
  int state_ = HOST_IDLE;
};

// A form window over a real view: a scroll view on the offscreen platform,
// shown at 640 x 480, whose content the boxes' windows are children of.
class ViewTest : public WindowTest {
 protected:
  ViewTest();
  ~ViewTest() override;
  // A helper measuring with fixed metrics whose boxes live in the view.
  std::unique_ptr<CPersistentViewHelper> ViewHelper(uint32_t kind = KIND_DISPLAY);
  // Saves the definition as the public form "Test" and opens it.
  void Open(CPersistentViewHelper& helper, const FORMDEF& def);
  // Lets posted messages and paint events through.
  static void Pump();

  CScrollView* view = nullptr;
};

// A form window whose script host records what it is asked.
class ScriptedViewTest : public ViewTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The box procedures ("..._on...") run so far, in order.
  static std::vector<std::string> Runs();
};

// A helper of a window the user works in (automatic lines, buttons that
// fit their captions).
class InteractiveHelper : public CPersistentViewHelper {
 public:
  InteractiveHelper() : CPersistentViewHelper(KIND_DISPLAY) {}
  int IsInteractive() const override { return 1; }
};

// A form in hundredths of an inch with two fonts of 16 pixels (the second
// bold), and no boxes.
FORMDEF EmptyForm();
// A display box of a field, its label above, floating; entries after their
// marks.
BOXDEF FieldBoxDef(uint16_t field, const std::string& label, int16_t width = 300);
// A picture box of width x height (form units), floating: a file source
// naming `file`, or with `field` an image field's source.
BOXDEF PictureBoxDef(const std::string& file, int16_t width, int16_t height, uint16_t field = 0);
// The reference of a public form by its name.
TBOBJINFO PublicForm(const std::string& name);
// Stores "Pages", a report printing form of a page a record (the Title
// field on an 8.5 x 11 inch page), as the textbase's current one for
// report printing.
void SavePageARecordForm(CDBHeader& header);

}  // namespace formtest
