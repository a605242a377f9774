// Engine core: the textbase context's state word and conditions.
#include "engine/dbctx.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "engine/ctx.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/src/database_state.h"
#include "engine/src/dbctx_access.h"
#include "engine/src/links/link_table.h"
#include "engine/src/store/record_store.h"
#include "engine/textbase.h"
#include "engine/xlist.h"

namespace {

// Both levels pass, so a header at PWL_NO_MASTER gets the same list-editing answers below as one
// at PWL_MASTER.
bool masterAccess(const CDBHeader& h) { return h.accessLevel == PWL_NO_MASTER || h.accessLevel == PWL_MASTER; }

// Whether a live field has a list of the kind the editors edit: a
// substitution list, or a validation list that is not a thesaurus.
bool hasListsOf(const CDBHeader& h, int kind) {
  for (const FLDDEF& f : h.fields) {
    if (f.Gone()) continue;
    if (kind == XLIST_SUBSTITUTION && (f.flags & FF_SUBSTITUTION)) return true;
    if (kind == XLIST_VALIDATION && f.valid && (f.valid->flags & VF_USEVLIST) && !(f.valid->flags & VF_THESLIST))
      return true;
  }
  return false;
}

// These codes have no stored bit: TestState works them out from the header at every call and
// SetState ignores them. A code added here also needs a case in computedCondition, whose default
// answers false.
bool isComputed(uint32_t code) {
  switch (code) {
    case COND_MASTER_ACCESS:
    case COND_HAS_PASSWORDS:
    case COND_EDIT_SUBST_LISTS:
    case COND_EDIT_VALID_LISTS:
    case COND_DEFERRED_PENDING:
    case COND_HAS_LINKS:
    case COND_MAY_ANNOTATE:
      return true;
    default:
      return false;
  }
}

// Answers a computed condition (isComputed) for the open textbase.
bool computedCondition(const CDBHeader& h, uint32_t code) {
  const auto& db = h.Database();
  switch (code) {
    case COND_MASTER_ACCESS:
      return masterAccess(h);
    case COND_HAS_PASSWORDS:
      return !h.masterHash.empty();
    case COND_EDIT_SUBST_LISTS:
    case COND_EDIT_VALID_LISTS:
      // Three things must hold: the textbase is writable, the user has master access or
      // PWR_EDIT_LISTS, and a live field has a list of the asked kind.
      return !db.testAccess(ACC_READ_ONLY) && (masterAccess(h) || (h.rights & PWR_EDIT_LISTS)) &&
             hasListsOf(h, code == COND_EDIT_SUBST_LISTS ? XLIST_SUBSTITUTION : XLIST_VALIDATION);
    case COND_DEFERRED_PENDING: {
      auto& st = const_cast<CFVDatabase&>(db).State();
      bool any = false;
      // A textbase file not opened yet, or a query that fails, reads as nothing pending; the
      // caller can't tell these from a true "no".
      return st.db && engine::store::anyPending(*st.db, any) && any;
    }
    case COND_HAS_LINKS:
      for (const auto& f : h.fields)
        if (!f.Gone() && f.type == FT_LINK) return true;
      return false;
    case COND_MAY_ANNOTATE:
      return !db.testAccess(ACC_READ_ONLY) && !(h.rights & PWR_NO_ANNOTATION);
    default:
      return false;
  }
}

}  // namespace

CDBCtx::CDBCtx() = default;

CDispDCtx& CDBCtx::DisplayContext() {
  if (!display_) display_ = std::make_unique<CDispDCtx>(*this);
  return *display_;
}

CDBCtx::~CDBCtx() {
  // After Detach header_ is null, so a context whose textbase was taken back isn't closed a second
  // time here.
  if (header_) dbCloseTextbase(*this);
}

CTrlSQLServer* CDBCtx::engPrimarySQLServer() {
  if (!header_ || header_->sqlServer.empty() || header_->sqlServer == kEmbeddedInstance || !ctx_) return nullptr;
  // The server object is kept between calls and replaced when the header names another instance,
  // which invalidates a pointer returned earlier.
  if (!server_ || server_->Instance() != header_->sqlServer)
    server_ = std::make_unique<CTrlSQLServer>(header_->sqlServer, ctx_->engineOptions.serverConnectTimeout,
                                              static_cast<int>(ctx_->engineOptions.serverStatementTimeout));
  return server_.get();
}

