// Engine records (internal): what the current password restricts, kept by
// a textbase's database state while anything is restricted (null
// otherwise), and the checks every read, write and query makes with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/errors.h"

class AccCtrlGroup;
class CDBHeader;
struct FLDDEF;

namespace engine {

struct DatabaseState;

struct RecordAccess {
  uint16_t acField = 0;                 // the Access Control field; 0: no record classes
  uint8_t defaultLevel = 2;             // RAC_* of a record of no class, or of a class the group leaves
  std::unordered_map<std::string, uint8_t> classLevels;  // RAC_* by the class's fold, where not the default
  bool classes = false;                 // some record may be other than writable
  bool hiddenClasses = false;           // some record may be hidden
  bool hiddenFields = false;            // some field is hidden (FF_HIDDEN)
  bool readOnlyFields = false;          // some field is read-only (FF_READ_ONLY)
};

// Applies the current password's record-level group (after dbSetDBAccess
// has set the field flags): makes or drops the state's RecordAccess.
void applyRecordAccess(CDBHeader& header);

// The access to a record whose Access Control value is `acValue`, and to
// a stored record (ST_FAIL leaves `level` at RAC_NONE with the error
// pending). Without restrictions both answer the textbase's own level.
uint8_t levelOfClassValue(CDBHeader& header, std::string_view acValue);
bool recordLevel(CDBHeader& header, int32_t recno, uint8_t& level);
// Whether records may be hidden, or anything is restricted at all.
bool hidesRecords(const DatabaseState& st);
bool hidesFields(const DatabaseState& st);
// Drops the records the current password may not see from an ascending
// list of record numbers; false with the error pending when a record
// cannot be read.
bool dropHiddenRecords(CDBHeader& header, std::vector<int32_t>& recnos);

// A group as a definition file (.cbb) keeps it: the default, then each
// named class as index=flag ("4:3=8,5=2"); parseGroupText refuses
// anything else.
std::string groupText(const AccCtrlGroup& group);
bool parseGroupText(std::string_view text, AccCtrlGroup& group);

// Refusals: a hidden record (ST_NO_READ_ACCESS), a record that may not be
// written and a field whose value may not change (ST_NO_WRITE_ACCESS);
// each leaves its error pending.
STATUS refuseHiddenRecord(DatabaseState& st, int32_t recno);
STATUS refuseRecordWrite(DatabaseState& st, int32_t recno);
STATUS refuseFieldWrite(DatabaseState& st, const FLDDEF& field);

}  // namespace engine
