// Send Report as Mail against a real SMTP server on loopback: the whole
// set, per record and per address; the formats; the counts, the log and
// the summaries; the server's failure modes; the status dialog's pacing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "engine/files.h"
#include "engine/textfile.h"
#include "mail/send/doc_mail.h"
#include "mail/send/send_mail_status_dlg.h"
#include "output/doc_output.h"
#include "output/write_desc.h"
#include "tests/mail/send/send_mail_fixture.h"
#include "app/window_kind_ids.h"
#include "output/write_to_file_helper.h"
#include "platform/profile/private_profile.h"

namespace {

using mailtest::SendMailTest;

// Reads in binary, so CR LF and a leading byte mark stay as written. A file that can't be opened
// gives an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text with bare line ends and none at its end.
std::string Lines(std::string text) {
  // Only the CR is erased, which leaves the LF at the same position for the search to go on from:
  // "a\r\nb\r\n" becomes "a\nb\n", and the loop below drops the last LF.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Adds two yardsticks for a run: who the server was told to deliver to, and the same report
// written by the file command, for comparison with what was mailed.
class SendMailRun : public SendMailTest {
 protected:
  // Every envelope recipient the server saw.
  std::multiset<std::string> Recipients() {
    // A multiset, since one address can receive several messages and the tests count them.
    std::multiset<std::string> out;
    for (const std::string& path : server->messages()) {
      std::istringstream lines(server->envelope(path));
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("to ", 0) == 0) out.insert(line.substr(3));
    }
    return out;
  }
  // Writes the current set as Write Report to File does, in the encoding
  // of its plain text, RTF or HTML choice.
  std::string WriteToFile(uint8_t outputKind, uint32_t writerKind, int encoding, int bom) {
    // Each call writes to this same path, so callers keep the returned text, not the file.
    const std::string path = tb.dir().file("written");
    tagTFILE* file = tFileOpen(*doc->GetDBCtx()->Ctx(), path, TFO_CREATE);
    EXPECT_NE(file, nullptr);
    txtfInitOutput(file, encoding, bom);
    auto* job = new WRITEDESC;
    job->SetJob(JOBCMD_WRITE_TO_FILE, writerKind, outputKind);
    job->outputFile = file;
    job->outputFileName = path;
    boxes.answer(IDOK);  // "Successfully created file"
    EXPECT_EQ(outputdoc::RunWriteJob(*doc, job, false), 0);
    // The report is written piece by piece in idle work, so the loop runs until none is left. The
    // bound of 1000 ends a job that would never finish.
    for (int i = 0; i < 1000 && doc->DoIdleWork(); ++i) {
    }
    Pump();
    return Read(path);
  }
};

TEST_F(SendMailRun, WholeSetGoesToEveryToCcAndBccAsOneMessage) {
  Serve();
  // Record 5 (Bats) lies between these two and is left out, so its absence from the body shows
  // that only the current set is reported.
  UseRecords({4, 6});
  auto options = NewOptions();
  options->To = "to1@example.org, to2@example.org";
  options->CC = "cc@example.org";
  options->BCC = "bcc@example.org";
  options->From = "Sender <me@example.org>";
  options->Subject = "The report";
  maildoc::SendReportAsMail(*doc, options.get());
  // Counts messages, not recipients: one message, though four addresses receive it.
  EXPECT_EQ(options->attempted, 1);
  EXPECT_EQ(options->failed, 0);
  // The stack hands the message to the server once per recipient.
  EXPECT_EQ(Recipients(), (std::multiset<std::string>{"bcc@example.org", "cc@example.org", "to1@example.org",
                                                       "to2@example.org"}));
  for (const auto& read : Received()) {
    EXPECT_EQ(read.header("Subject"), "The report");
    EXPECT_TRUE(Has(read.header("Cc"), "cc@example.org"));
    EXPECT_TRUE(Has(read.header("To"), "to2@example.org"));
    // The Bcc address is in the envelope only; no recipient's copy may show it.
    EXPECT_EQ(read.headerCount("Bcc"), 0);
    ASSERT_FALSE(read.parts.empty());
    EXPECT_TRUE(Has(read.parts[0].bytes, "Owls"));
    EXPECT_TRUE(Has(read.parts[0].bytes, "Moles"));
    EXPECT_FALSE(Has(read.parts[0].bytes, "Bats"));
  }
  EXPECT_TRUE(Boxes().empty()) << "a silent run shows nothing";
}

TEST_F(SendMailRun, PerRecordSendsOneMessagePerAddressEntryAndCountsBlankFields) {
  Serve();
  // Record 4 has three addresses, record 1 none.
  UseRecords({4, 1});
  auto options = NewOptions();
  options->IndividualMailing = 1;
  options->SingleMailing = 1;
  options->FldNo = notes;
  options->BCC = "bcc@example.org";
  // Cc is not used when mailing to the records, whereas Bcc gets a copy of every message.
  options->CC = "cc-never@example.org";
  options->Subject = "Yours";
  maildoc::SendReportAsMail(*doc, options.get());
  EXPECT_EQ(options->attempted, 4);  // three entries and the blank record
  // A blank field counts as attempted, as failed and as blank, so four attempts are three messages
  // sent and one failure.
  EXPECT_EQ(options->failed, 1);
  EXPECT_EQ(options->blank, 1);
  // Three messages, each delivered to its own address and to Bcc, make six deliveries.
  EXPECT_EQ(Recipients(), (std::multiset<std::string>{"ann@example.org", "bcc@example.org", "bcc@example.org",
                                                       "bcc@example.org", "bob@example.org", "cy@example.org"}));
  std::multiset<std::string> to;
  for (const auto& read : Received()) {
    to.insert(read.header("To"));
    EXPECT_EQ(read.headerCount("Cc"), 0);
    EXPECT_TRUE(Has(read.parts.at(0).bytes, "Owls"));
  }
  // Each message is read back twice, the second time as Bcc's copy, whose To header still names
  // the record's address.
  EXPECT_EQ(to, (std::multiset<std::string>{"ann@example.org", "ann@example.org", "bob@example.org",
                                              "bob@example.org", "cy@example.org", "cy@example.org"}));
  EXPECT_TRUE(Has(LogText(), "Failed to send mail message because e-mail field is empty.")) << LogText();
}

TEST_F(SendMailRun, PerAddressGroupsRecordsByLowerCasedAddressAndPutsTheSetBack) {
  Serve();
  // 4 holds ann, bob, cy; 5 "Ann@Example.org"; 7 ann; 6 dee; 2 nothing.
  const std::string longAddress = std::string(300, 'x');
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    testing_support::TextbaseFixture::Write(db, {{"Title", "Long"}, {"Notes", longAddress}});   // 8
    testing_support::TextbaseFixture::Write(db, {{"Title", "Leading"}, {"Notes", "\x1f" "zed@example.org"}});  // 9
  }
  // Deliberately out of order, so the comparison after the run also notices a set put back sorted.
  const std::vector<int32_t> set = {4, 5, 7, 6, 2, 8, 9};
  UseRecords(set);
  auto options = NewOptions();
  // SingleMailing stays off here, which makes the run send one message per address, not one per
  // record and address.
  options->IndividualMailing = 1;
  options->FldNo = notes;
  options->Subject = "Grouped";
  maildoc::SendReportAsMail(*doc, options.get());
  EXPECT_EQ(CurrentRecords(), set);
  // Two records give no address, 2 with nothing in the field and 9 with a leading separator, yet
  // only one is counted as blank.
  EXPECT_EQ(options->blank, 1);
  std::map<std::string, std::string> bodies;  // address -> body
  for (const std::string& path : server->messages()) {
    const auto read = mail_test::readMessage(path);
    bodies[read.header("To")] = read.parts.empty() ? "" : read.parts[0].bytes;
  }
  // The five are ann, bob, cy, dee and the cut address. Ann's message joins records 4, 5 and 7,
  // record 5 because its capitals are ignored.
  ASSERT_EQ(bodies.size(), 5u) << testing::PrintToString(bodies);
  const std::string& ann = bodies["ann@example.org"];
  EXPECT_TRUE(Has(ann, "Owls") && Has(ann, "Bats") && Has(ann, "Crêpes")) << ann;
  EXPECT_FALSE(Has(ann, "Moles"));
  EXPECT_TRUE(bodies.count(std::string(250, 'x'))) << "an entry is cut at 250 characters";
  EXPECT_FALSE(bodies.count("zed@example.org")) << "a value beginning with 0x1F gives no address";
  EXPECT_TRUE(bodies.count("dee@example.org"));
}

