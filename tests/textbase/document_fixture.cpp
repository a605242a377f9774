/*
 * Gives each test a started application over a new textbase of three records, and takes both down
 * afterwards. SetUp fills the textbase before the application runs, then points its user files
 * into the textbase's temporary folder and fixes the options the tests depend on. The other
 * methods open documents through the application and read back its documents, windows and message
 * boxes.
 */
#include "tests/textbase/document_fixture.h"

#include <QCoreApplication>
#include <filesystem>

#include "app/command_table.h"
#include "tests/imaging/picture_wait.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/view.h"

namespace doctest {

void DocumentTest::SetUp() {
  ASSERT_TRUE(tb.Create());
  {
    // The writing session ends with this block, before the application starts.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    for (const char* title : {"Black cats", "White cats", "Dogs"})
      testing_support::TextbaseFixture::Write(db, {{"Title", title}});
  }
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  const std::string userFiles = tb.dir().file("user-app");
  std::filesystem::create_directories(userFiles);
  app.Context().userFilePath = userFiles + "/";
  Options().InitialWindow = 0;
  Options().EmptyTBNotify = 0;
  Options().AutoReport = 1;
  Options().AutoReportOpt = 3;
}

void DocumentTest::TearDown() {
  // The document closes before the main window goes, and ExitInstance comes last. Both checks are
  // needed because a test may have closed either already.
  if (CFvarTNGDoc* current = Current()) current->OnFileClose();
  if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
  Pump();
  app.ExitInstance();
}

CFvarTNGDoc* DocumentTest::Open(const std::string& name) {
  auto* document = dynamic_cast<CFvarTNGDoc*>(app.OpenDocumentFile(Path(name)));
  Pump();
  return document;
}

// Compares addresses only, so it may be given a pointer to a document already deleted.
bool DocumentTest::Alive(const CDocument* document) {
  for (const auto& docTemplate : app.GetDocTemplates())
    for (const CDocument* open : docTemplate->GetDocuments())
      if (open == document) return true;
  return false;
}

size_t DocumentTest::DocumentCount() {
  size_t count = 0;
  for (const auto& docTemplate : app.GetDocTemplates()) count += docTemplate->GetDocuments().size();
  return count;
}

std::vector<UINT> DocumentTest::Windows(const CFvarTNGDoc* document) {
  std::vector<UINT> kinds;
  for (const CView* view : document->GetViews()) kinds.push_back(CFvarTNGDoc::WindowKindOf(view));
  return kinds;
}

std::vector<std::string> DocumentTest::Boxes() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes.boxes()) texts.push_back(box.text.toStdString());
  return texts;
}

bool DocumentTest::EnabledByOwnRule(CCmdTarget* target, UINT id) {
  // The rule is global to the program, so it must be installed again before returning.
  fwInstallCommandRule(false);
  CCmdUI state;
  state.m_nID = id;
  state.DoUpdate(target, true);
  fwInstallCommandRule(true);
  return state.m_bEnabled;
}

void DocumentTest::Pump() { imgtest::RunUntilPicturesTaken(); }

}  // namespace doctest
