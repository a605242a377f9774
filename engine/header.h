// Engine header: the structure of a textbase. CDBHeader holds the field
// table (FLDDEF per field, with its validation record and type
// information), the textbase's properties, its passwords and the access of
// the current user; through it the textbase's database (CFVDatabase,
// engine/records.h) is reached.
//
// A header is loaded whole when a textbase opens (dbOpenTextbase) or when
// only its structure is wanted (dbGetDBh); it is plain data that the
// program reads directly. Field numbers count from 1; field n is
// fields[n - 1]. Entries of deleted fields stay in the table (flag
// FF_DELETED), so field numbers never shift.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/errors.h"
#include "engine/intl.h"
#include "engine/objinfo.h"
#include "engine/security.h"

class CDBCtx;
class CDBHeader;
struct DBEDIT;
class CFldThesCtx;
class CFVDatabase;
class CTX;
namespace engine {
struct DbCtxAccess;
}

// Field types (type code 2 is unused).
enum : uint8_t {
  FT_TEXT = 1,
  FT_NUMBER = 3,
  FT_DATE = 4,
  FT_COMP_NUMBER = 5,    // computed number (CALCINFO)
  FT_COMP_DATE = 6,      // computed date (CALCINFO)
  FT_IMAGE = 7,          // entries are image file names
  FT_UDC = 8,            // classification numbers
  FT_LINK = 9,           // link to a secondary textbase (LinkInfoEx)
  FT_AUTO_NUMBER = 10,   // filled by the engine for new records (AUTONUMBINFO)
  FT_AUTO_DATE = 11,     // filled by the engine on creation or change (AUTODATEINFO)
  FT_CODE = 12,
  FT_AUTO_ID = 13,       // a unique identifier the engine gives a new record
  FT_ACCESS_CONTROL = 14,// the record class of record-level security (at most one field)
  FT_CALL_NUMBER = 15,
  FT_RICH_TEXT = 16,     // one whole RTF value
  FT_LAST = 16,
};

// Field flags (FLDDEF::flags). FF_ACCESS_MASK bits are set at open from the
// current password and are never stored.
enum : uint16_t {
  FF_HIDDEN = 0x0001,           // hidden for the current password (not selectable)
  FF_READ_ONLY = 0x0002,        // read-only for the current password
  FF_LINK_HIDDEN = 0x0004,      // linked information hidden (link fields)
  FF_LINK_READ_ONLY = 0x0008,   // linked records read-only (link fields)
  FF_ACCESS_MASK = 0x000F,
  FF_SUBSTITUTION = 0x0010,     // substitution list in use
  FF_TRAILING_TEXT = 0x0020,    // allow trailing text
  FF_STRICT_TYPE = 0x0040,      // require strictly correct type
  FF_DELETED = 0x0080,          // a deleted entry (reusable slot)
  FF_DELETED_DATA = 0x0100,     // a deleted field whose data is still stored
  FF_PRE_EXISTING = 0x0200,     // existed when a structure edit started
  FF_LINK_CONDITION = 0x0400,   // link-field condition (with 0x4 and 0x4000)
  FF_PRE_DELETED = 0x0800,      // a deleted entry that existed when a structure edit started
  FF_COMPUTED_TEST = 0x1000,    // tested for computed fields by the edit windows
  FF_RECOMPUTE = 0x2000,        // recompute during a reindex (temporary)
  FF_LINK_CONDITION_2 = 0x4000, // link-field condition
  FF_GONE = FF_DELETED | FF_DELETED_DATA,
};

// Index flags (FLDDEF::indexFlags), a word of their own.
enum : uint16_t {
  IF_TERM = 0x0001,              // term indexed (whole entries)
  IF_WORD_BY_WORD = 0x0002,      // terms file word by word
  IF_LEADING_ARTICLES = 0x0008,  // ignore leading articles
  IF_NUMERIC = 0x0010,           // numbers file numerically
  IF_WORD = 0x0100,              // word indexed
  IF_STOP_WORDS = 0x0200,        // use the stop word list
};

