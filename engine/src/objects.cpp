// Engine objects: stored objects in the textbase and the user file, the
// current forms, and object locks.
#include "engine/objects.h"

#include "engine/dbctx.h"
#include "engine/menuline.h"

#include <cerrno>
#include <cstdio>
#include <map>

#include "engine/bytes.h"
#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "engine/src/current_forms.h"
#include "engine/src/database_state.h"
#include "engine/src/raise.h"
#include "engine/src/sets/set_data.h"
#include "engine/src/store/object_store.h"
#include "engine/src/store/skeleton_store.h"
#include "engine/src/store/session_store.h"
#include "engine/src/utf8.h"
#include "engine/util.h"

using engine::DatabaseState;
namespace store = engine::store;

namespace {

constexpr uint16_t kNameTaken = 16995;  // "'%s' already exists. Please use a different name."

DatabaseState& stateOf(CDBHeader& h) { return h.Database().State(); }

bool isPrivate(const TBOBJINFO& info) { return (info.flags & OBJF_PRIVATE) != 0; }

// What the packed description's time field holds (objinfo.cpp: 12 bytes,
// the last the terminator).
constexpr size_t kStampBytes = 11;

// The creation stamp: the locale's short date and its time of day. A time
// too long for the field would lose its end, on a 12-hour clock the AM or
// PM: its no-break spaces become plain ones, and one still too long is
// written on the 24-hour clock.
void stampCreated(const CTX& ctx, TBOBJINFO& info) {
  intlFormatCurrentDate(ctx, info.createdDate, DATEFMT_SHORT);
  const VTIME now = intlCurrentTime();
  std::string time;
  intlFormatTime(ctx, now, 0, time);
  // U+202F takes three bytes in UTF-8 and U+00A0 two, so the swap also saves room: "10:15:30", a
  // U+202F and "PM" come to 13 bytes, and to 11 with a plain space, which just fits.
  for (const std::string_view wide : {"\u202F", "\u00A0"}) {
    for (size_t at = time.find(wide); at != std::string::npos; at = time.find(wide, at + 1)) time.replace(at, wide.size(), " ");
  }
  if (time.size() > kStampBytes) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", unsigned{now.hour}, unsigned{now.minute}, unsigned{now.second});
    time = clock;
  }
  info.createdTime = time;
}

// The file that keeps the object: the user file for private objects.
store::Db* fileOf(CDBHeader& h, const TBOBJINFO& info) {
  // The private flag alone decides. The result is null when that file is not open, so a caller
  // tests it before use.
  DatabaseState& st = stateOf(h);
  return isPrivate(info) ? st.UserDb() : st.db.get();
}

// The key an object is found by: its name as stored, folded.
std::string foldOf(CDBHeader& h, std::string_view name) {
  DatabaseState& st = stateOf(h);
  // Cut before folding, as tbfSaveObject stores the cut name: an overlong name then leads to the
  // same key as the object saved under it. With no context the cut name is the key.
  const std::string fitted = TBOBJINFO::FitName(name);
  return st.ctx ? intlFold(*st.ctx, fitted) : fitted;
}

// Object locks name private objects by their user file.
std::string lockOwner(CDBHeader& h, const TBOBJINFO& info) {
  // The owner is empty for a public object, so a public and a private object of one name, or
  // private ones of two user files, hold separate locks in the same textbase.
  DatabaseState& st = stateOf(h);
  store::Db* user = isPrivate(info) ? st.UserDb() : nullptr;
  return user ? user->Path() : std::string();
}

// With no open textbase, no session or a failed lookup the answer is false, and callers go on.
// Locks are kept in the textbase, for private objects too.
bool lockedByOther(CDBHeader& h, const TBOBJINFO& info) {
  DatabaseState& st = stateOf(h);
  bool locked = false;
  return st.db && st.sessionId &&
         store::objectLockedByOther(*st.db, st.me, st.sessionId, lockOwner(h, info), foldOf(h, info.name), locked) &&
         locked;
}

int refuseLocked(DatabaseState& st) {
  st.Err().SetSysError(ERRT_LOCK_HELD, SEM_TBOBJ, st.path, ERRSEV_ERROR);
  return -1;
}

