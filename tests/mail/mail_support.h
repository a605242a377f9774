// Helpers of the mail tests: running the Python readers under the python3
// the build chose, and hex for comparing bytes in their output.
#pragma once

#include <string>
#include <vector>

namespace mail_test {

// Runs python3 with the arguments; answers its standard output, or fails
// the test (and answers "") when it does not exit 0.
std::string runPython(const std::vector<std::string>& args);
// A script of tests/mail.
std::string script(const std::string& name);
std::string hex(const std::string& bytes);
// The text with each CR LF as LF: how a reader gives the lines of a
// decoded text part.
std::string lf(std::string text);
std::string unhex(const std::string& text);

// What read_message.py prints of a saved message.
struct ReadBack {
  std::vector<std::pair<std::string, std::string>> headers;  // decoded
  std::string tree;                                          // content types, nested
  struct Part {
    std::string type, fileName, bytes;
    std::string disposition, charset;  // "" when the part names none
  };
  std::vector<Part> parts;  // the leaves, in order, decoded
  std::string header(const std::string& name) const;
  int headerCount(const std::string& name) const;
};
ReadBack readMessage(const std::string& path);

}  // namespace mail_test

namespace mail_test {

// tests/mail/smtp_fixture.py started on a free loopback port with the
// given options, and ended by its PID when the object goes.
class SmtpFixture {
 public:
  explicit SmtpFixture(const std::vector<std::string>& options = {});
  ~SmtpFixture();
  SmtpFixture(const SmtpFixture&) = delete;
  SmtpFixture& operator=(const SmtpFixture&) = delete;
  unsigned port() const { return port_; }
  // Saved messages in the order received: paths of NNN.eml; the envelope
  // text of each in NNN.env.
  std::vector<std::string> messages() const;
  std::string envelope(const std::string& message) const;
  std::string events() const;
  // The authority that signed a --tls server's certificate.
  std::string caFile() const { return dir_ + "/ca.pem"; }

 private:
  std::string dir_;
  int pid_ = -1;
  unsigned port_ = 0;
};

}  // namespace mail_test
