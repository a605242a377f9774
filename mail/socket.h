// The blocking socket client under the SMTP client, on POSIX sockets.
// Every operation answers a code of the CUT_ERR table through OnError.
#pragma once

#include <netinet/in.h>

#include <cstddef>

class CUT_DataSource;

// Six raw socket operations a derived class could route elsewhere.
class CUT_Socket {
 public:
  virtual ~CUT_Socket() = default;
  // Called when a connection is made; non-zero aborts it with that code.
  virtual int OnConnected(int /*socket*/, const char* /*address*/) { return 0; }
  virtual int SocketClose(int socket);
  virtual int SocketShutDown(int socket, int how);
  virtual long SocketRecv(int socket, char* buffer, size_t length, int flags);
  // Sends never raise SIGPIPE: a closed peer is a failed send.
  virtual long SocketSend(int socket, const char* data, size_t length, int flags);
  virtual bool SocketIsDataWaiting(int socket);
  // 0 when readable within the time, 1 otherwise.
  virtual int SocketWaitForRecv(int socket, long seconds, long microseconds);
};

class CUT_WSClient : public CUT_Socket {
 public:
  CUT_WSClient();
  ~CUT_WSClient() override;
  CUT_WSClient(const CUT_WSClient&) = delete;
  CUT_WSClient& operator=(const CUT_WSClient&) = delete;

  // Connects to a dotted address or a host name within `timeout` seconds
  // (a negative time-out connects blocking): 16 already open, 100 not
  // resolved, 17 no socket, 19 refused, 5 timed out.
  virtual int Connect(unsigned port, const char* address, long timeout = -1, int family = AF_INET,
                      int type = SOCK_STREAM);
  virtual int ConnectBound(unsigned localPort, unsigned remotePort, const char* localAddress,
                           const char* remoteAddress, int family = AF_INET, int type = SOCK_STREAM);
  virtual int CreateUDPSocket(unsigned localPort, unsigned remotePort, const char* remoteAddress,
                              const char* localAddress = nullptr);
  virtual int CreateSocket(int& socket, int family, int type, int protocol);
  virtual int CloseConnection();
  // Listens on `port` (0: any free one, see GetListeningPort).
  virtual int WaitForConnect(unsigned port, int backlog = 5, int family = AF_INET, unsigned long address = INADDR_ANY);
  virtual int WaitForAccept(long seconds);
  virtual int AcceptConnection();
  virtual int SendDataSource(CUT_DataSource& source);
  // One send; the bytes sent, 0 on failure. A length of 0 sends the text.
  virtual long Send(const char* data, long length = 0);
  virtual long SendBlob(const char* data, long length);
  virtual long SendAsLines(const char* data, long length, int lineLength);
  virtual int SendFile(const char* path);
  virtual int SendTo(const char* data, long& length);
  virtual int WaitForSend(long seconds, long microseconds);
  virtual int ReceiveToDataSource(CUT_DataSource& dest, int mode = 1, long timeout = 0, long maximum = 0);
  // Bytes received, 0 after the time-out or at the peer's close, -1 on error.
  virtual long Receive(char* buffer, long length, long timeout = 0);
  virtual long ReceiveBlob(char* buffer, long length, long timeout = 0);
  virtual int ReceiveToFile(const char* path, int mode = 1, long timeout = 0);
  // Up to and including the first LF, or size - 1 bytes; the length placed.
  virtual long ReceiveLine(char* buffer, long size, long timeout = 0);
  virtual int ClearReceiveBuffer();
  virtual int ReceiveFrom(char* buffer, long& length, long timeout = 0);
  virtual int WaitForReceive(long seconds, long microseconds = 0);
  virtual int OnError(int code) { return code; }
  virtual bool ReceiveStatus(long /*bytesSoFar*/) { return !IsAborted(); }
  virtual bool SendStatus(long /*bytesSoFar*/) { return !IsAborted(); }
  virtual bool IsAborted() { return false; }

  int SetReceiveTimeOut(long milliseconds);
  int SetSendTimeOut(long milliseconds);
  int SetNonBlocking(bool flag);
  // The send buffer size, -1 when the query fails.
  int GetSendBufferSize();
  // The first IPv4 address of the name after its last '@': 7 not found,
  // 35 output too small.
  int ResolveHost(const char* name, char* out, size_t size);
  static bool IsDottedAddress(const char* text);
  bool IsConnected();
  bool IsDataWaiting();
  int GetSocket() const { return socket_; }
  unsigned GetListeningPort() const { return listeningPort_; }
  unsigned GetRemotePort() const { return remotePort_; }
  const char* GetAddress() const { return address_; }

 protected:
  unsigned remotePort_ = 0;
  unsigned localPort_ = 0;
  unsigned listeningPort_ = 0;
  char address_[31] = {};
  int protocol_ = 0;
  int family_ = AF_INET;
  int type_ = SOCK_STREAM;
  int socket_ = -1;
  sockaddr_in peer_{};
  int listenSocket_ = -1;
  sockaddr_in listenAddress_{};
  bool nonBlocking_ = false;
  long sendTimeOut_ = 30000;
  long receiveTimeOut_ = 30000;
};