// Index of a current-form class in the table of six.
int classIndex(int cls) {
  // CUR_DISPLAY to CUR_QUERY_SCREEN must stay consecutive from 1, as cls - 1 is their slot, 0 to
  // 4. CUR_SKELETON takes slot 5. Callers test for the -1 to refuse a class.
  if (cls >= CUR_DISPLAY && cls <= CUR_QUERY_SCREEN) return cls - 1;
  return cls == CUR_SKELETON ? 5 : -1;
}
// The inverse of classIndex: slot i holds the class whose index is i. The loops over the current
// forms use i for both this table and the header's array, so the two orders must change together.
constexpr int kClasses[6] = {CUR_DISPLAY, CUR_EDIT, CUR_REPORT, CUR_REPORT_PRINT, CUR_QUERY_SCREEN, CUR_SKELETON};

// The Basic form of a class: no stored object, the standard name.
TBOBJINFO basicForm(CDBHeader& h, int cls) {
  // Display and edit share a standard name, and so do the two report classes. The slots must agree
  // with those TBOBJINFO::SetFromFlags picks: CUR_REPORT_PRINT, index 3, has slot 3.
  static constexpr int kSlot[6] = {1, 1, 3, 3, 4, 5};
  TBOBJINFO info;
  info.flags = OBJF_NONE;
  DatabaseState& st = stateOf(h);
  const int i = classIndex(cls);
  if (st.ctx && i >= 0) info.name = st.ctx->stdObjectNames[kSlot[i]];
  return info;
}

// A missing file, a failed read, no stored choice and a description too short to unpack all give
// false, so the caller falls back to its next source.
bool readChoice(store::Db* db, int cls, TBOBJINFO& info) {
  std::vector<uint8_t> bytes;
  bool found = false;
  return db && store::readCurrentForm(*db, cls, bytes, found) && found && info.Unpack(bytes);
}

// A failed lookup reads as absent. Only the file chosen by the flags of info is searched, so a
// public and a private object may share a name.
bool objectExists(CDBHeader& h, int kind, const TBOBJINFO& info) {
  store::Db* db = fileOf(h, info);
  store::ObjectRow row;
  bool found = false;
  return db && store::findObject(*db, kind, foldOf(h, info.name), false, row, found) && found;
}

// The kind of stored object a current-form class names.
int kindOfClass(int cls) {
  return cls == CUR_QUERY_SCREEN ? OBJ_QUERY_SCREEN : cls == CUR_SKELETON ? OBJ_SKELETON : OBJ_FORM;
}

}  // namespace

// Returns one block: the packed description, the kind at 284, the body's size at 285, the id at
// 289, then the body from kObjectHeaderSize on. An empty vector means no file, a failed read or no
// such object.
std::vector<uint8_t> tbfGetObject(CDBHeader& header, int kind, const TBOBJINFO& info) {
  store::Db* db = fileOf(header, info);
  store::ObjectRow row;
  bool found = false;
  if (!db || !store::findObject(*db, kind, foldOf(header, info.name), true, row, found) || !found) return {};
  TBOBJINFO stored;
  // Unpacked and packed again so that the header has a full-sized description even when the stored
  // one is too short: Unpack then leaves it cleared.
  stored.Unpack(row.info);
  CByteWriter head(kObjectHeaderSize);
  head.Bytes(0, stored.Pack());
  head.U8(284, static_cast<uint8_t>(kind));
  head.U32(285, static_cast<uint32_t>(row.data.size()));
  head.U32(289, static_cast<uint32_t>(row.id));
  std::vector<uint8_t> block = head.Bytes();
  block.insert(block.end(), row.data.begin(), row.data.end());
  return block;
}

// Changes info as it saves: the owner flag, the cut name and description, the creation stamp and
// the id go back to the caller. The result is 0 when saved.
int tbfSaveObject(CDBHeader& header, int kind, TBOBJINFO& info, std::span<const uint8_t> data) {
  DatabaseState& st = stateOf(header);
  if (!(info.flags & (OBJF_PUBLIC | OBJF_PRIVATE))) info.flags |= OBJF_PUBLIC;
  store::Db* db = fileOf(header, info);
  if (!db) {
    std::string path;
    tcatfname(st.name, st.ctx ? st.ctx->userFilePath : std::string(), FK_USER_FILE, path);
    return engine::raiseNotWriteable(st.Err(), path);
  }
  if (!isPrivate(info) && !tbfPublicOK(header)) return engine::raiseNotWriteable(st.Err(), st.path);
  if (lockedByOther(header, info)) return refuseLocked(st);
  info.name = TBOBJINFO::FitName(info.name);
  info.description = uCopyChars(info.description, TBOBJINFO::kDescriptionChars);
  if (info.createdDate.empty() && !(info.flags & OBJF_EMPTY) && st.ctx) {
    stampCreated(*st.ctx, info);
  }
  int64_t id = 0;
  // A skeleton saved over another frees the other's values with it.
  const bool saved = kind == OBJ_SKELETON
                         ? store::saveSkeletonObject(*db, info.name, foldOf(header, info.name), info.Pack(), data, id)
                         : store::saveObject(*db, kind, info.name, foldOf(header, info.name), info.Pack(), data, id);
  if (!saved) return -1;
  info.objectId = static_cast<uint32_t>(id);
  if (kind != OBJ_SET) header.fresh = 0;
  return 0;
}

