// Send Report as Mail as a mail program reads it: each message from a real
// SMTP server on loopback, read back with Python's email package. The
// report attachment's type, disposition and name; the Message-ID; the Date
// in the local zone; real line breaks in the text; the summary of refused
// recipients and of a connection that failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "mail/send/doc_mail.h"
#include "mail/smtp.h"
#include "tests/mail/send/send_mail_fixture.h"

namespace {

using mailtest::SendMailTest;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Read in binary so that CRLF arrives unchanged. A file that cannot be opened gives an empty
// string, which fails the checks that look for text.
std::string Raw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets TZ for the test's life, and back after.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // Copied before setenv, which may invalidate the pointer from getenv. The flag tells an unset
    // TZ from an empty one, since the two are restored differently.
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", zone, 1);
    // The C library keeps the zone it last read; without this call local times could still use the
    // old one.
    tzset();
  }
  ~ZoneScope() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

using MailMessages = SendMailTest;

TEST_F(MailMessages, ReportAttachmentsSayTheirTypeAsAttachmentsWithTheirNames) {
  Serve();
  UseRecords({4, 7});
  // The RTF case expects an empty charset: that part declares none, while the text and HTML parts
  // say utf-8.
  const struct {
    int32_t format;
    const char* type;
    const char* name;
    const char* charset;
  } cases[] = {
      {MAILFMT_ATT_HTML, "text/html", "Report.htm", "utf-8"},
      {MAILFMT_ATT_POSITIONED_HTML, "text/html", "Report.htm", "utf-8"},
      {MAILFMT_ATT_TEXT, "text/plain", "Report.txt", "utf-8"},
      {MAILFMT_ATT_RTF, "application/rtf", "Report.rtf", ""},
  };
  for (const auto& c : cases) {
    auto options = NewOptions();
    options->To = "to@example.org";
    options->Subject = c.name;
    options->Format = c.format;
    options->AddedText = "See the report.";
    maildoc::SendReportAsMail(*doc, options.get());
  }
  const auto read = Received();
  // Messages are matched to cases by index, so a missing one must stop the test here and not shift
  // the comparisons.
  ASSERT_EQ(read.size(), std::size(cases));
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(cases[i].format);
    ASSERT_EQ(read[i].parts.size(), 2u) << read[i].tree;
    const auto& report = read[i].parts[1];
    EXPECT_EQ(report.type, cases[i].type);
    EXPECT_EQ(report.disposition, "attachment");
    EXPECT_EQ(report.fileName, cases[i].name);
    EXPECT_EQ(report.charset, cases[i].charset);
    // RTF is let off because it need not hold these letters as UTF-8 bytes.
    EXPECT_TRUE(Contains(report.bytes, "Crêpes – ünïcode") || cases[i].format == MAILFMT_ATT_RTF) << report.bytes;
    EXPECT_EQ(read[i].parts[0].disposition, "") << "the text is no attachment";
  }
}

TEST_F(MailMessages, EveryMessageHasItsOwnIdAndALocalDate) {
  // The sign in a POSIX TZ runs the other way: -5:30 lies east of UTC, so the Date header must end
  // in +0530.
  ZoneScope zone("XST-5:30");  // half-hour zones show the minutes are right
  Serve();
  UseRecords({4});
  auto options = NewOptions();
  options->IndividualMailing = options->SingleMailing = 1;
  // The addresses come from this field of the record, not from a To line. Record 4 has three
  // there, so this one record makes three messages.
  options->FldNo = notes;
  options->Subject = "Dated";
  options->From = "Me <me@sender.example>";
  const std::time_t before = std::time(nullptr);
  maildoc::SendReportAsMail(*doc, options.get());
  const auto read = Received();
  ASSERT_EQ(read.size(), 3u);
  std::set<std::string> ids;
  for (const auto& message : read) {
    const std::string id = message.header("Message-ID");
    EXPECT_EQ(message.headerCount("Message-ID"), 1);
    EXPECT_EQ(id.front(), '<');
    EXPECT_EQ(id.back(), '>');
    // The part after the @ is the domain of the From address.
    EXPECT_TRUE(Contains(id, "@sender.example>")) << id;
    ids.insert(id);
    const std::string date = message.header("Date");
    EXPECT_EQ(date.substr(date.size() - 5), "+0530") << date;
  }
  // A set drops duplicates, so three entries mean three different ids.
  EXPECT_EQ(ids.size(), 3u) << "each message its own";
  // Python's reading of the Date is the moment it was sent.
  const std::string when = mail_test::runPython(
      {"-c", "import sys,email.utils;print(int(email.utils.parsedate_to_datetime(sys.argv[1]).timestamp()))",
       read[0].header("Date")});
  // The Date carries its offset, so the timestamp does not depend on the zone Python runs in. The
  // five seconds cover the sending and the whole seconds of the header.
  EXPECT_NEAR(std::stoll(when), static_cast<long long>(before), 5);
}

