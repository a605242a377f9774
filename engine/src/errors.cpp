// Engine core: the error descriptor, the system-error tables and the texts
// of pending errors.
#include <cerrno>
#include <cstring>

#include "engine/ctx.h"
#include "engine/errors.h"
#include "engine/src/raise.h"
#include "engine/strings.h"

namespace {

// Records errors in an ERRORDESC and later turns what it holds into text. The raise functions at
// the end fill the descriptor, but leave an error that is pending and not yet reported as it is.
// uErrorText does the reverse: it takes ready text first, then a message id, then a lock text, and
// last a file message with the system's own text in it. The constant tables link the two halves,
// and a result of 0 from a lookup means that there is no entry, so no row may map to 0.
struct IdPair {
  uint32_t key;
  uint16_t value;
};

// Message of each system error type: first argument the file name, second
// (where the text has one) the system text.
constexpr IdPair kErrTypeStrings[] = {
    {1, 16549},  {2, 16385},  {3, 16386},  {4, 16387},  {5, 16388},  {6, 16389},  {7, 16551},
    {8, 16390},  {9, 16436},  {10, 16392}, {11, 16393}, {12, 16394}, {13, 16395}, {16, 16384},
    {18, 16397}, {20, 16398}, {21, 16432}, {22, 16433}, {23, 16434}, {24, 16396}, {25, 16437},
    {26, 16438}, {27, 16439}, {28, 16440}, {29, 16544}, {31, 16657}, {32, 16658}, {33, 16659},
    {34, 16660}, {35, 16661}, {36, 16662}, {37, 16663},
};

// System codes that have a text of their own in the string table.
constexpr IdPair kSysCodeStrings[] = {
    {2, 17408},  {3, 17409},  {4, 17410},  {5, 17411},  {6, 17436},  {8, 17412},  {12, 17413},
    {15, 17414}, {18, 17415}, {19, 17416}, {20, 17417}, {21, 17418}, {23, 17419}, {25, 17420},
    {29, 17421}, {30, 17422}, {31, 17423}, {32, 17425}, {33, 17426}, {35, 17427}, {36, 17428},
    {66, 17429}, {70, 17430}, {80, 17431}, {82, 17434}, {84, 17432}, {112, 17439}, {161, 17435},
};

// errno values that have a system code with a text of its own.
constexpr IdPair kErrnoCodes[] = {
    {ENOENT, SYSCODE_FILE_NOT_FOUND}, {ENOTDIR, SYSCODE_PATH_NOT_FOUND},
    {EMFILE, SYSCODE_TOO_MANY_OPEN},  {ENFILE, SYSCODE_TOO_MANY_OPEN},
    {EACCES, SYSCODE_ACCESS_DENIED},  {EPERM, SYSCODE_ACCESS_DENIED},
    {EISDIR, SYSCODE_ACCESS_DENIED},  {EBADF, SYSCODE_INVALID_HANDLE},
    {ENOMEM, SYSCODE_NO_MEMORY},      {EROFS, SYSCODE_WRITE_PROTECT},
    {EIO, SYSCODE_WRITE_FAULT},       {EBUSY, SYSCODE_SHARING},
    {ETXTBSY, SYSCODE_SHARING},       {EAGAIN, SYSCODE_LOCK_VIOLATION},
    {EEXIST, SYSCODE_FILE_EXISTS},    {ENOSPC, SYSCODE_OUT_OF_SPACE},
    {EDQUOT, SYSCODE_OUT_OF_SPACE},   {EFBIG, SYSCODE_OUT_OF_SPACE},
    {ENAMETOOLONG, SYSCODE_BAD_PATH}, {ELOOP, SYSCODE_BAD_PATH},
};

constexpr uint16_t kLockHeldFirst = 16401;     // type 15, semaphores 2 to 8
constexpr uint16_t kLockRefusedFirst = 16417;  // type 17, semaphores 2 to 8
constexpr uint16_t kGenericFileError = 16391;  // "Error in file %s: %s."
constexpr uint16_t kSystemCodeText = 17437;    // "System code 0x%x"

template <size_t N>
uint16_t lookup(const IdPair (&table)[N], uint32_t key) {
  for (const auto& p : table)
    if (p.key == key) return p.value;
  return 0;
}

}  // namespace

// The arguments come by value, so values copied from this same descriptor survive Clear(). errType
// is not set here: uErrorText's message branch depends on what Clear() leaves in it.
void ERRORDESC::SetError(uint16_t id, uint16_t field, uint16_t sev, FmtArg a1, FmtArg a2) {
  Clear();
  stringId = id;
  fieldNo = field;
  severity = sev ? sev : uint16_t{ERRSEV_ERROR};
  arg1 = std::move(a1);
  arg2 = std::move(a2);
}