// Succeeds also when there is nothing to delete: a file that is not open gives ST_OK, and found is
// not looked at.
STATUS tbfDeleteObject(CDBHeader& header, int kind, const TBOBJINFO& info) {
  DatabaseState& st = stateOf(header);
  store::Db* db = fileOf(header, info);
  if (!db) return ST_OK;
  if (!isPrivate(info) && !tbfPublicOK(header)) return engine::raiseNotWriteable(st.Err(), st.path);
  if (lockedByOther(header, info)) return static_cast<STATUS>(refuseLocked(st));
  bool found = false;
  // A skeleton's values go with it, in the same transaction.
  if (kind == OBJ_SKELETON) return store::deleteSkeletonObject(*db, foldOf(header, info.name), found) ? ST_OK : ST_FAIL;
  return store::deleteObject(*db, kind, foldOf(header, info.name), found) ? ST_OK : ST_FAIL;
}

// The flags of newInfo choose the one file used, so a rename cannot move an object between the
// textbase and the user file. ST_END means no file or no object of the old name.
STATUS tbfRenameObject(CDBHeader& header, int kind, std::string_view oldName, const TBOBJINFO& newInfo) {
  DatabaseState& st = stateOf(header);
  store::Db* db = fileOf(header, newInfo);
  TBOBJINFO old = newInfo;
  old.name = std::string(oldName);
  if (!db) return ST_END;
  if (!isPrivate(newInfo) && !tbfPublicOK(header)) return engine::raiseNotWriteable(st.Err(), st.path);
  if (lockedByOther(header, old)) return static_cast<STATUS>(refuseLocked(st));
  TBOBJINFO renamed = newInfo;
  renamed.name = TBOBJINFO::FitName(newInfo.name);
  const std::string oldFold = foldOf(header, oldName);
  const std::string newFold = foldOf(header, renamed.name);
  // Names that fold alike lead to the same row, so the lookup would find the object itself; such a
  // rename, which changes only the spelling, is let through.
  if (newFold != oldFold && objectExists(header, kind, renamed)) {
    engine::raiseError(st.Err(), kNameTaken, ERRSEV_INPUT, renamed.name);
    return ST_FAIL;
  }
  store::ObjectRow row;
  bool found = false;
  if (!store::findObject(*db, kind, oldFold, false, row, found)) return ST_FAIL;
  if (!found) return ST_END;
  TBOBJINFO stored;
  stored.Unpack(row.info);
  // The new description replaces the stored one whole, so a caller that gives no creation date
  // would wipe it. Date and time are carried over as a pair.
  if (renamed.createdDate.empty()) {
    renamed.createdDate = stored.createdDate;
    renamed.createdTime = stored.createdTime;
  }
  return store::renameObject(*db, kind, oldFold, renamed.name, newFold, renamed.Pack(), found) ? ST_OK : ST_FAIL;
}

bool tbfObjectExists(CDBHeader& header, int kind, const TBOBJINFO& info) { return objectExists(header, kind, info); }

int32_t tbfObjectCount(CDBHeader& header, std::initializer_list<int> kinds) {
  DatabaseState& st = stateOf(header);
  int32_t count = 0;
  for (store::Db* db : {st.db.get(), st.UserDb()}) {
    if (!db) continue;
    for (int kind : kinds) {
      std::vector<store::ObjectRow> rows;
      if (store::listObjects(*db, kind, rows)) count += static_cast<int32_t>(rows.size());
    }
  }
  return count;
}

STATUS tbfGetUniqueName(CDBHeader& header, TBOBJINFO& info, int kind) {
  info.name = TBOBJINFO::FitName(info.name);
  const std::string base = info.name;
  // Each try starts from base, so suffixes do not pile up: "Form" leads to "Form (2)", then "Form
  // (3)". A long base is cut by the length of the suffix, so that the number is not lost.
  for (int n = 2; objectExists(header, kind, info); ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    info.name = TBOBJINFO::FitName(base, TBOBJINFO::kNameChars - suffix.size()) + suffix;
  }
  return ST_OK;
}