TEST_F(MailMessages, ThePlainBodyKeepsItsLineBreaks) {
  Serve();
  UseRecords({4, 7});  // record 7 is not plain ASCII: the body is encoded
  auto options = NewOptions();
  options->To = "to@example.org";
  options->Subject = "Lines";
  options->AddedText = "First line\r\nSecond line";
  options->Signature = "Yours";
  maildoc::SendReportAsMail(*doc, options.get());
  options->Format = MAILFMT_ATT_HTML;  // the text part beside an attachment
  maildoc::SendReportAsMail(*doc, options.get());
  const auto paths = server->messages();
  ASSERT_EQ(paths.size(), 2u);
  for (const std::string& path : paths) {
    const std::string raw = Raw(path);
    // An escaped CRLF would still decode to the right text but show no line break in the raw
    // message, so the raw file is checked as well as Python's reading.
    EXPECT_FALSE(Contains(raw, "=0D=0A")) << raw;
    EXPECT_TRUE(Contains(raw, "\r\nFirst line\r\nSecond line\r\n")) << raw;
    const auto read = mail_test::readMessage(path);
    ASSERT_FALSE(read.parts.empty());
    EXPECT_EQ(read.parts[0].bytes.rfind("First line\nSecond line\n", 0), 0u) << read.parts[0].bytes;
    EXPECT_TRUE(Contains(read.parts[0].bytes, "\nYours")) << read.parts[0].bytes;
  }
}

TEST_F(MailMessages, TheSummaryNamesEachRefusedRecipientWithTheServersReply) {
  // Queued before the runs because the summary box opens inside the send call; one answer for each
  // of the two runs.
  boxes.answer(IDOK).answer(IDOK);
  Serve({"--refuse", "bob@example.org", "--refuse", "dee@example.org"});
  UseRecords({4, 6});
  auto options = NewOptions(false);
  options->IndividualMailing = options->SingleMailing = 1;
  options->FldNo = notes;
  options->Subject = "Refused";
  // Two separate runs, so that a refusal remembered from the first would show up in the second
  // summary.
  for (const int32_t recno : {4, 6}) {
    UseRecords({recno});
    maildoc::SendReportAsMail(*doc, options.get());
  }
  ASSERT_EQ(Boxes().size(), 2u);
  const std::string first = Boxes()[0];
  // Record 4 has three addresses and one is refused, which leaves two sent. The accepted ones are
  // not named here.
  EXPECT_TRUE(Contains(first, "2 mail messages sent")) << first;
  EXPECT_TRUE(Contains(first, "Not sent: refused by bob@example.org (550 5.1.1 No such user here)")) << first;
  EXPECT_FALSE(Contains(first, "ann@example.org")) << first;
  // The mask keeps the icon bits, so the choice of buttons does not affect the check.
  EXPECT_EQ(boxes.boxes()[0].flags & 0xF0, 0x30u) << "a warning";
  EXPECT_TRUE(Contains(Boxes()[1], "refused by dee@example.org (550 5.1.1 No such user here)")) << Boxes()[1];
  EXPECT_FALSE(Contains(Boxes()[1], "bob@example.org")) << "each run names its own";
}

TEST_F(MailMessages, AFailedConnectionSaysNothingWasSentAsAWarning) {
  Serve();
  // Taken while the server still exists. A port that was just in use and is now closed makes the
  // connection fail without a guess at a free number.
  const unsigned port = server->port();
  server.reset();  // nobody listens there now
  Options().SMTPPort = static_cast<int32_t>(port);
  // One message for the whole set, then one per record: with two records the second run could fail
  // twice, yet must report in a single box.
  for (const bool perRecord : {false, true}) {
    boxes.answer(IDOK);
    UseRecords({4, 6});
    auto options = NewOptions(false);
    options->To = "to@example.org";
    options->Subject = "Closed";
    options->IndividualMailing = options->SingleMailing = perRecord ? 1 : 0;
    options->FldNo = notes;
    maildoc::SendReportAsMail(*doc, options.get());
    ASSERT_FALSE(Boxes().empty());
    const std::string shown = Boxes().back();
    EXPECT_TRUE(Contains(shown, "sent nothing")) << shown;
    EXPECT_TRUE(Contains(shown, "Failed to establish SMTP connection to mail server: '")) << shown;
    // Empty quotes would mean that the cause got lost on its way to the summary.
    EXPECT_FALSE(Contains(shown, "server: ''")) << "the reason is given";
    EXPECT_TRUE(Contains(shown, "(mail server 127.0.0.1, port " + std::to_string(port) + ")")) << shown;
    EXPECT_FALSE(Contains(shown, "mail messages sent")) << shown;
    EXPECT_EQ(boxes.boxes().back().flags & 0xF0, 0x30u) << "a warning, not information";
  }
  EXPECT_EQ(Boxes().size(), 2u) << "one box a run";
}

}  // namespace
