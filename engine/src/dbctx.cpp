// Engine core: the textbase context's state word and conditions.
#include "engine/dbctx.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/src/database_state.h"
#include "engine/src/dbctx_access.h"
#include "engine/src/store/record_store.h"
#include "engine/textbase.h"

namespace {

bool masterAccess(const CDBHeader& h) { return h.accessLevel == PWL_NO_MASTER || h.accessLevel == PWL_MASTER; }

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
      return !db.testAccess(ACC_READ_ONLY) && (masterAccess(h) || (h.rights & PWR_EDIT_LISTS));
    case COND_DEFERRED_PENDING: {
      auto& st = const_cast<CFVDatabase&>(db).State();
      bool any = false;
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
  if (header_) dbCloseTextbase(*this);
}

uint32_t CDBCtx::TestState(uint32_t code) const {
  if (!(code & COND_FLAG) || code > COND_LAST) return state_ & code;
  if (isComputed(code)) return header_ && computedCondition(*header_, code) ? 1 : 0;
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

int CDBCtx::acquireThesaurusMaintenanceLock() {
  if (!header_ || !(header_->options & TBOPT_THESAURUS)) return 0;
  engine::DatabaseState& st = header_->Database().State();
  if (st.readOnly || st.thesaurusLock >= 0) return 0;
  std::string path;
  if (tcatfname(name_, folder_, FK_THES_LOCK, path) != ST_OK) return 0;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  // An advisory lock belongs to the open file, so another session of this
  // process conflicts as another program's does; a crashed holder's lock
  // goes with its process.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? -1 : 0;
  }
  st.thesaurusLock = fd;
  return 0;
}

namespace engine {

void DbCtxAccess::Attach(CDBCtx& dbctx, std::unique_ptr<CDBHeader> header, uint8_t openMode) {
  dbctx.name_ = header->name;
  dbctx.folder_ = header->folder;
  dbctx.openMode_ = openMode;
  dbctx.header_ = std::move(header);
}

std::unique_ptr<CDBHeader> DbCtxAccess::Detach(CDBCtx& dbctx) {
  dbctx.name_.clear();
  dbctx.folder_.clear();
  dbctx.openMode_ = 0;
  return std::move(dbctx.header_);
}

void DbCtxAccess::BindContext(CDBHeader& header, CDBCtx* dbctx) { header.dbctx_ = dbctx; }

}  // namespace engine
