// The batch workers' log lines and their engine-error check.
#include "editing/batch/batch_log.h"

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/records.h"
#include "engine/strings.h"

namespace {

constexpr uint16_t IDS_RECORDS_LOST = 62430;  // "%ld records not saved: the textbase could not commit them (%s)."
// The engine's errors of a server that went away or does not answer.
constexpr uint16_t kServerLost = 62911;       // "The connection to SQL server '%s' was lost. ..."
constexpr uint16_t kServerNoAnswer = 62960;   // "SQL server '%s' does not answer. ..."

}  // namespace

void edtLogRecordNote(CFVDatabase& log, int32_t recno, const std::string& text) {
  log.ResetLogFieldCache();
  log.LogEvent(LOG_RECORD_NOTE, recno, text.c_str());
}

std::string edtPendingErrorText(const CDBCtx& errors) {
  const CTX* ctx = errors.Ctx();
  return ctx && errors.ErrorDesc().Pending() ? uErrorText(*ctx, errors.ErrorDesc()) : std::string();
}

uint16_t edtLogPendingError(CDBCtx& errors, CFVDatabase& log, bool reset) {
  ERRORDESC& error = errors.ErrorDesc();
  if (!error.Pending() || error.reported) {
    if (reset) error.Clear();
    return 0;
  }
  const uint16_t severity = error.errType == ERRT_WRITE ? uint16_t{ERRSEV_FATAL} : error.severity;
  log.LogEvent(LOG_MESSAGE, 0, edtPendingErrorText(errors).c_str());
  error.reported = 1;
  if (reset) error.Clear();
  return severity;
}

uint16_t edtLogLostRecords(CDBCtx& errors, CFVDatabase& log, size_t count, std::string& error) {
  std::string text = edtPendingErrorText(errors);
  uint16_t severity = edtLogPendingError(errors, log, false);
  // A group lost without an error still ends the run: its records are gone.
  if (severity == 0) severity = ERRSEV_FATAL;
  if (error.empty()) error = text;
  if (const CTX* ctx = errors.Ctx()) {
    std::string line;
    wuLoadString(*ctx, line, IDS_RECORDS_LOST, static_cast<int32_t>(count), text);
    log.LogEvent(LOG_NOTE, 0, line.c_str());
  }
  return severity;
}

bool edtServerGone(const CDBCtx& errors) {
  const ERRORDESC& error = errors.ErrorDesc();
  return error.Pending() && (error.stringId == kServerLost || error.stringId == kServerNoAnswer);
}
