// Engine core (internal): how engine code records its own errors.
//
// The first unreported error is the cause; later failures of the same
// operation (a close after a failed write) are its consequences, so they do
// not replace it. ERRORDESC::SetError, which the program calls, always
// replaces.
#pragma once

#include <string>

#include "engine/errors.h"

namespace engine {

// The system code of an errno value (SYSCODE_*, or SYSCODE_ERRNO_BASE + e).
uint32_t sysCodeFromErrno(int e);

// Records a system error of `type` on `file` with the system code of
// `errnoValue`. Write failures are fatal to a run; others are not.
void raiseSysError(ERRORDESC& err, uint16_t type, int errnoValue, const std::string& file);

// Records that `file` may not be written (a textbase opened read-only, a
// user file that is missing, public objects refused); ST_FAIL, for the
// caller to give back.
STATUS raiseNotWriteable(ERRORDESC& err, const std::string& file);

// Records a message by string id.
void raiseError(ERRORDESC& err, uint16_t id, uint16_t severity, FmtArg a1 = {}, FmtArg a2 = {});

}  // namespace engine
