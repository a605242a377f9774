// Credentials over TLS: against the aiosmtpd server of tests/mail with
// STARTTLS or implicit TLS and a certificate the server makes, the session
// is encrypted before the log-in; a certificate that does not verify ends
// the connection, naming the server and why; a server without encryption
// that is taken as remote gets no password unless the user allowed it.
// (What the user is told: SmtpTlsMessages in tests/mail/send.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/smtp.h"
#include "mail/tls.h"
#include "tests/mail/mail_support.h"

namespace {

using mail_test::SmtpFixture;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A client that takes the loopback server for one on another machine.
class RemoteClient : public CUT_SMTPClient {
 protected:
  // The test server runs on this machine, where a log-in without encryption is accepted. Answering
  // false here makes the client apply its rule for remote servers to the same address.
  bool PeerIsLoopback() override { return false; }
};

// Only stores the port and the credentials; the log-in itself happens inside SMTPConnect, so this
// has to be called first.
void LogIn(CUT_SMTPClient& client, const SmtpFixture& server) {
  client.SetPort(server.port());
  client.SetUserName("user");
  client.SetPassword("secret");
  client.SetUseAuthentication(true);
}

// Returns SendMail's code: 0 when the message was accepted, 6 when there is no connection.
int SendOne(CUT_SMTPClient& client) {
  return client.SendMail("to@example.org", "from@example.org", "TLS", "Over TLS.\r\n", nullptr, nullptr, nullptr, 0);
}

// All of 127.x.x.x counts, as do ::1 with or without brackets, an IPv4 loopback address mapped
// into IPv6, and localhost in any case or with a final dot. Names that merely begin like one of
// these do not, nor do the short form "127.1", an empty string or null.
TEST(SmtpTls, LoopbackIsOneFunctionOfTheHost) {
  const struct {
    const char* host;
    bool loopback;
  } cases[] = {
      {"127.0.0.1", true},         {"127.8.9.10", true},         {"localhost", true},
      {"LocalHost.", true},        {"::1", true},                {"[::1]", true},
      {"::ffff:127.0.0.1", true},  {"10.0.0.1", false},          {"192.168.1.2", false},
      {"0.0.0.0", false},          {"::", false},                {"::ffff:10.0.0.1", false},
      {"128.0.0.1", false},        {"mail.example.org", false},  {"localhost.example.org", false},
      {"127.0.0.1.example.org", false}, {"127.1", false},        {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(mailIsLoopbackHost(c.host), c.loopback) << c.host;
  EXPECT_FALSE(mailIsLoopbackHost(nullptr));
}

// The order of events is the point: "starttls" stands before the log-in, and the log-in is marked
// "tls". With implicit TLS the session is encrypted from the start, so no "starttls" appears.
TEST(SmtpTls, TheSessionIsEncryptedBeforeTheLogIn) {
  const struct {
    const char* name;
    const char* tls;
    const char* mechanisms;
    const char* host;  // the certificate names localhost and 127.0.0.1
    const char* events;
  } cases[] = {
      {"STARTTLS, LOGIN", "starttls", "LOGIN", "127.0.0.1", "starttls\nauth LOGIN user ok tls\n"},
      {"STARTTLS, CRAM-MD5, by name", "starttls", "CRAM-MD5", "localhost", "starttls\nauth CRAM-MD5 user ok tls\n"},
      {"implicit TLS", "implicit", "LOGIN", "127.0.0.1", "auth LOGIN user ok tls\n"},
  };
  for (const auto& c : cases) {
    SmtpFixture server({"--tls", c.tls, "--mechanisms", c.mechanisms});
    // Taken as remote and not allowed an unencrypted log-in: only the
    // encryption lets the password go.
    RemoteClient client;
    LogIn(client, server);
    // Has to be settled before connecting, because implicit TLS begins with the handshake and
    // STARTTLS with a plain greeting.
    client.SetImplicitTls(std::string(c.tls) == "implicit");
    // The certificate comes from the fixture's own authority, which the client does not know
    // unless it is given this file.
    client.SetTrustedCaFile(server.caFile().c_str());
    ASSERT_EQ(client.SMTPConnect(c.host), 0) << c.name << ": " << client.TlsFailure();
    EXPECT_TRUE(client.IsEncrypted()) << c.name;
    ASSERT_EQ(SendOne(client), 0) << c.name;
    client.SMTPClose();
    EXPECT_EQ(server.events(), c.events) << c.name;
    const auto saved = server.messages();
    ASSERT_EQ(saved.size(), 1u) << c.name;
    // The closing "tls" line shows that the message, and not just the log-in, travelled encrypted.
    EXPECT_EQ(server.envelope(saved[0]), "from from@example.org\nto to@example.org\ntls\n") << c.name;
  }
}

// Every row ends in 129 with the connection closed; only the reason differs. A certificate made
// out to another name is reported differently for a host name and for an address, so both are
// tried.
TEST(SmtpTls, ACertificateThatDoesNotVerifyEndsTheConnectionNamingTheServer) {
  const struct {
    const char* name;
    const char* tls;
    const char* cert;
    const char* host;
    bool trustTheTestAuthority;
    const char* why;  // OpenSSL's reason
  } cases[] = {
      {"another authority", "starttls", "untrusted", "127.0.0.1", true, "unable to get local issuer certificate"},
      {"the system's store only", "starttls", "good", "127.0.0.1", false, "unable to get local issuer certificate"},
      {"made out to another name", "starttls", "wrong-name", "localhost", true, "hostname mismatch"},
      {"made out to no address", "starttls", "wrong-name", "127.0.0.1", true, "IP address mismatch"},
      {"out of date", "starttls", "expired", "127.0.0.1", true, "certificate has expired"},
      {"implicit TLS, another authority", "implicit", "untrusted", "127.0.0.1", true,
       "unable to get local issuer certificate"},
  };
  for (const auto& c : cases) {
    SmtpFixture server({"--tls", c.tls, "--cert", c.cert});
    CUT_SMTPClient client;
    LogIn(client, server);
    client.SetImplicitTls(std::string(c.tls) == "implicit");
    // Without this file even the "good" certificate fails, since its authority is not in the
    // system's store.
    if (c.trustTheTestAuthority) client.SetTrustedCaFile(server.caFile().c_str());
    EXPECT_EQ(client.SMTPConnect(c.host), 129) << c.name;
    // The name stays readable after the failed connection, so that a message to the user can
    // include it.
    EXPECT_EQ(client.ServerName(), c.host) << c.name;
    EXPECT_TRUE(Has(client.TlsFailure(), c.why)) << c.name << ": " << client.TlsFailure();
    EXPECT_FALSE(client.IsEncrypted()) << c.name;
    EXPECT_FALSE(client.IsConnected()) << c.name << ": nothing goes on unencrypted";
    EXPECT_EQ(SendOne(client), 6) << c.name;
    // Not even "starttls" is recorded, although the successful runs of the test above have it.
    EXPECT_EQ(server.events(), "") << c.name << ": no log-in";
    EXPECT_TRUE(server.messages().empty()) << c.name;
  }
}

// The rule covers CRAM-MD5 as well as LOGIN and returns 145 before any attempt reaches the server.
// It concerns the log-in only: without one, a message goes to a remote server unencrypted.
TEST(SmtpTls, ARemoteServerWithoutEncryptionGetsNoPasswordUnlessAllowed) {
  const struct {
    const char* name;
    bool remote, allowed, logIn;
    const char* mechanisms;
    int code;
    const char* events;
  } cases[] = {
      {"remote, LOGIN", true, false, true, "LOGIN", 145, ""},
      {"remote, CRAM-MD5", true, false, true, "CRAM-MD5", 145, ""},
      {"remote, allowed for it", true, true, true, "LOGIN", 0, "auth LOGIN user ok\n"},
      {"loopback", false, false, true, "LOGIN", 0, "auth LOGIN user ok\n"},
      {"remote, no log-in", true, false, false, "LOGIN", 0, ""},
  };
  for (const auto& c : cases) {
    SmtpFixture server({"--mechanisms", c.mechanisms});
    RemoteClient remote;
    CUT_SMTPClient local;
    // A reference, so that the overridden PeerIsLoopback of the remote client stays in effect; a
    // copy into the base type would lose it.
    CUT_SMTPClient& client = c.remote ? remote : local;
    // Set here as well because the row without a log-in skips LogIn, which otherwise sets the
    // port.
    client.SetPort(server.port());
    if (c.logIn) LogIn(client, server);
    client.SetAllowPlainPassword(c.allowed);
    EXPECT_EQ(client.SMTPConnect("127.0.0.1"), c.code) << c.name;
    EXPECT_FALSE(client.IsEncrypted()) << c.name;
    if (c.code == 0) EXPECT_EQ(SendOne(client), 0) << c.name;
    else EXPECT_FALSE(client.IsConnected()) << c.name;
    client.SMTPClose();
    EXPECT_EQ(server.events(), c.events) << c.name;
    EXPECT_EQ(server.messages().size(), c.code == 0 ? 1u : 0u) << c.name;
  }
}

}  // namespace