uint32_t CDBCtx::TestState(uint32_t code) const {
  // An ordinary code is a mask over the state word, and the matching bits come back, not 1: with
  // state_ 0x5, asking for 0x4 gives 4. Conditions below give 0 or 1.
  if (!(code & COND_FLAG) || code > COND_LAST) return state_ & code;
  if (isComputed(code)) return header_ && computedCondition(*header_, code) ? 1 : 0;
  // The low byte of the code is the bit's index, so one ending in 0x12 reads bit 18; SetState uses
  // the same mapping.
  return conditions_.test(code & 0xFF) ? 1 : 0;
}

void CDBCtx::SetState(uint32_t code, bool on) {
  if (!(code & COND_FLAG) || code > COND_LAST) {
    state_ = on ? (state_ | code) : (state_ & ~code);
    return;
  }
  if (!isComputed(code)) conditions_.set(code & 0xFF, on);
}

void CDBCtx::SetInitialState() {
  state_ = 0;
  conditions_.reset();
}

void CDBCtx::SetSecondaryRecord(CDBHeader* header, int32_t recno, uint16_t linkField) {
  // Must come before the assignment, while secondary_ still names the old header: it points that
  // textbase's errors back to its own context. The new record starts inactive.
  SetSecondaryActive(false);
  secondary_ = SecondaryRecord{header, recno, linkField, false};
}

void CDBCtx::ResetSecondaryRecord() { SetSecondaryRecord(nullptr, 0, 0); }

void CDBCtx::SetSecondaryActive(bool active) {
  if (!secondary_.header || secondary_.active == active) return;
  secondary_.active = active;
  // The secondary's errors reach this context while it is active, its own
  // context's otherwise.
  CDBCtx* own = secondary_.header->DBCtx();
  secondary_.header->Database().State().SetErrorSink(active ? &error_ : own ? &own->ErrorDesc() : &error_);
}

// Answers -1 just when another holder has the lock. Every other outcome is 0, whether the lock was
// taken, wasn't needed or couldn't be tried, so thesaurusLock is what tells whether it is held.
int CDBCtx::acquireThesaurusMaintenanceLock() {
  if (!header_ || !(header_->options & TBOPT_THESAURUS)) return 0;
  engine::DatabaseState& st = header_->Database().State();
  // A session already holding the lock must stop here: a second open of the file would conflict
  // with its own lock and answer -1.
  if (st.readOnly || st.thesaurusLock >= 0) return 0;
  std::string path;
  if (tcatfname(name_, folder_, FK_THES_LOCK, path) != ST_OK) return 0;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  // An advisory lock belongs to the open file, so another session of this
  // process conflicts as another program's does; a crashed holder's lock
  // goes with its process.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before the close below, which may change errno.
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? -1 : 0;
  }
  // The descriptor stays open because closing it would release the lock.
  st.thesaurusLock = fd;
  return 0;
}

namespace engine {

// The name and folder are copied first, since the move in the last step leaves `header` null.
void DbCtxAccess::Attach(CDBCtx& dbctx, std::unique_ptr<CDBHeader> header, uint8_t openMode) {
  dbctx.name_ = header->name;
  dbctx.folder_ = header->folder;
  dbctx.openMode_ = openMode;
  dbctx.header_ = std::move(header);
}

// Moving header_ out leaves it null, so TestState then answers 0 for the computed conditions. The
// secondary is reset first, while its header can still be reached to redirect its errors.
std::unique_ptr<CDBHeader> DbCtxAccess::Detach(CDBCtx& dbctx) {
  // The secondary textbases go with the primary.
  dbctx.ResetSecondaryRecord();
  dbctx.links_.reset();
  dbctx.name_.clear();
  dbctx.folder_.clear();
  dbctx.openMode_ = 0;
  return std::move(dbctx.header_);
}

void DbCtxAccess::BindContext(CDBHeader& header, CDBCtx* dbctx) { header.dbctx_ = dbctx; }

LinkTable& DbCtxAccess::Links(CDBCtx& dbctx) {
  if (!dbctx.links_) dbctx.links_ = std::make_unique<LinkTable>();
  return *dbctx.links_;
}

}  // namespace engine
