// Every open window shows what a write of this program changed: Batch
// Modify, an import that replaces fields, a script's recordset (of its own
// or on the document, which is also what a D-Bus client drives), and the
// edit window's own save. The display and report windows on the record
// show the new value; the edit window shows it when it holds no edits of
// the user's, and asks (as a save meeting another's write does) when it
// holds some.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "automation/recordset.h"
#include "editing/batch/batch_modify_dlg.h"
#include "editing/batch/batch_status.h"
#include "editing/editing_view_helper.h"
#include "engine/import.h"
#include "engine/recset.h"
#include "exchange/import_run.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "output/report_record_pane.h"
#include "output/report_view_helper.h"
#include "tests/editing/batch_fixture.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace batchtest::see_changes {
namespace {

// What the record boxes of a window (or of a report's record pane) show,
// one box a line.
std::string Shows(const CFormWindowViewHelper* helper) {
  std::string text;
  if (!helper) return text;
  for (const auto& box : helper->Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->Contents()) text += box->Contents()->Text().toStdString() + "\n";
  return text;
}

bool Has(const std::string& shown, const std::string& word) { return shown.find(word) != std::string::npos; }

class WindowsSeeChanges : public BatchTest {
 public:
  void SetUp() override {
    BatchTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(doc->ShowViewHelperOfKind(KIND_REPORT), nullptr);
    FormatReport();
    ASSERT_EQ(Report()->FormattingState(), RPT_IDLE);
    ASSERT_NE(doc->ShowViewHelperOfKind(KIND_DISPLAY), nullptr);
  }

  // The display window on the record, the report with it current, and the
  // edit window on it (when asked).
  void ShowEverywhere(int32_t recno, bool edit) {
    const int32_t position = recno - 1;
    Display()->GoToSetPosition(position);
    Report()->GoToSetPosition(position);
    ASSERT_EQ(doc->ActivateView(KIND_DISPLAY), 1);
    if (edit) {
      ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
      ASSERT_NE(Edit(), nullptr);
      ASSERT_EQ(Edit()->EditRecno(), recno);
    }
    Pump();
    ASSERT_EQ(Display()->GetRecno(), recno);
    ASSERT_EQ(ReportCurrent(), recno);
    ASSERT_TRUE(Has(DisplayShows(), "Smith")) << DisplayShows();
    ASSERT_TRUE(Has(ReportShows(recno), "Smith")) << ReportShows(recno);
  }

  // The report's idle slices, to its end.
  void FormatReport() {
    CReportViewHelper* report = Report();
    for (int turns = 0; report && report->OnIdle() && turns < 100000; ++turns) {
    }
  }
  CFormWindowViewHelper* Display() { return doc->FormHelperOfKind(KIND_DISPLAY); }
  CReportViewHelper* Report() { return dynamic_cast<CReportViewHelper*>(doc->FormHelperOfKind(KIND_REPORT)); }
  CEditingViewHelper* Edit() { return dynamic_cast<CEditingViewHelper*>(doc->FormHelperOfKind(KIND_EDIT)); }
  std::string DisplayShows() { return Shows(Display()); }
  std::string EditShows() { return Shows(Edit()); }
  int32_t ReportCurrent() {
    CReportViewHelper* report = Report();
    const int32_t index = report ? report->CurrentEntry() : -1;
    return index >= 0 ? report->Entries()[static_cast<size_t>(index)]->recno : 0;
  }
  // The record pane of the formatted report that shows the record; "" when
  // none does.
  std::string ReportShows(int32_t recno) {
    CReportViewHelper* report = Report();
    if (!report || report->FormattingState() != RPT_IDLE) return "";
    for (const auto& pane : report->Panes())
      if (pane->Entry() && pane->Entry()->recno == recno) return Shows(pane.get());
    return "";
  }
  CBox* EditBoxOf(uint16_t field) {
    for (const auto& box : Edit()->Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && box->GetEditFieldNumber() == field) return box.get();
    return nullptr;
  }

