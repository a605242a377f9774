// The change list of a structure edit: every dialog reached from the
// structure dialog records each change it makes as a DBCHG node and, in
// the same call, applies it to the edited header (or to the working
// definition of the field on screen). At OK the list becomes the update
// map (one CFldUpdMap per old field number) and the summary the user
// confirms and the textbase log keeps.
//
//   admRecordFieldChange(ctx, header, 2, CHG_CHANGE, CHGC_TERM, 1, 0, nullptr, nullptr, &work, &list);
//   ...
//   edit.confirmed = edit.changes;
//   switch (admConfirmStructureChanges(edit)) { ... }
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/structure_edit.h"

class CDBHeader;
class CTX;
class CWnd;
struct FLDDEF;

// Change codes (DBCHG::code).
enum : uint16_t {
  CHGC_TYPE = 1,
  CHGC_RENAME = 2,
  CHGC_WORD = 3,
  CHGC_STOP_WORDS_USE = 4,
  CHGC_TERM = 5,
  CHGC_WORD_BY_WORD = 6,
  CHGC_LEADING_ARTICLES_USE = 8,
  CHGC_NUMERIC = 9,
  CHGC_TRAILING_TEXT = 10,
  CHGC_STRICT = 11,
  CHGC_OVERRIDE = 13,
  CHGC_RANGE_MASK = 14,
  CHGC_MINIMUM = 15,
  CHGC_MAXIMUM = 16,
  CHGC_MASK = 17,
  CHGC_VALIDATION_LIST = 18,
  CHGC_UPDATE_LIST = 19,
  CHGC_REQUIRED = 20,
  CHGC_UNIQUE = 21,
  CHGC_SINGLE = 22,
  CHGC_SUBSTITUTION = 23,
  CHGC_LINK = 24,
  CHGC_THESAURUS = 25,
  CHGC_FORMULA = 26,
  CHGC_NEXT_NUMBER = 27,
  CHGC_INCREMENT = 28,
  CHGC_AUTODATE_WHAT = 29,
  CHGC_AUTODATE_WHEN = 30,
  CHGC_DECIMALS = 31,
  CHGC_FORMAT = 32,
  CHGC_THESAURUS_LIST = 33,
  CHGC_DATE_FORMAT = 36,
  CHGC_DATE_TIME_PART = 37,
  CHGC_FIELD_TABLE = 38,
  CHGC_STOP_WORDS = 39,
  CHGC_ARTICLES = 40,
  CHGC_SORT_ORDER = 41,
  CHGC_LOG_FIELD1 = 43,
  CHGC_LOG_FIELD2 = 44,
  CHGC_LOG_ENABLED = 45,
  CHGC_DESCRIPTION = 46,
  CHGC_MAX_USERS = 47,
  CHGC_MASTER_PASSWORD = 48,
  CHGC_ACCESS_PASSWORD = 49,
  CHGC_FIELD_ACCESS = 50,
  CHGC_LINK_ACCESS = 51,
  CHGC_READ_ONLY = 52,
  CHGC_EDIT_LISTS = 53,
  CHGC_SAVE_ELEMENTS = 54,
  CHGC_PERMIT_EXCLUSIVE = 55,
  CHGC_SILENT_PASSWORD = 56,
  CHGC_ANNOTATE = 57,
  CHGC_RECORD_SECURITY = 58,
  CHGC_VLIST_EDITED = 59,
  CHGC_SLIST_EDITED = 60,
  CHGC_MATCH_FIELDS = 61,
};

// The password index that names the silent password.
constexpr uint16_t kSilentPassword = 0xFFFF;

// Appends one node at the tail of `*list`; a null list records nothing.
void admRecordChange(CDBHeader* header, uint16_t fno, uint8_t subKind, uint16_t code, DBCHG** list);
// Removes every node of field `fno`.
void admDropFieldChanges(DBCHG** list, uint16_t fno);
// Appends `more` at the tail of `*list` (the list takes its nodes).
void admAppendChangeList(DBCHG** list, DBCHG* more);

// Textbase-level changes (codes 39 to 61). `record` by code: 41 a
// SORTDESC, 46 a std::string (the description), 61 a CMatchFields; `value`
// the number of 43, 44, 45 and 47. 0 when applied, 1 when only recorded
// (the word lists, the passwords and codes this recorder does not apply).
int admRecordHeaderChange(CDBHeader& header, uint8_t subKind, uint16_t code, uint32_t value, const void* record,
                          DBCHG** list);
// The log's identifying fields and switch (43 to 45).
int admRecordLogFileChange(CDBHeader& header, uint8_t subKind, uint16_t code, uint32_t value, DBCHG** list);
// Passwords (48 to 58); `index` names an access password, kSilentPassword
// the silent one; `kind` is the setting's value; `text` the password or
// the access password's name.
int admRecordPasswordChange(CDBHeader& header, uint16_t fno, uint8_t subKind, uint16_t code, uint16_t index,
                            int kind, std::string_view text, DBCHG** list);
// The stop words (39) and leading articles (40): add, change (from
// `oldText`), delete, clear, or with CHG_MERGE_FILE merge the file named by
// `text` (lines of at most 250 characters; blank lines skipped, entries
// already listed passed over). `dialog`, when given, is repainted with its
// parent. Answers the number of file lines the list's rules refused.
int admRecordListChange(CDBHeader& header, uint8_t subKind, uint16_t code, std::string_view text,
                        std::string_view oldText, DBCHG** list, CWnd* dialog = nullptr);
// Field changes (1 to 38, 59, 60) on the working definition `work` (the
// edited entry itself when null); the field table's changes (38) on the
// header. `value` is the setting (on 1 / off 0, a number, the new type);
// `text` the name, formula, mask or thesaurus folder; `record` by code: 15
// and 16 a TYPEDVAL, 24 a LinkInfoEx, 25 a CFldThes. 0 applied, 1 only
// recorded; a delete that removed the entry outright answers
// ST_FIELD_KILLED (-16), having dropped the field's nodes.
int admRecordFieldChange(CTX& ctx, CDBHeader& header, uint16_t fno, uint8_t subKind, uint16_t code, uint32_t value,
                         uint32_t value2, const std::string* text, const void* record, FLDDEF* work, DBCHG** list);
// Exchanges fields `a` and `a + 1` with everything that names them: their
// lists, the default sort order's keys, the log's fields and, with a
// master password, every password's settings bytes.
void admExchangeFieldEntries(CDBHeader& header, uint16_t a);
// Appends a summary line: two blanks before it unless it starts with CR.
void admAppendSummaryLine(std::string& summary, std::string_view line);

// Builds the update map of the confirmed list into `edit` and answers the
// summary (empty: nothing to confirm). `empty`: the textbase holds no
// records.
std::string admBuildStructureSummary(const CTX& ctx, DBEDIT& edit, const CDBHeader& open, bool empty);
// The summary confirmed: 1 go on (also with nothing to confirm, and for a
// new textbase), 2 cancel, 3122 resume editing. OK writes the summary to
// the textbase log (event 5).
int admConfirmStructureChanges(DBEDIT& edit);
