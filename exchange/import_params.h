// The import's option record, IMPPARAM: the options of an import record
// (IMPDESC) as the options dialog, the profiles and the script descriptor
// set them, kept in the textbase's settings file under a section
// ("Import_Desc" for the last import, a profile's section otherwise). The
// files of a run (import, exception, converted, document files) and its
// results are not options and are never stored.
#pragma once

#include <cstdint>
#include <string>

#include "app/dialogs/profile_store.h"

class CDBCtx;
struct IMPDESC;

// The exchange format a file's extension names, the same code for an
// import (IMPFMT_*) and an export (EXPFMT_*): tagged for .add, .dmp and
// .tag, delimited for .csv, .tab and .tsv, XML for .xml; 0 for any other
// extension (.txt holds either), which leaves the format as it was.
uint8_t imxFormatOfFile(const std::string& path);

class IMPPARAM : public CParamManager {
 public:
  static constexpr const char* kSection = "Import_Desc";
  static constexpr size_t kMaxProfileChars = 80;
  static constexpr size_t kMaxStoredTokenChars = 100;

  // `desc` holds the options; `dbctx` gives the delimiters' defaults.
  IMPPARAM(IMPDESC& desc, CDBCtx& dbctx) : m_desc(desc), m_dbctx(dbctx) {}

  // The options as a new import has them; the kind (file or documents),
  // the run's files and its results are left alone.
  void SetDefaults() override;
  // The defaults, then what `section` holds; a stored value out of range
  // keeps its default, and a file import never takes the documents' format.
  void Load(CDBCtx& ctx, const std::string& section) override;
  void Save(CDBCtx& ctx, const std::string& section) override;

  // The last import's options (`profile` empty), else a profile's section.
  void ReadParams(CDBCtx& ctx, const std::string& profile = {});
  // Keeps the options as the last import's.
  void WriteParams(CDBCtx& ctx) { Save(ctx, kSection); }

  IMPDESC& Desc() { return m_desc; }

 private:
  IMPDESC& m_desc;
  CDBCtx& m_dbctx;
};
