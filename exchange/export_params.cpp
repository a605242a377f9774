// The export's option record: defaults, and the keys of a settings section.
#include "exchange/export_params.h"

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/state.h"
#include "platform/profile/private_profile.h"
#include "platform/profile/profile_file.h"

namespace {

// Fills, checks and stores the export's options. SetDefaults sizes the field list and resets the
// values; Load starts from it and reads a section of the textbase's settings file over the
// defaults, while Save writes that section anew. Lists are stored as numbered keys, so that stem
// "AscTokToken" and index 3 give "AscTokToken3". Bind must come before the first SetDefaults,
// because the capacity found then is kept.
std::string Key(const char* stem, size_t index) { return stem + std::to_string(index); }

}  // namespace

// Counts UTF-8 characters: a lead byte is taken together with the continuation bytes (10xxxxxx)
// after it. The bytes 61 C3 A9 cut to one character leave 61, and cut to two leave all three
// bytes.
std::string imxCutChars(const std::string& text, size_t chars) {
  size_t bytes = 0;
  for (size_t n = 0; bytes < text.size() && n < chars; ++n) {
    ++bytes;
    while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  return text.substr(0, bytes);
}

bool EXPPARAM::SetIsEmpty(const CDBCtx& dbctx) { return dbctx.TestState(STATE_SET_ENGINE | STATE_SET_EMPTY) != 0; }

// With a link of 0 the field is one of the textbase's own. Otherwise link is the number of an own
// link field, which must itself be usable, and field counts in the textbase it leads to.
bool EXPPARAM::IsExportableField(CDBCtx& dbctx, FLDSPEC ref) {
  const CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return false;
  const auto usable = [](const CDBHeader& h, uint16_t fno) {
    const FLDDEF* field = h.Field(fno);
    return field && (field->flags & kExportExcludedFieldFlags) == 0;
  };
  if (ref.field == 0) return false;
  if (ref.link == 0) return usable(*header, ref.field);
  if (!usable(*header, ref.link) || header->Field(ref.link)->type != FT_LINK) return false;
  const CDBHeader* linked = lnkGetLinkedTB(dbctx, ref.link);
  if (!linked) {
    // An unreachable textbase is an answer here, not a failure. An error left pending would later
    // end the export run.
    dbctx.ErrorDesc().Clear();
    return false;
  }
  return usable(*linked, ref.field);
}

// An upper bound, since excluded fields count too. Ten own fields and one link to a textbase of 25
// fields give 35; a second link to the same textbase adds 25 again.
uint32_t EXPPARAM::ComputeCapacity() {
  if (!m_dbctx || !m_dbctx->engPrimaryDBh()) return 0;
  const CDBHeader& header = *m_dbctx->engPrimaryDBh();
  uint32_t count = header.FieldCount();
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF* field = header.Field(fno);
    if (field->type != FT_LINK || field->Gone()) continue;
    if (const CDBHeader* linked = lnkGetLinkedTB(*m_dbctx, fno))
      count += linked->FieldCount();
    else
      m_dbctx->ErrorDesc().Clear();  // an unreachable textbase offers no fields
  }
  return count;
}

void EXPPARAM::SetDefaults() {
  // The capacity is worked out while the list is still empty; later calls clear the entries and
  // keep the size. The extra entry is the zero that ends a full list.
  if (fields.empty()) {
    capacity = ComputeCapacity();
    fields.assign(capacity + 1, FLDSPEC{});
  } else {
    std::fill(fields.begin(), fields.end(), FLDSPEC{});
  }
  format = EXPFMT_TAGGED;
  allRecords = m_dbctx && SetIsEmpty(*m_dbctx) ? 1 : 0;
  sort = 0;
  fieldSubset = 0;
  showLinked = 0;
  update = 1;
  storeFieldNames = 0;
  richTextHtml = 0;
  if (m_dbctx && m_dbctx->Ctx()) {
    ieInitCommaDLTokenTable(*m_dbctx->Ctx(), tokens);
  } else {
    const CTX none;
    ieInitCommaDLTokenTable(none, tokens);
  }
}

std::vector<FLDSPEC> EXPPARAM::FieldList() const {
  std::vector<FLDSPEC> list;
  for (size_t i = 0; i < capacity && i < fields.size() && fields[i].field != 0; ++i) list.push_back(fields[i]);
  return list;
}

// Clearing first makes the entry after the last copied one end the list. With capacity 3 the
// vector has four entries: a list of five stores three, and the fourth stays zero.
void EXPPARAM::SetFieldList(const std::vector<FLDSPEC>& list) {
  std::fill(fields.begin(), fields.end(), FLDSPEC{});
  for (size_t i = 0; i < list.size() && i < capacity; ++i) fields[i] = list[i];
}

