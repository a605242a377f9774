/*
 * Checks the mail client by running it against a local test server and looking at what that server
 * received, next to direct checks of the digest functions and the date formatter. A typical test
 * starts an SmtpFixture with options that shape its behaviour, connects through connectTo, builds
 * a message with fill and sends it. It then reads the saved messages and their envelopes back from
 * the fixture. Connecting has to come before sending, since a send without a connection returns 6.
 * Result codes are plain numbers, with 0 for success, and many tests compare them exactly. Two
 * tests change TMPDIR or TZ, which belong to the whole process.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "mail/datasource.h"
#include "mail/message.h"
#include "mail/smtp.h"
#include "tests/mail/mail_support.h"
#include "tests/support/temp_dir.h"

namespace {

using mail_test::SmtpFixture;

// The length is passed along, so a zero byte inside a digest does not end the string early.
std::string hexOf(const unsigned char* bytes, size_t n) {
  return mail_test::hex(std::string(reinterpret_cast<const char*>(bytes), n));
}

// Returns the code of SMTPConnect. Authentication is switched on only when a user is given; a
// password must then come with it, because the null default would go straight to SetPassword.
int connectTo(CUT_SMTPClient& client, const SmtpFixture& server, const char* user = nullptr,
              const char* password = nullptr) {
  client.SetPort(server.port());
  if (user) {
    client.SetUserName(user);
    client.SetPassword(password);
    client.SetUseAuthentication(true);
  }
  return client.SMTPConnect("127.0.0.1", "localhost");
}

// The saved data split into its header block and its body.
std::pair<std::string, std::string> split(const std::string& path) {
  // Cuts at the first empty line. The header half keeps the line end of its last field, so a
  // search for a whole field with "\r\n" also finds the last one: "A: b\r\n\r\nhi" gives "A:
  // b\r\n" and "hi". Data without an empty line comes back as header only.
  std::string data = testing_support::readFile(path);
  size_t blank = data.find("\r\n\r\n");
  if (blank == std::string::npos) return {data, ""};
  return {data.substr(0, blank + 2), data.substr(blank + 4)};
}

// Compares MD5, HMAC-MD5 and the CRAM-MD5 answer with known results. The texts include an empty
// one, and one HMAC key of 80 bytes is longer than MD5's 64-byte block, so it has to be hashed
// before use.
TEST(SmtpAuth, DigestVectors) {
  struct Md5Case {
    std::string text, hex;
  };
  for (const auto& c : std::vector<Md5Case>{{"", "d41d8cd98f00b204e9800998ecf8427e"},
                                            {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                                            {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"}}) {
    MD5Digest md5;
    EXPECT_EQ(md5.GetHexDigest(), "") << "nothing before Finish";
    EXPECT_EQ(md5.Update(c.text.data(), c.text.size()), 0);
    EXPECT_EQ(md5.Finish(), 0);
    // A second Finish and a late Update both return 1. The digest is read only after these refused
    // calls, so the test also shows that they leave the result unchanged.
    EXPECT_EQ(md5.Finish(), 1);
    EXPECT_EQ(md5.Update("x", 1), 1) << "finished: nothing more is taken";
    EXPECT_EQ(md5.GetHexDigest(), c.hex);
    EXPECT_EQ(mail_test::hex(md5.GetDigest()), c.hex);
  }
  struct HmacCase {
    std::string key, text, hex;
  };
  for (const auto& c : std::vector<HmacCase>{
           {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
           {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
           {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
            "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"}}) {
    unsigned char out[16];
    ASSERT_TRUE(mailHmacMd5(c.key.data(), c.key.size(), c.text.data(), c.text.size(), out));
    EXPECT_EQ(hexOf(out, 16), c.hex);
  }
  CramMd5Response responder("tanstaaftanstaaf", "tim");
  // Challenge and answer are both in base64, the form in which they travel in the SMTP dialogue.
  // An empty challenge yields a null pointer, not an empty answer.
  EXPECT_STREQ(responder.Compute("PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+"),
               "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw");
  EXPECT_EQ(responder.Compute(""), nullptr);
}

TEST(SmtpAuth, LoginAndCramMd5AgainstTheServer) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* user;
    const char* password;
    int result;
    const char* event;  // the fixture's record of the attempt
  };
  // Where both mechanisms are offered, CRAM-MD5 is taken whatever their order. A refused password
  // gives 86 with CRAM-MD5 but 41 with LOGIN. In the two rows with result 1 the connection fails
  // before any attempt to log in, so their event is empty.
  const std::vector<Case> cases = {
      {"CRAM-MD5 offered last", {"--mechanisms", "LOGIN CRAM-MD5"}, "user", "secret", 0, "auth CRAM-MD5 user ok"},
      {"CRAM-MD5 offered first", {"--mechanisms", "CRAM-MD5 LOGIN"}, "user", "secret", 0, "auth CRAM-MD5 user ok"},
      {"LOGIN only", {"--mechanisms", "LOGIN"}, "user", "secret", 0, "auth LOGIN user ok"},
      {"CRAM-MD5 refused", {}, "user", "wrong", 86, "auth CRAM-MD5 user refused"},
      {"LOGIN password refused", {"--mechanisms", "LOGIN"}, "user", "wrong", 41, "auth LOGIN user refused"},
      {"one-line EHLO", {"--mode", "one-line-ehlo"}, "user", "secret", 1, ""},
      {"AUTH= only", {"--mode", "auth-equals"}, "user", "secret", 1, ""},
      {"EHLO in separate writes", {"--mode", "split-ehlo"}, "user", "secret", 0, "auth CRAM-MD5 user ok"},
  };
  for (const auto& c : cases) {
    SmtpFixture server(c.options);
    CUT_SMTPClient client;
    EXPECT_EQ(connectTo(client, server, c.user, c.password), c.result) << c.name;
    // The fixture ends each recorded event with a line feed, which is added here unless the row
    // expects no event at all.
    EXPECT_EQ(server.events(), *c.event ? std::string(c.event) + "\n" : "") << c.name;
    if (c.result == 0) {
      // The conversation is in step: a message goes through.
      CUT_Msg msg;
      msg.AddHeaderField("a@example.org", kFieldFrom);
      msg.AddHeaderField("b@example.org", kFieldTo);
      msg.AddHeaderField("after auth", kFieldSubject);
      msg.SetMessageBody("hello");
      EXPECT_EQ(client.SendMailMessage(msg), 0) << c.name;
      EXPECT_EQ(server.messages().size(), 1u) << c.name;
    }
  }
}

// The steps build on one client, each supplying what the step before lacked. The password is set
// before the 400-character user name is tried, so the final 40 can only be about the name.
TEST(SmtpAuth, MissingOrOversizedCredentials) {
  SmtpFixture server;
  CUT_SMTPClient client;
  client.SetPort(server.port());
  client.SetUseAuthentication(true);
  EXPECT_EQ(client.SMTPConnect("127.0.0.1"), 40) << "no user name";
  client.SetUserName("user");
  EXPECT_EQ(client.SMTPConnect("127.0.0.1"), 41) << "no password";
  client.SetPassword("secret");
  client.SetUserName(std::string(400, 'u').c_str());
  EXPECT_EQ(client.SMTPConnect("127.0.0.1"), 40) << "refused, not cut";
  // A time-out of 0 is refused with 1, and 10 is still in force afterwards; the test sets no other
  // value before.
  EXPECT_EQ(client.SetTimeOut(0), 1);
  EXPECT_EQ(client.GetTimeOut(), 10);
}

class SmtpClient : public ::testing::Test {
 protected:
  // Gives a message the fields the tests share. A test that wants a different From or Subject
  // calls ClearHeader for that field before adding its own.
  static void fill(CUT_Msg& msg, const char* to, const char* body = "Hello.\r\n") {
    msg.AddHeaderField("Sender <sender@example.org>", kFieldFrom);
    msg.AddHeaderField(to, kFieldTo);
    msg.AddHeaderField("A test", kFieldSubject);
    msg.SetMessageBody(body);
  }
};

// Each recipient gets a delivery with an envelope of its own, in the order To, then Bcc. The Bcc
// address may appear in its own envelope but in none of the saved messages, including the copy
// sent to that address.
TEST_F(SmtpClient, OneTransactionPerRecipientAndBccInNoHeader) {
  testing_support::TempDir dir;
  std::string bytes;
  // Since 31 is odd, i * 31 % 256 runs through all 256 byte values before it repeats. The
  // attachment therefore holds zero bytes, CR, LF and bytes above 127, which must survive the
  // encoding.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 31 % 256);
  testing_support::writeFile(dir.file("data.bin"), bytes);
  SmtpFixture server;
  CUT_SMTPClient client;
  ASSERT_EQ(connectTo(client, server), 0);
  CUT_Msg msg;
  fill(msg, "one@example.org, Two <two@example.org>");
  msg.AddHeaderField("hidden@example.org", kFieldBcc);
  msg.AddHeaderField("yes", kFieldCustom, "X-Custom:");
  ASSERT_EQ(msg.AddAttachment(dir.file("data.bin").c_str()), 0);
  ASSERT_EQ(client.SendMailMessage(msg), 0);
  auto saved = server.messages();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(server.envelope(saved[0]), "from sender@example.org\nto one@example.org\n");
  EXPECT_EQ(server.envelope(saved[1]), "from sender@example.org\nto two@example.org\n");
  EXPECT_EQ(server.envelope(saved[2]), "from sender@example.org\nto hidden@example.org\n");
  for (const auto& path : saved) {
    auto [header, body] = split(path);
    EXPECT_NE(header.find("To: one@example.org, Two <two@example.org>\r\n"), std::string::npos) << header;
    // Searches the complete saved data, body included, where headerCount below looks only for a
    // field called Bcc.
    EXPECT_EQ(testing_support::readFile(path).find("hidden"), std::string::npos);
    auto back = mail_test::readMessage(path);
    EXPECT_EQ(back.headerCount("Bcc"), 0);
    EXPECT_EQ(back.header("X-Custom"), "yes");
    EXPECT_EQ(back.tree, "multipart/mixed(text/plain,application/octet-stream)");
    ASSERT_EQ(back.parts.size(), 2u);
    EXPECT_EQ(back.parts[0].bytes, "Hello.\n");
    EXPECT_EQ(back.parts[1].bytes, bytes);
  }
}

// Encoded messages are held in memory; one too large for that goes through a
// temporary file, which is gone afterwards. The same client, and so the same
// memory store, sends a small message before and after the large one.
TEST_F(SmtpClient, SmallMessagesInMemoryALargeOneThroughATemporaryFile) {
  testing_support::TempDir dir, temp;
  // Set before the client exists, so that a temporary file it makes lands in a directory which is
  // otherwise empty and can be watched.
  setenv("TMPDIR", temp.path().c_str(), 1);
  struct Watching : CUT_SMTPClient {
    std::string tempDir;
    bool sawFile = false;
    // The temporary file exists only while a message is being sent, so the progress callback is
    // the place to look for it. The base class still decides the return value.
    int OnSendProgress(long sent, long expected) override {
      if (!std::filesystem::is_empty(tempDir)) sawFile = true;
      return CUT_SMTPClient::OnSendProgress(sent, expected);
    }
  } client;
  client.tempDir = temp.path();
  // The large attachment has 7 * 1048576 = 7340032 bytes, and base64 makes a third more of it. Its
  // pattern repeats every 251 bytes, a prime, so blocks of a power of two that were swapped or
  // sent twice would not match.
  std::string small(3000, 'x'), large(7u << 20, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 131 % 251);
  testing_support::writeFile(dir.file("small.bin"), small);
  testing_support::writeFile(dir.file("large.bin"), large);
  SmtpFixture server;
  ASSERT_EQ(connectTo(client, server), 0);
  const std::vector<std::pair<std::string, bool>> sends = {
      {"small.bin", false}, {"large.bin", true}, {"small.bin", false}};
  for (const auto& [name, throughFile] : sends) {
    CUT_Msg msg;
    fill(msg, "one@example.org");
    ASSERT_EQ(msg.AddAttachment(dir.file(name).c_str()), 0);
    // The client is reused for all three sends, so what it saw during the previous one has to be
    // cleared.
    client.sawFile = false;
    ASSERT_EQ(client.SendMailMessage(msg), 0) << name;
    EXPECT_EQ(client.sawFile, throughFile) << name;
    EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << name;
  }
  unsetenv("TMPDIR");
  auto saved = server.messages();
  ASSERT_EQ(saved.size(), 3u);
  for (size_t i = 0; i < saved.size(); ++i) {
    auto back = mail_test::readMessage(saved[i]);
    ASSERT_EQ(back.parts.size(), 2u);
    EXPECT_EQ(back.parts[0].bytes, "Hello.\n");
    // Compared inside EXPECT_TRUE so that a failure prints the index and not megabytes of data.
    EXPECT_TRUE(back.parts[1].bytes == (i == 1 ? large : small)) << i;
  }
}

// The body contains lines that are a single dot, one of them followed by QUIT. Sent as they stand,
// they would end the data and turn the rest into commands. The client has to double leading dots,
// and the server takes the extra one off again, so the saved text shows the original dots.
TEST_F(SmtpClient, DotStuffingAndLineEnds) {
  SmtpFixture server;
  CUT_SMTPClient client;
  ASSERT_EQ(connectTo(client, server), 0);
  CUT_Msg msg;
  std::string longLine(2100, 'L');
  std::string body = "first\r\n.\r\nafter a bare LF\n.\r\nQUIT\n.hidden\rend " + longLine;
  fill(msg, "one@example.org", body.c_str());
  ASSERT_EQ(client.SendMailMessage(msg), 0);
  auto saved = server.messages();
  ASSERT_EQ(saved.size(), 1u) << "no early end of data, no second message";
  // Bare LF and bare CR both become CRLF, and overlong lines are cut after 999 characters. The
  // last line is "end " plus 2100 letters: 4 + 995 fill the first piece, 999 the second, and 106
  // remain.
  EXPECT_EQ(split(saved[0]).second, "first\r\n.\r\nafter a bare LF\r\n.\r\nQUIT\r\n.hidden\r\nend " +
                                        std::string(995, 'L') + "\r\n" + std::string(999, 'L') + "\r\n" +
                                        std::string(106, 'L') + "\r\n\r\n")
      << "the body's last line end, then the empty line of the closing \"\\r\\n.\\r\\n\"";
}

// Long address lists are folded between entries, never inside one. The Cc entry has 260 + 12 = 272
// characters, so it is over the limit by itself.
TEST_F(SmtpClient, ToFoldingPast250) {
  SmtpFixture server;
  CUT_SMTPClient client;
  ASSERT_EQ(connectTo(client, server), 0);
  std::string to;
  std::vector<std::string> entries;
  for (int i = 0; i < 12; ++i) entries.push_back("recipient" + std::to_string(i) + "@example.org");
  for (const auto& e : entries) to += (to.empty() ? "" : ",") + e;
  CUT_Msg msg;
  fill(msg, to.c_str());
  msg.AddHeaderField((std::string(260, 'x') + "@example.org").c_str(), kFieldCc);
  ASSERT_EQ(client.SendMailMessage(msg), 0);
  auto saved = server.messages();
  // Twelve To recipients and one Cc, each with a delivery of its own.
  ASSERT_EQ(saved.size(), 13u);
  auto header = split(saved[0]).first;
  // 24-character entries: the tenth passes 250.
  std::string expectTo = "To: ";
  // The first ten entries have 22 characters each and, with nine commas, make 229. A further comma
  // and the 23 characters of recipient10 would make 253, so the fold stands before index 10.
  for (size_t i = 0; i < entries.size(); ++i) expectTo += (i ? (i == 10 ? ",\r\n\t" : ",") : "") + entries[i];
  EXPECT_NE(header.find(expectTo + "\r\n"), std::string::npos) << header;
  EXPECT_NE(header.find("Cc: \r\n\t" + std::string(260, 'x') + "@example.org\r\n"), std::string::npos)
      << "a first entry over 250 is folded right after the name";
  auto back = mail_test::readMessage(saved[0]);
  // Reading the message back undoes the fold and puts a space after each comma, so the expected
  // value differs from the raw header line.
  EXPECT_EQ(back.header("To"), [&] {
    std::string all;
    for (const auto& e : entries) all += (all.empty() ? "" : ", ") + e;
    return all;
  }());
}

TEST_F(SmtpClient, NonAsciiHeadersAndBodyReadBackAsSent) {
  SmtpFixture server;
  CUT_SMTPClient client;
  ASSERT_EQ(connectTo(client, server), 0);
  // The literal is broken before the "e" because a hex escape takes in every hex digit that
  // follows: "\x9fe" would be read as one character too large for a byte.
  const std::string subject =
      "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln \xe2\x80\x93 ein etwas l\xc3\xa4ngerer Betreff mit \xf0\x9f\x98\x80 am Ende";
  const std::string body = "Sch\xc3\xb6ne Gr\xc3\xbc\xc3\x9f" "e\r\n.\r\nEnde";
  CUT_Msg msg;
  msg.AddHeaderField("J\xc3\xb6rg M\xc3\xbcller <joerg@example.org>", kFieldFrom);
  msg.AddHeaderField("\"Zo\xc3\xab Salda\xc3\xb1" "a\" <zoe@example.org>, plain@example.org", kFieldTo);
  msg.AddHeaderField(subject.c_str(), kFieldSubject);
  msg.SetMessageBody(body.c_str());
  ASSERT_EQ(client.SendMailMessage(msg), 0);
  auto saved = server.messages();
  ASSERT_EQ(saved.size(), 2u);
  auto raw = testing_support::readFile(saved[0]);
  // The loop variable is unsigned on purpose. As a signed char, a byte above 127 would be negative
  // and would pass the comparison.
  for (unsigned char c : split(saved[0]).first) EXPECT_LT(c, 0x80) << "the header is ASCII";
  auto back = mail_test::readMessage(saved[0]);
  EXPECT_EQ(back.header("Subject"), subject);
  EXPECT_EQ(back.header("From"), "J\xc3\xb6rg M\xc3\xbcller <joerg@example.org>");
  // The quotes around the display name are gone after decoding; the name itself and the second,
  // plain address are unchanged.
  EXPECT_EQ(back.header("To"), "Zo\xc3\xab Salda\xc3\xb1" "a <zoe@example.org>, plain@example.org");
  EXPECT_EQ(back.tree, "text/plain");
  ASSERT_EQ(back.parts.size(), 1u);
  EXPECT_EQ(back.parts[0].bytes, mail_test::lf(body));
}

// Line breaks and brackets in header values must not reach the server as protocol. In an address
// they make the send fail with 100; in a subject the line break is dropped and the rest stays
// text.
TEST_F(SmtpClient, InjectionIsRefusedOrDefused) {
  SmtpFixture server;
  CUT_SMTPClient client;
  ASSERT_EQ(connectTo(client, server), 0);
  // An address may not carry a second command.
  CUT_Msg msg;
  fill(msg, "victim@example.org");
  msg.ClearHeader(kFieldFrom);
  msg.AddHeaderField("Sender <sender@example.org\r\nRCPT TO:<evil@example.org>", kFieldFrom);
  EXPECT_EQ(client.SendMailMessage(msg), 100);
  CUT_Msg spaced;
  // The ">" would close the address in the RCPT command and let the rest pass as a parameter of
  // it.
  fill(spaced, "victim@example.org> NOTIFY=NEVER");
  EXPECT_EQ(client.SendMailMessage(spaced), 100);
  CUT_Msg second;
  fill(second, "ok@example.org");
  second.ClearHeader(kFieldSubject);
  second.AddHeaderField("Hi\r\nBcc: evil@example.org", kFieldSubject);
  ASSERT_EQ(client.SendMailMessage(second), 0);
  auto saved = server.messages();
  // Only the third message was delivered. The two refused before it left nothing on the server and
  // did not disturb the connection.
  ASSERT_EQ(saved.size(), 1u);
  auto back = mail_test::readMessage(saved[0]);
  // With CR and LF removed, "Hi" and "Bcc:" run together on one line, so the second address is
  // subject text and not a recipient.
  EXPECT_EQ(back.header("Subject"), "HiBcc: evil@example.org");
  EXPECT_EQ(back.headerCount("Bcc"), 0);
  EXPECT_EQ(server.envelope(saved[0]), "from sender@example.org\nto ok@example.org\n");
}

// Goes through a refused recipient, a connection lost in the data, a server slower than the
// time-out, and a port where nobody listens. Each of the first three has its own server and client
// in a block.
TEST_F(SmtpClient, ServerFailures) {
  {
    SmtpFixture server({"--refuse", "bad@example.org"});
    CUT_SMTPClient client;
    ASSERT_EQ(connectTo(client, server), 0);
    CUT_Msg msg;
    fill(msg, "one@example.org,bad@example.org");
    msg.AddHeaderField("two@example.org", kFieldCc);
    // One refused recipient decides the code of the whole send, yet the others still get the
    // message. RecipientResults tells them apart, in the order To, then Cc.
    EXPECT_EQ(client.SendMailMessage(msg), 67);
    EXPECT_EQ(server.messages().size(), 2u) << "the recipients before and after it were delivered";
    const auto& results = client.RecipientResults();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].code, 0);
    EXPECT_EQ(results[1].recipient, "bad@example.org");
    EXPECT_EQ(results[1].code, 67);
    EXPECT_EQ(results[1].reply, "550 5.1.1 No such user here");
    EXPECT_EQ(results[2].code, 0);
    EXPECT_TRUE(client.InStep());
    CUT_Msg next;
    fill(next, "three@example.org");
    EXPECT_EQ(client.SendMailMessage(next), 0) << "the connection is in step for the next message";
    EXPECT_EQ(server.messages().size(), 3u);
  }
  {
    SmtpFixture server({"--mode", "drop-data"});
    CUT_SMTPClient client;
    ASSERT_EQ(connectTo(client, server), 0);
    CUT_Msg msg;
    // 100000 characters give the server enough data to break off in the middle.
    fill(msg, "one@example.org", std::string(200000 / 2, 'z').c_str());
    int code = client.SendMailMessage(msg);
    // Either code will do, as a dropped connection can show up at different points of the
    // exchange, depending on timing.
    EXPECT_TRUE(code == 22 || code == 12) << code;
    EXPECT_FALSE(client.InStep());
    EXPECT_EQ(client.SendMailMessage(msg), 6) << "the connection is gone";
    // The same client connects again with the port it was given before. This time the fixture lets
    // the message through, and the single saved message shows that the interrupted one was not
    // kept.
    ASSERT_EQ(client.SMTPConnect("127.0.0.1"), 0);
    EXPECT_EQ(client.SendMailMessage(msg), 0);
    EXPECT_EQ(server.messages().size(), 1u);
  }
  {
    SmtpFixture server({"--mode", "slow-mail", "--delay", "3"});
    CUT_SMTPClient client;
    ASSERT_EQ(connectTo(client, server), 0);
    // Set after connecting, so that only the answer to the mail command, delayed by 3, runs into
    // the time-out of 1.
    client.SetTimeOut(1);
    CUT_Msg msg;
    fill(msg, "one@example.org");
    EXPECT_EQ(client.SendMailMessage(msg), 12);
  }
  CUT_SMTPClient client;
  CUT_WSClient probe;
  // Port 0 lets the system choose a free port. Its number is read while the probe still listens;
  // once the probe is closed, a connection to it is refused, which gives 19.
  probe.WaitForConnect(0, 1, AF_INET, INADDR_LOOPBACK);
  client.SetPort(probe.GetListeningPort());
  probe.CloseConnection();
  EXPECT_EQ(client.SMTPConnect("127.0.0.1"), 19);
  EXPECT_EQ(client.SMTPConnect("nobody@no-such-host.invalid"), 100);
  CUT_Msg msg;
  fill(msg, "one@example.org");
  EXPECT_EQ(client.SendMailMessage(msg), 6);
}

// The log of the session starts with a server that knows no EHLO, so connecting succeeds only if
// the client falls back to HELO. The rest checks SendMail's arguments: a null body returns 106 and
// an attachment that cannot be found 80, both without anything being delivered.
TEST_F(SmtpClient, HeloWhenEhloIsRefusedAndSendMail) {
  testing_support::TempDir dir;
  testing_support::writeFile(dir.file("a.txt"), "attached text");
  SmtpFixture server({"--mode", "no-ehlo"});
  CUT_SMTPClient client;
  ASSERT_EQ(connectTo(client, server), 0);
  EXPECT_EQ(client.SendMail("to@example.org", "from@example.org", "Subject", nullptr, nullptr, nullptr, nullptr, 0),
            106);
  const std::string missing = dir.file("missing.txt"), present = dir.file("a.txt");
  const char* bad[] = {missing.c_str()};
  EXPECT_EQ(client.SendMail("to@example.org", "from@example.org", "S", "body", "", "", bad, 1), 80);
  // The count of 2 includes a null entry. It is skipped, so the message has the body and one
  // attachment.
  const char* good[] = {present.c_str(), nullptr};
  EXPECT_EQ(client.SendMail("to@example.org", "from@example.org", "S", "body", "cc@example.org", "", good, 2), 0);
  auto saved = server.messages();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(server.envelope(saved[1]), "from from@example.org\nto cc@example.org\n");
  auto back = mail_test::readMessage(saved[0]);
  EXPECT_EQ(back.header("Cc"), "cc@example.org");
  ASSERT_EQ(back.parts.size(), 2u);
  EXPECT_EQ(back.parts[1].bytes, "attached text");
  EXPECT_EQ(back.parts[1].fileName, "a.txt");
}

TEST_F(SmtpClient, DateLineInTimeZones) {
  // The value is copied because setenv may invalidate the pointer getenv returned. Afterwards the
  // pointer only tells whether TZ was set at all.
  const char* saved = std::getenv("TZ");
  std::string keep = saved ? saved : "";
  struct Case {
    const char* tz;
    std::time_t when;
    const char* text;
  };
  // In TZ strings a positive offset lies west of Greenwich, the reverse of the mail header:
  // "XST-5:30" is +0530, and 14:07:09 UTC becomes 19:37:09. The zones with summer time appear with
  // a March and a July date to get both offsets.
  const Case cases[] = {
      // UTC is a zone: "+0000" ("-0000" says the zone is unknown).
      {"UTC0", 1709647629, "Tue, 05 Mar 2024 14:07:09 +0000"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1709644029, "Tue, 05 Mar 2024 14:07:09 +0100"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1720181229, "Fri, 05 Jul 2024 14:07:09 +0200"},
      // West of Greenwich, in summer time, and half-hour zones.
      {"EST5EDT,M3.2.0,M11.1.0", 1720181229, "Fri, 05 Jul 2024 08:07:09 -0400"},
      {"EST5EDT,M3.2.0,M11.1.0", 1709647629, "Tue, 05 Mar 2024 09:07:09 -0500"},
      {"XST-5:30", 1709647629, "Tue, 05 Mar 2024 19:37:09 +0530"},
      {"NST3:30", 1709647629, "Tue, 05 Mar 2024 10:37:09 -0330"},
  };
  for (const auto& c : cases) {
    setenv("TZ", c.tz, 1);
    char out[40];
    ASSERT_EQ(CUT_SMTPClient::FormatDateHeader(out, sizeof out, c.when), 0);
    EXPECT_STREQ(out, c.text) << c.tz;
    // The text has 31 characters and needs a 32nd for the terminating zero, so a buffer of 31 is
    // one too small and is refused.
    EXPECT_EQ(CUT_SMTPClient::FormatDateHeader(out, 31, c.when), 1);
  }
  if (saved) setenv("TZ", keep.c_str(), 1);
  else unsetenv("TZ");
  // Makes the C library take up the restored zone, since changing the variable alone does not.
  tzset();
}

}  // namespace
