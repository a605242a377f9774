/*
 * Drives a document through finds and reports for the output tests, with a second context, other,
 * open on the same textbase beside the document's own. OpenCatalogue sets doc and other, so it
 * must come before the methods that use them. A failed ASSERT in a helper ends just that helper,
 * not the test that called it.
 */
#include "tests/output/report_fixture.h"

#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "tests/forms/window_fixture.h"
#include "textbase/query/view_report_options_dlg.h"

namespace outtest {

void OutputTest::SetUp() {
  DocumentTest::SetUp();
  Options().AutoReport = 1;
  Options().AutoReportOpt = RESULTS_NONE;
}

// This also runs when OpenCatalogue was never called, so other may not have been opened.
void OutputTest::TearDown() {
  dbCloseTextbase(other);
  DocumentTest::TearDown();
}

void OutputTest::AddRecords(int count) {
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  for (int i = 0; i < count; ++i) {
    // Numbering starts at "Record 4", and authors repeat every five records.
    const std::string n = std::to_string(i + 4);
    testing_support::TextbaseFixture::Write(db, {{"Title", "Record " + n}, {"Author", "Author " + std::to_string(i % 5)}});
  }
  dbCloseTextbase(db);
}

void OutputTest::OpenCatalogue() {
  doc = Open();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(tb.Open(other), ST_OK);
}

void OutputTest::SaveCurrentForm(const FORMDEF& def, int formClass, const std::string& name) {
  CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  TBOBJINFO info;
  info.name = name;
  info.flags = OBJF_PUBLIC;
  ASSERT_EQ(tbfSaveObject(header, OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
  ASSERT_EQ(tbfUpdateCurrent(header, formClass, info, CURRENT_BY_USER), ST_OK);
}

void OutputTest::Find(const std::string& query) {
  if (query.empty())
    doc->OnFindAllRecords();
  else
    ASSERT_EQ(doc->RunQuery(query, nullptr, false), 0);
}

CDisplayView* OutputTest::Display() { return dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY)); }

CReportView* OutputTest::Report() { return dynamic_cast<CReportView*>(doc->FindViewOfKind(KIND_REPORT)); }

CReportView* OutputTest::OpenReport(FakeTicks* ticks) {
  doc->OnDisplayDisplayReport();
  CReportView* report = Report();
  // The helper holds a reference to the ticks, so they must outlive its use of them.
  if (report && ticks) report->ReportHelper().SetTickSource(std::ref(*ticks));
  return report;
}

void OutputTest::FormatAll(CReportViewHelper& report) {
  // The cap keeps a report that never finishes from hanging the test.
  for (int turns = 0; report.OnIdle() && turns < 100000; ++turns) {
  }
}

Recnos OutputTest::EntryRecnos(const CReportViewHelper& report) {
  Recnos recnos;
  for (const auto& entry : report.Entries()) recnos.push_back(entry->recno);
  return recnos;
}

Recnos OutputTest::Set() const { return doc->GetCurrentSet()->getRecSet()->Recnos(); }

CFVDatabase& OutputTest::Other() { return other.engPrimaryDBh()->Database(); }

std::vector<std::string> OutputTest::NewBoxes() {
  std::vector<std::string> all = Boxes();
  // The min guards against a list that has become shorter: with 3 seen and 1 left, the result is
  // empty.
  std::vector<std::string> fresh(all.begin() + static_cast<ptrdiff_t>(std::min(seenBoxes, all.size())), all.end());
  seenBoxes = all.size();
  return fresh;
}

// The first box hangs from the form and each later one from the box before it, so three fields
// give anchors form, 0 and 1.
FORMDEF FieldsForm(const std::vector<std::pair<uint16_t, std::string>>& fields) {
  FORMDEF def = formtest::EmptyForm();
  def.form.options |= FORMO_HIGHLIGHT;
  for (const auto& [field, label] : fields) {
    BOXDEF box = formtest::FieldBoxDef(field, label);
    if (def.recordBoxes.empty()) {
      box.m_anchorMode = ANCHOR_FORM;
    } else {
      box.m_top = 10;
      box.anchors = {static_cast<uint16_t>(def.recordBoxes.size() - 1)};
    }
    def.recordBoxes.push_back(box);
  }
  return def;
}

}  // namespace outtest
