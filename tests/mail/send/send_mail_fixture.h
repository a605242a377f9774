// Fixture of the Send Report as Mail tests: the books textbase of the
// document tests with an address field (Notes) on records 4 to 7, a stored
// report form of Title and Notes, a link field Company to a textbase of
// companies with their own address field (Email), the program's mail server set to a real
// SMTP server on loopback (tests/mail/smtp_fixture.py), and the document
// open on every record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mail/send/send_mail_report.h"
#include "tests/mail/mail_support.h"
#include "tests/textbase/document_fixture.h"

namespace mailtest {

class SendMailTest : public doctest::DocumentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the server with its options and points the program at it.
  void Serve(const std::vector<std::string>& options = {});
  // A fresh option record of the document's textbase, the run's document
  // set (silent unless told), From "me@example.org".
  std::unique_ptr<SENDMAILREPORT> NewOptions(bool silent = true);
  // Makes these records the current set.
  void UseRecords(const std::vector<int32_t>& recnos);
  std::vector<int32_t> CurrentRecords();
  // The textbase log as written so far.
  std::string LogText() const;
  // The messages the server received, read back.
  std::vector<mail_test::ReadBack> Received();

  std::unique_ptr<mail_test::SmtpFixture> server;
  CFvarTNGDoc* doc = nullptr;
  uint16_t notes = 0;  // the address field
};

}  // namespace mailtest
