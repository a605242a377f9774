// The export descriptor of scripts: an export described by plain values
// (file, format, records, field names by index, separators), copied into
// an export run and given the run's counts afterwards. It reads and writes
// no profile. Its script object is automation/export_descriptor_object.h.
#pragma once

#include <cstdint>
#include <string>

#include "exchange/descriptor_names.h"

class CDBCtx;
class CFvarTNGDoc;
class EXPDESC;

class CExportDescriptor {
 public:
  static constexpr int kMaxNames = 500;
  static constexpr int16_t FormatFlagTAGGED = 1;
  static constexpr int16_t FormatFlagDELIMITED = 2;
  static constexpr int16_t FormatFlagXML = 4;

  // The initial values for the current textbase (none: no textbase): every
  // record when its current set is empty, the engine's separators, and as
  // many names as it and its linked textbases have fields (at most 500).
  explicit CExportDescriptor(CDBCtx* current);

  // Binds the run to the document's textbase and copies the descriptor
  // into it: a name that names no field ends the field list there.
  void CopyToExportRun(EXPDESC& run, CFvarTNGDoc* document, CDBCtx& dbctx) const;
  void CopyResults(const EXPDESC& run);

  std::string exportFileName;
  bool exportAllRecs = false;
  bool sortRecs = false;
  bool storeFieldNames = false;
  int16_t formatFlag = FormatFlagTAGGED;
  int32_t RecordCount = 0;
  int32_t RejectedCount = 0;
  std::string recordSeparator;
  std::string fieldSeparator;
  std::string entrySeparator;
  std::string quoteCharacter;
  int32_t MaxEXPORTFIELDS = 0;
  CDescriptorNameList exportFieldNames;
};
