// Fuzz target: the SMTP client's reading of server replies (greeting, the
// EHLO answer and its mechanism list, the authentication exchanges, reply
// codes) on arbitrary bytes served through the client's raw socket layer
// from a buffer. It must never read past a buffer (ASan watches) and must
// end when the bytes run out.
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mail/smtp.h"

namespace {

class BufferClient : public CUT_SMTPClient {
 public:
  BufferClient(const uint8_t* data, size_t size) : data_(data), size_(size) { socket_ = 1 << 20; }
  ~BufferClient() override { socket_ = -1; }

  int Run(bool authenticate) {
    SetUserName("user");
    SetPassword("secret");
    SetUseAuthentication(authenticate);
    // No peer address here: without this the log-in would never be read.
    SetAllowPlainPassword(true);
    int code = Greet("localhost");
    while (ReadReplyCode(1) != 0) {
    }
    return code;
  }

  long SocketRecv(int, char* buffer, size_t length, int flags) override {
    size_t n = std::min(length, size_ - position_);
    std::memcpy(buffer, data_ + position_, n);
    if (!(flags & MSG_PEEK)) position_ += n;
    return static_cast<long>(n);
  }
  long SocketSend(int, const char*, size_t length, int) override { return static_cast<long>(length); }
  bool SocketIsDataWaiting(int) override { return position_ < size_; }
  int SocketWaitForRecv(int, long, long) override { return position_ < size_ ? 0 : 1; }
  int SocketClose(int) override { return 0; }
  int SocketShutDown(int, int) override { return 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses whether the client authenticates.
  BufferClient client(data + 1, size - 1);
  client.Run(data[0] & 1);
  return 0;
}