// Validation flags (VALIDVAL::flags).
enum : uint16_t {
  VF_OVERRIDE = 0x0001,    // the user may override
  VF_USEMIN = 0x0002,      // minimum set
  VF_USEMAX = 0x0004,      // maximum set
  VF_USEMASK = 0x0008,     // mask set
  VF_USEVLIST = 0x0010,    // validation list
  VF_FLDREQ = 0x0020,      // an entry is required
  VF_SINGLE = 0x0040,      // a single entry only
  VF_UNIQUE = 0x0080,      // unique entries only
  VF_ENABLE3M = 0x0200,    // range and/or mask in use
  VF_UPDVLIST = 0x0400,    // the user may update the list with the override value
  VF_THESLIST = 0x0800,    // the thesaurus serves as validation list (with VF_USEVLIST)
};

// Header option bits (CDBHeader::options).
enum : uint8_t {
  TBOPT_THESAURUS = 0x01,        // the textbase is a thesaurus
  TBOPT_LIST_UPDATE = 0x02,      // lists may be updated by overrides
  TBOPT_SKELETON_OUTPUT = 0x04,  // record skeleton values are output
  TBOPT_EXCLUSIVE_OK = 0x10,     // exclusive access is allowed
};

// Access-control flags (CDBHeader::acFlags).
enum : uint8_t {
  AC_CLASSES_REMOVABLE = 0x01,  // classes may be removed from the class list (no password's settings name one)
};

// The spelling settings block (CDBHeader::spelling): one byte per field
// number (field n at byte n - 1, fields 1 to 500; SC_SKIP: the field is not
// checked), the two values the spelling set-up keeps for the program (16-bit
// each: the spelling options and the dictionary's language), and the flag
// that checks spelling as the user types; the rest is zero.
enum : size_t {
  SC_BLOCK_SIZE = 508,
  SC_FIELD_COUNT = 500,
  SC_OPTIONS = 500,      // 16-bit, little-endian
  SC_LANGUAGE = 502,     // 16-bit, little-endian
  SC_AS_YOU_TYPE = 504,  // 1: check as the user types
};
enum : uint8_t { SC_SKIP = 0x01 };

// Password levels of the current access (CDBHeader::accessLevel).
enum : uint8_t {
  PWL_NONE = 0,        // no access decided yet
  PWL_NO_MASTER = 1,   // the textbase has no master password
  PWL_MASTER = 3,      // the master password was given
  PWL_SILENT = 4,      // the silent password
  PWL_ACCESS = 5,      // an access password (CDBHeader::passwordIndex names it)
};

// Password rights (FLDPASSWD::rights, CDBHeader::rights).
enum : uint8_t {
  PWR_READ_ONLY = 0x01,
  PWR_EDIT_LISTS = 0x02,
  PWR_SAVE_ELEMENTS = 0x08,
  PWR_EXCLUSIVE = 0x10,
  PWR_NO_ANNOTATION = 0x20,
};

// Per-field settings of a password (FLDPASSWD::fieldSettings).
enum : uint8_t {
  PWF_HIDDEN = 0x01,
  PWF_READ_ONLY = 0x02,
  PWF_LINK_HIDDEN = 0x04,
  PWF_LINK_READ_ONLY = 0x08,
};

// A typed value: a validation bound.
struct TYPEDVAL {
  uint8_t type = 0;     // FT_TEXT (text), FT_NUMBER (number), FT_DATE (date); 0 = none
  std::string text;     // text values
  double number = 0;    // number values
  VDATE date;           // date values
  uint16_t extra = 0;   // text: the field's index flags; date: the date's extra word
  bool operator==(const TYPEDVAL&) const = default;
};

// Validation record of a field.
struct VALIDVAL {
  uint16_t flags = 0;   // VF_*
  TYPEDVAL minimum;
  TYPEDVAL maximum;
  std::string mask;
  void Clear() { *this = VALIDVAL(); }
  bool operator==(const VALIDVAL&) const = default;
};

// Type information of computed fields (FT_COMP_NUMBER, FT_COMP_DATE).
struct CALCINFO {
  uint16_t format = 0;   // number format word (new: 66) or date format word (new: 33)
  uint8_t decimals = 0;
  std::string formula;
  bool operator==(const CALCINFO&) const = default;
};

