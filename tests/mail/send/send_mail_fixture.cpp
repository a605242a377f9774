/*
 * Builds the textbases the mail tests run on, starts the program over them, and gives the tests
 * short ways to set up a run and read its results. SetUp creates and fills companies before the
 * books textbase that links to it, starts the program, adds the records with addresses and the
 * stored report form, and opens the document last, so that it finds everything in place. A test
 * calls Serve before it sends or calls Received, changes program options before NewOptions, and
 * picks its records with UseRecords. Record numbers follow from the order of writing: three titles
 * without addresses are 1 to 3, Owls to Crêpes are 4 to 7.
 */
#include "tests/mail/send/send_mail_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "forms/form_definition.h"
#include "platform/profile/private_profile.h"
#include "tests/forms/window_fixture.h"

namespace mailtest {

namespace {

// A link field to a textbase of companies with an address field of theirs.
constexpr char kCompanyField[] = R"([field 7]
name=Company
type=9
index=0x1b
link-textbase=companies
link-folder=
link-field=1
)";

constexpr char kCompanies[] = R"([textbase]
format=1
description=Companies for mail tests
[field 1]
name=Code
type=1
index=0x31b
[field 2]
name=Email
type=1
index=0x300
)";

}  // namespace

void SendMailTest::SetUp() {
  // The document tests' set-up, on the books textbase with its log on.
  std::string definition = testing_support::kBooksDefinition;
  // "[textbase]\n" is 11 characters long, so the key goes in as the first line of that section.
  definition.insert(definition.find("[textbase]\n") + 11, "log=1\n");
  definition += kCompanyField;
  ASSERT_TRUE(tb.Create("companies", kCompanies));
  {
    CDBCtx companies;
    ASSERT_EQ(tb.Open(companies, 0, "companies"), ST_OK);
    testing_support::TextbaseFixture::Write(companies, {{"Code", "ACME"}, {"Email", "sales@acme.example"}});
  }
  ASSERT_TRUE(tb.Create("books", definition));
  {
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
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    using testing_support::TextbaseFixture;
    // 0x1F separates the entries of one field, so this record has three addresses. The literals
    // are split because b and c are hex digits and would otherwise be read as part of the escape.
    TextbaseFixture::Write(db, {{"Title", "Owls"}, {"Notes", "ann@example.org\x1f" "bob@example.org\x1f" "cy@example.org"}});
    // The same address as record 4's first entry but for its capitals, which the grouping test
    // relies on.
    TextbaseFixture::Write(db, {{"Title", "Bats"}, {"Notes", "Ann@Example.org"}});
    TextbaseFixture::Write(db, {{"Title", "Moles"}, {"Notes", "dee@example.org"}});
    TextbaseFixture::Write(db, {{"Title", "Crêpes – ünïcode"}, {"Notes", "ann@example.org"}});
    CDBHeader& header = *db.engPrimaryDBh();
    notes = header.FldNameToFldNo("Notes");
    FORMDEF def = formtest::EmptyForm();
    BOXDEF title = formtest::FieldBoxDef(header.FldNameToFldNo("Title"), "Title", 300);
    title.m_anchorMode = ANCHOR_FORM;
    BOXDEF below = formtest::FieldBoxDef(notes, "Notes", 300);
    below.m_top = 10;
    // Hangs Notes on box 0, the title, which therefore has to be pushed first.
    below.anchors = {0};
    def.recordBoxes.push_back(title);
    def.recordBoxes.push_back(below);
    TBOBJINFO info = formtest::PublicForm("Mail report");
    ASSERT_EQ(tbfSaveObject(header, OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
    // Makes the saved form the textbase's current report, the one a fresh option record is
    // expected to name.
    ASSERT_EQ(tbfUpdateCurrent(header, CUR_REPORT, info, CURRENT_BY_DEFAULT), 0);
  }
  doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
}

void SendMailTest::TearDown() {
  server.reset();
  DocumentTest::TearDown();
}

void SendMailTest::Serve(const std::vector<std::string>& options) {
  // A second call within a test puts a new server in place of the old one, so the list of messages
  // starts empty again.
  server = std::make_unique<mail_test::SmtpFixture>(options);
  Options().SMTPServerName = "127.0.0.1";
  Options().SMTPPort = static_cast<int32_t>(server->port());
}

std::unique_ptr<SENDMAILREPORT> SendMailTest::NewOptions(bool silent) {
  auto options = std::make_unique<SENDMAILREPORT>();
  options->Bind(*doc->GetDBCtx());
  options->SetDefaults();
  // Set after SetDefaults, so the defaults can't replace it.
  options->From = "me@example.org";  // the stack sends nothing without a sender
  options->PrepareRun(doc, silent);
  return options;
}

void SendMailTest::UseRecords(const std::vector<int32_t>& recnos) {
  CTBRSet* set = doc->GetCurrentSet();
  ASSERT_NE(set, nullptr);
  // Any sort set is taken off first, so no earlier order stands beside the new records.
  set->takeSortSet();
  set->setRecSet(std::make_unique<CRecSet>(recnos));
}

std::vector<int32_t> SendMailTest::CurrentRecords() {
  std::vector<int32_t> out;
  const CRecSet* set = doc->GetCurrentSet()->getRecSet();
  for (int32_t i = 0; i < set->getSetCount(); ++i) out.push_back(set->getRecno(i));
  return out;
}

// Gives an empty string if no log has been written yet.
std::string SendMailTest::LogText() const {
  std::string path;
  tcatfname("books", tb.folder(), FK_TEXTBASE_LOG, path);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<mail_test::ReadBack> SendMailTest::Received() {
  std::vector<mail_test::ReadBack> out;
  for (const std::string& path : server->messages()) out.push_back(mail_test::readMessage(path));
  return out;
}

}  // namespace mailtest
