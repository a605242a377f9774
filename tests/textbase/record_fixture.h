// Fixture of the record commands' tests: the three-record catalogue open
// in a document whose current set holds every record, shown in the display
// window; kind 131's windows are stand-in edit windows; and a second engine
// session on the textbase that stands for another user. Secondary records
// are tried on the shelf textbases instead.
#pragma once

#include <string>
#include <vector>

#include "engine/header.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "tests/textbase/document_fixture.h"
#include "tests/textbase/edit_window_stand_in.h"
#include "tests/textbase/shelf_textbases.h"
#include "textbase/query/view_report_options_dlg.h"

namespace doctest {

using Recnos = std::vector<int32_t>;
using testing_support::TextbaseFixture;

inline constexpr char kLocked[] = "The record cannot be edited or deleted at this time because someone else is editing it.";

class RecordFixture : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    UseStandInEditWindow(app);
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
  StandInEditHelper* Edit() const { return dynamic_cast<StandInEditHelper*>(doc->EditWindowOfKind(KIND_EDIT)); }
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
  StandInEditHelper* Secondary() const {
    return dynamic_cast<StandInEditHelper*>(doc->EditWindowOfKind(KIND_EDIT_SECONDARY));
  }

  CFvarTNGDoc* doc = nullptr;
  CDBCtx other;
};

}  // namespace doctest
