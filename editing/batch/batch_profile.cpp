// BATCHMODDESC: the last confirmed batch modify settings in the textbase
// settings file. Codes are kept as decimal character codes and texts in
// quotes, as other installations sharing the file read and write them.
#include <string>

#include "app/dialogs/profile_store.h"
#include "editing/batch/batch_records.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/util.h"
#include "platform/profile/private_profile.h"

namespace {

constexpr std::string_view kSection = "Batch_Modify_Desc";
constexpr int kDefaultOpCode = BMOP_INSERT;
constexpr int kDefaultSelCode = BMSEL_FIRST;

// A text as the file keeps it: in apostrophes, else (it holds one) in
// double quotes, else (it holds both) bare. The reader takes one pair of
// enclosing quotes off.
std::string Quoted(const std::string& text) {
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  return text;
}

std::string Cut(std::string text, size_t chars) {
  text.resize(uCharOffset(text, chars));
  return text;
}

}  // namespace

void BATCHMODDESC::LoadProfile(CDBCtx& dbctx) {
  const platform::ProfileFile profile = LoadPrivateProfile(fwTextbaseSettingsFile(dbctx));
  const int op = profile.readInt(kSection, "OpCode", 0);
  if (op == 0) return;
  opCode = static_cast<char>(op);
  selCode = static_cast<char>(profile.readInt(kSection, "SelCode", kDefaultSelCode));
  allFields = profile.readInt(kSection, "AllFields", 0);
  fieldNo = static_cast<uint16_t>(profile.readInt(kSection, "FldNo", 0));
  const CDBHeader* header = dbctx.engPrimaryDBh();
  if (fieldNo != 0 && (!header || !edtIsBatchModifiable(*header, fieldNo))) {
    Reset(dbctx);
    return;
  }
  if (selCode == BMSEL_MATCHING) findWhat = Cut(profile.readString(kSection, "FindWhat"), kBatchFindChars);
  if (opCode != BMOP_DELETE) replaceWith = Cut(profile.readString(kSection, "ReplaceWith"), kBatchReplaceChars);
  if (opCode == BMOP_TEXT) txtFlags = static_cast<uint8_t>(profile.readInt(kSection, "TxtFlags", 0));
}

void BATCHMODDESC::SaveProfile(CDBCtx& dbctx) {
  ModifyPrivateProfile(fwTextbaseSettingsFile(dbctx), [this](platform::ProfileFile& profile) {
    profile.removeSection(kSection);
    profile.writeString(kSection, "OpCode", std::to_string(static_cast<unsigned char>(opCode ? opCode : kDefaultOpCode)));
    profile.writeString(kSection, "AllFields", std::to_string(allFields));
    profile.writeString(kSection, "FldNo", std::to_string(fieldNo));
    profile.writeString(kSection, "SelCode", std::to_string(static_cast<unsigned char>(selCode)));
    if (selCode == BMSEL_MATCHING) profile.writeString(kSection, "FindWhat", Quoted(findWhat));
    if (opCode != BMOP_DELETE) profile.writeString(kSection, "ReplaceWith", Quoted(replaceWith));
    if (opCode == BMOP_TEXT) profile.writeString(kSection, "TxtFlags", std::to_string(txtFlags));
    return true;
  });
}
