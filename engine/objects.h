// Engine objects: the stored objects of a textbase (forms, query screens,
// sets, record skeletons), the table of current forms, and the locks that
// keep two users from changing one object at once.
//
// Public objects (OBJF_PUBLIC) are kept in the textbase and seen by every
// user; private ones (OBJF_PRIVATE) in the user's user file, seen only by
// that user. An object is named by its kind and its name; names compare
// without regard to case. A lookup that finds nothing is an answer, not an
// error: tbfGetObject gives an empty block and tbfGetSelectableObjects
// ST_END, with nothing pending. Failures of the files leave the error
// pending in the textbase context.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/objinfo.h"

class CDBCtx;
class CDBHeader;
class CTX;
struct MenuLineEx;

// The object header in front of a stored object's body (tbfGetObject):
//   0 .. 283  the object's TBOBJINFO (packed)
//   284       the object kind
//   285 .. 288 the body's length (32-bit)
//   289 .. 292 the storage handle (the object's id)
constexpr size_t kObjectHeaderSize = 293;

// The stored object: the 293-byte object header followed by the body; an
// empty block when there is no such object (or the error pending).
std::vector<uint8_t> tbfGetObject(CDBHeader& header, int kind, const TBOBJINFO& info);
// Saves an object under info.name in the textbase (OBJF_PUBLIC) or the
// user file (OBJF_PRIVATE), replacing one of the same kind and name. Fills
// the creation date and time when empty and the object id. 0 or -1 (error
// pending): public objects need tbfPublicOK, private ones a user file, and
// an object locked by another session cannot be saved.
int tbfSaveObject(CDBHeader& header, int kind, TBOBJINFO& info, std::span<const uint8_t> data);
STATUS tbfDeleteObject(CDBHeader& header, int kind, const TBOBJINFO& info);
// Renames within the same file; refused (16995 pending) when the new name
// is taken.
STATUS tbfRenameObject(CDBHeader& header, int kind, std::string_view oldName, const TBOBJINFO& newInfo);
bool tbfObjectExists(CDBHeader& header, int kind, const TBOBJINFO& info);
// Public and private objects of the kinds.
int32_t tbfObjectCount(CDBHeader& header, std::initializer_list<int> kinds);
// Makes info.name one that no object of the kind has in the same file, by
// adding " (2)", " (3)"... within the 50 characters.
STATUS tbfGetUniqueName(CDBHeader& header, TBOBJINFO& info, int kind);
// Whether the user may save and change public objects and use public sets.
bool tbfPublicOK(const CDBHeader& header);

// A list of objects to choose from.
struct TBSELOBJ {
  uint8_t kind = 0;              // OBJ_*
  uint16_t option = 0;           // 0x8, 0x100 print refreshed sets / tabular, 0x200 refresh referenced
  uint16_t answer = 0;           // 1 when the user confirmed
  uint16_t chosen = 0;           // index of the chosen entry
  std::vector<TBOBJINFO> entries;
  TBOBJINFO choice;              // the chosen object (and its start code)
  uint8_t purpose = 0;
  std::string textbaseFolder;    // a textbase that is not open (menu-screen design)
  std::string textbaseName;
  void ClearObjList() { entries.clear(); }
};

// tbfGetSelectableObjects options.
enum : int {
  SELOBJ_ALL = 0,          // public and private
  SELOBJ_CHANGEABLE = 1,   // those the user may change: private, and public ones with tbfPublicOK
  SELOBJ_PUBLIC = 2,       // public only
  SELOBJ_ANY = 4,          // public and private (a test whether there are any)
};
// Fills sel.entries with the objects of sel.kind: public ones first, then
// private ones, each in name order. ST_END with nothing pending when the
// list is empty.
STATUS tbfGetSelectableObjects(CDBHeader& header, TBSELOBJ& sel, int option);
// The same for a textbase that need not be open in this session (the
// target of a menu-screen box): its file is opened read-only for the
// listing, with the context's user file for the private objects when there
// is one, and closed again; nothing is written, nor is a user file made.
// ST_FAIL with the error pending in `ctx` when the textbase cannot be
// opened.
STATUS tbfGetSelectableTBMObjects(CTX& ctx, TBSELOBJ& sel, std::string_view folder, std::string_view name,
                                  int option);