bool tbfPublicOK(const CDBHeader& header) {
  const CFVDatabase& db = header.Database();
  return !db.testAccess(ACC_READ_ONLY) && (db.testAccess(ACC_MASTER) || (header.rights & PWR_SAVE_ELEMENTS));
}

STATUS tbfGetSelectableObjects(CDBHeader& header, TBSELOBJ& sel, int option) {
  DatabaseState& st = stateOf(header);
  sel.ClearObjList();
  // SELOBJ_CHANGEABLE leaves out the public objects when the user may not save them, SELOBJ_PUBLIC
  // the private ones. A left-out file is a null in the loop below.
  const bool publicToo = option != SELOBJ_CHANGEABLE || tbfPublicOK(header);
  const bool privateToo = option != SELOBJ_PUBLIC;
  for (store::Db* db : {publicToo ? st.db.get() : nullptr, privateToo ? st.UserDb() : nullptr}) {
    if (!db) continue;
    // A set's record count is kept in its body, right after its query.
    std::vector<store::ObjectRow> rows;
    const bool sets = sel.kind == OBJ_SET;
    if (!(sets ? store::listObjectHeads(*db, sel.kind, engine::kSetCountEnd, rows)
               : store::listObjects(*db, sel.kind, rows)))
      return ST_FAIL;
    for (const auto& row : rows) {
      TBOBJINFO info;
      info.Unpack(row.info);
      info.objectId = static_cast<uint32_t>(row.id);
      if (sets) engine::storedSetCount(row.data, info.recordCount);
      sel.entries.push_back(std::move(info));
    }
  }
  return sel.entries.empty() ? ST_END : ST_OK;
}

STATUS tbfGetSelectableTBMObjects(CTX& ctx, TBSELOBJ& sel, std::string_view folder, std::string_view name,
                                  int option) {
  sel.ClearObjList();
  CDBHeader header;
  header.Database().BindDBFSpec(ctx, folder, name);
  if (engine::openTextbaseFile(header, false, false) != ST_OK) return ST_FAIL;
  // Private objects only when the user already has a user file there; a
  // user file that cannot be read leaves the public ones.
  if (engine::openUserFile(header, ctx.userFilePath, false, false) != ST_OK) stateOf(header).Err().Clear();
  return tbfGetSelectableObjects(header, sel, option);
}

STATUS TBSELOBJ_SetDefaultNames(const CTX& ctx, TBSELOBJ& sel, int use) {
  TBOBJINFO basic;
  basic.flags = OBJF_NONE;
  // SetFromFlags fills in a name only under OBJF_NONE, hence the flag set just above. An unknown
  // code fails here, before the list is touched, so the call in the loop need not be checked.
  if (basic.SetFromFlags(ctx, use) != ST_OK) return ST_FAIL;
  bool named = false;
  for (TBOBJINFO& entry : sel.entries) {
    if (!(entry.flags & OBJF_NONE)) continue;
    entry.SetFromFlags(ctx, use);
    named = true;
  }
  if (!named) sel.entries.insert(sel.entries.begin(), basic);
  return ST_OK;
}

STATUS tbfGetTextbaseDefault(CDBHeader& header, int kind, int use, TBOBJINFO& out) {
  out.Clear();
  if (classIndex(use) < 0 || kindOfClass(use) != kind) return ST_FAIL;
  if (!readChoice(stateOf(header).db.get(), use, out)) out = basicForm(header, use);
  return ST_OK;
}

STATUS tbfGetCurrent(CDBHeader& header, FSELEDIT& sel, int defaults) {
  DatabaseState& st = stateOf(header);
  for (int i = 0; i < 6; ++i) {
    const int cls = kClasses[i];
    TBOBJINFO info;
    // The user's own choice wins over the textbase's, and the Basic form stands in when neither
    // has one. A nonzero defaults skips the user's.
    if (!(!defaults && readChoice(st.UserDb(), cls, info)) && !readChoice(st.db.get(), cls, info))
      info = basicForm(header, cls);
    sel.entries[i].chosen = 0;
    sel.entries[i].info = std::move(info);
  }
  return ST_OK;
}

STATUS tbfUpdateCurrent(CDBHeader& header, int cls, const TBOBJINFO& info, int whose) {
  DatabaseState& st = stateOf(header);
  if (classIndex(cls) < 0) return ST_FAIL;
  store::Db* db = whose == CURRENT_BY_DEFAULT ? st.db.get() : st.UserDb();
  if (!db || (whose == CURRENT_BY_DEFAULT && st.readOnly)) return engine::raiseNotWriteable(st.Err(), st.path);
  if (!store::writeCurrentForm(*db, cls, info.Pack())) return ST_FAIL;
  // Without this, header.CurrentForms() would keep the earlier choice.
  tbfRefreshPreferences(header);
  return ST_OK;
}