std::string EXPPARAM::Token(uint16_t id) const {
  const IMPEXP_ASC_TOKEN* token = ieFindImpExpCommaDLToken(tokens, id);
  return token ? token->text : std::string();
}

void EXPPARAM::Save(CDBCtx& ctx, const std::string& section) {
  const std::string file = fwTextbaseSettingsFile(ctx);
  const CTX* engine = ctx.Ctx();
  ModifyPrivateProfile(file, [&](platform::ProfileFile& profile) {
    // Old keys go first. Load reads the numbered field keys until one is missing, so leftovers of
    // a longer list would otherwise join a shorter one.
    profile.removeSection(section);
    const auto put = [&](const std::string& key, const std::string& value) { profile.writeString(section, key, value); };
    put("Format", std::to_string(format));
    if (format == EXPFMT_DELIMITED) put("ExpStoreFldName", std::to_string(storeFieldNames));
    put("ExpRichTextHtml", std::to_string(richTextHtml));
    put("ExpFldSubset", std::to_string(fieldSubset));
    put("ExpFldShowLinked", std::to_string(showLinked));
    if (fieldSubset) {
      const std::vector<FLDSPEC> list = FieldList();
      for (size_t i = 0; i < list.size(); ++i) {
        put(Key("ExpFldSubsetFld", i), std::to_string(list[i].field));
        // The link key is left out for an own field; Load reads its absence as 0.
        if (list[i].link) put(Key("ExpFldSubsetLinkFld", i), std::to_string(list[i].link));
      }
    }
    if (format == EXPFMT_DELIMITED && engine) {
      for (uint16_t id = IETOK_RECORD_SEP; id <= IETOK_COMMENT; ++id) {
        std::string external;
        ieIntTokToExtTok(*engine, Token(id), external);
        put(Key("AscTokToken", id), external);
      }
    }
    put("ExpUpdate", std::to_string(update));
    put("LastProfileName", lastProfileName);
    return true;
  });
}

void EXPPARAM::Load(CDBCtx& ctx, const std::string& section) {
  SetDefaults();
  const platform::ProfileFile profile = platform::ProfileFile::load(fwTextbaseSettingsFile(ctx));
  const auto number = [&](const std::string& key, int def) { return profile.readInt(section, key, def); };
  // A missing section reads as format 0 and leaves the defaults in place. The file name, the
  // choice of records and the sort are not stored, so they stay at their defaults in any case.
  if (number("Format", 0) == 0) return;
  format = static_cast<uint8_t>(number("Format", 1));
  storeFieldNames = format == EXPFMT_DELIMITED ? static_cast<uint8_t>(number("ExpStoreFldName", 0)) : 0;
  richTextHtml = static_cast<uint8_t>(number("ExpRichTextHtml", 0));
  fieldSubset = static_cast<uint8_t>(number("ExpFldSubset", 0));
  showLinked = static_cast<uint8_t>(number("ExpFldShowLinked", 0));
  if (fieldSubset) {
    for (size_t i = 0;; ++i) {
      const FLDSPEC ref{static_cast<uint16_t>(number(Key("ExpFldSubsetFld", i), 0)),
                         static_cast<uint16_t>(number(Key("ExpFldSubsetLinkFld", i), 0))};
      if (ref.field == 0) break;
      // One field that can no longer be exported drops the whole stored record, including the
      // format and flags already read above. Running with a shortened list would export something
      // other than what was saved.
      if (!IsExportableField(ctx, ref)) {
        SetDefaults();
        return;
      }
      // Entries beyond the capacity are passed over.
      if (i < capacity) fields[i] = ref;
    }
  }
  if (format == EXPFMT_DELIMITED && ctx.Ctx()) {
    for (uint16_t id = IETOK_RECORD_SEP; id <= IETOK_COMMENT; ++id) {
      const std::string external = imxCutChars(profile.readString(section, Key("AscTokToken", id)), kMaxStoredTokenChars);
      // A missing or empty text leaves the default token that SetDefaults put in the table.
      if (external.empty()) continue;
      std::string internal;
      ieExtTokToIntTok(*ctx.Ctx(), external, internal);
      if (IMPEXP_ASC_TOKEN* token = ieFindImpExpCommaDLToken(tokens, id)) token->Set(internal);
    }
  }
  update = static_cast<uint8_t>(number("ExpUpdate", 1));
  lastProfileName = imxCutChars(profile.readString(section, "LastProfileName"), kMaxProfileChars);
}
