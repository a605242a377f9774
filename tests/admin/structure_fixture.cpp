/*
 * Builds the textbase that the structure tests edit and gives them two ways into an edit.
 * OpenStructure comes first: it creates "struct" from a definition text, writes the records
 * through a context of its own and then opens the document that the other helpers reach through
 * doc. RunStructureCommand drives the real command with queued dialog handlers, while BeginEdit
 * prepares an edit without showing a dialog. The remaining helpers read back values, index terms
 * and the log to check the outcome.
 */
#include "tests/admin/structure_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <fstream>
#include <iterator>

#include "admin/confirm_update_dlg.h"
#include "admin/structure_edit_dlg.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/xlist.h"
#include "textbase/tool_services.h"

namespace admtest {

const char* const kStructure = R"([textbase]
format=1
description=Structure tests
log=1
log-field1=1
stop-words=the of
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Author
type=1
index=0x31b
[field 3]
name=Year
type=3
index=0x13
[field 4]
name=Notes
type=1
index=0x300
[field 5]
name=Twice
type=5
index=0x13
formula=[Year] * 2
)";

std::string StructureWithClasses() {
  // The appended block relies on kStructure ending in a newline.
  return std::string(kStructure) + "[field 6]\nname=Class\ntype=14\nindex=0x1b\nvalid-flags=0x10\n";
}

// Each class gets the highest index so far plus one. A class that cannot be inserted is skipped,
// so the result may be shorter than the input; it is empty if the list cannot be opened.
std::vector<int32_t> AddClasses(CDBHeader& header, std::initializer_list<const char*> classes) {
  std::vector<int32_t> indexes;
  CXListEdit list;
  if (list.RedirectList(&header, XLIST_VALIDATION, header.acFieldNo) != ST_OK) return indexes;
  for (const char* c : classes) {
    if (list.InsertListEntry(c, list.MaxACIndex() + 1) == ST_OK) indexes.push_back(list.GetACIndex(c));
  }
  list.FlushList();
  return indexes;
}

std::string StructureTest::RunStructureCommand() {
  std::string summary;
  // The confirmation's handler joins the queue behind the caller's, so the handler for the
  // structure dialog must be queued before this call.
  dialogs.then<CDBDesConfirmUpdateDlg>([&](CDBDesConfirmUpdateDlg& dlg) {
    summary = dlg.GetDlgItemText(CDBDesConfirmUpdateDlg::IDC_SUMMARY).toStdString();
    platform::Press(dlg, IDOK);
  });
  EXPECT_TRUE(docRunToolEntry(*doc, ID_TOOL_EDIT_STRUCTURE));
  Pump();
  EXPECT_EQ(dialogs.pending(), 0u);
  return summary;
}

CFvarTNGDoc* StructureTest::OpenStructure(int records, const char* definition) {
  if (!tb.Create("struct", definition)) return nullptr;
  {
    // The block ends the writing context before the document opens; a second open context would
    // keep the structure command from starting.
    CDBCtx db;
    if (tb.Open(db, 0, "struct") != ST_OK) return nullptr;
    for (int n = 1; n <= records; ++n)
      testing_support::TextbaseFixture::Write(db, {{"Title", "Book " + std::to_string(n)},
                                                   {"Author", "Author " + std::to_string(n % 3)},
                                                   {"Year", std::to_string(1990 + n)},
                                                   {"Notes", "note " + std::to_string(n)}});
  }
  doc = DocumentTest::Open("struct");
  return doc;
}

std::unique_ptr<DBEDIT> StructureTest::BeginEdit() {
  std::unique_ptr<DBEDIT> edit = admMakeStructureEdit(Db());
  if (!edit || edit->header->Database().OpenDBEdit() != ST_OK) return nullptr;
  // This dialog is not shown: attaching it marks the entries of the edit, which outlives it.
  CEditTextbaseStructureDlg dlg;
  dlg.AttachSession(&Db(), edit.get(), false);
  return edit;
}

std::string StructureTest::Value(int32_t recno, const std::string& field) {
  return testing_support::TextbaseFixture::Value(Db(), recno, field);
}

std::vector<int32_t> StructureTest::Terms(const std::string& field, const std::string& term) {
  const uint16_t fno = OpenHeader().FldNameToFldNo(field);
  const std::unique_ptr<CRecSet> found = OpenHeader().Database().tiQuery(fno, term);
  // A failed query gives {-1}, which a test can tell from an empty result.
  return found ? found->Recnos() : std::vector<int32_t>{-1};
}

std::string StructureTest::LogText() {
  std::string path;
  tcatfname("struct", tb.folder(), FK_TEXTBASE_LOG, path);
  // Binary mode keeps the line ends as written; a log that cannot be opened reads as "".
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool StructureTest::PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more, so work that finished in the last slice still counts.
  return done();
}

}  // namespace admtest