// Type information of Automatic Number fields. `next` is the number the
// next new record gets; the stored counter is authoritative (a header
// loaded earlier may hold an older value, and a server textbase's header
// holds the one its structure last stored even when just opened: what
// shows or keeps the number reads it with CDBHeader::NextAutoNumbVal).
struct AUTONUMBINFO {
  uint16_t format = 2;   // number format word (0x10 thousands)
  uint32_t next = 1;
  uint16_t increment = 1;
  bool operator==(const AUTONUMBINFO&) const = default;
};

// Type information of Automatic Date fields.
enum : uint8_t {
  AUTODATE_ON_CREATE = 1,           // `when`: stamped when the record is created
  AUTODATE_ON_CREATE_OR_CHANGE = 2, // `when`: stamped on every change
  AUTODATE_DATE_AND_TIME = 1,       // `what`
  AUTODATE_DATE_ONLY = 2,           // `what`
};
struct AUTODATEINFO {
  uint16_t format = 0x221;   // date format word (+0x100 12-hour, +0x200 24-hour time)
  uint8_t when = AUTODATE_ON_CREATE;
  uint8_t what = AUTODATE_DATE_AND_TIME;
  bool operator==(const AUTODATEINFO&) const = default;
};

// Type information of Link fields: the secondary textbase and the field of
// it that the entries name.
struct LinkInfoEx {
  std::string textbase;   // secondary textbase's name
  std::string folder;     // its folder; empty = the primary textbase's folder
  std::string extra;
  uint16_t field = 0;     // the associated field of the secondary textbase
  void Clear() { *this = LinkInfoEx(); }
  void Copy(const LinkInfoEx& src) { *this = src; }
  bool operator==(const LinkInfoEx&) const = default;
};

using FLDTYPEINFO = std::variant<std::monostate, CALCINFO, AUTONUMBINFO, AUTODATEINFO, LinkInfoEx>;

// A word list of the header (stop words, leading articles): its words in
// the order entered, each once (engine/structure_edit.h edits it).
using SLLIST = std::vector<std::string>;

// The XML match fields: up to kMax field numbers, in order, that identify
// a record when XML is matched against the textbase (0 ends the list).
// Stored with the structure ("match-fields") and in .cbb files.
struct CMatchFields {
  static constexpr size_t kMax = 5;
  std::array<uint16_t, kMax> fields{};
  size_t Count() const;
  void Copy(const CMatchFields& src) { *this = src; }
  void Clear() { fields = {}; }
  bool operator==(const CMatchFields&) const = default;
};

// The thesaurus binding of a field (engine/thesaurus.h): the thesaurus
// textbase's folder (empty: the folder of the field's own textbase) and
// file name, and the bound field's number.
struct CFldThes {
  std::string folder;
  std::string name;
  uint16_t field = 0;
  bool operator==(const CFldThes&) const = default;
};

// One entry of the field table.
struct FLDDEF {
  std::string name;
  uint8_t type = FT_TEXT;
  uint16_t flags = 0;        // FF_*
  uint16_t indexFlags = 0;   // IF_*
  std::optional<VALIDVAL> valid;
  FLDTYPEINFO typeInfo;      // by type: CALCINFO, AUTONUMBINFO, AUTODATEINFO, LinkInfoEx or none
  std::string thesFolder;    // folder of the thesaurus bound to the field (empty: the textbase's)
  std::string thesName;      // its file name (empty: no thesaurus)

  bool Gone() const { return (flags & FF_GONE) != 0; }
  // The field's thesaurus binding; none when it has no thesaurus.
  std::optional<CFldThes> getFldThesaurus() const;
  // Binds a thesaurus textbase (its folder and file name); a thesaurus in
  // the folder of the field's textbase (`textbaseFolder`) is kept by its
  // name alone, so the two can move together. Stored by
  // CDBHeader::UpdateThesaurusBindings.
  void addThesaurusBinding(std::string_view folder, std::string_view name, std::string_view textbaseFolder);
  void removeThesaurusBinding();
  void Clear() { *this = FLDDEF(); }
  void Copy(const FLDDEF& src) { *this = src; }
  // Copies the other entry's type information (a deep copy).
  void CopyFldExtra(const FLDDEF& src) { typeInfo = src.typeInfo; }
  void FreeValid() { valid.reset(); }
  bool operator==(const FLDDEF&) const = default;
};

