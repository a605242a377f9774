// Fixture of the record commands' tests: the three-record catalogue open
// in a document whose current set holds every record, shown in the display
// window, with the program's own edit windows; and a second engine session
// on the textbase that stands for another user. Secondary records are
// tried on the shelf textbases instead.
#pragma once

#include <gmock/gmock.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/header.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "forms/boxes/box_contents.h"
#include "tests/textbase/document_fixture.h"
#include "editing/editing_view_helper.h"
#include "tests/textbase/shelf_textbases.h"
#include "textbase/query/view_report_options_dlg.h"

namespace doctest {

using Recnos = std::vector<int32_t>;
using testing_support::TextbaseFixture;

// The message that refuses a record the other session (the fixture's
// context, user "user-a") holds: its user and machine, and since when.
inline ::testing::Matcher<std::string> HeldByTheOtherUser() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return ::testing::AllOf(
      ::testing::StartsWith("The record cannot be edited or deleted at this time because user-a is editing it on " +
                            std::string(host) + " (since "),
      ::testing::EndsWith(")."));
}

class RecordFixture : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    Options().AutoReportOpt = RESULTS_DISPLAY;
    doc = Open();
    ASSERT_NE(doc, nullptr);
    doc->OnFindAllRecords();
    ASSERT_EQ(Set(), (Recnos{1, 2, 3}));
    ASSERT_EQ(tb.Open(other), ST_OK);
  }
  void TearDown() override {
    dbCloseTextbase(other);
    DocumentTest::TearDown();
  }

  Recnos Set() const { return doc->GetCurrentSet()->getRecSet()->Recnos(); }
  CEditingViewHelper* Edit() const { return dynamic_cast<CEditingViewHelper*>(doc->EditWindowOfKind(KIND_EDIT)); }
  // The other user's side of the textbase.
  CFVDatabase& Other() { return other.engPrimaryDBh()->Database(); }
  std::string Stored(int32_t recno) { return TextbaseFixture::Value(other, recno, "Title"); }
  void Press(UINT command) {
    Main()->SendMessage(WM_COMMAND, command);
    Pump();
  }
  // The document on the shelf textbase instead (shelf_textbases.h), every
  // record found; the other session is on its publishers.
  void OpenShelf() {
    ASSERT_TRUE(MakeShelfTextbases(tb));
    doc->OnFileClose();
    dbCloseTextbase(other);
    doc = Open("shelf");
    ASSERT_NE(doc, nullptr);
    doc->OnFindAllRecords();
    ASSERT_EQ(Set(), (Recnos{1, 2, 3}));
    ASSERT_EQ(tb.Open(other, 0, "publishers"), ST_OK);
  }
  CEditingViewHelper* Secondary() const {
    return dynamic_cast<CEditingViewHelper*>(doc->EditWindowOfKind(KIND_EDIT_SECONDARY));
  }
  // The box of an edit window that edits a field (of the window's
  // textbase); null when none does.
  static CBox* FieldBox(CEditingViewHelper* window, const std::string& field) {
    const CDBHeader* header = window ? window->GetHeader() : nullptr;
    const uint16_t fno = header ? header->FldNameToFldNo(field) : 0;
    return fno ? window->FindBoxOfField(fno) : nullptr;
  }
  // The user puts a text into a field's box (as the program sets a value).
  static void Type(CEditingViewHelper* window, const std::string& field, const std::string& text) {
    CBox* box = FieldBox(window, field);
    ASSERT_NE(box, nullptr) << field;
    box->SetValueText(text);
  }
  // What a field's box shows: "" for none.
  static std::string Value(CEditingViewHelper* window, const std::string& field) {
    const CDBHeader* header = window ? window->GetHeader() : nullptr;
    const uint16_t fno = header ? header->FldNameToFldNo(field) : 0;
    for (const auto& box : window->Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && box->GetEditFieldNumber() == fno && box->Contents())
        return box->Contents()->Text().toStdString();
    return {};
  }

  CFvarTNGDoc* doc = nullptr;
  CDBCtx other;
};

}  // namespace doctest
