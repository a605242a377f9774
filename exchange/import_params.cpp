// The import's option record: defaults, and the keys of a settings section.
#include "exchange/import_params.h"

#include <QFileInfo>
#include <QString>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/import.h"
#include "exchange/export_params.h"
#include "platform/profile/private_profile.h"
#include "platform/profile/profile_file.h"

namespace {

// Resets an import record to its defaults, writes its options to a section of the textbase's
// settings file and reads them back. Load starts from SetDefaults and lays over it the stored
// values that pass their checks, so a missing or odd key leaves a usable option. Save and Load
// must agree on the keys: field lists are stored under a stem and a zero-based index, such as
// MatchFld0, and end at the first zero field, while delimiters take their token id as the index.
// The last import and the profiles share this code under different section names.
std::string Key(const char* stem, size_t index) { return stem + std::to_string(index); }

}  // namespace

void IMPPARAM::SetDefaults() {
  IMPDESC& d = m_desc;
  // The kind must be set before this runs: a document import gets its own format here, and Load
  // will not change it later.
  d.format = d.kind == IMPKIND_DOCUMENT ? IMPFMT_DOCUMENT : IMPFMT_TAGGED;
  d.writeExceptions = 0;
  d.method = IMPMETHOD_INTERRUPTIBLE;
  d.match = IMPMATCH_NONE;
  d.noMatch = IMPNOMATCH_ADD;
  d.matchFields = {};
  d.updateAll = 0;
  d.validation = IMPVALID_REJECT;
  d.trim = 0;
  d.importFields.clear();
  // The token table is built with an engine context. A textbase that has none borrows a
  // default-built one, so the record gets its delimiters either way.
  if (m_dbctx.Ctx()) {
    ieInitCommaDLTokenTable(*m_dbctx.Ctx(), d.tokens);
  } else {
    const CTX none;
    ieInitCommaDLTokenTable(none, d.tokens);
  }
  d.fieldOrder = IMPORDER_TEXTBASE;
  d.docTextField = d.docNameField = 0;
  d.docIncludePath = d.docUseFilter = 0;
  d.xslMode = 1;
  d.xslFile.clear();
  d.xslSavedFile.clear();
  d.maxBufferedRecords = 30000;
}

void IMPPARAM::ReadParams(CDBCtx& ctx, const std::string& profile) { Load(ctx, profile.empty() ? kSection : profile); }

void IMPPARAM::Save(CDBCtx& ctx, const std::string& section) {
  const IMPDESC& d = m_desc;
  const CTX* engine = ctx.Ctx();
  ModifyPrivateProfile(fwTextbaseSettingsFile(ctx), [&](platform::ProfileFile& profile) {
    // Dropping the section first keeps old list entries from surviving: going from three match
    // fields to one would otherwise leave MatchFld1 and MatchFld2, and Load would read them as
    // part of the list.
    profile.removeSection(section);
    const auto put = [&](const std::string& key, const std::string& value) { profile.writeString(section, key, value); };
    const auto num = [&](const std::string& key, long value) { put(key, std::to_string(value)); };
    num("Format", d.format);
    num("WriteExceptions", d.writeExceptions);
    num("Method", d.method);
    num("Match", d.match);
    num("NoMatch", d.noMatch);
    for (size_t i = 0; i < d.matchFields.size() && d.matchFields[i]; ++i) num(Key("MatchFld", i), d.matchFields[i]);
    num("UpdateAll", d.updateAll);
    num("Validation", d.validation);
    num("Trim", d.trim);
    num("FieldOrder", d.fieldOrder);
    for (size_t i = 0; i < d.importFields.size() && i < IMPDESC::kMaxImportFields && d.importFields[i].field; ++i) {
      num(Key("ImpFld", i), d.importFields[i].field);
      // A link is stored only when there is one; Load reads the absent key as 0.
      if (d.importFields[i].link) num(Key("ImpLinkFld", i), d.importFields[i].link);
    }
    // Delimiters are stored in their external form, which takes the engine's context to build.
    // Without one their keys are left out, and Load then keeps the defaults.
    if (engine) {
      for (uint16_t id = IETOK_RECORD_SEP; id <= IETOK_COMMENT; ++id) {
        const IMPEXP_ASC_TOKEN* token = ieFindImpExpCommaDLToken(d.tokens, id);
        std::string external;
        ieIntTokToExtTok(*engine, token ? token->text : std::string(), external);
        put(Key("AscTokToken", id), external);
      }
    }
    num("DocTextFld", d.docTextField);
    num("DocNameFld", d.docNameField);
    num("DocIncludePath", d.docIncludePath);
    num("DocUseFilter", d.docUseFilter);
    num("XslMode", d.xslMode);
    if (!d.xslFile.empty()) put("XslFile", d.xslFile);
    if (!d.xslSavedFile.empty()) put("XslSavedFile", d.xslSavedFile);
    put("LastProfileName", d.lastProfileName);
    return true;
  });
}