  // The writers: each changes the record's Author from "Smith" to "Smyth".
  void BatchModify(int32_t) {
    dialogs.then<CBatchModifyDlg>([](CBatchModifyDlg& dlg) {
      ChooseField(dlg, "Author");
      platform::Press(dlg, CBatchModifyDlg::IDC_SUBSTITUTE);
      platform::Press(dlg, CBatchModifyDlg::IDC_MATCHING);
      platform::Type(dlg, CBatchModifyDlg::IDC_OLD_ENTRY, "smith");
      platform::Type(dlg, CBatchModifyDlg::IDC_NEW_ENTRY, "Smyth");
      platform::Press(dlg, IDOK);
    });
    dialogs.then<CBatchModStatus>([](CBatchModStatus& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
    boxes.answer(IDYES).answer(IDOK);  // "Are you sure?", then what was changed
    docRunToolEntry(*doc, ID_TOOL_BATCH_MODIFY);
  }
  void Import(int32_t recno) {
    const std::string file = tb.folder() + "smyth.txt";
    std::ofstream(file, std::ios::binary) << "Title=Book " << recno << "\r\nAuthor=Smyth\r\n$\r\n";
    IMPDESC desc;
    desc.Init(*doc->GetDBCtx(), 0, 1);
    desc.importFile = file;
    desc.match = IMPMATCH_REPLACE_FIELDS;
    desc.matchFields = {F_TITLE};
    dialogs.then<CImportStatus>([](CImportStatus& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
    boxes.answer(IDOK);
    ASSERT_EQ(imxImportWithStatus(doc, *doc->GetDBCtx(), desc), 1);
    ASSERT_EQ(desc.replaced.load(), 1u) << Boxes().back();
  }
  // A recordset writes the record; the edit window's lock on it lapsed
  // first, or the write would be refused.
  void RecordsetWrites(CTextbaseRecordset& recordset, int32_t recno) {
    if (Edit()) {
      ASSERT_EQ(Header().Database().UnlockRecord(recno), ST_OK);
    }
    // A recordset of its own finds the record as a script would, by a
    // search; one on the document walks the document's set.
    if (!recordset.isOpen()) recordset.Open("find (Author CT Smith)");
    recordset.MoveFirst();
    for (int n = 0; n < 100 && recordset.CurrentRecord() != recno && recordset.CurrentRecord() != -1; ++n)
      recordset.MoveNext();
    ASSERT_EQ(recordset.CurrentRecord(), recno);
    auto* fields = qobject_cast<CTextbaseFields*>(recordset.Fields());
    auto* author = fields ? qobject_cast<CTextbaseField*>(fields->Item("Author")) : nullptr;
    ASSERT_NE(author, nullptr);
    author->SetValue("Smyth");
    recordset.Update();
    ASSERT_TRUE(recordset.ErrorList().empty()) << recordset.ErrorText(recordset.ErrorList().front()).toStdString();
  }
  void ScriptOfItsOwn(int32_t recno) {
    CTextbaseRecordset recordset;
    ASSERT_TRUE(recordset.OpenOwn(app.Context(), tb.folder(), "shelf", ""));
    RecordsetWrites(recordset, recno);
  }
  void ScriptOnTheDocument(int32_t recno) {
    CTextbaseRecordset recordset;
    recordset.AttachToDocument(*doc);
    RecordsetWrites(recordset, recno);
  }
  // The edit window saves the record: the other windows see it.
  void EditWindowSaves(int32_t) {
    CBox* author = EditBoxOf(F_AUTHOR);
    ASSERT_NE(author, nullptr);
    author->SetValueText("Smyth");
    ASSERT_EQ(doc->SaveEditedRecord(*Edit(), SAVE_WRITE), 0);
  }
};

// Each writer changes a record of its own, whose title no other title
// begins with (Batch Modify, last, every one still "Smith"), with the
// windows on it.
struct Writer {
  const char* name;
  void (WindowsSeeChanges::*write)(int32_t);
  int32_t recno;
  bool closesEdit;  // Batch Modify closes the edit windows before it runs
};

const Writer kWriters[] = {
    {"an import replacing fields", &WindowsSeeChanges::Import, 11, false},
    {"a script's recordset of its own", &WindowsSeeChanges::ScriptOfItsOwn, 12, false},
    {"a recordset on the document", &WindowsSeeChanges::ScriptOnTheDocument, 13, false},
    {"the edit window's save", &WindowsSeeChanges::EditWindowSaves, 14, false},
    {"Batch Modify", &WindowsSeeChanges::BatchModify, 15, true},
};

TEST_F(WindowsSeeChanges, EveryWindowOnTheRecordShowsWhatEachWriterChanged) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    ShowEverywhere(writer.recno, true);
    ASSERT_FALSE(HasFatalFailure());
    (this->*writer.write)(writer.recno);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Stored(writer.recno, F_AUTHOR), "Smyth");
    // Told from the event loop: the writer's summary may still wait for OK.
    EXPECT_TRUE(PumpUntil([&] { return Has(DisplayShows(), "Smyth"); })) << DisplayShows();
    EXPECT_TRUE(PumpUntil([&] {
      FormatReport();
      return Has(ReportShows(writer.recno), "Smyth");
    })) << ReportShows(writer.recno);
    EXPECT_EQ(ReportCurrent(), writer.recno) << "the report went back to the record it was on";
    if (writer.closesEdit) {
      EXPECT_EQ(Edit(), nullptr);
    } else {
      ASSERT_NE(Edit(), nullptr);
      EXPECT_TRUE(Has(EditShows(), "Smyth")) << EditShows();
      EXPECT_FALSE(Edit()->IsChanged());
    }
    EXPECT_EQ(dialogs.pending(), 0u);
  }
  // None asked anything but the writers' own summaries.
  for (const std::string& box : Boxes()) EXPECT_EQ(box.find("This record was changed"), std::string::npos) << box;
}

// The edit window holds the user's edits (Notes typed) when a script writes
// its record: it asks, and keeps or drops them as the user says.
TEST_F(WindowsSeeChanges, AnEditWindowWithEditsAsksBeforeItShowsAnotherWrite) {
  struct Case {
    int answer;
    int32_t recno;
    const char* storedAuthor;  // after the answer
    const char* storedNotes;
    bool showsTheirs;  // the window shows "Smyth"
    bool keepsMine;    // the window still shows the typed note
    bool changed;      // and holds it as an edit
  };
  const Case cases[] = {
      {IDYES, 16, "Smith", "mine", false, true, false},  // saved over theirs
      {IDNO, 17, "Smyth", "", true, false, false},       // theirs, mine dropped
      {IDCANCEL, 18, "Smyth", "", false, true, true},     // editing goes on; the save asks again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ShowEverywhere(c.recno, true);
    ASSERT_FALSE(HasFatalFailure());
    CBox* notes = EditBoxOf(F_NOTES);
    ASSERT_NE(notes, nullptr);
    notes->SetValueText("mine");
    ASSERT_TRUE(Edit()->IsChanged());
    const size_t asked = Boxes().size();
    boxes.answer(c.answer);
    ScriptOfItsOwn(c.recno);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(PumpUntil([&] { return Boxes().size() > asked; }));
    ASSERT_EQ(Boxes().size(), asked + 1);
    EXPECT_NE(Boxes().back().find("This record was changed by "), std::string::npos) << Boxes().back();
    EXPECT_EQ(Stored(c.recno, F_AUTHOR), c.storedAuthor);
    EXPECT_EQ(Stored(c.recno, F_NOTES), c.storedNotes);
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(Has(EditShows(), "Smyth"), c.showsTheirs) << EditShows();
    EXPECT_EQ(Has(EditShows(), "mine"), c.keepsMine) << EditShows();
    EXPECT_EQ(Edit()->IsChanged(), c.changed);
    EXPECT_TRUE(PumpUntil([&] { return Has(DisplayShows(), c.storedAuthor); })) << DisplayShows();
    if (c.changed) Edit()->DiscardChanges();
    // The next row opens its own edit window on its own record.
    doc->CloseWindowOfKind(KIND_EDIT);
    Pump();
  }
}

}  // namespace
}  // namespace batchtest::see_changes
