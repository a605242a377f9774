// Engine files: text encodings and byte-order marks on top of tagTFILE.
#include "engine/textfile.h"
#include <algorithm>

#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/codepages.h"
#include "engine/src/file_state.h"
#include "engine/src/utf8.h"

using engine::CodePage;
using engine::TFileState;
using Enc = TextFileEncodingOption;

namespace {

// Upper limit for one tread call and the size of the temporary buffer each call of readRaw
// allocates.
constexpr size_t kReadChunk = 64 * 1024;

// An option within eANSI to eOEM wins, then a preference within the same range, then UTF-8. The
// range tests rely on the encodings having consecutive values.
uint8_t resolve(int option, uint8_t preference) {
  if (option >= Enc::eANSI && option <= Enc::eOEM) return static_cast<uint8_t>(option);
  if (preference >= Enc::eANSI && preference <= Enc::eOEM) return preference;
  return Enc::eUTF8;
}

// An enc of 0 means no encoding was chosen and is treated as UTF-8, as in txtfPutS and
// txtfGetOutputEncoding.
void encode(std::string_view utf8, uint8_t enc, std::string& bytes) {
  if (enc == 0 || enc == Enc::eUTF8) {
    bytes.assign(utf8);
    return;
  }
  bytes.clear();
  // Two bytes per input byte are enough for UTF-16: ASCII grows from one to two, a four-byte
  // sequence stays at four. In a code page each character takes one byte.
  bytes.reserve(utf8.size() * (enc == Enc::eUTF16 ? 2 : 1));
  const bool codePage = enc != Enc::eUTF16;
  for (size_t pos = 0; pos < utf8.size();) {
    // ASCII is the same byte in either code page: a run of it (most of an
    // RTF report) is copied as it is.
    if (codePage && static_cast<unsigned char>(utf8[pos]) < 0x80) {
      size_t end = pos + 1;
      while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
      bytes.append(utf8.data() + pos, end - pos);
      pos = end;
      continue;
    }
    // utf8Next moves pos past the sequence, which is why the loop header has no increment.
    const char32_t cp = engine::utf8Next(utf8, pos);
    if (enc == Enc::eUTF16) {
      // Low byte first, matching the FF FE mark that txtfInitOutput writes.
      auto unit = [&](char32_t u) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
      };
      if (cp >= 0x10000) {
        // Characters above U+FFFF become a surrogate pair. U+1F600 leaves 0xF600, so the units are
        // D83D and DE00, and the bytes are 3D D8 00 DE.
        unit(0xD800 + ((cp - 0x10000) >> 10));
        unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        unit(cp);
      }
    } else {
      bytes += static_cast<char>(
          engine::codePageEncode(enc == Enc::eOEM ? CodePage::Dos437 : CodePage::Windows1252, cp));
    }
  }
}

// Reads the next chunk of raw bytes; false on a read error.
bool readRaw(tagTFILE* f) {
  TFileState& s = *f->state;
  // The end of input is not an error: callers see it in rawEof, while the result reports only a
  // failed read.
  if (s.rawEof) return true;
  std::string chunk(kReadChunk, '\0');
  const int64_t n = tread(f, chunk.data(), chunk.size());
  if (n < 0) {
    // A failed read also counts as the end, so the reading loops stop; readFailed is what lets
    // txtfReadWholeFile tell the two apart.
    s.rawEof = true;
    s.readFailed = true;
    return false;
  }
  // Only a read of zero bytes is the end. A short read just adds what it got.
  if (n == 0) s.rawEof = true;
  s.raw.append(chunk.data(), static_cast<size_t>(n));
  return true;
}

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that starts none.
size_t sequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 0;
}