// Default index flags a field gets when it takes a type: word part | term part.
uint16_t dbDefaultIndexFlags(uint8_t type);

// A password record: the salted hash of an access password (empty for the
// silent password), its rights and one settings byte per field number
// (fieldSettings[n], entry 0 unused). Passwords are never kept in clear.
struct FLDPASSWD {
  std::string hash;                  // uHashPassword's form; empty: the silent password
  uint8_t rights = 0;                // PWR_*
  std::vector<uint8_t> fieldSettings;// PWF_* by field number
  uint8_t FieldSetting(uint16_t fno) const { return fno < fieldSettings.size() ? fieldSettings[fno] : 0; }
  bool operator==(const FLDPASSWD&) const = default;
};

// The record of a password prompt.
struct ASKPASSWD {
  CDBHeader* header = nullptr;
  uint8_t attempts = 0;
  int16_t result = -1;       // 0 accepted, -1 not
  uint8_t level = PWL_NO_MASTER;
  uint16_t index = 0;        // the access password's index with level 5
};

// The stored form of a password: a salted PBKDF2-SHA256 hash of the text
// upper-cased with every blank removed.
std::string uHashPassword(std::string_view password);
bool uPasswordMatches(std::string_view password, std::string_view stored);

// What dbGetFieldInfo tells of a field.
enum : uint16_t {
  FI_TERM = 0x2,        // term indexed
  FI_WORD = 0x4,        // word indexed
  FI_READ_ONLY = 0x8,   // read-only for the current password
  FI_AUTOMATIC = 0x10,  // given by the engine (automatic and computed types)
};
struct FLDINFO {
  uint16_t fno = 0;
  std::string name;
  uint16_t info = 0;    // FI_*
};
// dbGetFieldInfo options.
enum : int {
  FIELDINFO_ALL = 0,       // every live field
  FIELDINFO_VISIBLE = 32,  // the live fields the current password does not hide
};
// The fields of the open textbase in field order; ST_FAIL when none is open.
STATUS dbGetFieldInfo(CDBCtx& dbctx, int option, std::vector<FLDINFO>& out);

// Current-form classes (tbfUpdateCurrent, tbGetCurrentFormName).
enum : uint8_t {
  CUR_DISPLAY = 1,
  CUR_EDIT = 2,
  CUR_REPORT = 3,
  CUR_REPORT_PRINT = 4,
  CUR_QUERY_SCREEN = 5,
  CUR_SKELETON = 9,
};

class CDBHeader {
 public:
  CDBHeader();
  virtual ~CDBHeader();
  CDBHeader(const CDBHeader&) = delete;
  CDBHeader& operator=(const CDBHeader&) = delete;

  // The textbase's database: records, locks, log and the stored structure.
  CFVDatabase& Database() { return *db_; }
  const CFVDatabase& Database() const { return *db_; }
  // The textbase context that opened the textbase (null for a header opened
  // alone, dbGetDBh).
  CDBCtx* DBCtx() const { return dbctx_; }

  // Field table.
  uint16_t FieldCount() const { return static_cast<uint16_t>(fields.size()); }
  FLDDEF* Field(uint16_t fno) { return fno >= 1 && fno <= fields.size() ? &fields[fno - 1] : nullptr; }
  const FLDDEF* Field(uint16_t fno) const { return fno >= 1 && fno <= fields.size() ? &fields[fno - 1] : nullptr; }
  // The number of the live field of that name (case ignored), 0 when none.
  uint16_t FldNameToFldNo(std::string_view name) const;
  // The field's name as an XML name, the name pages and exports use: a
  // character an XML name cannot hold becomes "_", and one that may not
  // start it gets "_" in front ("2nd Author" gives "_2nd_Author"). Empty
  // for a field that is not there.
  std::string getFldNameXML(uint16_t fno) const;
  // Recomputes acFieldNo (the first live Access Control field, 0 when
  // none) and acFlags (classes may be removed only while no password's
  // record-level group names one).
  void setACFldNo();
  // Makes the record-level groups whole before they are edited: with an
  // Access Control field, one group per access password (a password
  // without one gets full access, a group past the last password goes),
  // and a default each group can hold; without one, no group names a class.
  void CanonicalizeACGroups();
  // The counter of an Automatic Number field (ST_FAIL for another field).
  // Mode AUTONUM_HEADER fills `next` with the number the next new record
  // gets as this header knows it, AUTONUM_READ as stored now (the
  // authority), and AUTONUM_PAST moves the stored counter past the number
  // in `*next` (one typed or reloaded): the next new record gets at least
  // that number plus the field's increment. The counter never goes back.
  enum : int { AUTONUM_HEADER = 0, AUTONUM_READ = 1, AUTONUM_PAST = 4 };
  STATUS NextAutoNumbVal(uint16_t fno, int mode, uint32_t* next);