void IMPPARAM::Load(CDBCtx& ctx, const std::string& section) {
  SetDefaults();
  IMPDESC& d = m_desc;
  const platform::ProfileFile profile = platform::ProfileFile::load(fwTextbaseSettingsFile(ctx));
  // The defaults stand from here on, so leaving early still gives a complete record.
  if (profile.readInt(section, "Format", 0) == 0) return;  // nothing stored
  // A value outside lo..hi keeps the default: a hand-edited file cannot
  // give the engine an option it has no road for.
  const auto take = [&](const char* key, uint8_t& member, int lo, int hi) {
    // The member itself is the fallback for an absent key, so it must hold its default before the
    // call. A stored Trim of 7 lies outside 0..1 and leaves the member at 0.
    const int value = profile.readInt(section, key, member);
    if (value >= lo && value <= hi) member = static_cast<uint8_t>(value);
  };
  const auto field = [&](const std::string& key) {
    // A number outside 1..65535 becomes 0, which means no field and ends a list. Without the test
    // 70000 would wrap to 4464 and name another field.
    const int value = profile.readInt(section, key, 0);
    return static_cast<uint16_t>(value > 0 && value <= 0xFFFF ? value : 0);
  };
  const int format = profile.readInt(section, "Format", d.format);
  if (d.kind != IMPKIND_DOCUMENT &&
      (format == IMPFMT_TAGGED || format == IMPFMT_DELIMITED || format == IMPFMT_XML))
    d.format = static_cast<uint8_t>(format);
  take("WriteExceptions", d.writeExceptions, 0, 1);
  const int method = profile.readInt(section, "Method", d.method);
  if (method == IMPMETHOD_INTERRUPTIBLE || method == IMPMETHOD_EXPRESS) d.method = static_cast<uint8_t>(method);
  take("Match", d.match, IMPMATCH_NONE, IMPMATCH_DELETE_RECORD);
  take("NoMatch", d.noMatch, IMPNOMATCH_ADD, IMPNOMATCH_REJECT);
  // The defaults zeroed the array, so stopping at the first 0 leaves the remaining places 0 as
  // well.
  for (size_t i = 0; i < d.matchFields.size(); ++i) {
    d.matchFields[i] = field(Key("MatchFld", i));
    if (!d.matchFields[i]) break;
  }
  take("UpdateAll", d.updateAll, 0, 1);
  take("Validation", d.validation, IMPVALID_REJECT, IMPVALID_ACCEPT_AND_UPDATE);
  take("Trim", d.trim, 0, 1);
  take("FieldOrder", d.fieldOrder, IMPORDER_FIRST_ROW, IMPORDER_SPECIFY);
  for (size_t i = 0; i < IMPDESC::kMaxImportFields; ++i) {
    const FLDSPEC ref{field(Key("ImpFld", i)), field(Key("ImpLinkFld", i))};
    // A gap ends the list: ImpFld0 and ImpFld2 without ImpFld1 give one field.
    if (ref.field == 0) break;
    d.importFields.push_back(ref);
  }
  if (ctx.Ctx()) {
    for (uint16_t id = IETOK_RECORD_SEP; id <= IETOK_COMMENT; ++id) {
      const std::string external = imxCutChars(profile.readString(section, Key("AscTokToken", id)), kMaxStoredTokenChars);
      if (external.empty()) continue;
      std::string internal;
      ieExtTokToIntTok(*ctx.Ctx(), external, internal);
      if (IMPEXP_ASC_TOKEN* token = ieFindImpExpCommaDLToken(d.tokens, id)) token->Set(internal);
    }
  }
  d.docTextField = field("DocTextFld");
  d.docNameField = field("DocNameFld");
  take("DocIncludePath", d.docIncludePath, 0, 1);
  take("DocUseFilter", d.docUseFilter, 0, 1);
  take("XslMode", d.xslMode, 1, 3);
  d.xslFile = imxCutChars(profile.readString(section, "XslFile"), IMPDESC::kMaxFileChars);
  d.xslSavedFile = imxCutChars(profile.readString(section, "XslSavedFile"), IMPDESC::kMaxFileChars);
  d.lastProfileName = imxCutChars(profile.readString(section, "LastProfileName"), kMaxProfileChars);
}

uint8_t imxFormatOfFile(const std::string& path) {
  // The suffix is what follows the last dot, lower-cased here, so Data.old.CSV is delimited, while
  // a name without a dot gives 0.
  const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
  if (suffix == "add" || suffix == "dmp" || suffix == "tag") return IMPFMT_TAGGED;
  if (suffix == "csv" || suffix == "tab" || suffix == "tsv") return IMPFMT_DELIMITED;
  if (suffix == "xml") return IMPFMT_XML;
  return 0;
}
