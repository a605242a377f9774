// The message that refuses a record another session holds (record_held.h).
#include "textbase/record_held.h"

#include <string>

#include "app/messages.h"
#include "engine/record_lock_holder.h"
#include "engine/records.h"

namespace {

constexpr uint16_t IDS_RECORD_LOCKED = 16924;      // "... because someone else is editing it."
constexpr uint16_t IDS_RECORD_HELD_SINCE = 62940;  // "... because %s is editing it on %s (since %s)."
constexpr uint16_t IDS_RECORD_HELD = 62941;        // "... because %s is editing it on %s."

}  // namespace

void reportRecordHeld(CTX& ctx, CFVDatabase& database, int32_t recno) {
  std::string user, machine, since;
  if (!dbRecordLockHolder(database, recno, user, machine, since)) fwReportMessage(ctx, FWMB_ERROR, IDS_RECORD_LOCKED);
  else if (since.empty()) fwReportMessage(ctx, FWMB_ERROR, IDS_RECORD_HELD, user, machine);
  else fwReportMessage(ctx, FWMB_ERROR, IDS_RECORD_HELD_SINCE, user, machine, since);
}