STATUS tbGetCurrentFormName(CDBHeader& header, int cls, TBOBJINFO& out, int lookup) {
  DatabaseState& st = stateOf(header);
  if (classIndex(cls) < 0) return ST_FAIL;
  // With CURLOOKUP_CHECK_EXISTS a choice whose object is gone is passed over for the next source.
  // Basic and empty choices name no stored object, so they pass without a lookup.
  const auto usable = [&](const TBOBJINFO& info) {
    return !(lookup & CURLOOKUP_CHECK_EXISTS) || (info.flags & (OBJF_NONE | OBJF_EMPTY)) ||
           objectExists(header, kindOfClass(cls), info);
  };
  TBOBJINFO info;
  if (readChoice(st.UserDb(), cls, info) && usable(info)) out = info;
  else if (readChoice(st.db.get(), cls, info) && usable(info)) out = info;
  else out = basicForm(header, cls);
  return ST_OK;
}

void tbfRefreshPreferences(CDBHeader& header) { engine::refreshPreferences(header, nullptr); }

void engine::refreshPreferences(CDBHeader& header, const store::CurrentForms* sharedRead) {
  // As tbGetCurrentFormName without its check, each file's choices read
  // at once: one statement a file, where it was one a class.
  DatabaseState& st = stateOf(header);
  st.formsUnread = false;
  const auto choices = [](store::Db* db, const store::CurrentForms* read) {
    std::map<int, TBOBJINFO> out;
    store::CurrentForms forms;
    // If the read fails, read stays null and the map empty, so each class falls to its next
    // source.
    if (!read && db && store::readCurrentForms(*db, forms)) read = &forms;
    if (read)
      for (const auto& [cls, bytes] : *read)
        if (TBOBJINFO info; info.Unpack(bytes)) out[cls] = std::move(info);
    return out;
  };
  const std::map<int, TBOBJINFO> user = choices(st.UserDb(), nullptr), shared = choices(st.db.get(), sharedRead);
  // Released only after the choices have been copied into the maps, so sharedRead may point into
  // it.
  st.formsAtOpen.reset();
  std::array<TBOBJINFO, 6>& current = header.CurrentForms();
  for (int i = 0; i < 6; ++i) {
    const auto u = user.find(kClasses[i]), s = shared.find(kClasses[i]);
    current[i] = u != user.end()     ? u->second
                 : s != shared.end() ? s->second
                                     : basicForm(header, kClasses[i]);
  }
}

// Changes only the header's list in memory, so the next refreshPreferences replaces it. An element
// that does not unpack, has no name or is marked OBJF_EMPTY leaves that slot's form as it is.
STATUS tbfTBMenuOverride(CDBCtx& dbctx, const MenuLineEx& line) {
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return ST_FAIL;
  // The line's elements are kept in the order of the current forms.
  static_assert(MLINIT_COUNT == 6 && MLINIT_SKELETON == 5);
  for (size_t i = 0; i < MLINIT_COUNT; ++i) {
    TBOBJINFO element;
    if (element.Unpack(line.initial[i]) && !element.name.empty() && !(element.flags & OBJF_EMPTY))
      header->CurrentForms()[i] = element;
  }
  return ST_OK;
}

// ST_LOCKED, for an object another holds, raises no error here, while a missing textbase or
// session is refused with the lock error, as there is nowhere to record a lock.
STATUS acfLockObject(CDBHeader& header, const TBOBJINFO& info, int mode) {
  DatabaseState& st = stateOf(header);
  if (!st.db || !st.sessionId) return static_cast<STATUS>(refuseLocked(st));
  switch (store::lockObject(*st.db, st.me, st.sessionId, lockOwner(header, info), foldOf(header, info.name), mode)) {
    case store::LockResult::Taken:
      return ST_OK;
    case store::LockResult::Failed:
      return ST_FAIL;
    default:
      return ST_LOCKED;
  }
}

void acfUnlockObject(CDBHeader& header, const TBOBJINFO& info) {
  DatabaseState& st = stateOf(header);
  if (st.db && st.sessionId)
    store::unlockObject(*st.db, st.sessionId, lockOwner(header, info), foldOf(header, info.name));
}

bool acfIsLockedObject(CDBHeader& header, const TBOBJINFO& info) { return lockedByOther(header, info); }
