/*
 * Holds the header fields of a mail message in order of addition, with a text body, and passes
 * HTML, attachments and encoding on to one of its encoders. Header calls work on one list,
 * filtered by id, where id 0 matches every field. Header and body calls return 1 for success,
 * while the attachment and encode calls hand back the encoder's code, where 0 is success.
 */
#include "mail/message.h"

#include <strings.h>

#include <cstring>

#include "mail/datasource.h"

namespace {

const char* const kFieldNames[] = {
    "All Fields ", "Message-ID:", "To:", "Cc:", "Bcc:", "From:", "Subject:", "Received:", "In-Reply-To:",
    "Keywords:", "Comments:", "Date:", "Reply-To:", "References:", "Newsgroups:", "Xref:", "X-Mailer:",
    "X-Newsreader:", "MIME-Version:", "Thread-Topic:", "Content-Type:", "Custom"};

}  // namespace

const char* CUT_Msg::FieldName(int id) { return id >= 0 && id <= 21 ? kFieldNames[id] : nullptr; }

CUT_Msg::CUT_Msg() {
  encoders_[0] = std::make_unique<CUT_UUEncode>();
  encoders_[1] = std::make_unique<CUT_MimeEncode>();
  // The back pointer stays valid because the message owns its encoders and can't be copied. Slots
  // 2 to 4 stay null, hence the null checks before an encoder is used.
  for (auto& encoder : encoders_)
    if (encoder) encoder->message = this;
}

CUT_Msg::~CUT_Msg() = default;

int CUT_Msg::AddHeaderField(const char* value, int id, const char* customName) {
  if (!value) return 0;
  Field field{std::nullopt, value, id};
  // An empty custom name is refused even with a standard id; a non-empty one is then ignored in
  // favour of the table name.
  if (id == kFieldCustom || customName) {
    if (!customName || !*customName) return 0;
    if (id == kFieldCustom) {
      std::string name(customName);
      if (name.back() != ' ') name += ' ';
      field.name = name;
    }
  }
  if (id != kFieldCustom && FieldName(id)) field.name = FieldName(id);
  fields_.push_back(std::move(field));
  return 1;
}

int CUT_Msg::ClearHeader(int id, const char* name) {
  fields_.remove_if([&](const Field& f) {
    if (id == kFieldAll) return true;
    if (f.id != id) return false;
    if (id != kFieldCustom || !name) return true;
    // Compares with the stored name, including the trailing space added by AddHeaderField.
    return f.name && strcasecmp(f.name->c_str(), name) == 0;
  });
  return 1;
}

int CUT_Msg::GetFieldCount(int id) const {
  int count = 0;
  for (const auto& f : fields_)
    if (id == kFieldAll || f.id == id) ++count;
  return count;
}

// The index drops only on matching fields: for To, Cc, To, asking for To at index 1 skips the
// first To and returns the third field.
const char* CUT_Msg::GetFieldValue(int id, int index) const {
  for (const auto& f : fields_)
    if ((id == kFieldAll || f.id == id) && index-- == 0) return f.value.c_str();
  return nullptr;
}

const char* CUT_Msg::GetCustomFieldName(int index) const {
  for (const auto& f : fields_)
    if (f.id == kFieldCustom && index-- == 0) return f.name ? f.name->c_str() : nullptr;
  return nullptr;
}

int CUT_Msg::GetHeaderByType(int id, char* out, int size) const {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  std::string joined;
  bool found = false;
  for (const auto& f : fields_)
    if (f.id == id) {
      joined += f.value;
      found = true;
    }
  // Values are joined without a separator, and the terminator needs room too: 5 characters need a
  // size of 6. On failure the output is left empty.
  if (!found || joined.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(out, joined.c_str(), joined.size() + 1);
  return 1;
}

int CUT_Msg::SetMessageBody(const char* text) {
  if (!text) return 0;
  size_t length = std::strlen(text);
  // The longest body is 131071 characters; a longer one leaves the previous body in place.
  if (length + 1 > kMaxBody) return 0;
  body_.assign(text, length);
  return 1;
}

int CUT_Msg::SetHtmlBody(const char* html) {
  CUT_Encode* encoder = encoders_[sending_].get();
  if (!encoder) return 0;
  int result = (html && *html) ? encoder->AddHtmlBody(html) : encoder->RemoveHtmlBody();
  // Turns the encoder's 0 for success into 1.
  return result == 0 ? 1 : 0;
}

int CUT_Msg::AddAttachment(const char* path, const CUT_StringList* params) {
  decoding_ = 0;
  CUT_FileDataSource source(path, 4096);
  return AddAttachmentSource(source, path, params);
}

int CUT_Msg::AddAttachmentSource(CUT_DataSource& source, const char* name, const CUT_StringList* params) {
  decoding_ = 0;
  CUT_Encode* encoder = encoders_[sending_].get();
  return encoder ? encoder->AddAttachment(source, name, params, false) : 1;
}

int CUT_Msg::GetAttachmentCount() const {
  const CUT_Encode* encoder = encoders_[decoding_ ? reading_ : sending_].get();
  return encoder ? encoder->GetAttachmentCount() : 0;
}

const char* CUT_Msg::GetGlobalHeader(int index) const {
  const CUT_Encode* encoder = encoders_[sending_].get();
  return encoder ? encoder->GetGlobalHeader(index) : nullptr;
}

// The body text is read from the given source, not from the one set by SetMessageBody.
int CUT_Msg::Encode(CUT_DataSource& source, CUT_DataSource& dest) {
  decoding_ = 0;
  CUT_Encode* encoder = encoders_[sending_].get();
  if (!encoder) return 1;
  if (encodingOption_) {
    encoder->htmlBody = 1;
    encoder->plainTextBody = 0;
  }
  return encoder->EncodeMessage(source, dest, false);
}

long CUT_Msg::GetAttachmentSize(int index) const {
  const CUT_Encode* encoder = encoders_[reading_].get();
  return encoder ? encoder->GetAttachmentSize(index) : 0;
}
