// The entries of a field of several entries in the display window: each
// shows apart, on a line of its own, unless the box joins them with a
// separator of its own (read back from the box's text).
#include <gtest/gtest.h>

#include "app/window_kind_ids.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_definition.h"
#include "output/report_record_pane.h"
#include "output/report_view_helper.h"
#include "tests/forms/window_fixture.h"
#include "tests/output/report_fixture.h"

namespace outtest {
namespace {

class MultiEntryDisplay : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    testing_support::TextbaseFixture::Write(db, {{"Title", "Three authors"}, {"Author", std::string("Ames\x1F" "Bell\x1F" "Cole")}});
    dbCloseTextbase(db);
    OpenCatalogue();
  }
  static std::string AuthorsIn(const CFormWindowViewHelper& helper) {
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && box->GetEditFieldNumber() == F_AUTHOR && box->Contents())
        return box->Contents()->Text().toStdString();
    return "<no box>";
  }
  // The text of the Author box of the display window opened on the record
  // of three authors.
  std::string AuthorsShown() {
    doc->CloseWindowOfKind(KIND_DISPLAY);
    Pump();
    Find("find (Title CT three)");
    auto* view = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
    Pump();
    return view ? AuthorsIn(view->Helper()) : "<no window>";
  }
  // A form of the title and the authors, the authors' box as the case sets it.
  static FORMDEF AuthorsForm(const std::string& separator, uint16_t lineBreaks, uint16_t flags) {
    FORMDEF def = FieldsForm({{F_TITLE, "Title"}, {F_AUTHOR, "Author"}});
    def.recordBoxes[1].m_items[0].separator = separator;
    def.recordBoxes[1].m_lineBreakFlags = lineBreaks;
    def.recordBoxes[1].m_flags |= flags;
    return def;
  }
};

TEST_F(MultiEntryDisplay, EachEntryShowsOnItsOwnLineUnlessTheBoxJoinsThemWithASeparator) {
  // The Basic form's box.
  EXPECT_EQ(AuthorsShown(), "Ames\nBell\nCole");
  const struct {
    const char* box;
    std::string separator;
    uint16_t lineBreaks;
    uint16_t flags;
    const char* shown;
  } cases[] = {
      {"the entry separator", "\x1F", 0, 0, "\u2022 Ames\n\u2022 Bell\n\u2022 Cole"},
      {"no separator", "", 0, 0, "Ames\nBell\nCole"},
      {"no separator, no added spaces", "", 0, BOXF_NOSPACE, "Ames\nBell\nCole"},
      {"no separator, a line per entry", "", LBRK_NEWLINES_I, 0, "Ames\nBell\nCole"},
      {"a separator of its own", "; ", 0, 0, "Ames; Bell; Cole"},
  };
  for (const auto& c : cases) {
    SaveCurrentForm(AuthorsForm(c.separator, c.lineBreaks, c.flags), CUR_DISPLAY, c.box);
    EXPECT_EQ(AuthorsShown(), c.shown) << c.box;
  }
}

// A report joins the entries as its box says: the blanks between them are
// the form's choice there.
TEST_F(MultiEntryDisplay, AReportKeepsTheJoinOfItsBox) {
  SaveCurrentForm(AuthorsForm("", 0, 0), CUR_REPORT, "Report");
  Find("find (Title CT three)");
  CReportView* report = OpenReport();
  ASSERT_NE(report, nullptr);
  FormatAll(report->ReportHelper());
  Pump();
  CReportViewRecordPane* pane = report->ReportHelper().CurrentPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(AuthorsIn(*pane), "Ames Bell Cole");
}

}  // namespace
}  // namespace outtest
