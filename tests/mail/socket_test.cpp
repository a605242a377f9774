#include <gtest/gtest.h>
#include <netinet/in.h>

#include <chrono>
#include <string>
#include <thread>

#include "mail/datasource.h"
#include "mail/errors.h"
#include "mail/socket.h"

namespace {

// A client and its peer, made from the client's own listening operations.
struct Pair {
  CUT_WSClient listener, client;
  Pair() {
    EXPECT_EQ(listener.WaitForConnect(0, 5, AF_INET, INADDR_LOOPBACK), 0);
    EXPECT_EQ(client.Connect(listener.GetListeningPort(), "127.0.0.1", 5), 0);
    EXPECT_EQ(listener.WaitForAccept(5), 0);
    EXPECT_EQ(listener.AcceptConnection(), 0);
  }
};

unsigned closedPort() {
  CUT_WSClient probe;
  probe.WaitForConnect(0, 1, AF_INET, INADDR_LOOPBACK);
  unsigned port = probe.GetListeningPort();
  probe.CloseConnection();
  return port;
}

TEST(SocketClient, ConnectRefusesASecondConnectionAndAClosedPort) {
  Pair pair;
  EXPECT_EQ(pair.client.Connect(pair.listener.GetListeningPort(), "127.0.0.1", 5), 16);
  EXPECT_TRUE(pair.client.IsConnected()) << "the first connection is untouched";
  EXPECT_EQ(pair.client.Send("still here\r\n"), 12);
  char line[64];
  EXPECT_EQ(pair.listener.ReceiveLine(line, sizeof line, 5), 12);
  EXPECT_STREQ(line, "still here\r\n");

  CUT_WSClient other;
  EXPECT_EQ(other.Connect(closedPort(), "127.0.0.1", 5), 19);
  EXPECT_EQ(other.GetSocket(), -1);
  EXPECT_EQ(other.Connect(25, "no-such-host.invalid", 5), 100);
}

TEST(SocketClient, ReceiveLineTakesWholeLinesOrBufferFulls) {
  Pair pair;
  std::thread sender([&] {
    for (const char* piece : {"first ", "second ", "third\r\nnext"}) {
      pair.listener.Send(piece);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  char line[64];
  EXPECT_EQ(pair.client.ReceiveLine(line, sizeof line, 5), 20);
  EXPECT_STREQ(line, "first second third\r\n");
  sender.join();
  EXPECT_EQ(pair.client.ReceiveLine(line, 5, 5), 4);
  EXPECT_STREQ(line, "next") << "size - 1 bytes without a line end";

  pair.listener.Send(std::string(100, 'x').append("\n").c_str());
  char small[10];
  EXPECT_EQ(pair.client.ReceiveLine(small, sizeof small, 5), 9);
  EXPECT_EQ(std::string(small), std::string(9, 'x'));
}

TEST(SocketClient, SilentPeerAndClosedPeer) {
  Pair pair;
  char line[64];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pair.client.ReceiveLine(line, sizeof line, 1), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_TRUE(pair.client.IsConnected());
  EXPECT_FALSE(pair.client.IsDataWaiting());

  pair.listener.CloseConnection();
  EXPECT_FALSE(pair.client.IsConnected());
  // Sending to the closed peer fails; without MSG_NOSIGNAL SIGPIPE would
  // end this test program.
  long sent = 1;
  const std::string block(65536, 'y');
  for (int i = 0; i < 50 && sent > 0; ++i) {
    sent = pair.client.Send(block.c_str(), static_cast<long>(block.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(pair.client.CloseConnection(), 0);
  EXPECT_EQ(pair.client.GetSocket(), -1);
}

TEST(SocketClient, DataSourcesAndDatagrams) {
  Pair pair;
  std::string text = "line one\r\nline two\r\n";
  CUT_BufferDataSource source(text.data(), text.size());
  EXPECT_EQ(pair.client.SendDataSource(source), 0);
  EXPECT_EQ(pair.client.SendAsLines("abcdefg", -1, 3), 7);
  pair.client.CloseConnection();
  CUT_BufferDataSource received(nullptr, 1000);
  EXPECT_EQ(pair.listener.ReceiveToDataSource(received, 0, 5), 26) << "mode 0 is refused";
  EXPECT_EQ(pair.listener.ReceiveToDataSource(received, 1, 5), 0);
  char out[100];
  received.Open(0);
  long got = received.Read(out, sizeof out);
  EXPECT_EQ(std::string(out, static_cast<size_t>(got)), text + "abc\r\ndef\r\ng\r\n");
  EXPECT_EQ(pair.client.SendDataSource(source), 15) << "no connection";

  CUT_WSClient a, b;
  ASSERT_EQ(b.CreateUDPSocket(0, 0, nullptr, "127.0.0.1"), 0);
  // b's port is its socket's local port.
  sockaddr_in local{};
  socklen_t length = sizeof local;
  getsockname(b.GetSocket(), reinterpret_cast<sockaddr*>(&local), &length);
  ASSERT_EQ(a.CreateUDPSocket(0, ntohs(local.sin_port), "127.0.0.1", "127.0.0.1"), 0);
  long size = 5;
  EXPECT_EQ(a.SendTo("hello", size), 0);
  char datagram[16] = {};
  long room = sizeof datagram;
  EXPECT_EQ(b.ReceiveFrom(datagram, room, 5), 0);
  EXPECT_EQ(std::string(datagram, static_cast<size_t>(room)), "hello");
  EXPECT_EQ(b.ReceiveFrom(datagram, room, 1), 20) << "nothing more came";
}

TEST(SocketClient, NamesAndAddresses) {
  CUT_WSClient client;
  char out[31];
  EXPECT_EQ(client.ResolveHost("user@localhost", out, sizeof out), 0);
  EXPECT_STREQ(out, "127.0.0.1");
  EXPECT_EQ(client.ResolveHost("localhost", out, 5), 35);
  EXPECT_EQ(client.ResolveHost("nobody@no-such-host.invalid", out, sizeof out), 7);
  EXPECT_TRUE(CUT_WSClient::IsDottedAddress("10.0.0.1"));
  EXPECT_FALSE(CUT_WSClient::IsDottedAddress("10.0.0"));
  EXPECT_FALSE(CUT_WSClient::IsDottedAddress("localhost"));
}

TEST(SocketClient, ErrorTexts) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {0, "Operation completed successfully."},
      {24, "A client socket closure  caused a failure."},
      {67, "The RCPT command failed. The specified account does not exsist."},
      {151, "Invalid encoding format."},
      {152, "CUT_ERR::GetErrorString: Array out of bounds!"},
      {-1, "CUT_ERR::GetErrorString: Array out of bounds!"},
  };
  for (const auto& c : cases) EXPECT_STREQ(CUT_ERR::GetErrorString(c.code), c.text) << c.code;
}

}  // namespace