// Does not clear the descriptor: ids and arguments stay, but uErrorText returns a non-empty text
// before it looks at them.
void ERRORDESC::SetErrStg(std::string message) {
  text = std::move(message);
  if (!Pending()) severity = ERRSEV_ERROR;
}

// For the two lock types `code` is no system code: uErrorText reads it back as the semaphore
// number.
void ERRORDESC::SetSysError(uint16_t type, uint32_t code, std::string fileName, uint16_t sev) {
  Clear();
  errType = type;
  sysCode = code;
  arg1 = FmtArg(fileName);
  severity = sev ? sev : uint16_t{ERRSEV_SYSTEM};
}

uint16_t uErrTypeStringId(uint16_t errType) { return lookup(kErrTypeStrings, errType); }

// Semaphore 5 gives 16401 + 5 - 2 = 16404 when held and 16420 when refused. Outside 2 to 8 the sum
// would run into ids of other messages, hence the 0.
uint16_t uLockConflictStringId(uint16_t errType, uint32_t semaphore) {
  if (semaphore < 2 || semaphore > 8) return 0;
  if (errType == ERRT_LOCK_HELD) return static_cast<uint16_t>(kLockHeldFirst + semaphore - 2);
  if (errType == ERRT_LOCK_REFUSED) return static_cast<uint16_t>(kLockRefusedFirst + semaphore - 2);
  return 0;
}

bool uGetSysErrMessage(const CTX& ctx, uint32_t sysCode, std::string& out) {
  out.clear();
  // A string that fails to load is not final: the code goes on to the general texts below.
  if (const uint16_t id = lookup(kSysCodeStrings, sysCode); id && wuLoadString(ctx, out, id) == ST_OK) return true;
  // Undoes sysCodeFromErrno's offset. The base itself is excluded, as it would stand for errno 0.
  if (sysCode > SYSCODE_ERRNO_BASE && sysCode < SYSCODE_ERRNO_BASE + 4096) {
    out = std::strerror(static_cast<int>(sysCode - SYSCODE_ERRNO_BASE));
    return true;
  }
  return wuLoadString(ctx, out, kSystemCodeText, sysCode) == ST_OK;
}

std::string uErrorText(const CTX& ctx, const ERRORDESC& err) {
  if (!err.text.empty()) return err.text;
  std::string out;
  if (err.errType == ERRT_MESSAGE) {
    wuLoadString(ctx, out, err.stringId, err.arg1, err.arg2);
    return out;
  }
  if (err.errType == ERRT_LOCK_HELD || err.errType == ERRT_LOCK_REFUSED) {
    // A semaphore outside 2 to 8 falls through to the file message. Type 15 has no row in
    // kErrTypeStrings, so it ends at kGenericFileError.
    if (const uint16_t id = uLockConflictStringId(err.errType, err.sysCode)) {
      wuLoadString(ctx, out, id);
      return out;
    }
  }
  std::string sysText;
  uGetSysErrMessage(ctx, err.sysCode, sysText);
  uint16_t id = uErrTypeStringId(err.errType);
  if (!id) id = kGenericFileError;
  wuLoadString(ctx, out, id, err.arg1, sysText);
  return out;
}

namespace engine {

// Several errno values can share one code (EACCES, EPERM and EISDIR do), so the errno cannot
// always be recovered. One without a row, such as EINVAL, is kept as base + errno for strerror.
uint32_t sysCodeFromErrno(int e) {
  if (e == 0) return 0;  // a failure the system did not cause (a short or invalid file)
  if (const uint16_t code = lookup(kErrnoCodes, static_cast<uint32_t>(e))) return code;
  return SYSCODE_ERRNO_BASE + static_cast<uint32_t>(e);
}

// Returns ST_FAIL even when an earlier error is kept, so a caller can return the result directly.
// The severity is ERRSEV_ERROR here, while raiseSysError makes the same type fatal.
STATUS raiseNotWriteable(ERRORDESC& err, const std::string& file) {
  if (!err.Pending() || err.reported) err.SetSysError(ERRT_NOT_WRITEABLE, 0, file, ERRSEV_ERROR);
  return ST_FAIL;
}

void raiseSysError(ERRORDESC& err, uint16_t type, int errnoValue, const std::string& file) {
  // The first unreported error wins, so a failure during cleanup does not hide its cause.
  if (err.Pending() && !err.reported) return;
  const bool fatal = type == ERRT_WRITE || type == ERRT_FLUSH || type == ERRT_NOT_WRITEABLE;
  err.SetSysError(type, sysCodeFromErrno(errnoValue), file, fatal ? ERRSEV_FATAL : ERRSEV_SYSTEM);
}

void raiseError(ERRORDESC& err, uint16_t id, uint16_t severity, FmtArg a1, FmtArg a2) {
  if (err.Pending() && !err.reported) return;
  err.SetError(id, 0, severity, std::move(a1), std::move(a2));
}

}  // namespace engine
