/*
 * Runs IPv4 stream and datagram sockets over the POSIX calls: connecting, listening, accepting,
 * sending, receiving by block or by line, and closing. CUT_WSClient holds one connected socket and
 * one listening socket, and -1 marks either as absent. Stream input and output, shutdown and close
 * of an established connection go through the Socket... methods, so a subclass can put a TLS
 * session underneath without changing the loops above them. A socket must be opened by a connect,
 * accept or UDP call before data moves, and CloseConnection resets both sockets for the next use.
 */
#include "mail/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "mail/datasource.h"

namespace {

// The result is 0 for ready and 1 for a timeout, a poll failure or an absent socket, so callers
// can use it as an error code. Whole milliseconds count: 2 s and 500000 µs wait 2500 ms, while 0 s
// and 900 µs become 0 and only look. An error or hang-up on the socket also counts as ready, so
// the caller's next operation has to find out which it was.
int pollFor(int socket, short events, long seconds, long microseconds) {
  if (socket < 0) return 1;
  pollfd p{socket, events, 0};
  long ms = seconds * 1000 + microseconds / 1000;
  int ready;
  // A signal restarts the wait with the full time, so the total can exceed what was asked.
  do ready = ::poll(&p, 1, ms < 0 ? 0 : static_cast<int>(ms));
  while (ready < 0 && errno == EINTR);
  return ready > 0 ? 0 : 1;
}

// True for `nonBlocking` sets O_NONBLOCK and false clears it; the other descriptor flags are read
// first and kept.
bool setBlocking(int socket, bool nonBlocking) {
  int flags = ::fcntl(socket, F_GETFL, 0);
  if (flags < 0) return false;
  flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(socket, F_SETFL, flags) == 0;
}

// Asks the kernel, because a socket bound to port 0 or not bound at all gets its port from there.
// Gives 0 on failure.
unsigned localPortOf(int socket) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return ntohs(local.sin_port);
}

}  // namespace

// ---- raw operations ----

int CUT_Socket::SocketClose(int socket) { return ::close(socket); }

int CUT_Socket::SocketShutDown(int socket, int how) { return ::shutdown(socket, how); }

