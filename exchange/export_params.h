// The export's option record, EXPPARAM: what to export (format, records,
// fields, delimiters) as the options dialog, the profiles and the script
// descriptor set it, kept in the textbase's settings file under a section
// ("Export_Desc" for the last export, a profile's section otherwise).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogs/profile_store.h"
#include "engine/impexp.h"

class CDBCtx;

// Cuts a stored text after `chars` characters, at a whole character (the
// option records' bounded texts).
std::string imxCutChars(const std::string& text, size_t chars);

// Export formats.
enum : uint8_t {
  EXPFMT_TAGGED = 1,
  EXPFMT_DELIMITED = 2,
  EXPFMT_XML = 4,
};

// Field flags that keep a field out of every export field list: hidden
// for the current password, a deleted entry, a deleted field.
constexpr uint16_t kExportExcludedFieldFlags = 0x0001 | 0x0080 | 0x0100;

class EXPPARAM : public CParamManager {
 public:
  static constexpr size_t kMaxFileChars = 519;
  static constexpr size_t kMaxProfileChars = 80;
  static constexpr size_t kMaxStoredTokenChars = 100;

  // The textbase the field references are checked against; set before the
  // first SetDefaults (EXPDESC::Attach).
  void Bind(CDBCtx& dbctx) { m_dbctx = &dbctx; }

  void SetDefaults() override;
  void Load(CDBCtx& ctx, const std::string& section) override;
  void Save(CDBCtx& ctx, const std::string& section) override;

  // The current set of the context is empty (or none was made yet): the
  // export takes every record.
  static bool SetIsEmpty(const CDBCtx& dbctx);
  // Whether a stored field reference names a field an export may write.
  static bool IsExportableField(CDBCtx& dbctx, FLDSPEC ref);

  std::string fileName;           // output file
  uint8_t format = EXPFMT_TAGGED;
  uint8_t allRecords = 0;         // 1 every record of the textbase, 0 the current set
  uint8_t sort = 0;               // sort the current set first
  uint8_t fieldSubset = 0;        // export `fields`, not every field
  uint8_t showLinked = 0;         // the field picker offers linked fields
  // The field list: `capacity` entries and the ending zero entry; an entry
  // of field 0 ends it earlier.
  std::vector<FLDSPEC> fields;
  uint32_t capacity = 0;          // own fields plus those of every linked textbase
  uint8_t update = 1;             // stored and read back; nothing else reads it
  IMPEXP_TOKEN_TABLE tokens;
  uint8_t storeFieldNames = 0;    // delimited: a first row of field names
  uint8_t richTextHtml = 0;       // rich-text fields written as HTML
  std::string lastProfileName;

  // The entries before the ending one.
  std::vector<FLDSPEC> FieldList() const;
  // Replaces the list (cut at the capacity).
  void SetFieldList(const std::vector<FLDSPEC>& list);
  // A token's internal text (empty for an unknown id).
  std::string Token(uint16_t id) const;

 private:
  uint32_t ComputeCapacity();

  CDBCtx* m_dbctx = nullptr;
};