// A per-record run writes every message's report into one temporary file:
// each message must carry its own record's report whole (nothing left of a
// longer report before it, the text mark once), and the file must go with
// the run.
TEST_F(SendMailRun, PerRecordMessagesCarryOnlyTheirOwnRecordsReportAndLeaveNoFile) {
  struct Case {
    int32_t format;
    bool attachment;
  };
  // A temporary directory of the test's own, so that finding it empty after a run proves the file
  // was removed.
  const std::string temp = tb.dir().file("temp");
  std::filesystem::create_directories(temp);
  const char* before = std::getenv("TMPDIR");
  // Copied before setenv, which may overwrite the text that getenv's pointer refers to.
  const std::string kept = before ? before : "";
  setenv("TMPDIR", temp.c_str(), 1);
  // Record 4's report (three addresses) is longer than record 6's, which
  // follows it.
  std::map<std::string, std::string> own;  // address -> its record's report as Write to File writes it
  for (const int32_t recno : {4, 6}) {
    // Each report is written from a set of one record, which is what the message for that record
    // must contain.
    UseRecords({recno});
    const std::string report = WriteToFile(OUTKIND_TEXT, KIND_WRITE_TO_FILE, TextFileEncodingOption::eDefault, TXTBOM_UNICODE);
    for (const char* address : recno == 4 ? std::vector<const char*>{"ann@example.org", "bob@example.org", "cy@example.org"}
                                         : std::vector<const char*>{"dee@example.org"})
      own[address] = report;
  }
  // What the test depends on: a leftover from the first report could show up in the second only if
  // the first is longer.
  ASSERT_GT(own["ann@example.org"].size(), own["dee@example.org"].size());
  for (const Case& c : {Case{MAILFMT_BODY_TEXT, false}, Case{MAILFMT_ATT_TEXT, true}}) {
    SCOPED_TRACE(c.format);
    // A new server for each format, so the count of four starts from nothing both times.
    Serve();
    UseRecords({4, 6});
    auto options = NewOptions();
    options->IndividualMailing = options->SingleMailing = 1;
    options->FldNo = notes;
    options->Subject = "Own";
    options->Format = c.format;
    maildoc::SendReportAsMail(*doc, options.get());
    // Three entries of record 4 and one of record 6.
    EXPECT_EQ(options->attempted, 4);
    EXPECT_EQ(options->failed, 0);
    ASSERT_EQ(server->messages().size(), 4u);
    for (const std::string& path : server->messages()) {
      const auto read = mail_test::readMessage(path);
      const std::string to = read.header("To");
      const std::string& report = own[to];
      if (c.attachment) {
        // The attachment is the written file whole, its mark included.
        ASSERT_FALSE(read.parts.empty());
        EXPECT_EQ(read.parts.back().bytes, report) << to;
      } else {
        // The body is the report without its mark (read back, a plain ASCII
        // body has bare line ends and the one before the closing dot).
        ASSERT_EQ(read.parts.size(), 1u);
        // The first three bytes are the UTF-8 mark. Both sides go through Lines, so only the text
        // is compared and not the line ends.
        EXPECT_EQ(Lines(read.parts[0].bytes), Lines(report.substr(3))) << to;
      }
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp)) << "the run's temporary file is gone";
  }
  // Without an earlier value the variable is removed, not set to an empty string, which would
  // leave it defined for later tests.
  if (before)
    setenv("TMPDIR", kept.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST_F(SendMailRun, PlainBodyEqualsTheWrittenReportWithAddedTextAndSignature) {
  Serve();
  UseRecords({4, 7});
  const std::string written = WriteToFile(OUTKIND_TEXT, KIND_WRITE_TO_FILE, TextFileEncodingOption::eDefault, TXTBOM_UNICODE);
  // Makes sure the three bytes cut off next really are the mark and not the report's first
  // characters.
  ASSERT_EQ(written.substr(0, 3), "\xEF\xBB\xBF");
  const std::string report = written.substr(3);
  auto options = NewOptions();
  options->To = "to@example.org";
  options->Subject = "Plain";
  maildoc::SendReportAsMail(*doc, options.get());
  // The same option record is sent a second time, so the first message shows the bare report and
  // the second shows what the added text and signature put around it.
  options->AddedText = "Hello\r\nthere";
  options->Signature = "Me";
  maildoc::SendReportAsMail(*doc, options.get());
  const auto read = Received();
  ASSERT_EQ(read.size(), 2u);
  ASSERT_FALSE(read[0].parts.empty());
  // The text's lines come back as a reader gives them (LF).
  EXPECT_EQ(read[0].parts[0].bytes, mail_test::lf(report));
  EXPECT_TRUE(Has(report, "Crêpes – ünïcode"));
  // The added text comes first, then a rule of 52 hyphens on its own line, the report, and the
  // signature on a new line.
  EXPECT_EQ(read[1].parts[0].bytes,
            mail_test::lf("Hello\r\nthere\r\n" + std::string(52, '-') + "\r\n" + report + "\r\nMe"));
}

TEST_F(SendMailRun, AttachmentsComeLastToFirstWithTheReportLastByteEqual) {
  Serve();
  UseRecords({4, 7});
  // Written as ANSI without a mark, since the attachment is compared with it byte for byte.
  const std::string rtf = WriteToFile(OUTKIND_RTF, KIND_WRITE_TO_FILE, TextFileEncodingOption::eANSI, TXTBOM_NONE);
  const std::string first = tb.dir().file("first.txt"), second = tb.dir().file("second.txt");
  std::ofstream(first) << "one";
  std::ofstream(second) << "two";
  auto options = NewOptions();
  options->To = "to@example.org";
  options->Subject = "RTF";
  options->Format = MAILFMT_ATT_RTF;
  options->Signature = "Regards";
  options->attachments = {first, second};
  maildoc::SendReportAsMail(*doc, options.get());
  const auto read = Received();
  ASSERT_EQ(read.size(), 1u);
  // The body, the two chosen files and the report. With the report attached, the body carries the
  // signature.
  ASSERT_EQ(read[0].parts.size(), 4u) << read[0].tree;
  EXPECT_TRUE(Has(read[0].parts[0].bytes, "Regards"));
  // The chosen files go out in reverse: second.txt before first.txt, with the report after both.
  EXPECT_EQ(read[0].parts[1].bytes, "two");
  EXPECT_EQ(read[0].parts[2].bytes, "one");
  EXPECT_EQ(read[0].parts[3].bytes, rtf);
  EXPECT_EQ(read[0].parts[3].fileName, "Report.rtf");
}

TEST_F(SendMailRun, HtmlBodyTakesTheAddedTextAfterBodyAndTheSignatureBeforeItsEnd) {
  Serve();
  UseRecords({7});
  auto options = NewOptions();
  options->To = "to@example.org";
  options->Subject = "HTML";
  options->Format = MAILFMT_BODY_HTML;
  options->AddedText = "Dear\r\nreader";
  options->Signature = "Yours\r\nMe";
  maildoc::SendReportAsMail(*doc, options.get());
  const auto read = Received();
  ASSERT_EQ(read.size(), 1u) << LogText() << options->attempted << options->failed;
  ASSERT_FALSE(read[0].parts.empty());
  std::string html;
  // The part is picked by its type, because the message may hold others besides the HTML.
  for (const auto& part : read[0].parts)
    if (Has(part.type, "html")) html = part.bytes;
  const size_t body = html.find("<body");
  ASSERT_NE(body, std::string::npos) << html;
  // The tag is searched for its closing bracket because it may carry attributes.
  const size_t close = html.find('>', body);
  // The expected text is exactly 27 characters long: the line break becomes <br />, and a rule
  // separates the added text from the report.
  EXPECT_EQ(html.substr(close + 1, 27), "Dear<br />reader<hr/><br />");
  EXPECT_TRUE(Has(html, "<br />Yours<br />Me</body>")) << html;
  EXPECT_TRUE(Has(html, "Crêpes – ünïcode"));
}

TEST_F(SendMailRun, SummaryIsLoggedAndShownUnlessSilent) {
  for (int i = 0; i < 3; ++i) boxes.answer(1);  // the reports and summaries
  Serve();
  UseRecords({6});
  // Not silent, unlike most runs here, so the summary is shown as well as logged.
  auto options = NewOptions(false);
  options->To = "to@example.org";
  options->Subject = "Done";
  maildoc::SendReportAsMail(*doc, options.get());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(Has(Boxes()[0], "1 mail message sent.")) << Boxes()[0];
  EXPECT_TRUE(Has(LogText(), "1 mail message sent."));
  // Record 6 has one address and record 1 none, so one message goes out and one is counted as not
  // sent.
  UseRecords({6, 1});
  options->IndividualMailing = options->SingleMailing = 1;
  options->FldNo = notes;
  // Two records: the status dialog paces them (a short interval).
  Options().StatusCheckInterval = 10;
  maildoc::SendReportAsMail(*doc, options.get());
  const auto shown = Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(Has(shown[1], "1 mail message not sent:")) << shown[1];
  EXPECT_TRUE(Has(shown[1], "had blank e-mail fields")) << shown[1];
  // Blank fields are reported apart from other problems: one failure, one of them blank, leaves 0.
  EXPECT_TRUE(Has(LogText(), "0 other problems.")) << LogText();
}

using SendMailErrors = SendMailTest;

TEST_F(SendMailErrors, ARefusedRecipientIsLoggedAndTheOthersDelivered) {
  Serve({"--refuse", "bob@example.org"});
  UseRecords({4});
  auto options = NewOptions();
  options->IndividualMailing = options->SingleMailing = 1;
  options->FldNo = notes;
  options->Subject = "Refused";
  maildoc::SendReportAsMail(*doc, options.get());
  // The refused address counts as an attempt and a failure, and the run goes on: three tried, two
  // delivered.
  EXPECT_EQ(options->attempted, 3);
  EXPECT_EQ(options->failed, 1);
  EXPECT_EQ(server->messages().size(), 2u);
  EXPECT_TRUE(Has(LogText(), "Failed to send message to 'bob@example.org' using SMTP")) << LogText();
}

TEST_F(SendMailErrors, RefusedCredentialsOrAClosedPortSendNothing) {
  for (int i = 0; i < 3; ++i) boxes.answer(1);  // the reports and summaries
  Serve();
  Options().SMTPUsername = "user";
  Options().SMTPPassword = "wrong";
  UseRecords({4});
  auto options = NewOptions(false);
  options->IndividualMailing = options->SingleMailing = 1;
  options->FldNo = notes;
  options->Subject = "Nothing";
  maildoc::SendReportAsMail(*doc, options.get());
  // Record 4 has three addresses, but with the login refused none of them gets a message.
  EXPECT_TRUE(server->messages().empty());
  ASSERT_FALSE(Boxes().empty());
  EXPECT_TRUE(Has(Boxes()[0], "Failed to establish SMTP connection to mail server")) << Boxes()[0];
  EXPECT_TRUE(Has(Boxes()[0], "sent nothing")) << Boxes()[0];
  // 0xF0 masks the icon bits of a message box's flags, and 0x30 among them is the warning icon.
  EXPECT_EQ(boxes.boxes()[0].flags & 0xF0, 0x30u) << "a warning";
  // The whole set against a port nobody listens on: counted as not sent.
  const unsigned port = server->port();
  server.reset();
  // Cleared so that the second failure comes from the connection and not from the login.
  Options().SMTPUsername.clear();
  Options().SMTPPort = static_cast<int32_t>(port);
  auto whole = NewOptions(false);
  whole->To = "to@example.org";
  whole->Subject = "Closed";
  maildoc::SendReportAsMail(*doc, whole.get());
  EXPECT_EQ(whole->failed, 1);
  // No count of nothing: a warning that nothing was sent, and why.
  EXPECT_TRUE(Has(Boxes().back(), "sent nothing")) << Boxes().back();
  EXPECT_TRUE(Has(Boxes().back(), "Failed to establish SMTP connection")) << Boxes().back();
  EXPECT_FALSE(Has(Boxes().back(), "0 mail messages sent")) << Boxes().back();
  EXPECT_EQ(boxes.boxes().back().flags & 0xF0, 0x30u) << "a warning";
}

TEST_F(SendMailErrors, ADroppedConnectionIsMadeAgainForTheNextRecipient) {
  Serve({"--mode", "drop-data"});
  UseRecords({4});
  auto options = NewOptions();
  options->IndividualMailing = options->SingleMailing = 1;
  options->FldNo = notes;
  options->Subject = "Dropped";
  maildoc::SendReportAsMail(*doc, options.get());
  EXPECT_EQ(options->failed, 1);
  // Of three messages one is lost with the connection. The other two can arrive only if the run
  // connects again.
  EXPECT_EQ(server->messages().size(), 2u);
}

TEST_F(SendMailErrors, ABodyTooLongIsCountedAsNotSent) {
  for (int i = 0; i < 3; ++i) boxes.answer(1);  // the reports and summaries
  Serve();
  UseRecords({4});
  auto options = NewOptions(false);
  options->To = "to@example.org";
  options->Subject = "Long";
  // Long enough to pass the limit on the body, so the message is turned down before anything
  // reaches the server.
  options->AddedText = std::string(140000, 'a');
  maildoc::SendReportAsMail(*doc, options.get());
  EXPECT_TRUE(server->messages().empty());
  EXPECT_EQ(options->failed, 1);
  EXPECT_TRUE(Has(LogText(), "Message body exceeds maximum length.")) << LogText();
  ASSERT_FALSE(Boxes().empty());
  // The failure is not a blank field, so it appears in the count of other problems.
  EXPECT_TRUE(Has(Boxes().back(), "1 other problem.")) << Boxes().back();
}

TEST_F(SendMailErrors, ASlowServerTimesOutAndCountsAsFailed) {
  Serve({"--mode", "slow-mail", "--delay", "3"});
  // Has to be set before NewOptions, which takes the time-out into the option record. The server's
  // delay of 3 is longer than this 1.
  Options().SMTPTimeOut = 1;
  UseRecords({6});
  auto options = NewOptions();
  EXPECT_EQ(options->timeOut, 1);
  options->IndividualMailing = options->SingleMailing = 1;
  options->FldNo = notes;
  options->Subject = "Slow";
  maildoc::SendReportAsMail(*doc, options.get());
  EXPECT_EQ(options->attempted, 1);
  EXPECT_EQ(options->failed, 1);
}

using SendMailStatus = SendMailTest;

// Works the status dialog by hand: the test starts the job, connects, and calls Tick itself
// instead of waiting for a timer, so it can look at the server between two records.
TEST_F(SendMailStatus, OneRecordPerTickAndStopAsksFirst) {
  Serve();
  UseRecords({6, 7, 5});
  auto options = NewOptions(false);
  options->IndividualMailing = options->SingleMailing = 1;
  options->FldNo = notes;
  options->Subject = "Paced";
  options->Bind(*doc->GetDBCtx());
  WRITEDESC job;
  job.SetJob(JOBCMD_MAIL, KIND_WRITE_TO_FILE, OUTKIND_TEXT);
  // The job is a local variable, so the writer must not own it, and the test ends it itself
  // further down.
  job.writerOwnsJob = 0;
  job.callerEndsJob = 1;
  job.mailOptions = options.get();
  // Points into the option record, which therefore has to outlive the job.
  job.mailForm = &options->form;
  // Starts the job without mailing a record; each Tick afterwards sends one.
  ASSERT_EQ(outputdoc::RunWriteJob(*doc, &job, true), 0);
  ASSERT_EQ(options->ConnectSMTP(), 0);
  CSendMailStatusDlg status;
  status.Init(&job, 123, 3);
  status.Tick();
  EXPECT_EQ(server->messages().size(), 1u);
  // The index counts from 0, so after the first record the next one is 1.
  EXPECT_EQ(status.NextIndex(), 1);
  // 7 is IDNO and 6, used below, is IDYES.
  boxes.answer(7);  // No: the run goes on
  status.OnStop();
  status.Tick();
  EXPECT_EQ(server->messages().size(), 2u);
  boxes.answer(6);  // Yes: it ends without the third record
  status.OnStop();
  status.Tick();
  EXPECT_EQ(server->messages().size(), 2u);
  // The tick after Yes neither sends nor moves on, so the index stays at the third record and
  // attempted stays at 2.
  EXPECT_EQ(status.NextIndex(), 2);
  EXPECT_EQ(options->attempted, 2);
  options->DisconnectSMTP();
  // If the writer still holds this job it is ended here, before the local goes out of scope and
  // leaves the writer with a dangling pointer.
  if (CWriteToFileViewHelper* writer = outputdoc::WriteHelper(*doc); writer && writer->Job() == &job) writer->EndJob();
}

}  // namespace