// Decodes what can be decoded of `raw` into `text`, keeping back a partial
// sequence at the end while more bytes may follow.
void decodeRaw(TFileState& s) {
  std::string& in = s.raw;
  size_t i = 0;
  if (s.inEncoding == Enc::eUTF16) {
    while (i + 1 < in.size()) {
      auto unitAt = [&](size_t at) {
        const auto a = static_cast<unsigned char>(in[at]), b = static_cast<unsigned char>(in[at + 1]);
        return s.utf16BigEndian ? char32_t((a << 8) | b) : char32_t((b << 8) | a);
      };
      char32_t u = unitAt(i);
      if (u >= 0xD800 && u <= 0xDBFF) {
        // A pair needs four bytes. With fewer, the high surrogate stays in raw for the next chunk,
        // or becomes U+FFFD once the input has ended.
        if (i + 3 >= in.size()) {
          if (!s.rawEof) break;
          engine::utf8Append(s.text, 0xFFFD);
          i += 2;
          continue;
        }
        const char32_t low = unitAt(i + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          engine::utf8Append(s.text, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
          i += 4;
          continue;
        }
        // Only the unpaired high surrogate is replaced. The unit after it is not consumed and is
        // decoded on its own in the next round.
        u = 0xFFFD;
      } else if (u >= 0xDC00 && u <= 0xDFFF) {
        u = 0xFFFD;
      }
      engine::utf8Append(s.text, u);
      i += 2;
    }
    // Dropping it also empties raw, which more() waits for at the end of input; a byte left there
    // would keep its loop running forever.
    if (s.rawEof && i < in.size()) i = in.size();  // a lone last byte is dropped
  } else if (s.inEncoding == Enc::eANSI || s.inEncoding == Enc::eOEM) {
    const CodePage page = s.inEncoding == Enc::eOEM ? CodePage::Dos437 : CodePage::Windows1252;
    for (; i < in.size(); ++i) engine::utf8Append(s.text, engine::codePageDecode(page, static_cast<uint8_t>(in[i])));
  } else {
    while (i < in.size()) {
      const auto c = static_cast<unsigned char>(in[i]);
      if (c < 0x80) {
        s.text += static_cast<char>(c);
        ++i;
        continue;
      }
      const size_t len = sequenceLength(c);
      // With E2 82 at the end of a chunk, the length is 3 but only two bytes are there, so they
      // wait for the third. If a byte after the lead is not a continuation byte, waiting cannot
      // help and decoding goes on.
      if (len && i + len > in.size() && !s.rawEof) {
        bool prefix = true;
        for (size_t k = i + 1; k < in.size(); ++k) prefix = prefix && (static_cast<unsigned char>(in[k]) & 0xC0) == 0x80;
        if (prefix) break;  // the rest of the sequence is still to come
      }
      size_t pos = i;
      const char32_t cp = engine::utf8Next(in, pos);
      // A genuine U+FFFD takes three bytes, so the same value with another length means a
      // malformed sequence. E9 followed by a space is thus read as é, and only that one byte is
      // consumed.
      if (cp == 0xFFFD && pos - i != 3) {
        // Not UTF-8 after all: read the byte as Windows-1252.
        engine::utf8Append(s.text, engine::codePageDecode(CodePage::Windows1252, c));
        ++i;
      } else {
        s.text.append(in, i, pos - i);
        i = pos;
      }
    }
  }
  in.erase(0, i);
}

// Decodes more text; false when nothing more can come.
bool more(tagTFILE* f) {
  TFileState& s = *f->state;
  // Consumed text is removed only when it makes up at least half of the buffer, which keeps the
  // copying low. This shifts positions in s.text, so callers must keep offsets relative to textPos
  // across a call.
  if (s.textPos > 0 && s.textPos * 2 >= s.text.size()) {
    s.text.erase(0, s.textPos);
    s.textPos = 0;
  }
  // A chunk may yield no text, for example when it holds just the start of a sequence, so reading
  // goes on until text is added or the input ends.
  for (;;) {
    if (s.rawEof && s.raw.empty()) return false;
    const size_t before = s.text.size();
    if (!readRaw(f)) return false;
    decodeRaw(s);
    if (s.text.size() > before) return true;
    if (s.rawEof && s.raw.empty()) return false;
  }
}

void ensureInput(tagTFILE* f) {
  if (!f->state->inputReady) txtfInitInput(f);
}

}  // namespace

// Call this before the first write, since the mark goes wherever the file stands. The encoding is
// stored even when no mark is written, because txtfPutS depends on it.
STATUS txtfInitOutput(tagTFILE* f, int encoding, int bomOption) {
  TFileState& s = *f->state;
  s.outEncoding = resolve(encoding, f->ctx ? f->ctx->engineOptions.outputEncoding : 0);
  // A file that is being added to already has its start: no mark mid-file.
  if (s.mode == TFO_APPEND && tlength(f) > 0) return ST_OK;
  if (s.outEncoding == Enc::eUTF8 && bomOption == TXTBOM_UNICODE) return twrite(f, "\xEF\xBB\xBF", 3);
  if (s.outEncoding == Enc::eUTF16 && (bomOption == TXTBOM_UNICODE || bomOption == TXTBOM_UTF16_ONLY))
    return twrite(f, "\xFF\xFE", 2);
  return ST_OK;
}

STATUS txtfPutS(std::string_view text, tagTFILE* f) {
  // UTF-8 goes out as it is, without a copy.
  const uint8_t encoding = f->state->outEncoding;
  if (encoding == 0 || encoding == Enc::eUTF8) return twrite(f, text.data(), text.size());
  std::string bytes;
  encode(text, f->state->outEncoding, bytes);
  return twrite(f, bytes.data(), bytes.size());
}

STATUS txtfWriteBuffer(tagTFILE* f, std::string_view text) { return txtfPutS(text, f); }

int txtfGetOutputEncoding(const tagTFILE* f) {
  const uint8_t encoding = f->state->outEncoding;
  return encoding == 0 ? uint8_t{Enc::eUTF8} : encoding;
}

// The length counts characters, not bytes, and a negative one means the whole text. The line break
// is attempted even if writing the text failed, and goes through txtfPutS so that it is encoded
// too: 0D 00 0A 00 in UTF-16.
STATUS txtfWriteLine(tagTFILE* f, std::string_view text, int length) {
  if (length >= 0) text = text.substr(0, engine::utf8Offset(text, static_cast<size_t>(length)));
  const STATUS st = txtfPutS(text, f);
  if (txtfPutS("\r\n", f) != ST_OK) return ST_FAIL;
  return st;
}

