// Message helpers: every user-visible message of the program is a
// string-table entry loaded by id and shown, logged or dropped by the
// message-output mode of the engine context (MSGOUT_*, engine/ctx.h).
//
// Two of them are the engine's callbacks (installed by engInitCtx at
// start-up): the engine delivers its own messages through fwOutputMessage
// and reports its errors through fwCheckDbError. All of them run on the
// user-interface thread; worker threads hand their questions to their
// status dialogs instead.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/ctx.h"
#include "engine/format.h"

class CDBCtx;
struct ERRORDESC;
struct tagTFILE;

// Message-box flags the callers use (the values of the framework's MB_*).
enum : uint32_t {
  FWMB_ERROR = 0x10,        // the default: stop icon
  FWMB_QUESTION = 0x24,     // Yes/No with the question icon
  FWMB_WARNING = 0x30,      // exclamation icon
  FWMB_INFORMATION = 0x40,  // information icon
};

// Delivers one finished message by the context's output mode (a full disk
// on the current textbase forces a box): answers the box's result when a
// box was shown, otherwise nonzero. A text that begins with "!" is shown in
// the box without the "!" and the blanks after it.
int fwOutputMessage(CTX& ctx, uint32_t mbFlags, const std::string& text, const std::string& title,
                    uint16_t stringId);

// Shows string `id` formatted with the arguments (flags 0 mean the stop
// icon). Answers 0 at once, showing nothing, while another of these boxes is
// up or in the silent mode; otherwise what fwOutputMessage answered.
int fwReportMessageArgs(CTX& ctx, uint32_t mbFlags, uint16_t id, std::span<const FmtArg> args);
template <class... A>
int fwReportMessage(CTX& ctx, uint32_t mbFlags, uint16_t id, const A&... args) {
  const FmtArg list[] = {FmtArg(), FmtArg(args)...};
  return fwReportMessageArgs(ctx, mbFlags, id, std::span<const FmtArg>(list + 1, sizeof...(A)));
}

// Asks string `id` as a Yes/No question, whatever the output mode: a box is
// always shown. Answers 6 (Yes) or 7 (No).
int fwAskQuestionArgs(CTX& ctx, uint16_t id, std::span<const FmtArg> args);
template <class... A>
int fwAskQuestion(CTX& ctx, uint16_t id, const A&... args) {
  const FmtArg list[] = {FmtArg(), FmtArg(args)...};
  return fwAskQuestionArgs(ctx, id, std::span<const FmtArg>(list + 1, sizeof...(A)));
}

// Asks string `id` with Yes, No and Cancel, whatever the output mode: a box
// is always shown. Answers 6 (Yes), 7 (No) or 2 (Cancel; also Escape).
int fwAskYesNoCancelArgs(CTX& ctx, uint16_t id, std::span<const FmtArg> args);
template <class... A>
int fwAskYesNoCancel(CTX& ctx, uint16_t id, const A&... args) {
  const FmtArg list[] = {FmtArg(), FmtArg(args)...};
  return fwAskYesNoCancelArgs(ctx, id, std::span<const FmtArg>(list + 1, sizeof...(A)));
}

// Closes the open engine file and reports string `id` with its name (and
// two numbers), information icon. 0 when the file is null.
int fwReportFileMessage(CTX& ctx, uint16_t id, tagTFILE* file);
int fwReportFileMessage2(CTX& ctx, uint16_t id, tagTFILE* file, uint16_t first, uint16_t second);
// Reports string `id` with the path a file dialog chose (null: nothing,
// answers 0), information icon.
int fwReportFileDialogMessage(CTX& ctx, uint16_t id, const std::string* chosenPath);

// Appends string `id` to `text`; answers 0.
int fwAppendString(CTX& ctx, std::string& text, uint16_t id);

// When `condition` is 0, reports the internal error 17247 with `code`
// written as "%#x" through the program's context. Answers the condition.
int fwCheckInternal(int condition, uint16_t code);

// Reports a system error (error type nonzero) by its type: lock conflicts by
// their semaphore, other types with the file name and the system text.
// Answers -1: also for a lock conflict with an unknown reason (nothing is
// shown) and for a type without a message of its own (reported with the
// generic file message, never taken for success).
int fwReportSystemError(CTX& ctx, const ERRORDESC& error);

// The engine-error check: reports the error pending for the textbase context
// (when given) or the program context, once (the descriptor's reported flag
// is set), under output mode `mode` and `file` for this one report when
// `mode` is nonzero. With `reset` the error is then cleared, except when the
// answer is 6 or 7: those stay pending for the caller to test. Answers what
// uCheckError answered (0 when nothing was pending, or it was reported
// already), 5 for a failed write.
uint16_t fwCheckError(CTX& ctx, CDBCtx* dbctx, uint8_t mode, tagTFILE* file, int reset);
// How many times the check above told, in this run, that SQL server
// `server` (its shown name) cannot be reached or went away: whoever checks
// the connection on its own sees whether what the user did told it already.
uint64_t fwServerLossesTold(const std::string& server);
// The same for a textbase context (the engine's error-check callback).
uint16_t fwCheckDbError(CDBCtx* dbctx, uint8_t mode, tagTFILE* file, int reset);
// The same for the context's current textbase: the usual call after an
// engine call failed, fwCheckCtxError(ctx) reports and clears what is pending.
uint16_t fwCheckCtxError(CTX& ctx, uint8_t mode = 0, tagTFILE* file = nullptr, int reset = 1);