long CUT_Socket::SocketRecv(int socket, char* buffer, size_t length, int flags) {
  ssize_t got;
  do got = ::recv(socket, buffer, length, flags);
  while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

// MSG_NOSIGNAL turns a write to a connection the peer has closed into an EPIPE error; without it
// SIGPIPE would by default end the process. The count may be smaller than `length`; SendBlob loops
// for that reason.
long CUT_Socket::SocketSend(int socket, const char* data, size_t length, int flags) {
  ssize_t put;
  do put = ::send(socket, data, length, flags | MSG_NOSIGNAL);
  while (put < 0 && errno == EINTR);
  return static_cast<long>(put);
}

// FIONREAD counts unread bytes, so a connection closed by the peer with nothing left to read gives
// false here, although poll would call it readable.
bool CUT_Socket::SocketIsDataWaiting(int socket) {
  int waiting = 0;
  return ::ioctl(socket, FIONREAD, &waiting) == 0 && waiting > 0;
}

int CUT_Socket::SocketWaitForRecv(int socket, long seconds, long microseconds) {
  return pollFor(socket, POLLIN, seconds, microseconds);
}

// ---- client ----

CUT_WSClient::CUT_WSClient() = default;

// Virtual calls made from here reach this class's own Socket... methods, no longer a subclass's. A
// subclass whose overrides matter at closing has to call CloseConnection in its own destructor.
CUT_WSClient::~CUT_WSClient() { CloseConnection(); }

bool CUT_WSClient::IsDottedAddress(const char* text) {
  in_addr address{};
  return text && ::inet_pton(AF_INET, text, &address) == 1;
}

int CUT_WSClient::ResolveHost(const char* name, char* out, size_t size) {
  if (!name || !out) return OnError(7);
  const char* at = std::strrchr(name, '@');
  const char* host = (at && at != name) ? at + 1 : name;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return OnError(7);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
  ::freeaddrinfo(found);
  if (std::strlen(text) + 1 > size) return OnError(35);
  std::memcpy(out, text, std::strlen(text) + 1);
  return OnError(0);
}

int CUT_WSClient::CreateSocket(int& socket, int family, int type, int protocol) {
  socket = ::socket(family, type | SOCK_CLOEXEC, protocol);
  return OnError(socket < 0 ? 1 : 0);
}

// Opens a stream to a dotted address or a host name. A `timeout` of 0 or more is a limit in
// seconds on the connection attempt; a negative one leaves the attempt blocking for as long as the
// system allows. An existing connection is refused with 16, so CloseConnection must come first.
int CUT_WSClient::Connect(unsigned port, const char* address, long timeout, int family, int type) {
  if (socket_ >= 0) return OnError(16);
  if (!address) return OnError(100);
  if (IsDottedAddress(address)) {
    std::strncpy(address_, address, 30);
    address_[30] = 0;
  } else if (ResolveHost(address, address_, sizeof address_) != 0) {
    return OnError(100);
  }
  family_ = family;
  type_ = type;
  peer_ = {};
  peer_.sin_family = static_cast<sa_family_t>(family);
  peer_.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address_, &peer_.sin_addr);
  if (CreateSocket(socket_, family, type, 0) != 0) {
    socket_ = -1;
    return OnError(17);
  }
  // Each failure after the socket exists goes through here, so that socket_ is -1 again and a
  // later Connect is not turned away with 16.
  auto fail = [this](int code) {
    ::close(socket_);
    socket_ = -1;
    address_[0] = 0;
    return OnError(code);
  };
  // Non-blocking mode makes connect return at once with EINPROGRESS, and the wait for writability
  // below then applies the time limit.
  if (timeout >= 0) setBlocking(socket_, true);
  int result;
  do result = ::connect(socket_, reinterpret_cast<sockaddr*>(&peer_), sizeof peer_);
  while (result < 0 && errno == EINTR);
  if (result < 0) {
    if (errno != EINPROGRESS || timeout < 0) return fail(19);
    if (WaitForSend(timeout, 0) != 0) return fail(5);
    int error = 0;
    socklen_t length = sizeof error;
    // Writable also means a failed attempt: the socket's error tells which.
    if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return fail(19);
  }
  // The send and receive methods count on a blocking socket, so the mode used for the timed
  // attempt is undone.
  setBlocking(socket_, false);
  // These options belong to the socket, not to the object, so the remembered times are set again
  // on each new one.
  SetReceiveTimeOut(receiveTimeOut_);
  SetSendTimeOut(sendTimeOut_);
  remotePort_ = port;
  localPort_ = localPortOf(socket_);
  // The hook runs once the ports and time-outs are in place; a non-zero answer closes the
  // connection and becomes the result of Connect.
  int hook = OnConnected(socket_, address);
  if (hook != 0) return fail(hook);
  return OnError(0);
}

