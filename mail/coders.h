// Base64 between memory buffers, RFC 2047 encoded words for header texts,
// and quoted-printable content (shared by the MIME encoder and the SMTP
// client).
#pragma once

#include <cstddef>
#include <string>

class CUT_DataSource;

class CBase64 {
 public:
  virtual ~CBase64() = default;
  // 1, or 0 as soon as the next group and the terminator would not fit
  // (the output is then incomplete).
  int EncodeBase64(const unsigned char* data, size_t length, char* out, size_t size);
  // 1 with *size set to the byte count, or 0 when fewer than 4 bytes of
  // room remain before a group. Characters outside the alphabet count as 63.
  int DecodeBase64(const char* text, unsigned char* out, size_t* size);
};

// Base64 of bytes with no line breaks.
std::string mailBase64(const std::string& bytes);

class CUT_HeaderEncoding {
 public:
  virtual ~CUT_HeaderEncoding() = default;
  // Encoded words for `text` in `charset`: B form, or Q form when `qForm`.
  // Null on failure with the code in GetLastError (106, 149, 150). For
  // UTF-8 a word never splits a character. The result stays owned here.
  virtual const char* EncodeHeaderText(const char* text, const char* charset, bool qForm = false);
  virtual int GetLastError() const { return lastError_; }

 private:
  std::string encoded_;
  int lastError_ = 0;
};

// True when a header text holds a byte outside printable ASCII and tab.
bool mailNeedsEncoding(const std::string& text);

// Writes `source` (open for reading) as quoted-printable into `dest`: its
// line breaks (CR LF or LF) as CR LF, every other byte but the printable
// ones, blank and tab as "=XX" (blanks ending a line too), soft breaks once
// a line passes 72 characters. 0, or 83 on a short write.
int mailWriteQuotedPrintable(CUT_DataSource& source, CUT_DataSource& dest);
