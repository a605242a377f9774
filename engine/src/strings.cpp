// Engine strings: loading texts by id, the message-output switch and the
// delivery of the engine's own messages.
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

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
    {"records", "record"},     {"terms", "term"},       {"sets", "set"},           {"entries", "entry"},
    {"fields", "field"},       {"words", "word"},       {"pages", "page"},         {"files", "file"},
    {"requests", "request"},   {"lines", "line"},       {"boxes", "box"},          {"copies", "copy"},
    {"errors", "error"},       {"items", "item"},       {"changes", "change"},     {"problems", "problem"},
    {"forms", "form"},         {"screens", "screen"},   {"skeletons", "skeleton"}, {"attempts", "attempt"},
    {"characters", "character"}, {"calculations", "calculation"}, {"replacements", "replacement"},
    {"images", "image"},       {"annotations", "annotation"}, {"messages", "message"}, {"sessions", "session"},
    {"rows", "row"},           {"bytes", "byte"},       {"repairs", "repair"},     {"passwords", "password"},
    {"textbases", "textbase"}, {"Lists", "List"},
};

// Words that end the words between a count and its noun: "1 of 3 records"
// keeps its plural.
constexpr std::string_view kNotModifiers[] = {"of", "in", "out", "to", "by", "from", "and", "or", "with",
                                              "on", "for", "at", "per", "than", "not", "no"};

// The noun a count of one stands before: the first of at most three words
// after it ("1 records", "1 query screens", "1 Saved Set entries") that is
// a count noun, its start in `noun`; null when there is none.
const CountNoun* NounAfterOne(const std::string& text, size_t from, size_t& noun) {
  size_t word = from;
  for (int words = 0; words < 3 && word < text.size(); ++words) {
    size_t end = word;
    while (end < text.size() && (std::isalpha(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
    if (end == word) return nullptr;
    const std::string_view w(text.data() + word, end - word);
    for (const CountNoun& n : kCountNouns) {
      if (w != n.plural) continue;
      noun = word;
      return &n;
    }
    for (const std::string_view stop : kNotModifiers)
      if (w == stop) return nullptr;
    if (end >= text.size() || text[end] != ' ') return nullptr;
    word = end + 1;
  }
  return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsOne(const FmtArg& arg);

// A count of one and the noun after it agree: the texts write "%ld records"
// whatever the number, and "1 records" reads wrong. The template is
// changed before the arguments go in, never the arguments: a file named
// "vol 1 records.dmp" keeps its name. A noun agrees with a sequence whose
// argument is one, or with a literal 1 of the template; a 1 that is part of
// a longer number ("11", "2.1", "-1") is left alone.
std::string AgreeCounts(std::string format, std::span<const FmtArg> args) {
  auto agree = [&format](size_t after) {
    size_t noun = 0;
    if (after < format.size() && format[after] == ' ')
      if (const CountNoun* n = NounAfterOne(format, after + 1, noun)) format.replace(noun, n->plural.size(), n->singular);
  };
  size_t next = 0;  // the argument the next sequence takes, as the formatting counts them
  for (size_t at = 0; at < format.size(); ++at) {
    const char c = format[at];
    if (c == '1' && (at == 0 || !(IsDigit(format[at - 1]) || format[at - 1] == '.' || format[at - 1] == ',' ||
                                  format[at - 1] == '-' || format[at - 1] == '%'))) {
      if (at + 1 < format.size() && !IsDigit(format[at + 1])) agree(at + 1);
      continue;
    }
    if (c != '%' || at + 1 >= format.size()) continue;
    size_t j = at + 1;
    if (format[j] == '%') {
      at = j;
      continue;
    }
    while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos) ++j;
    if (j < format.size() && format[j] == '*') ++next, ++j;
    while (j < format.size() && IsDigit(format[j])) ++j;
    if (j < format.size() && format[j] == '.') {
      ++j;
      if (j < format.size() && format[j] == '*') ++next, ++j;
      while (j < format.size() && IsDigit(format[j])) ++j;
    }
    while (j < format.size() && std::string_view("hlLqjztI2346").find(format[j]) != std::string_view::npos) ++j;
    if (j >= format.size()) break;
    at = j;
    if (std::string_view("diuxXocsfFeEgGn").find(format[j]) == std::string_view::npos) continue;
    const size_t index = next++;
    if (index < args.size() && IsOne(args[index])) agree(j + 1);
  }
  return format;
}

// Texts whose verb, not only its noun, follows a count ("1 records in the
// set have ..."): the text of the singular id is taken when the argument at
// `count` is one. Both ids are kept in the same string file.
struct SingularText {
  uint16_t plural;
  size_t count;
  uint16_t singular;
};
constexpr SingularText kSingularTexts[] = {
    {16777, 1, 62492},  // "...; %d errors were found."
    {17205, 1, 62493},  // "...%li not exported because they were deleted ..."
    {17237, 0, 62494},  // "... %li replacements were made."
    {17252, 0, 62490},  // "%li records in the set have pending updates."
    {18122, 0, 62491},  // "%li records could not be read and were left out."
};

bool IsOne(const FmtArg& arg) {
  switch (arg.kind()) {
    case FmtArg::Kind::Int: return arg.intValue() == 1;
    case FmtArg::Kind::UInt: return arg.uintValue() == 1;
    case FmtArg::Kind::Text: return arg.text() == "1";
    default: return false;
  }
}

uint16_t TextForCount(uint16_t id, std::span<const FmtArg> args) {
  for (const SingularText& s : kSingularTexts)
    if (s.plural == id) return s.count < args.size() && IsOne(args[s.count]) ? s.singular : id;
  return id;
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
  if (wuLoadStringFormat(ctx.LangResources(), TextForCount(id, args), format) != ST_OK &&
      wuLoadStringFormat(ctx.LangResources(), id, format) != ST_OK) {
    out.clear();
    return ST_FAIL;
  }
  out = uFormatArgs(AgreeCounts(std::move(format), args), args);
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
