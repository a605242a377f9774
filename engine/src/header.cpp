// Engine header: CDBHeader's own members: field lookup, copying, writing
// the structure back, and password matching.
#include "engine/header.h"

#include <algorithm>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "engine/src/current_forms.h"
#include "engine/src/database_state.h"
#include "engine/src/log.h"
#include "engine/src/raise.h"
#include "engine/src/store/header_store.h"
#include "engine/src/utf8.h"

namespace {

// Word part and term part of the default index flags, by type code.
constexpr uint16_t kDefaultIndexFlags[FT_LAST + 1] = {
    0,      0x31B,  0,      0x13,  0x13, 0x13, 0x13, 0x03, 0x03,
    0x03,   0x13,   0x13,   0x03,  0x1B, 0x13, 0x13, 0x31B,
};

}  // namespace

// A type beyond the table gets 0 and not a read past its end.
uint16_t dbDefaultIndexFlags(uint8_t type) { return type <= FT_LAST ? kDefaultIndexFlags[type] : 0; }

// CFVDatabase is handed this header while the header's own constructor is still running.
CDBHeader::CDBHeader() : db_(std::make_unique<CFVDatabase>(*this)) {}
CDBHeader::~CDBHeader() = default;

// Returns a 1-based field number, or 0 when no field matches. An exact match anywhere beats a
// match that ignores case: with fields "Title" and "title", "title" gives 2 but "TITLE" gives 1.
// Gone fields are skipped yet keep their slot, so numbers stay stable.
uint16_t CDBHeader::FldNameToFldNo(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (!fields[i].Gone() && fields[i].name == name) return static_cast<uint16_t>(i + 1);
  const std::string folded = intlLowerCase(name);
  for (size_t i = 0; i < fields.size(); ++i)
    if (!fields[i].Gone() && intlLowerCase(fields[i].name) == folded) return static_cast<uint16_t>(i + 1);
  return 0;
}

// Builds an element name by copying the characters it accepts and putting '_' for the others. A
// first character that may continue a name but not start one gets '_' in front: "2nd Author"
// becomes "_2nd_Author". An unknown field gives an empty string, an empty name gives "_".
std::string CDBHeader::getFldNameXML(uint16_t fno) const {
  const FLDDEF* field = Field(fno);
  if (!field) return {};
  std::string out;
  const std::string_view name = field->name;
  for (size_t pos = 0; pos < name.size();) {
    const size_t start = pos;
    const char32_t c = engine::utf8Next(name, pos);
    const bool starts = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0xC0;
    const bool continues = starts || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (out.empty() && !starts) out += '_';
    if (continues) out.append(name.substr(start, pos - start));
    else out += '_';
  }
  return out.empty() ? "_" : out;
}

// The first live access control field wins. Call this again after silentGroup or acGroups changes,
// as Copy and SetMasterPassword do, because acFlags is worked out from both.
void CDBHeader::setACFldNo() {
  acFieldNo = 0;
  for (size_t i = 0; i < fields.size() && !acFieldNo; ++i)
    if (!fields[i].Gone() && fields[i].type == FT_ACCESS_CONTROL) acFieldNo = static_cast<uint16_t>(i + 1);
  // A class a password's group names must stay in the class list.
  acFlags = acFieldNo && !silentGroup.NamesClass() && !acGroups.NamesClass() ? AC_CLASSES_REMOVABLE : 0;
}

STATUS CDBHeader::NextAutoNumbVal(uint16_t fno, int mode, uint32_t* next) {
  FLDDEF* f = Field(fno);
  auto* info = f ? std::get_if<AUTONUMBINFO>(&f->typeInfo) : nullptr;
  if (!info || !next) return ST_FAIL;
  auto& st = db_->State();
  // In this mode *next is input: a number already used, which the counter must move past. With 41
  // and increment 0, the step counts as 1 and the counter goes to 42. The sum is made in 64 bits,
  // so a counter that would overflow fails before anything is stored.
  if (mode == AUTONUM_PAST) {
    const int64_t past = int64_t{*next} + std::max<uint16_t>(info->increment, 1);
    if (past > UINT32_MAX) return ST_FAIL;
    if (!st.db) return engine::raiseNotWriteable(st.Err(), st.path);
    if (!engine::store::raiseAutoNext(*st.db, fno, static_cast<uint32_t>(past))) return ST_FAIL;
    // Changed only after the store accepted the value, and never lowered.
    info->next = std::max(info->next, static_cast<uint32_t>(past));
    return ST_OK;
  }
  *next = info->next;
  // The stored counter takes precedence over the header's copy; if it can't be read, the header's
  // value stands.
  if (mode != AUTONUM_HEADER && st.db) {
    uint32_t stored = 0;
    if (engine::store::readAutoNext(*st.db, fno, stored)) *next = stored;
  }
  return ST_OK;
}

void CDBHeader::TotRecs() { db_->TotRecs(); }

STATUS dbGetFieldInfo(CDBCtx& dbctx, int option, std::vector<FLDINFO>& out) {
  out.clear();
  const CDBHeader* h = dbctx.engPrimaryDBh();
  if (!h) return ST_FAIL;
  // Field numbers start at 1, and skipped fields leave gaps, so callers must use the number in
  // each FLDINFO and not its position in out.
  for (uint16_t fno = 1; fno <= h->FieldCount(); ++fno) {
    const FLDDEF& f = *h->Field(fno);
    if (f.Gone() || (option == FIELDINFO_VISIBLE && (f.flags & FF_HIDDEN))) continue;
    FLDINFO fi{fno, f.name, 0};
    if (f.indexFlags & IF_TERM) fi.info |= FI_TERM;
    if (f.indexFlags & IF_WORD) fi.info |= FI_WORD;
    if (f.flags & FF_READ_ONLY) fi.info |= FI_READ_ONLY;
    switch (f.type) {
      case FT_COMP_NUMBER: case FT_COMP_DATE: case FT_AUTO_NUMBER: case FT_AUTO_DATE: case FT_AUTO_ID:
        fi.info |= FI_AUTOMATIC;
        break;
      default:
        break;
    }
    out.push_back(std::move(fi));
  }
  return ST_OK;
}