  // Recounts the records (CFVDatabase::TotRecs).
  void TotRecs();

  // Thesauri (engine/thesaurus.h). The binding of a field (none for a field
  // that is not there or has none); storing every field's binding in one
  // transaction (the rest of the fields' definitions stays as stored); the
  // header's thesaurus context, made on first use, and the context whose
  // error is pending after a thesaurus operation failed.
  std::optional<CFldThes> getFldThesaurus(uint16_t fno) const;
  STATUS UpdateThesaurusBindings();
  CFldThesCtx* getThesCtx();
  CDBCtx* getThesErrorDBCtx();

  // Spelling settings: the 508-byte block `spelling` (SC_*). ReadSCSettings
  // reads the stored block (the defaults when none is stored, or a block of
  // another size), WriteSCSettings stores it, DefaultSCSettings sets it:
  // SCDEF_DEFAULTS Text fields checked and every other skipped, checking as
  // you type on; SCDEF_CHECK_ALL and SCDEF_SKIP_ALL every field (the two
  // values and the flag stay). SCSettingsRead: read since the open.
  enum : int { SCDEF_DEFAULTS = 1, SCDEF_CHECK_ALL = 2, SCDEF_SKIP_ALL = 3 };
  STATUS ReadSCSettings();
  STATUS WriteSCSettings();
  void DefaultSCSettings(int code);
  bool SCSettingsRead() const { return spellingRead; }
  // Sets and stores the default update mode (UPD_EXCLUSIVE, UPD_SHARED,
  // UPD_DEFERRED) the textbase opens in.
  STATUS SetDefaultMode(uint8_t mode);

  // A full copy of the structure and properties (passwords only with
  // copyPasswords), bound to no database.
  void Copy(const CDBHeader& src, CTX& ctx, int copyPasswords);

  // Writes the structure and properties to the header's database in one
  // transaction (the field table, properties and passwords).
  STATUS WriteDBh();

  // Structure editing (engine/structure_edit.h). KillField deletes field
  // `fno` of an edited copy: with `removeOutright` (a field new to the
  // edit, or a fresh textbase) the entry goes and later entries move down
  // with everything that names them (password settings, log fields, match
  // fields, the Access Control field), answering ST_FIELD_KILLED (-16);
  // otherwise the entry stays, marked FF_DELETED_DATA (its data goes when
  // the change is applied), answering 0. ST_FAIL for no such entry.
  STATUS KillField(uint16_t fno, int removeOutright);
  // The log's identifying fields back to the engine's defaults: the first
  // live Text field, no second one.
  void ResetLogF();
  // Moves the fields' thesaurus bindings from `other` to this header (the
  // open header's to an edited copy and back), matched by field name.
  void TransferBindings(CDBHeader& other);
  // Takes the validation and substitution lists of `source` (another
  // textbase's header) into this new header's staged lists, when the
  // request copies lists (DBEDIT::copyLists); InitializeDB writes them.
  STATUS CopyXLists(CDBHeader& source, DBEDIT& request);

  // Passwords. matchPsWd mode 1 compares `text` with the master and access
  // passwords: a match sets ask.result 0 and the level (3, or 5 with the
  // index). Mode 4 tests whether no password is needed: result 0 with
  // level 1 (no master password) or 4 (a silent password exists).
  void matchPsWd(int mode, std::string_view text, ASKPASSWD& ask) const;
  // Sets the master password (empty: removes every password); adds an
  // access password and answers its index. Stored at WriteDBh.
  void SetMasterPassword(std::string_view text);
  uint16_t AddAccessPassword(std::string_view text, uint8_t passwordRights);

  // Identity (not stored: where the textbase was opened).
  std::string name;
  std::string folder;

