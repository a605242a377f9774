// What Send Report as Mail makes of the mail client's TLS: a certificate
// that does not verify is told naming the server and why, and the E-mail
// settings' allowance of an unencrypted log-in reaches the client for its
// own server only. (The client itself: SmtpTls in tests/mail.)
#include <gtest/gtest.h>

#include <string>

#include "mail/send/doc_mail.h"
#include "tests/mail/send/send_mail_fixture.h"

namespace {

using SmtpTlsMessages = mailtest::SendMailTest;

bool Mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(SmtpTlsMessages, ACertificateThatDoesNotVerifyIsToldNamingTheServer) {
  for (int i = 0; i < 3; ++i) boxes.answer(1);  // the reports and summaries
  Serve({"--tls", "starttls", "--cert", "expired"});
  Options().SMTPUsername = "user";
  Options().SMTPPassword = "secret";
  UseRecords({4});
  auto options = NewOptions(false);
  options->smtp.SetTrustedCaFile(server->caFile().c_str());
  options->To = "to@example.org";
  options->Subject = "Expired";
  maildoc::SendReportAsMail(*doc, options.get());
  EXPECT_EQ(options->failed, 1);
  EXPECT_TRUE(server->messages().empty());
  EXPECT_EQ(server->events(), "") << "no log-in";
  const std::string told =
      "The certificate of the mail server 127.0.0.1 could not be verified (certificate has expired)";
  ASSERT_FALSE(Boxes().empty());
  EXPECT_TRUE(Mentions(Boxes().back(), told)) << Boxes().back();
  EXPECT_TRUE(Mentions(Boxes().back(), "sent nothing")) << Boxes().back();
  EXPECT_EQ(boxes.boxes().back().flags & 0xF0, 0x30u) << "a warning";
  EXPECT_TRUE(Mentions(LogText(), told)) << LogText();
}

TEST_F(SmtpTlsMessages, TheAllowanceOfAnUnencryptedLogInHoldsForItsServerOnly) {
  Serve({"--mechanisms", "LOGIN"});
  Options().SMTPUsername = "user";
  Options().SMTPPassword = "secret";
  const struct {
    const char* server;
    const char* allowedFor;
    bool allowed;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "", false},
      {"127.0.0.1", "127.0.0.2", false},
      {"LocalHost", "localhost", true},  // a name in another case is the same server
      {"localhost", "127.0.0.1", false},
  };
  for (const auto& c : cases) {
    Options().SMTPServerName = c.server;
    Options().SMTPPlainPasswordServer = c.allowedFor;
    auto options = NewOptions();
    EXPECT_EQ(options->ConnectSMTP(), 0) << c.server << " " << c.allowedFor;
    EXPECT_EQ(options->smtp.AllowsPlainPassword(), c.allowed) << c.server << " " << c.allowedFor;
    options->DisconnectSMTP();
  }
}

}  // namespace