// Like Connect, but from a chosen local address and port, with dotted addresses only and no time
// limit on the attempt. The bind has to precede the connect, which would otherwise pick the local
// end itself.
int CUT_WSClient::ConnectBound(unsigned localPort, unsigned remotePort, const char* localAddress,
                               const char* remoteAddress, int family, int type) {
  if (socket_ >= 0) return OnError(16);
  if (!IsDottedAddress(localAddress) || !IsDottedAddress(remoteAddress)) return OnError(100);
  if (CreateSocket(socket_, family, type, 0) != 0) {
    socket_ = -1;
    return OnError(17);
  }
  sockaddr_in local{};
  local.sin_family = static_cast<sa_family_t>(family);
  local.sin_port = htons(static_cast<uint16_t>(localPort));
  ::inet_pton(AF_INET, localAddress, &local.sin_addr);
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    ::close(socket_);
    socket_ = -1;
    return OnError(18);
  }
  peer_ = {};
  peer_.sin_family = static_cast<sa_family_t>(family);
  peer_.sin_port = htons(static_cast<uint16_t>(remotePort));
  ::inet_pton(AF_INET, remoteAddress, &peer_.sin_addr);
  if (::connect(socket_, reinterpret_cast<sockaddr*>(&peer_), sizeof peer_) != 0) {
    ::close(socket_);
    socket_ = -1;
    return OnError(19);
  }
  std::strncpy(address_, remoteAddress, 30);
  family_ = family;
  type_ = type;
  SetReceiveTimeOut(receiveTimeOut_);
  SetSendTimeOut(sendTimeOut_);
  remotePort_ = remotePort;
  localPort_ = localPortOf(socket_);
  return OnError(OnConnected(socket_, remoteAddress));
}

// Binds a datagram socket and stores the remote end in peer_ without connecting to it. SendTo
// sends to peer_ and ReceiveFrom overwrites it, so `remoteAddress` may be null when the first
// datagram is to come from the other side.
int CUT_WSClient::CreateUDPSocket(unsigned localPort, unsigned remotePort, const char* remoteAddress,
                                  const char* localAddress) {
  if (socket_ >= 0) return OnError(16);
  if (CreateSocket(socket_, AF_INET, SOCK_DGRAM, 0) != 0) {
    socket_ = -1;
    return OnError(17);
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<uint16_t>(localPort));
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (localAddress) ::inet_pton(AF_INET, localAddress, &local.sin_addr);
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    ::close(socket_);
    socket_ = -1;
    return OnError(18);
  }
  // Tells CloseConnection to skip the shutdown, which is meant for streams.
  type_ = SOCK_DGRAM;
  peer_ = {};
  peer_.sin_family = AF_INET;
  peer_.sin_port = htons(static_cast<uint16_t>(remotePort));
  if (remoteAddress) ::inet_pton(AF_INET, remoteAddress, &peer_.sin_addr);
  localPort_ = localPortOf(socket_);
  remotePort_ = remotePort;
  return OnError(0);
}

// Closes the connected and the listening socket, whichever exist. The fields are reset even when a
// close fails (code 1), so a second call finds nothing to do.
int CUT_WSClient::CloseConnection() {
  int code = 0;
  if (socket_ >= 0) {
    if (type_ == SOCK_STREAM) SocketShutDown(socket_, SHUT_RDWR);
    if (SocketClose(socket_) != 0) code = 1;
  }
  if (listenSocket_ >= 0) {
    SocketShutDown(listenSocket_, SHUT_RDWR);
    if (SocketClose(listenSocket_) != 0) code = 1;
  }
  socket_ = listenSocket_ = -1;
  remotePort_ = localPort_ = listeningPort_ = 0;
  address_[0] = 0;
  return OnError(code);
}

