// A message the server takes for one recipient and refuses for another:
// it was sent (a user told otherwise sends it again, and the recipient who
// got it has it twice), and the summary says to whom it went and names the
// refused address once. The whole set in the body and as an HTML
// attachment, and one message per record with a refused Bcc, against the
// aiosmtpd server of tests/mail refusing that address.
#include <gtest/gtest.h>

#include <sstream>

#include "mail/send/doc_mail.h"
#include "tests/mail/send/send_mail_fixture.h"

namespace {

using MailPartialRefusal = mailtest::SendMailTest;

constexpr char kRefused[] = "refuse@example.org";
constexpr char kReply[] = "550 5.1.1 No such user here";

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST_F(MailPartialRefusal, AMessageOneRecipientTookIsSentAndTheRefusedOneNamedOnce) {
  Serve({"--refuse", kRefused});
  const struct {
    const char* name;
    bool perRecord;
    int32_t format;
    const char* to;   // the whole set's To
    const char* bcc;
    const char* got;  // who got the message
  } cases[] = {
      {"whole set, plain body", false, MAILFMT_BODY_TEXT, "ann@example.org, refuse@example.org", "", "ann@example.org"},
      {"whole set, HTML attachment", false, MAILFMT_ATT_HTML, "ann@example.org, refuse@example.org", "",
       "ann@example.org"},
      {"one message per record", true, MAILFMT_BODY_TEXT, "", kRefused, "dee@example.org"},
  };
  for (const auto& c : cases) {
    boxes.answer(IDOK);
    UseRecords({6});
    const size_t stored = server->messages().size();
    const size_t logged = LogText().size();
    auto options = NewOptions(false);
    options->Format = c.format;
    options->To = c.to;
    options->BCC = c.bcc;
    options->Subject = "Partly refused";
    options->IndividualMailing = options->SingleMailing = c.perRecord ? 1 : 0;
    options->FldNo = notes;
    maildoc::SendReportAsMail(*doc, options.get());

    EXPECT_EQ(options->attempted, 1) << c.name;
    EXPECT_EQ(options->failed, 0) << c.name << ": the server took it";
    const auto saved = server->messages();
    ASSERT_EQ(saved.size(), stored + 1) << c.name << ": one message, to the one who took it";
    EXPECT_EQ(server->envelope(saved.back()), "from me@example.org\nto " + std::string(c.got) + "\n") << c.name;

    ASSERT_FALSE(Boxes().empty()) << c.name;
    const std::string shown = Boxes().back();
    EXPECT_NE(shown.find("1 mail message sent."), std::string::npos) << c.name << ":\n" << shown;
    EXPECT_EQ(shown.find("not sent"), std::string::npos) << c.name << ":\n" << shown;
    EXPECT_NE(shown.find("Sent to " + std::string(c.got) + "; refused by " + kRefused + " (" + kReply + ")"),
              std::string::npos)
        << c.name << ":\n" << shown;
    EXPECT_EQ(Count(shown, kRefused), 1) << c.name << ":\n" << shown;
    EXPECT_EQ(Count(shown, c.got), 1) << c.name << ":\n" << shown;
    EXPECT_EQ(boxes.boxes().back().flags & 0xF0, 0x30u) << c.name << ": a warning";
    EXPECT_EQ(options->refused, std::vector<std::string>{std::string(kRefused) + ": " + kReply}) << c.name;
    // The log says it the same way: the refusal once, with its reply.
    const std::string log = LogText().substr(logged);
    EXPECT_EQ(Count(log, "Failed to send message to '" + std::string(kRefused) + "'"), 1) << c.name << ":\n" << log;
    EXPECT_NE(log.find("Sent to " + std::string(c.got)), std::string::npos) << c.name << ":\n" << log;
  }
}

TEST_F(MailPartialRefusal, AMessageEveryRecipientRefusedIsNotSentAndTheNextGoesOn) {
  Serve({"--refuse", kRefused, "--refuse", "dee@example.org"});
  boxes.answer(IDOK);
  UseRecords({6});
  auto options = NewOptions(false);
  options->To = "dee@example.org, refuse@example.org, ann@example.org";
  options->Subject = "Mostly refused";
  // The recipient after two refusals still gets it, in a transaction of its own.
  maildoc::SendReportAsMail(*doc, options.get());
  EXPECT_EQ(options->failed, 0);
  ASSERT_EQ(server->messages().size(), 1u);
  EXPECT_EQ(server->envelope(server->messages()[0]), "from me@example.org\nto ann@example.org\n");
  const std::string shown = Boxes().back();
  EXPECT_NE(shown.find("Sent to ann@example.org; refused by dee@example.org (" + std::string(kReply) +
                       "), refuse@example.org (" + kReply + ")"),
            std::string::npos)
      << shown;

  // Refused by everyone: not sent, and said so.
  boxes.answer(IDOK);
  options->To = "dee@example.org, refuse@example.org";
  maildoc::SendReportAsMail(*doc, options.get());
  EXPECT_EQ(options->attempted, 1);
  EXPECT_EQ(options->failed, 1);
  EXPECT_EQ(server->messages().size(), 1u);
  const std::string none = Boxes().back();
  EXPECT_NE(none.find("1 mail message not sent"), std::string::npos) << none;
  EXPECT_NE(none.find("Not sent: refused by dee@example.org"), std::string::npos) << none;
}

}  // namespace
