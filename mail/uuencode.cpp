/*
 * Writes a mail body followed by its attachments as uuencoded blocks into one destination.
 * AddAttachment measures a source and stores a clone of it in parts_; EncodeMessage later opens
 * and reads those clones in the order they were added. Failures to open or clone answer 81, and a
 * short write answers 83.
 */
#include "mail/encode.h"

#include <algorithm>
#include <cstring>

#include "mail/datasource.h"

struct CUT_UUEncode::Part {
  std::unique_ptr<CUT_DataSource> source;
  std::string name;
  long size = 0;
};

// Constructor and destructor stand below Part because deleting the parts needs the complete type.
CUT_UUEncode::CUT_UUEncode() = default;
CUT_UUEncode::~CUT_UUEncode() = default;

int CUT_UUEncode::GetAttachmentCount() const { return static_cast<int>(parts_.size()); }

void CUT_UUEncode::ClearAttachments() { parts_.clear(); }

int CUT_UUEncode::AddAttachment(CUT_DataSource& source, const char* name, const CUT_StringList*, bool) {
  if (source.Open(0) != 0) return 81;
  long long size = source.Seek(0, 2);
  source.Close();
  auto part = std::make_unique<Part>();
  part->source.reset(source.Clone());
  if (!part->source) return 81;
  part->name = name ? name : "";
  // A failed seek may answer a negative number, which counts as size 0 so that it cannot lower the
  // total.
  part->size = static_cast<long>(std::max<long long>(size, 0));
  parts_.push_back(std::move(part));
  return 0;
}

long CUT_UUEncode::GetAttachmentSize(int index) const {
  // An index outside the list, such as -1, falls through to the sum of all sizes.
  if (index >= 0 && index < static_cast<int>(parts_.size())) return parts_[static_cast<size_t>(index)]->size;
  long sum = 0;
  for (const auto& part : parts_) sum += part->size;
  return sum;
}

int CUT_UUEncode::GetAttachmentInfo(int index, char* name, int nameSize, char* type, int typeSize,
                                    CUT_StringList* params) const {
  if (index < 0 || index >= static_cast<int>(parts_.size())) return 1;
  const std::string& text = parts_[static_cast<size_t>(index)]->name;
  if (name && nameSize > 0) {
    size_t n = std::min(text.size(), static_cast<size_t>(nameSize - 1));
    std::memcpy(name, text.data(), n);
    name[n] = 0;
  }
  if (type && typeSize > 0) type[0] = 0;
  return 0;
}

namespace {

// Zero becomes a backtick instead of the blank that adding 32 would give; 1 to 63 become '!' to
// '_'.
char uuChar(unsigned value) { return value == 0 ? '`' : static_cast<char>(value + 32); }

}  // namespace

int CUT_UUEncode::EncodeMessage(CUT_DataSource& body, CUT_DataSource& dest, bool append) {
  if (dest.Open(append ? 2 : 1) != 0) return 81;
  if (body.Open(0) != 0) {
    dest.Close();
    return 81;
  }
  int result = 0;
  auto put = [&](const std::string& text) {
    // A short write is remembered but does not stop the encoding, so both sources are still closed
    // at the end.
    if (dest.Write(text.data(), text.size()) != static_cast<long>(text.size())) result = 83;
  };
  char buffer[511];
  long got;
  while ((got = body.Read(buffer, sizeof buffer)) > 0) put(std::string(buffer, static_cast<size_t>(got)));
  if (!parts_.empty()) put("\r\n\r\n");
  for (const auto& part : parts_) {
    if (part->source->Open(0) != 0) {
      result = 81;
      break;
    }
    // "C:\docs\a.txt" is announced as "a.txt"; a forward slash is not treated as a separator.
    size_t slash = part->name.find_last_of('\\');
    put("begin 660 " + (slash == std::string::npos ? part->name : part->name.substr(slash + 1)) + "\r\n");
    unsigned char in[45];
    while ((got = part->source->Read(reinterpret_cast<char*>(in), sizeof in)) > 0) {
      // The first character holds the line's byte count: a full 45 bytes give 77, an 'M', followed
      // by 60 characters.
      std::string line(1, static_cast<char>(got + 32));
      for (long i = 0; i < got; i += 3) {
        // "Cat" (67, 97, 116) splits into 16, 54, 5 and 52, written "0V%T". A short last group is
        // filled with zero bytes, which the count lets a decoder drop: a lone "A" becomes "!00``".
        unsigned v = static_cast<unsigned>(in[i]) << 16 | (i + 1 < got ? in[i + 1] << 8 : 0) |
                     (i + 2 < got ? in[i + 2] : 0);
        for (int shift = 18; shift >= 0; shift -= 6) line += uuChar((v >> shift) & 63);
      }
      put(line + "\r\n");
    }
    put("end\r\n");
    part->source->Close();
  }
  dest.Close();
  body.Close();
  return result;
}