int CUT_WSClient::WaitForConnect(unsigned port, int backlog, int family, unsigned long address) {
  if (listenSocket_ >= 0) return OnError(16);
  if (CreateSocket(listenSocket_, family, SOCK_STREAM, protocol_) != 0) {
    listenSocket_ = -1;
    return OnError(17);
  }
  // Lets the port be bound again while connections of an earlier listener still linger in
  // TIME_WAIT.
  int on = 1;
  ::setsockopt(listenSocket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  listenAddress_ = {};
  listenAddress_.sin_family = static_cast<sa_family_t>(family);
  listenAddress_.sin_port = htons(static_cast<uint16_t>(port));
  listenAddress_.sin_addr.s_addr = htonl(static_cast<uint32_t>(address));
  if (::bind(listenSocket_, reinterpret_cast<sockaddr*>(&listenAddress_), sizeof listenAddress_) != 0) {
    ::close(listenSocket_);
    listenSocket_ = -1;
    return OnError(18);
  }
  if (::listen(listenSocket_, backlog) != 0) {
    ::close(listenSocket_);
    listenSocket_ = -1;
    return OnError(23);
  }
  // With `port` 0 the kernel chooses one, and this is where the caller can learn it.
  listeningPort_ = localPortOf(listenSocket_);
  return OnError(0);
}

int CUT_WSClient::WaitForAccept(long seconds) { return OnError(pollFor(listenSocket_, POLLIN, seconds, 0)); }

// Takes the next waiting connection and drops the one held before. The listening socket stays
// open, so the call can be repeated; it blocks when nobody is waiting, which WaitForAccept can
// check first.
int CUT_WSClient::AcceptConnection() {
  if (socket_ >= 0) {
    ::close(socket_);
    socket_ = -1;
  }
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  int accepted = ::accept4(listenSocket_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
  if (accepted < 0) return OnError(1);
  socket_ = accepted;
  peer_ = peer;
  type_ = SOCK_STREAM;
  ::inet_ntop(AF_INET, &peer.sin_addr, address_, sizeof address_);
  remotePort_ = ntohs(peer.sin_port);
  localPort_ = localPortOf(socket_);
  int hook = OnConnected(socket_, address_);
  return OnError(hook ? 1 : 0);
}

// One send, which may take only part of the data. A `length` of 0 or less means text up to its
// closing zero, so binary data needs a positive length. Failure gives 0, not a negative number.
long CUT_WSClient::Send(const char* data, long length) {
  if (socket_ < 0 || !data) return 0;
  if (length <= 0) length = static_cast<long>(std::strlen(data));
  long put = SocketSend(socket_, data, static_cast<size_t>(length), 0);
  return put < 0 ? 0 : put;
}

long CUT_WSClient::SendBlob(const char* data, long length) {
  long done = 0;
  // The condition keeps the remaining length above 0, which matters because Send would take 0 as a
  // request to measure the text.
  while (done < length) {
    long put = Send(data + done, length - done);
    if (put <= 0) break;
    done += put;
  }
  return done;
}

// Cuts the data into pieces of `lineLength` bytes, each followed by CR LF. Ten bytes at length 4
// go out as 4, 4 and 2, 16 bytes with the line ends, yet the result is 10: line ends are not
// counted, nor is a piece whose line end failed. A negative `length` measures the text; 0 sends
// nothing.
long CUT_WSClient::SendAsLines(const char* data, long length, int lineLength) {
  if (!data || lineLength <= 0) return 0;
  if (length < 0) length = static_cast<long>(std::strlen(data));
  long done = 0;
  while (done < length && !IsAborted()) {
    long piece = std::min<long>(lineLength, length - done);
    if (SendBlob(data + done, piece) != piece || SendBlob("\r\n", 2) != 2) break;
    done += piece;
  }
  return done;
}

// Copies the source to the connection in blocks of up to 255 bytes. SendStatus hears the running
// total after each block and can stop the transfer by returning zero, which gives 98, as an abort
// does.
int CUT_WSClient::SendDataSource(CUT_DataSource& source) {
  if (socket_ < 0) return OnError(15);
  if (source.Open(0) != 0) return OnError(81);
  char buffer[255];
  long got, total = 0;
  int code = 0;
  while ((got = source.Read(buffer, sizeof buffer)) > 0) {
    if (SendBlob(buffer, got) != got) {
      code = 22;
      break;
    }
    total += got;
    if (!SendStatus(total) || IsAborted()) {
      code = 98;
      break;
    }
  }
  source.Close();
  return OnError(code);
}

int CUT_WSClient::SendFile(const char* path) {
  CUT_FileDataSource source(path, 4096);
  return SendDataSource(source);
}

// Sends one datagram to peer_: the address given to CreateUDPSocket, or the sender of the last
// datagram ReceiveFrom took. `length` comes back as the number of bytes sent.
int CUT_WSClient::SendTo(const char* data, long& length) {
  if (socket_ < 0) return OnError(15);
  ssize_t put = ::sendto(socket_, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                         reinterpret_cast<sockaddr*>(&peer_), sizeof peer_);
  if (put < 0) return OnError(22);
  length = static_cast<long>(put);
  return OnError(0);
}

int CUT_WSClient::WaitForSend(long seconds, long microseconds) {
  return OnError(pollFor(socket_, POLLOUT, seconds, microseconds));
}

// Asks through the virtual wait, because a TLS session may already hold decrypted bytes that a
// poll of the bare socket would not show.
int CUT_WSClient::WaitForReceive(long seconds, long microseconds) {
  if (socket_ < 0) return OnError(1);
  return OnError(SocketWaitForRecv(socket_, seconds, microseconds));
}

// A result of 0 means either that the time ran out or that the peer closed; -1 means bad arguments
// or a failed read. Without a positive `timeout` no wait comes first, and the read is bounded only
// by the socket's own receive time-out.
long CUT_WSClient::Receive(char* buffer, long length, long timeout) {
  if (socket_ < 0 || !buffer || length <= 0) return -1;
  if (timeout > 0 && WaitForReceive(timeout, 0) != 0) return 0;
  return SocketRecv(socket_, buffer, static_cast<size_t>(length), 0);
}

// Gathers up to `length` bytes and returns fewer when the stream stops. The timeout applies to
// each piece, so a slow sender can stretch the whole call well beyond it.
long CUT_WSClient::ReceiveBlob(char* buffer, long length, long timeout) {
  long done = 0;
  while (done < length) {
    long got = Receive(buffer + done, length - done, timeout);
    if (got <= 0) break;
    done += got;
  }
  return done;
}

// Writes what arrives to `dest` until the peer closes or `maximum` bytes are in; a `maximum` of 0
// sets no limit. `mode` is handed to the destination's Open and must be 1 or 2.
int CUT_WSClient::ReceiveToDataSource(CUT_DataSource& dest, int mode, long timeout, long maximum) {
  if (socket_ < 0) return OnError(15);
  if (mode != 1 && mode != 2) return OnError(26);
  if (dest.Open(mode) != 0) return OnError(81);
  char buffer[256];
  long total = 0;
  int code = 0;
  for (;;) {
    if (maximum > 0 && total >= maximum) break;
    // Waits and reads separately instead of calling Receive, whose 0 could not tell a timeout
    // (code 20 here) from the normal end of the stream.
    if (timeout > 0 && WaitForReceive(timeout, 0) != 0) {
      code = 20;
      break;
    }
    // Never asks beyond the limit, so later bytes stay in the connection: a maximum of 300 is read
    // as at most 256, then 44.
    long want = maximum > 0 ? std::min<long>(sizeof buffer, maximum - total) : static_cast<long>(sizeof buffer);
    long got = SocketRecv(socket_, buffer, static_cast<size_t>(want), 0);
    if (got == 0) break;
    if (got < 0) {
      code = 21;
      break;
    }
    if (dest.Write(buffer, static_cast<size_t>(got)) != got) {
      code = 83;
      break;
    }
    total += got;
    if (!ReceiveStatus(total) || IsAborted()) {
      code = 98;
      break;
    }
  }
  dest.Close();
  return OnError(code);
}

int CUT_WSClient::ReceiveToFile(const char* path, int mode, long timeout) {
  CUT_FileDataSource dest(path, 4096);
  return ReceiveToDataSource(dest, mode, timeout, 0);
}

// Reads up to and including the next line feed and leaves what follows in the connection. The
// buffer always ends in a zero byte, so at most `size` - 1 bytes are placed; a longer line comes
// back without its line feed and the next call continues it. A timeout or a close returns whatever
// had arrived by then.
long CUT_WSClient::ReceiveLine(char* buffer, long size, long timeout) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (socket_ < 0) return 0;
  std::vector<char> peek(static_cast<size_t>(size));
  long placed = 0;
  while (placed < size - 1) {
    if (IsAborted()) break;
    if (timeout > 0 && WaitForReceive(timeout, 0) != 0) break;
    long room = size - 1 - placed;
    // Looks without consuming, then takes exactly the bytes of the line. With "250 OK\r\n354"
    // waiting and room enough, the line feed is at index 7, 8 bytes are taken and "354" remains.
    // An override of SocketRecv therefore has to honour MSG_PEEK.
    long got = SocketRecv(socket_, peek.data(), static_cast<size_t>(room), MSG_PEEK);
    if (got <= 0) break;
    const void* lf = std::memchr(peek.data(), '\n', static_cast<size_t>(got));
    long take = lf ? static_cast<long>(static_cast<const char*>(lf) - peek.data()) + 1 : got;
    long taken = SocketRecv(socket_, buffer + placed, static_cast<size_t>(take), 0);
    if (taken <= 0) break;
    placed += taken;
    buffer[placed] = 0;
    // If the second read gave less than the peek promised, the line feed is still unread and the
    // loop goes on for it.
    if (lf && taken == take) break;
  }
  return placed;
}

// Discards only what has already arrived; bytes still on their way will turn up in later reads.
int CUT_WSClient::ClearReceiveBuffer() {
  char buffer[256];
  while (IsDataWaiting())
    if (SocketRecv(socket_, buffer, sizeof buffer, 0) <= 0) break;
  return OnError(0);
}

// `length` is the room on entry and the datagram's size on return. The sender's address replaces
// peer_, so a following SendTo answers it.
int CUT_WSClient::ReceiveFrom(char* buffer, long& length, long timeout) {
  if (socket_ < 0) return OnError(15);
  if (timeout > 0 && WaitForReceive(timeout, 0) != 0) return OnError(20);
  socklen_t peerLength = sizeof peer_;
  ssize_t got = ::recvfrom(socket_, buffer, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&peer_),
                           &peerLength);
  if (got < 0) return OnError(21);
  length = static_cast<long>(got);
  return OnError(0);
}

