// The import descriptor of scripts: an import described by plain values
// (file, format, method, matching, validation, field names by index,
// separators), copied into an import record and given the run's counts
// afterwards. It reads and writes no profile. Its script object is
// automation/import_descriptor_object.h.
#pragma once

#include <cstdint>
#include <string>

#include "exchange/descriptor_names.h"

class CDBCtx;
struct IMPDESC;

class CImportDescriptor {
 public:
  static constexpr int MaxIMPORTFIELDS = 500;
  static constexpr int MaxMATCHFIELDS = 5;
  static constexpr int16_t FormatFlagTAGGED = 1;
  static constexpr int16_t FormatFlagDELIMITED = 2;
  static constexpr int16_t FormatFlagXML = 4;
  static constexpr int16_t MethodFlagINTERRUPTIBLE = 1;
  // Kept at 2, as scripts know it: the import runs express only when the
  // textbase is already open for exclusive access, else interruptible.
  static constexpr int16_t MethodFlagEXPRESS = 2;
  static constexpr int16_t MatchFlagNONE = 1;
  static constexpr int16_t MatchFlagREJECT = 2;
  static constexpr int16_t MatchFlagAPPENDFIELD = 3;
  static constexpr int16_t MatchFlagREPLACEFIELD = 4;
  static constexpr int16_t MatchFlagREPLACERECORD = 5;
  static constexpr int16_t MatchFlagDELETERECORD = 6;
  static constexpr int16_t NoMatchFlagADD = 1;
  static constexpr int16_t NoMatchFlagREJECT = 2;
  static constexpr int16_t ValidationFlagREJECT = 1;
  static constexpr int16_t ValidationFlagACCEPT = 2;
  static constexpr int16_t ValidationFlagACCEPTANDUPDATE = 3;
  static constexpr int16_t TrimFlagSTRIPLEADINGSPACES = 1;
  static constexpr int16_t FieldOrderFlagFIRSTROW = 1;
  static constexpr int16_t FieldOrderFlagTEXTBASE = 2;
  static constexpr int16_t FieldOrderFlagSPECIFY = 3;

  // The defaults of an import into the current textbase (none: the
  // engine's defaults).
  explicit CImportDescriptor(CDBCtx* current);

  // Fills the record for an import into the textbase: names resolved to
  // fields (a name that names no field ends its list), separators copied
  // where they differ, the style sheet given or generated, and with the
  // exception file asked for and not named, the default name beside the
  // import file.
  void CopyToImpDesc(IMPDESC& desc, CDBCtx& dbctx) const;
  void CopyResults(const IMPDESC& desc);

  bool logFlag = false;
  int16_t formatFlag = FormatFlagTAGGED;
  int16_t methodFlag = MethodFlagINTERRUPTIBLE;
  std::string importFileName;
  std::string logFileName;
  std::string xslFileName;
  int16_t matchFlag = MatchFlagNONE;
  int16_t noMatchFlag = NoMatchFlagADD;
  bool updateAllFlag = false;
  int16_t trimFlag = 0;
  int16_t fieldOrderFlag = FieldOrderFlagTEXTBASE;
  int16_t validationFlag = ValidationFlagREJECT;
  std::string recordSeparator;
  std::string fieldSeparator;
  std::string entrySeparator;
  std::string quoteCharacter;
  std::string commentCharacter;
  int32_t RecordCount = 0;
  int32_t RejectedCount = 0;
  int32_t ReplacedCount = 0;
  CDescriptorNameList importFieldNames{MaxIMPORTFIELDS};
  CDescriptorNameList matchFieldNames{MaxMATCHFIELDS};
};