  // Structure.
  std::vector<FLDDEF> fields;
  std::string description;        // at most 200 characters
  std::string createdDate, createdTime, modifiedDate, modifiedTime;
  uint16_t maxUsers = 0;          // simultaneous users allowed; 0 = no limit
  uint8_t fresh = 0;              // no records and no stored forms, query screens or skeletons
  uint8_t options = 0;            // TBOPT_*
  uint16_t defaultOptions = 0;    // 0x1: the default indexing mode may be changed
  uint8_t defaultMode = 8;        // default update mode: 4 exclusive, 8 shared, 1 deferred
  uint8_t initialWindow = 0;      // the first window after an open (0 query screen ... 6 none)
  uint8_t logEnabled = 0;         // keep the textbase log
  uint16_t logField1 = 0;         // fields shown beside record events in the log (0 none)
  uint16_t logField2 = 0;
  uint16_t acFieldNo = 0;         // the Access Control field (setACFldNo); 0 none
  uint8_t acFlags = 0;            // AC_*: what the Access Control field's class list allows (setACFldNo)
  uint16_t imageFolderField = 0;  // the companion field naming an image subfolder; 0 none
  std::vector<uint8_t> defaultSort;  // the default sort order (74-byte SORTDESC); empty none
  std::vector<uint8_t> spelling;     // spelling settings (508 bytes, SC_*; ReadSCSettings); empty none
  bool spellingRead = false;         // ReadSCSettings ran (not stored)
  SLLIST stopWords;
  SLLIST leadingArticles;
  CMatchFields matchFields;       // the XML match fields
  // How the stored dates and numbers are written: decided when the textbase
  // is made (from its definition file, else the creator's locale) or, for a
  // textbase made before it kept them, at its first open from how its dates
  // and numbers were filed. Every reading of a stored value follows them;
  // changing them needs a reindex.
  VALUERULES valueRules;
  // The server holding the textbase (its instance, no password) and its
  // database's id there; empty and 0 for a textbase in a local file. Set
  // before InitializeDB, the textbase is made in that database; set by
  // every open from the textbase file.
  std::string sqlServer;
  int32_t sqlDatabaseId = 0;

  // Passwords (hashes only).
  std::string masterHash;         // empty: no master password
  uint8_t silentExists = 0;
  FLDPASSWD silent;
  std::vector<FLDPASSWD> accessPasswords;  // at most 1000
  // Record-level security (engine/security.h): the silent password's group
  // and the access passwords' groups (one per password; empty while the
  // textbase has no Access Control field).
  AccCtrlGroup silentGroup;
  AccCtrlGroupList acGroups;

  // The current access, decided at open (dbSetDBAccess applies it).
  uint8_t accessLevel = PWL_NONE; // PWL_*
  uint16_t passwordIndex = 0;     // with PWL_ACCESS
  uint8_t rights = 0;             // PWR_* of the current access
  uint8_t primary = 1;            // the primary (not a secondary) textbase

  // The current forms (tbfRefreshPreferences): display, edit, report,
  // report printing, query screen, record skeleton. After an open they are
  // read from the textbase and the user file when first asked: an open
  // that no one asks them of leaves the user file unopened.
  std::array<TBOBJINFO, 6>& CurrentForms();
  const std::array<TBOBJINFO, 6>& CurrentForms() const;

  // The login's rights on the open textbase: on a server its roles and
  // record rights there (SQLPRIV_*, all of them), on a file 0x1 the user
  // owns it and 0x2 may write it. Asked of the server when first wanted,
  // not at open (a new connection's first look at the catalogues they
  // come from costs more than the rest of the open's reads), and kept;
  // CFVDatabase::readPermissions asks again. A server that cannot say
  // grants nothing.
  uint16_t SqlPrivileges() const;

 private:
  friend struct engine::DbCtxAccess;
  friend class CFVDatabase;
  std::array<TBOBJINFO, 6> currentForms_;  // CurrentForms(), once read
  std::unique_ptr<CFVDatabase> db_;
  CDBCtx* dbctx_ = nullptr;
  mutable uint16_t sqlPrivileges_ = 0;     // SqlPrivileges, once read
  mutable bool sqlPrivilegesRead_ = false;  // sqlPrivileges_ holds the answer
};