// Gives a list the Basic element of a use (the CUR_* classes: 1 to 4 forms,
// 5 query screens, 9 record skeletons): an automatically generated entry
// (OBJF_NONE) with its standard name goes first, when the list has none,
// and every automatically generated entry is named (TBOBJINFO::SetFromFlags).
// ST_FAIL, the list unchanged, for another use.
STATUS TBSELOBJ_SetDefaultNames(const CTX& ctx, TBSELOBJ& sel, int use);

// The current forms. Classes CUR_* (engine/header.h). The textbase
// defaults are kept in the textbase, the user's choices in the user file.
enum : int { CURRENT_BY_DEFAULT = 1, CURRENT_BY_USER = 2 };
// The form selection record of the selection dialogs.
struct FSELEDIT {
  struct Entry {
    uint8_t chosen = 0;
    TBOBJINFO info;
  };
  uint8_t cls = 0;               // 2 query screen, 3 skeleton, 4 display, 5 edit, 6 report, 7 report printing
  uint8_t defaults = 0;          // the selection sets the textbase defaults
  uint8_t menuBoxInitial = 0;    // sets the initial elements of a menu-screen box's textbase
  std::string targetFolder;      // that textbase
  std::string targetName;
  Entry entries[6];              // display, edit, report, report printing, query screen, record skeleton
  Entry secondaryEdit;           // the edit form of a secondary textbase
  uint16_t options = 0;
  uint8_t dialogMode = 0;
  TBSELOBJ list;
};
// Fills the six entries with the current choices (defaults 0) or the
// textbase defaults (defaults 1). A class with no choice gets the Basic
// form (OBJF_NONE with the context's standard name, when it has one).
STATUS tbfGetCurrent(CDBHeader& header, FSELEDIT& sel, int defaults);
// Stores a class's choice as the textbase default or the user's choice.
STATUS tbfUpdateCurrent(CDBHeader& header, int cls, const TBOBJINFO& info, int whose);
// The textbase default of a kind and use (kind 1 with use 1 to 4, kind 2
// with use 5, kind 4 with use 9): the stored default, else the Basic
// element (OBJF_NONE, named by the context). ST_FAIL for another pair, with
// `out` cleared.
STATUS tbfGetTextbaseDefault(CDBHeader& header, int kind, int use, TBOBJINFO& out);
// The current choice of one class; with lookup flag 16 a choice whose
// object no longer exists falls back to the default, then to Basic.
enum : int { CURLOOKUP_CHECK_EXISTS = 16 };
STATUS tbGetCurrentFormName(CDBHeader& header, int cls, TBOBJINFO& out, int lookup);
// Re-reads the current choices into header.CurrentForms().
void tbfRefreshPreferences(CDBHeader& header);
// Takes a menu-screen line's initial elements (those that name an object)
// as this session's current forms of the context's textbase
// (header.CurrentForms()); nothing is stored, and tbfRefreshPreferences
// brings the stored choices back.
STATUS tbfTBMenuOverride(CDBCtx& dbctx, const MenuLineEx& line);

// Object locks between sessions: mode 1 design, 2 delete, rename or
// refresh. ST_LOCKED (nothing pending) when another session holds the
// object's lock.
enum : int { OBJLOCK_DESIGN = 1, OBJLOCK_CHANGE = 2 };
STATUS acfLockObject(CDBHeader& header, const TBOBJINFO& info, int mode);
void acfUnlockObject(CDBHeader& header, const TBOBJINFO& info);
bool acfIsLockedObject(CDBHeader& header, const TBOBJINFO& info);