void CDBHeader::Copy(const CDBHeader& src, CTX& ctx, int copyPasswords) {
  (void)ctx;
  name = src.name;
  folder = src.folder;
  fields = src.fields;
  // The access bits are not part of the structure; fieldProperties leaves them out too.
  for (auto& f : fields) f.flags &= static_cast<uint16_t>(~FF_ACCESS_MASK);
  description = src.description;
  createdDate = src.createdDate;
  createdTime = src.createdTime;
  modifiedDate = src.modifiedDate;
  modifiedTime = src.modifiedTime;
  maxUsers = src.maxUsers;
  fresh = src.fresh;
  options = src.options;
  defaultOptions = src.defaultOptions;
  defaultMode = src.defaultMode;
  initialWindow = src.initialWindow;
  logEnabled = src.logEnabled;
  logField1 = src.logField1;
  logField2 = src.logField2;
  acFieldNo = src.acFieldNo;
  acFlags = src.acFlags;
  imageFolderField = src.imageFolderField;
  defaultSort = src.defaultSort;
  spelling = src.spelling;
  stopWords = src.stopWords;
  leadingArticles = src.leadingArticles;
  matchFields = src.matchFields;
  valueRules = src.valueRules;
  sqlServer = src.sqlServer;
  sqlDatabaseId = src.sqlDatabaseId;
  if (copyPasswords) {
    masterHash = src.masterHash;
    silentExists = src.silentExists;
    silent = src.silent;
    accessPasswords = src.accessPasswords;
    silentGroup = src.silentGroup;
    acGroups = src.acGroups;
  } else {
    silentGroup.Clear();
    acGroups.Clear();
    // The groups were just cleared, so the acFlags copied from src above may no longer hold and is
    // worked out again.
    setACFldNo();
  }
  // Goes through the getter, which loads the source's forms first if they are still unread.
  currentForms_ = src.CurrentForms();
}

std::array<TBOBJINFO, 6>& CDBHeader::CurrentForms() {
  engine::DatabaseState& st = db_->State();
  if (st.formsUnread) engine::refreshPreferences(*this, st.formsAtOpen ? &*st.formsAtOpen : nullptr);
  return currentForms_;
}

const std::array<TBOBJINFO, 6>& CDBHeader::CurrentForms() const {
  // Their first read fills a cache: the header stays as it was.
  return const_cast<CDBHeader&>(*this).CurrentForms();
}

STATUS CDBHeader::WriteDBh() {
  auto& st = db_->State();
  if (!st.db) return engine::raiseNotWriteable(st.Err(), st.path);
  // Password hashes are the owner's alone, before the first is written.
  if (!masterHash.empty() && !st.db->ReadOnly()) {
    st.db->KeepPrivate();
    engine::keepBesideFilesWithinTextbase(*this);
  }
  return engine::store::saveHeader(*st.db, *this) ? ST_OK : ST_FAIL;
}

// A result of -1 means nothing matched, and level is then left as it was. Mode 4 ignores the text
// and only tells whether the textbase opens without one: no master password, or a silent one.
// Otherwise the master password is tried before the access passwords, and index is the zero-based
// place of the first that matches.
void CDBHeader::matchPsWd(int mode, std::string_view text, ASKPASSWD& ask) const {
  ask.result = -1;
  if (mode == 4) {
    if (masterHash.empty()) {
      ask.level = PWL_NO_MASTER;
      ask.result = 0;
    } else if (silentExists) {
      ask.level = PWL_SILENT;
      ask.result = 0;
    }
    return;
  }
  if (masterHash.empty()) {
    ask.level = PWL_NO_MASTER;
    ask.result = 0;
    return;
  }
  if (uPasswordMatches(text, masterHash)) {
    ask.level = PWL_MASTER;
    ask.result = 0;
    return;
  }
  for (size_t i = 0; i < accessPasswords.size(); ++i) {
    if (uPasswordMatches(text, accessPasswords[i].hash)) {
      ask.level = PWL_ACCESS;
      ask.index = static_cast<uint16_t>(i);
      ask.result = 0;
      return;
    }
  }
}

void CDBHeader::SetMasterPassword(std::string_view text) {
  // A text that is empty or only spaces and tabs removes the master password, and with it the
  // silent password, the access passwords and their groups. Other text is hashed as given,
  // untrimmed.
  if (text.find_first_not_of(" \t") == std::string_view::npos) {
    masterHash.clear();
    silentExists = 0;
    silent = FLDPASSWD();
    accessPasswords.clear();
    silentGroup.Clear();
    acGroups.Clear();
    setACFldNo();
    return;
  }
  masterHash = uHashPassword(text);
}

uint16_t CDBHeader::AddAccessPassword(std::string_view text, uint8_t passwordRights) {
  FLDPASSWD p;
  p.hash = uHashPassword(text);
  p.rights = passwordRights;
  accessPasswords.push_back(std::move(p));
  if (acFieldNo) {
    // Runs after the push_back, so that the new password is counted when its group is looked up by
    // index.
    CanonicalizeACGroups();
    // A read-only password reads every record at most.
    if (passwordRights & PWR_READ_ONLY) acGroups.Group(accessPasswords.size() - 1)->setDefaultPermission(RAC_READ_ONLY);
  }
  return static_cast<uint16_t>(accessPasswords.size() - 1);
}
