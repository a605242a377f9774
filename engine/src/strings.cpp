// Engine strings: loading texts by id, the message-output switch and the
// delivery of the engine's own messages.
#include <cctype>
#include <cstdio>
#include <string_view>

#include "engine/files.h"
#include "engine/strings.h"
#include "engine/dbctx.h"
#include "engine/src/string_table.h"
#include "engine/textfile.h"

namespace {

// The count nouns of the texts, plural and singular.
struct CountNoun {
  std::string_view plural;
  std::string_view singular;
};
constexpr CountNoun kCountNouns[] = {
    {"records", "record"},   {"terms", "term"},     {"sets", "set"},         {"entries", "entry"},
    {"fields", "field"},     {"words", "word"},     {"pages", "page"},       {"files", "file"},
    {"requests", "request"}, {"lines", "line"},     {"boxes", "box"},        {"copies", "copy"},
    {"errors", "error"},     {"items", "item"},     {"changes", "change"},   {"problems", "problem"},
    {"other problems", "other problem"},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A count of one and the noun after it agree: the texts write "%ld records"
// whatever the number, and "1 records" reads wrong. A 1 that is part of a
// longer number ("11", "2.1", "-1") is left alone.
std::string AgreeCounts(std::string text) {
  for (size_t at = text.find("1 "); at != std::string::npos; at = text.find("1 ", at + 1)) {
    if (at > 0 && (IsDigit(text[at - 1]) || text[at - 1] == '.' || text[at - 1] == ',' || text[at - 1] == '-'))
      continue;
    const size_t noun = at + 2;
    for (const CountNoun& n : kCountNouns) {
      if (text.compare(noun, n.plural.size(), n.plural) != 0) continue;
      const size_t end = noun + n.plural.size();
      const unsigned char after = end < text.size() ? static_cast<unsigned char>(text[end]) : ' ';
      if (after >= 0x80 || std::isalnum(after)) continue;
      text.replace(noun, n.plural.size(), n.singular);
      break;
    }
  }
  return text;
}

}  // namespace

STATUS wuLoadStringFormat(const CLangResources* module, uint16_t id, std::string& out) {
  out.clear();
  const std::string* text = module ? module->Find(id) : nullptr;
  if (!text) return ST_FAIL;
  // "%p" becomes the program's name; any '%' in the name is doubled so the
  // caller's formatting shows it as it is. "%%p" is a literal "%p".
  std::string name;
  for (char c : appProgramName()) name += c == '%' ? std::string("%%") : std::string(1, c);
  out.reserve(text->size() + name.size());
  for (size_t i = 0; i < text->size(); ++i) {
    const char c = (*text)[i];
    if (c == '%' && i + 1 < text->size()) {
      const char next = (*text)[i + 1];
      if (next == 'p') {
        out += name;
        ++i;
        continue;
      }
      if (next == '%') {
        out += "%%";
        ++i;
        continue;
      }
    }
    out += c;
  }
  return ST_OK;
}

STATUS wuLoadStringArgs(const CTX& ctx, std::string& out, uint16_t id, std::span<const FmtArg> args) {
  std::string format;
  if (wuLoadStringFormat(ctx.LangResources(), id, format) != ST_OK) {
    out.clear();
    return ST_FAIL;
  }
  out = AgreeCounts(uFormatArgs(format, args));
  return ST_OK;
}

void wuSetMsgOut(CTX& ctx, uint8_t mode, tagTFILE* file, uint8_t* prevMode, tagTFILE** prevFile) {
  if (prevMode) *prevMode = ctx.msgOutMode;
  if (prevFile) *prevFile = ctx.msgFile;
  ctx.msgOutMode = mode;
  ctx.msgFile = file;
}

uint8_t wuMsgRoute(uint8_t mode, bool noSpace) {
  if (noSpace) return MSGROUTE_BOX;
  switch (mode) {
    case MSGOUT_BOX: return MSGROUTE_BOX;
    case MSGOUT_LOG_AND_BOX: return MSGROUTE_LOG | MSGROUTE_BOX;
    case MSGOUT_FILE: return MSGROUTE_FILE_BLOCK;
    case MSGOUT_LOG_AND_FILE: return MSGROUTE_LOG | MSGROUTE_FILE_LINE;
    default: return MSGROUTE_LOG;  // 2, 5 and every other value
  }
}

int wuOutputMessage(CTX& ctx, uint32_t mbFlags, uint16_t stringId, const std::string& text) {
  if (ctx.msgOutProc) return ctx.msgOutProc(ctx, mbFlags, text, ctx.appTitle, stringId);
  const bool noSpace = ctx.curDBCtx && ctx.curDBCtx->NoSpace();
  const uint8_t route = wuMsgRoute(ctx.msgOutMode, noSpace);
  if ((route & MSGROUTE_FILE_BLOCK) && ctx.msgFile)
    txtfPutS("\r\n" + ctx.appTitle + "\r\n" + text + "\r\n", ctx.msgFile);
  if ((route & MSGROUTE_FILE_LINE) && ctx.msgFile) txtfWriteLine(ctx.msgFile, text);
  // The textbase log (MSGROUTE_LOG) is written by the storage layer's
  // CFVDatabase::LogEvent, which a program's callback calls; without a
  // callback and without that layer the log part is not served here.
  if (route & MSGROUTE_BOX) std::fprintf(stderr, "%s: %s\n", ctx.appTitle.c_str(), text.c_str());
  return 1;
}
