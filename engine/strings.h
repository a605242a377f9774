// Engine strings: the string table and the message output switch.
//
// Every user-visible text is a string-table entry loaded by id. The tables
// are text files, one folder per language (format: resources/strings/
// README.md); CTX::LoadLangDLL loads the context's language. "%p" in a text
// is the program's name; the other "%" sequences are printf-style and are
// filled type-safely (engine/format.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/ctx.h"
#include "engine/format.h"

// A loaded string table (one language). Opaque; shared by copies of a
// context and safe to read from any thread.
class CLangResources;

// Copies entry `id` of `module` into `out` with "%p" replaced by the
// program's name and every other sequence left for the caller's formatting
// ("%%" stays "%%"). A missing entry or module gives an empty text and
// ST_FAIL; no error is left pending, since the caller has nothing to report.
STATUS wuLoadStringFormat(const CLangResources* module, uint16_t id, std::string& out);

// Copies entry `id` of the context's string table into `out`, formatted with
// the arguments (whatever their number and types). ST_FAIL and an empty text
// when the entry is missing.
STATUS wuLoadStringArgs(const CTX& ctx, std::string& out, uint16_t id, std::span<const FmtArg> args);

template <class... A>
STATUS wuLoadString(const CTX& ctx, std::string& out, uint16_t id, const A&... args) {
  const FmtArg list[] = {FmtArg(), FmtArg(args)...};
  return wuLoadStringArgs(ctx, out, id, std::span<const FmtArg>(list + 1, sizeof...(A)));
}

// Sets where messages go (MSGOUT_*) and the message file of modes 4 and 6,
// handing back the previous setting so a long run can restore it.
void wuSetMsgOut(CTX& ctx, uint8_t mode, tagTFILE* file, uint8_t* prevMode = nullptr,
                 tagTFILE** prevFile = nullptr);

// Where one message goes under a mode: a combination of these bits. The
// program's message-output callback and the engine's own delivery both
// follow this one table.
enum : uint8_t {
  MSGROUTE_BOX = 0x1,         // a message box
  MSGROUTE_LOG = 0x2,         // the current textbase's log, event 6
  MSGROUTE_FILE_BLOCK = 0x4,  // the message file: CR LF, title, CR LF, text, CR LF
  MSGROUTE_FILE_LINE = 0x8,   // the message file: the text as one line
};
// `noSpace` is true when the current textbase reported a full disk, which
// sends every message to a box whatever the mode.
uint8_t wuMsgRoute(uint8_t mode, bool noSpace);

// Delivers one of the engine's own messages: through the context's
// message-output callback when one is installed, else by the route of the
// context's mode: the message file parts are written, and a box part is
// written to standard error (the engine itself has no windows). Answers
// what the callback answered, else 1.
int wuOutputMessage(CTX& ctx, uint32_t mbFlags, uint16_t stringId, const std::string& text);
