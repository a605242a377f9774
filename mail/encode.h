// The encoders a message owns: the MIME encoder that sending uses, and the
// UU encoder beside it. Only the encoding side is built: received mail is
// read by other means.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mail/text.h"

class CUT_DataSource;
class CUT_Msg;

class CUT_Encode {
 public:
  virtual ~CUT_Encode() = default;
  virtual const char* GetEncoderName() const = 0;
  virtual int GetAttachmentCount() const = 0;
  virtual void ClearAttachments() = 0;
  // Adds `source` (a clone is kept) as a part; params: encoding number,
  // content type, charset, type text. 0, or 81 when it does not open.
  virtual int AddAttachment(CUT_DataSource& source, const char* name, const CUT_StringList* params,
                            bool addToFront) = 0;
  virtual int AddHtmlBody(const char* html) = 0;
  virtual int RemoveHtmlBody() = 0;
  virtual int AddPartHeaderLine(const char* line) = 0;
  virtual int GetGlobalHeaderCount() const = 0;
  virtual const char* GetGlobalHeader(int index) const = 0;
  virtual int EncodeMessage(CUT_DataSource& body, CUT_DataSource& dest, bool append) = 0;
  virtual int EncodeAttachmentName(int index, bool qForm, const char* charset) = 0;
  virtual long GetAttachmentSize(int index) const = 0;
  // Name and content type of a part (cut to their sizes); the parameter
  // list gets the encoding code. 1 when there is no such part.
  virtual int GetAttachmentInfo(int index, char* name, int nameSize, char* type, int typeSize,
                                CUT_StringList* params) const = 0;

  int plainTextBody = 0;
  int htmlBody = 0;
  char charset[41] = {};
  CUT_Msg* message = nullptr;
};

// Transfer encodings of a part.
enum MimeEncoding { kMime7Bit = 0, kMimeBase64 = 1, kMimeQuotedPrintable = 2, kMime8Bit = 3,
                    kMimeBinary = 4, kMimeBinHex = 5, kMimeMultipart = 6 };

struct MimePart;

class CUT_MimeEncode : public CUT_Encode {
 public:
  // Boundaries are made at construction from the UTC clock and a random
  // source seeded from the steady clock; tests fix both.
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static void SetBoundarySource(Clock clock, uint32_t seed);
  static void ResetBoundarySource();

  CUT_MimeEncode();
  ~CUT_MimeEncode() override;

  const char* GetEncoderName() const override { return "Mime"; }
  int GetAttachmentCount() const override;
  void ClearAttachments() override;
  int AddAttachment(CUT_DataSource& source, const char* name, const CUT_StringList* params,
                    bool addToFront) override;
  int AddHtmlBody(const char* html) override;
  int RemoveHtmlBody() override;
  int AddPartHeaderLine(const char* line) override;
  int GetGlobalHeaderCount() const override { return globalHeaders_.GetCount(); }
  const char* GetGlobalHeader(int index) const override { return globalHeaders_.GetString(index); }
  int EncodeMessage(CUT_DataSource& body, CUT_DataSource& dest, bool append) override;
  int EncodeAttachmentName(int index, bool qForm, const char* charset) override;
  long GetAttachmentSize(int index) const override;
  int GetAttachmentInfo(int index, char* name, int nameSize, char* type, int typeSize,
                        CUT_StringList* params) const override;

  // "Mark=_" and the UTC time, then random characters up to size - 1;
  // -1 below 20, -2 above 70.
  int MakeBoundary(char* out, int size);
  // "\r\n--" boundary "\r\n", or "--\r\n" for the last; 0, or 1 when short.
  static int WriteBoundary(CUT_DataSource& dest, const char* boundary, bool last);
  const char* OuterBoundary() const { return outer_; }
  const char* InnerBoundary() const { return inner_; }

 private:
  int writePart(MimePart* part, CUT_DataSource& dest);
  void addGlobalHeader(const std::string& line);
  MimePart* find(int index) const;

  std::vector<std::unique_ptr<MimePart>> parts_;
  MimePart* lastAdded_ = nullptr;
  MimePart* htmlPart_ = nullptr;
  CUT_StringList globalHeaders_;
  int partCounter_ = 0;
  char outer_[30] = {};
  char inner_[30] = {};
};

class CUT_UUEncode : public CUT_Encode {
 public:
  CUT_UUEncode();
  ~CUT_UUEncode() override;
  const char* GetEncoderName() const override { return "UUEncode"; }
  int GetAttachmentCount() const override;
  void ClearAttachments() override;
  int AddAttachment(CUT_DataSource& source, const char* name, const CUT_StringList* params,
                    bool addToFront) override;
  int AddHtmlBody(const char*) override { return 1; }
  int RemoveHtmlBody() override { return 1; }
  int AddPartHeaderLine(const char*) override { return 0; }
  int GetGlobalHeaderCount() const override { return 0; }
  const char* GetGlobalHeader(int) const override { return nullptr; }
  // The body, then each attachment as "begin 660 name", lines of at most
  // 45 bytes and "end".
  int EncodeMessage(CUT_DataSource& body, CUT_DataSource& dest, bool append) override;
  int EncodeAttachmentName(int, bool, const char*) override { return 1; }
  long GetAttachmentSize(int index) const override;
  int GetAttachmentInfo(int index, char* name, int nameSize, char* type, int typeSize,
                        CUT_StringList* params) const override;

 private:
  struct Part;
  std::vector<std::unique_ptr<Part>> parts_;
};
