// One mail message being put together: header fields in order of addition,
// a text body, and through its encoders an HTML body and attachments.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "mail/encode.h"
#include "mail/text.h"

class CUT_DataSource;

// Header field ids: 0 filters all fields, 21 is a field with its own name.
enum MailFieldId { kFieldAll = 0, kFieldMessageId = 1, kFieldTo = 2, kFieldCc = 3, kFieldBcc = 4,
                   kFieldFrom = 5, kFieldSubject = 6, kFieldReplyTo = 12, kFieldCustom = 21 };

class CUT_Msg {
 public:
  static constexpr size_t kMaxBody = 131072;  // terminator included

  CUT_Msg();
  virtual ~CUT_Msg();
  CUT_Msg(const CUT_Msg&) = delete;
  CUT_Msg& operator=(const CUT_Msg&) = delete;

  // 1, or 0 for a null value or a custom field without a name. Custom names
  // get a trailing space.
  int AddHeaderField(const char* value, int id, const char* customName = nullptr);
  int ClearHeader(int id, const char* name = nullptr);
  int GetFieldCount(int id) const;
  const char* GetFieldValue(int id, int index) const;
  const char* GetCustomFieldName(int index) const;
  // Every value of the id joined; 0 when missing or when they reach `size`.
  int GetHeaderByType(int id, char* out, int size) const;
  int SetMessageBody(const char* text);
  const char* GetMessageBody() const { return body_.c_str(); }
  size_t GetMessageBodyLength() const { return body_.size(); }
  int SetHtmlBody(const char* html);
  int AddAttachment(const char* path, const CUT_StringList* params = nullptr);
  int AddAttachmentSource(CUT_DataSource& source, const char* name, const CUT_StringList* params = nullptr);
  int GetAttachmentCount() const;
  const char* GetGlobalHeader(int index) const;
  int Encode(CUT_DataSource& source, CUT_DataSource& dest);
  long GetAttachmentSize(int index = -1) const;

  // Header values stay valid until the field is cleared.
  static const char* FieldName(int id);

 private:
  struct Field {
    std::optional<std::string> name;
    std::string value;
    int id;
  };
  std::list<Field> fields_;
  std::string body_;
  std::unique_ptr<CUT_Encode> encoders_[5];
  int encoderCount_ = 2;
  int sending_ = 1;
  int reading_ = 1;
  int decoding_ = 0;
  int encodingOption_ = 0;
};