// Splits milliseconds for the kernel: 1500 becomes 1 s and 500000 µs, and 0 means no limit. It
// needs an open socket, and the value is remembered for later connections only when the kernel
// accepted it.
int CUT_WSClient::SetReceiveTimeOut(long milliseconds) {
  timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
  if (socket_ < 0 || ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return -1;
  receiveTimeOut_ = milliseconds;
  return 0;
}

int CUT_WSClient::SetSendTimeOut(long milliseconds) {
  timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
  if (socket_ < 0 || ::setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) return -1;
  sendTimeOut_ = milliseconds;
  return 0;
}

int CUT_WSClient::SetNonBlocking(bool flag) {
  if (socket_ < 0 || !setBlocking(socket_, flag)) return 1;
  nonBlocking_ = flag;
  return 0;
}

int CUT_WSClient::GetSendBufferSize() {
  int size = 0;
  socklen_t length = sizeof size;
  if (socket_ < 0 || ::getsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0) return -1;
  return size;
}

// Tests the connection without waiting or consuming anything. Unread data counts as connected even
// if the peer has since closed; the close shows once that data has been read.
bool CUT_WSClient::IsConnected() {
  if (socket_ < 0) return false;
  pollfd p{socket_, POLLIN, 0};
  int ready = ::poll(&p, 1, 0);
  if (ready < 0 && (errno == EBADF || errno == ENOTSOCK)) return false;
  if (p.revents & POLLNVAL) return false;
  char byte;
  ssize_t got = ::recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  // No byte to peek at is the normal state of an idle open connection; other errors, such as a
  // reset, mean it is gone.
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS;
  // A readable socket that yields 0 bytes is how a stream reports that the peer closed its side.
  return !(ready > 0 && got == 0);
}

bool CUT_WSClient::IsDataWaiting() { return socket_ >= 0 && SocketIsDataWaiting(socket_); }