STATUS txtfInitInput(tagTFILE* f) {
  TFileState& s = *f->state;
  // Set before reading, so ensureInput does not start over after a failure.
  s.inputReady = true;
  s.raw.clear();
  s.text.clear();
  s.textPos = 0;
  s.rawEof = false;
  s.readFailed = false;
  // One read may return fewer bytes than the longest mark needs. A file shorter than four bytes
  // leaves the loop through rawEof.
  while (s.raw.size() < 4 && !s.rawEof)
    if (!readRaw(f)) return ST_FAIL;
  const std::string_view head(s.raw);
  s.utf16BigEndian = false;
  if (head.starts_with("\xEF\xBB\xBF")) {
    s.inEncoding = Enc::eUTF8;
    s.raw.erase(0, 3);
  } else if (head.starts_with("\xFF\xFE")) {
    s.inEncoding = Enc::eUTF16;
    s.raw.erase(0, 2);
  } else if (head.starts_with("\xFE\xFF")) {
    s.inEncoding = Enc::eUTF16;
    s.utf16BigEndian = true;
    s.raw.erase(0, 2);
  } else {
    // The preference applies only without a mark; a mark in the file outranks it.
    s.inEncoding = resolve(Enc::eDefault, f->ctx ? f->ctx->engineOptions.inputEncoding : 0);
  }
  return ST_OK;
}

// Returns 0 for a line read to its end, 1 for one cut at maxChars and -1 when no text is left. A
// maxChars of 0 sets no limit.
int txtfReadS(std::string& out, size_t maxChars, tagTFILE* f, int option) {
  ensureInput(f);
  TFileState& s = *f->state;
  out.clear();
  size_t end;  // end of the line's text in s.text
  size_t next; // start of the following line
  for (size_t from = s.textPos;;) {
    end = s.text.find_first_of("\r\n", from);
    if (end != std::string::npos) {
      if (s.text[end] == '\r' && end + 1 == s.text.size()) {
        // Kept relative to textPos because more() may erase the consumed front, even when it then
        // returns false.
        const size_t offset = end - s.textPos;
        if (more(f)) {  // is it CR LF? look at the next character first
          from = s.textPos + offset;
          continue;
        }
        end = s.textPos + offset;
      }
      next = end + ((s.text[end] == '\r' && end + 1 < s.text.size() && s.text[end + 1] == '\n') ? 2 : 1);
      break;
    }
    // The search resumes behind the text already scanned, so a long line is not scanned again for
    // each chunk.
    const size_t offset = s.text.size() - s.textPos;
    if (!more(f)) {
      if (s.textPos >= s.text.size()) return -1;
      // The last line may lack a line break; it is still returned as a full line.
      end = next = s.text.size();
      break;
    }
    from = s.textPos + offset;
  }
  const std::string_view line = std::string_view(s.text).substr(s.textPos, end - s.textPos);
  if (maxChars > 0) {
    const size_t cut = engine::utf8Offset(line, maxChars);
    if (cut < line.size()) {
      out.assign(line.substr(0, cut));
      // With "abcdef" and a limit of 4, this call gives "abcd". The next one gives "ef", or the
      // following line if the rest is discarded.
      s.textPos = option == TXTREAD_DISCARD_REST ? next : s.textPos + cut;
      return 1;
    }
  }
  out.assign(line);
  s.textPos = next;
  return 0;
}

// Not a plain query: it may read and decode another chunk to find out.
bool txtfEOF(tagTFILE* f) {
  ensureInput(f);
  TFileState& s = *f->state;
  return s.textPos >= s.text.size() && !more(f);
}

// Appends to out from the current read position. Text decoded before a read error is still
// delivered, along with ST_FAIL.
STATUS txtfReadWholeFile(tagTFILE* f, std::string& out) {
  ensureInput(f);
  TFileState& s = *f->state;
  while (more(f)) {
  }
  out.append(s.text, s.textPos, std::string::npos);
  s.text.clear();
  s.textPos = 0;
  return s.readFailed ? ST_FAIL : ST_OK;
}

// Here maxChars counts bytes of the decoded UTF-8 text, unlike in txtfReadS, and line breaks are
// passed on unchanged. Fewer bytes than asked for means the input has ended or failed.
size_t txtfReadChunk(tagTFILE* f, std::string& out, size_t maxChars) {
  ensureInput(f);
  TFileState& s = *f->state;
  while (s.text.size() - s.textPos < maxChars && more(f)) {
  }
  const size_t n = std::min(maxChars, s.text.size() - s.textPos);
  out.append(s.text, s.textPos, n);
  s.textPos += n;
  return n;
}

const char* txtfGetTextEncodingOptionName(int option) {
  switch (option) {
    case Enc::eANSI: return "ANSI";
    case Enc::eUTF8: return "UTF-8";
    case Enc::eUTF16: return "UTF-16";
    case Enc::eOEM: return "OEM";
    default: return "";
  }
}
