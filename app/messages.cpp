// Message helpers: delivery by output mode, reports by string id, questions
// and the file-name variants.
#include "app/messages.h"

#include <QString>

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "platform/framework/message_box.h"

namespace {

constexpr uint16_t IDS_INTERNAL_ERROR = 17247;  // "Folivar internal error %s, please inform Trellic."

// Sets the context's message-box flag for as long as a box is up, so a
// message raised meanwhile (a timer, a nested engine call) is dropped.
class BoxUp {
 public:
  explicit BoxUp(CTX& ctx) : ctx_(ctx), previous_(ctx.msgBoxUp) { ctx_.msgBoxUp = 1; }
  ~BoxUp() { ctx_.msgBoxUp = previous_; }
  BoxUp(const BoxUp&) = delete;
  BoxUp& operator=(const BoxUp&) = delete;

 private:
  CTX& ctx_;
  uint8_t previous_;
};

int ShowBox(CTX& ctx, const std::string& text, const std::string& title, uint32_t mbFlags) {
  // "!" opens texts meant to stand out in logs; the box shows them without it.
  size_t start = 0;
  if (!text.empty() && text[0] == '!') {
    start = 1;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  BoxUp up(ctx);
  return MessageBox(nullptr, QString::fromStdString(text.substr(start)), QString::fromStdString(title),
                    mbFlags);
}

// The textbase log of the current textbase, event 6, record 0.
void LogToTextbase(CTX& ctx, const std::string& text) {
  CDBHeader* header = ctx.curDBCtx ? ctx.curDBCtx->engPrimaryDBh() : nullptr;
  if (header) header->Database().LogEvent(LOG_MESSAGE, 0, text.c_str());
}

std::string FormatString(CTX& ctx, uint16_t id, std::span<const FmtArg> args) {
  std::string text;
  wuLoadStringArgs(ctx, text, id, args);
  return text;
}

}  // namespace

int fwOutputMessage(CTX& ctx, uint32_t mbFlags, const std::string& text, const std::string& title,
                    uint16_t stringId) {
  (void)stringId;
  const bool noSpace = ctx.curDBCtx && ctx.curDBCtx->NoSpace();
  const uint8_t route = wuMsgRoute(ctx.msgOutMode, noSpace);
  if (route & MSGROUTE_FILE_BLOCK) {
    if (ctx.msgFile) txtfPutS("\r\n" + title + "\r\n" + text + "\r\n", ctx.msgFile);
    return 1;
  }
  if (route & MSGROUTE_LOG) LogToTextbase(ctx, text);
  if (route & MSGROUTE_FILE_LINE && ctx.msgFile) txtfWriteLine(ctx.msgFile, text);
  if (route & MSGROUTE_BOX) return ShowBox(ctx, text, title, mbFlags ? mbFlags : FWMB_ERROR);
  return 1;
}

int fwReportMessageArgs(CTX& ctx, uint32_t mbFlags, uint16_t id, std::span<const FmtArg> args) {
  if (ctx.msgBoxUp || ctx.msgOutMode == MSGOUT_SILENT) return 0;
  const std::string title = ctx.appTitle;
  return fwOutputMessage(ctx, mbFlags ? mbFlags : FWMB_ERROR, FormatString(ctx, id, args), title, id);
}

int fwAskQuestionArgs(CTX& ctx, uint16_t id, std::span<const FmtArg> args) {
  const int answer = ShowBox(ctx, FormatString(ctx, id, args), ctx.appTitle, FWMB_QUESTION);
  return answer == IDYES ? IDYES : IDNO;
}

int fwAskYesNoCancelArgs(CTX& ctx, uint16_t id, std::span<const FmtArg> args) {
  const int answer = ShowBox(ctx, FormatString(ctx, id, args), ctx.appTitle, MB_YESNOCANCEL | MB_ICONQUESTION);
  return answer == IDYES || answer == IDNO ? answer : IDCANCEL;
}

int fwReportFileMessage(CTX& ctx, uint16_t id, tagTFILE* file) {
  if (!file) return 0;
  const std::string name = file->path;
  tclose(file);
  return fwReportMessage(ctx, FWMB_INFORMATION, id, name);
}

int fwReportFileMessage2(CTX& ctx, uint16_t id, tagTFILE* file, uint16_t first, uint16_t second) {
  if (!file) return 0;
  const std::string name = file->path;
  tclose(file);
  return fwReportMessage(ctx, FWMB_INFORMATION, id, name, first, second);
}

int fwReportFileDialogMessage(CTX& ctx, uint16_t id, const std::string* chosenPath) {
  if (!chosenPath) return 0;
  return fwReportMessage(ctx, FWMB_INFORMATION, id, *chosenPath);
}

int fwAppendString(CTX& ctx, std::string& text, uint16_t id) {
  std::string loaded;
  wuLoadString(ctx, loaded, id);
  text += loaded;
  return 0;
}

int fwCheckInternal(int condition, uint16_t code) {
  if (!condition && g_engineCtx) {
    fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_INTERNAL_ERROR, uFormat("%#x", code));
  }
  return condition;
}
