// Message helpers: the engine-error check and the system-error reports.
#include <map>
#include <string>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/errors.h"
#include "engine/header.h"
#include "engine/strings.h"

#include "app/messages.h"

namespace {

constexpr uint16_t IDS_FILE_ERROR = 16391;  // "Error in file %s: %s."

// The engine's messages that a SQL server cannot be reached or went away,
// each naming the server first.
constexpr uint16_t kServerLossMessages[] = {
    62900,  // "SQL server '%s' cannot be reached: %s"
    62911,  // "The connection to SQL server '%s' was lost. ..."
    62912,  // "... lost as a change was being saved ... not known ..."
    62960,  // "SQL server '%s' does not answer. ..."
};

// How often each server's loss was told, by its shown name.
std::map<std::string, uint64_t>& ServerLossesTold() {
  static std::map<std::string, uint64_t> told;
  return told;
}

void NoteServerLoss(const ERRORDESC& error) {
  if (error.errType != ERRT_MESSAGE || error.arg1.kind() != FmtArg::Kind::Text) return;
  for (const uint16_t id : kServerLossMessages)
    if (error.stringId == id) ++ServerLossesTold()[error.arg1.text()];
}

// The finished text of a descriptor that carries one (the engine's
// SetErrStg), delivered like a report by string id.
int ReportText(CTX& ctx, uint32_t mbFlags, const std::string& text) {
  if (ctx.msgBoxUp || ctx.msgOutMode == MSGOUT_SILENT) return 0;
  return fwOutputMessage(ctx, mbFlags, text, ctx.appTitle, 0);
}

}  // namespace

int fwReportSystemError(CTX& ctx, const ERRORDESC& error) {
  const uint32_t flags = error.mbFlags ? error.mbFlags : FWMB_ERROR;
  if (error.errType == ERRT_LOCK_HELD || error.errType == ERRT_LOCK_REFUSED) {
    // A conflict whose reason has no message of its own stays quiet but is
    // still a failure.
    if (const uint16_t id = uLockConflictStringId(error.errType, error.sysCode)) fwReportMessage(ctx, flags, id);
    return -1;
  }
  std::string systemText;
  uGetSysErrMessage(ctx, error.sysCode, systemText);
  uint16_t id = uErrTypeStringId(error.errType);
  // A type without a message of its own is still an error: the generic file
  // message names the file and the system text.
  if (!id) id = IDS_FILE_ERROR;
  fwReportMessage(ctx, flags, id, error.arg1, systemText);
  return -1;
}

uint16_t fwCheckError(CTX& ctx, CDBCtx* dbctx, uint8_t mode, tagTFILE* file, int reset) {
  ERRORDESC* error = nullptr;
  CDBHeader* header = nullptr;
  uint16_t result = uCheckError(ctx, dbctx, &error, &header);
  if (result == 0 || !error) return 0;
  if (!header && dbctx) header = dbctx->engPrimaryDBh();
  if (error->reported) return 0;
  const uint32_t flags = error->mbFlags ? error->mbFlags : FWMB_ERROR;

  uint8_t previousMode = 0;
  tagTFILE* previousFile = nullptr;
  if (mode) wuSetMsgOut(ctx, mode, file, &previousMode, &previousFile);

  if (!error->text.empty()) {
    ReportText(ctx, flags, error->text);
  } else if (error->errType != ERRT_MESSAGE) {
    fwReportSystemError(ctx, *error);
    if (error->errType == ERRT_WRITE) result = ERRSEV_FATAL;
  } else {
    FmtArg first = error->arg1;
    FmtArg second = error->arg2;
    // An error about a field names the field first; its own argument
    // follows. One whose arguments name the field already (the engine's
    // checks of entries give theirs whole: the field, then the entry) is
    // told as it stands.
    const FLDDEF* field = header && error->fieldNo ? header->Field(error->fieldNo) : nullptr;
    const bool named = field && first.kind() == FmtArg::Kind::Text && first.text() == field->name;
    if (field && !named) {
      second = first;
      first = FmtArg(field->name);
    }
    fwReportMessage(ctx, flags, error->stringId, first, second);
  }
  error->reported = 1;
  if (ctx.msgOutMode != MSGOUT_SILENT) NoteServerLoss(*error);

  if (mode) wuSetMsgOut(ctx, previousMode, previousFile);
  if (reset && result != ERRSEV_CALLER && result != ERRSEV_UPGRADE) uResetError(ctx, dbctx);
  return result;
}

uint64_t fwServerLossesTold(const std::string& server) {
  const auto it = ServerLossesTold().find(server);
  return it == ServerLossesTold().end() ? 0 : it->second;
}

uint16_t fwCheckDbError(CDBCtx* dbctx, uint8_t mode, tagTFILE* file, int reset) {
  if (!dbctx || !dbctx->Ctx()) return 0;
  return fwCheckError(*dbctx->Ctx(), dbctx, mode, file, reset);
}

uint16_t fwCheckCtxError(CTX& ctx, uint8_t mode, tagTFILE* file, int reset) {
  return fwCheckError(ctx, ctx.curDBCtx, mode, file, reset);
}
