// The description of a batch modify run: the fields, the entries selected
// and the operation, each part a string-table entry.
#include "editing/batch/batch_description.h"

#include "editing/batch/batch_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/strings.h"

namespace {

constexpr uint16_t IDS_EVERY = 16930;            // "every"
constexpr uint16_t IDS_FORMAT_BEFORE = 16931;    // "In %s field, %s %s before %s."
constexpr uint16_t IDS_FORMAT_AFTER = 16932;     // "In %s field, %s %s after %s."
constexpr uint16_t IDS_FORMAT_DELETE = 16933;    // "In %s field, delete %s."
constexpr uint16_t IDS_FORMAT_OVER = 16934;      // "In %s field, %s %s over %s."
constexpr uint16_t IDS_FORMAT_MATCHING = 16935;  // "In %s field, find the complete entry that matches '%s' and ..."
constexpr uint16_t IDS_FORMAT_TEXT = 16936;      // "In %s field, find text '%s' and replace with '%s'."
constexpr uint16_t IDS_ALL_ENTRIES = 16937;      // "all entries"
constexpr uint16_t IDS_FIRST_ENTRY = 16938;      // "the first entry"
constexpr uint16_t IDS_LAST_ENTRY = 16939;       // "the last entry"
constexpr uint16_t IDS_ENTRY = 16940;            // "entry '%s'"
constexpr uint16_t IDS_FIELD = 17025;            // "field '%s'"
constexpr uint16_t IDS_INSERT = 17254;           // "insert"
constexpr uint16_t IDS_APPEND = 17255;           // "append"
constexpr uint16_t IDS_COPY = 17256;             // "copy"
constexpr uint16_t IDS_MOVE = 17257;             // "move"

// A field list's names stop once the text is longer than this.
constexpr size_t kLongestFieldList = 200;

template <class... A>
std::string Text(const CTX& ctx, uint16_t id, const A&... args) {
  std::string out;
  wuLoadString(ctx, out, id, args...);
  return out;
}

std::string FieldName(const CDBHeader& header, uint16_t fno) {
  const FLDDEF* field = header.Field(fno);
  return field ? field->name : std::string();
}

std::string FieldPart(const CTX& ctx, const CDBHeader& header, const BATCHMODDESC& desc) {
  if (desc.allFields) return Text(ctx, IDS_EVERY);
  if (desc.fieldNo) return "'" + FieldName(header, desc.fieldNo) + "'";
  std::string names;
  for (uint16_t fno : desc.ListedFields()) {
    if (!names.empty()) names += ", ";
    names += FieldName(header, fno);
    if (names.size() > kLongestFieldList) {
      names += ", ...";
      break;
    }
  }
  return "'" + names + "'";
}

std::string SelectionPart(const CTX& ctx, const BATCHMODDESC& desc) {
  switch (desc.selCode) {
    case BMSEL_ALL: return Text(ctx, IDS_ALL_ENTRIES);
    case BMSEL_FIRST: return Text(ctx, IDS_FIRST_ENTRY);
    case BMSEL_LAST: return Text(ctx, IDS_LAST_ENTRY);
    case BMSEL_MATCHING: return Text(ctx, IDS_ENTRY, desc.findWhat);
    default: return {};
  }
}

// The verb and the sentence of the insert, copy and move operations.
struct Sentence {
  uint16_t verb;
  uint16_t format;
};

Sentence SentenceOf(char opCode) {
  switch (opCode) {
    case BMOP_INSERT: return {IDS_INSERT, IDS_FORMAT_BEFORE};
    case BMOP_APPEND: return {IDS_APPEND, IDS_FORMAT_AFTER};
    case BMOP_COPY_BEFORE: return {IDS_COPY, IDS_FORMAT_BEFORE};
    case BMOP_COPY_AFTER: return {IDS_COPY, IDS_FORMAT_AFTER};
    case BMOP_COPY_REPLACE: return {IDS_COPY, IDS_FORMAT_OVER};
    case BMOP_MOVE_BEFORE: return {IDS_MOVE, IDS_FORMAT_BEFORE};
    case BMOP_MOVE_AFTER: return {IDS_MOVE, IDS_FORMAT_AFTER};
    case BMOP_MOVE_REPLACE: return {IDS_MOVE, IDS_FORMAT_OVER};
    default: return {IDS_COPY, IDS_FORMAT_OVER};  // Substitute Entry of the first, last or every entry
  }
}

}  // namespace

std::string edtDescribeBatchModify(CDBCtx& dbctx, const BATCHMODDESC& desc) {
  const CTX* ctx = dbctx.Ctx();
  const CDBHeader* header = dbctx.engPrimaryDBh();
  if (!ctx || !header) return {};
  const std::string selection = SelectionPart(*ctx, desc);
  if (selection.empty()) return {};
  const std::string fields = FieldPart(*ctx, *header, desc);
  if (desc.opCode == BMOP_DELETE) return Text(*ctx, IDS_FORMAT_DELETE, fields, selection);
  if (desc.opCode == BMOP_TEXT) return Text(*ctx, IDS_FORMAT_TEXT, fields, desc.findWhat, desc.replaceWith);
  if (desc.opCode == BMOP_SUBSTITUTE && desc.selCode == BMSEL_MATCHING)
    return Text(*ctx, IDS_FORMAT_MATCHING, fields, desc.findWhat, desc.replaceWith);
  const Sentence sentence = SentenceOf(desc.opCode);
  const std::string object = Text(*ctx, desc.IsCopyOrMove() ? IDS_FIELD : IDS_ENTRY, desc.replaceWith);
  return Text(*ctx, sentence.format, fields, Text(*ctx, sentence.verb), object, selection);
}
