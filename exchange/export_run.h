// The export run, EXPDESC: one export of records of an open textbase to a
// text file in the tagged, delimited or XML format. File > Export fills it
// through the options dialog and runs it on a worker under the export
// status dialog; a script's descriptor fills it and runs it on the calling
// thread. The record loop (Run) is the same for both.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/impexp.h"
#include "engine/worker.h"
#include "exchange/export_params.h"

class CDBCtx;
class CDBHeader;
class CFldVal;
class CFvarTNGDoc;
class CRecSet;
class CTBRSet;
class TPLCTX;
struct tagTFILE;
struct SORTDESC;

// Where report and export text goes: always a text file here.
struct TEXTSINK {
  tagTFILE* file = nullptr;
  int encoding = 3;  // TextFileEncodingOption of the file
};
// Writes text (rptSinkWriteLine: and CR LF). ST_OK, or the write's failure.
STATUS rptSinkWrite(TEXTSINK& sink, std::string_view text);
STATUS rptSinkWriteLine(TEXTSINK& sink, std::string_view text);

// String ids of the export's messages.
enum : uint16_t {
  IDS_EXPORT_INCOMPLETE_RECORD = 17066,  // "... incomplete record"
  IDS_EXPORT_COMPLETE = 17204,
  IDS_EXPORT_COMPLETE_DEFERRED = 17205,
  IDS_EXPORT_STOPPED_ON_ERROR = 17207,
  IDS_EXPORT_UNKNOWN_FORMAT = 17209,
  IDS_XML_DECLARATION = 21353,
  IDS_XML_RESULTS = 21354,
};

// The namespace of the export's XML elements and its version text.
inline constexpr char kExportXmlNamespace[] = "urn:quillon:records";
inline constexpr char kExportXmlVersion[] = "16.00";

class EXPDESC {
 public:
  EXPDESC();
  virtual ~EXPDESC();
  EXPDESC(const EXPDESC&) = delete;
  EXPDESC& operator=(const EXPDESC&) = delete;

  // Binds the run to a textbase (and its document, which gives the current
  // set and sort; null: every record) and puts the options to their
  // defaults.
  void Attach(CFvarTNGDoc* document, CDBCtx& dbctx);
  // Save As, the options dialog, the options saved: 1 when the user
  // confirmed, 0 otherwise.
  int AskOptions();
  // Creates the file and runs the export on a worker under the status
  // dialog: 1 when it ran, 0 when it could not start (said so).
  int RunWithStatus();
  // The same on this thread without a window (the script road). The
  // messages of a refused start are left to the caller: 0 with the error
  // pending, or -1 for an unknown format.
  int RunInline();
  // The result message: 17204 or 17205, or the error that stopped the run
  // and 17207. Answers 1.
  int ReportResult();
  // The record loop; its results are in the members below.
  void Run();

  // Records handled by the loop.
  uint32_t Exported() const { return status.processed.load(); }
  uint32_t NotExported() const { return notExported.load(); }

  CFvarTNGDoc* document = nullptr;
  CDBCtx* dbctx = nullptr;
  CDBHeader* header = nullptr;
  EXPPARAM options;
  TEXTSINK sink;
  WORKSTATUS status;                     // processed = exported count
  std::atomic<uint32_t> notExported{0};  // deleted under deferred indexing
  int16_t errorCode = 0;                 // the positive result that ended the loop
  // Set by the test or the starter: the set the walk takes when the
  // current set is asked for and no document gives one.
  CTBRSet* currentSet = nullptr;
  // The same for the current sort (a document gives its report sort).
  const SORTDESC* currentSort = nullptr;

 private:
  enum class Start { Ok, NoFile, BadFormat };
  Start OpenOutput();
  // Sorts the current set for the run when asked, before the loop starts.
  void PrepareSort(bool withWindow);
  void RestoreSort();
  CTBRSet* CurrentSet() const;
  const SORTDESC* CurrentSort() const;

  bool NextRecord();
  // The walk reads its records a part of the set at a time (the export's
  // own batch); EndBatchedReading goes back to reading them one by one.
  void BeginBatchedReading();
  void EndBatchedReading();
  int ExportRecord();
  int WriteField(size_t index);
  int WriteTaggedField();
  int WriteDelimitedField(size_t index);
  int WriteXmlField();
  int WriteNameRow();
  bool FieldHasValue(size_t index);
  std::string FieldName(FLDSPEC ref) const;
  std::string XmlName(FLDSPEC ref) const;
  bool IsRichText(FLDSPEC ref) const;
  int WriteToken(uint16_t id);
  int WriteData(std::string_view data);
  int WriteEscaped(std::string_view data, const std::string& name);
  // The value to write: rich text as HTML when asked.
  std::string ValueText(size_t index) const;

  // The delimited format's token texts (IETOK_RECORD_SEP..IETOK_QUOTE_CLOSE),
  // taken once for the run; and the bytes that may start the quote text,
  // letter case ignored.
  const std::string& TokenText(uint16_t id) const;
  std::array<std::string, 5> m_tokenText;
  std::array<bool, 256> m_quoteStart{};

  std::unique_ptr<TPLCTX> m_tagged;
  std::unique_ptr<CFldVal> m_reader;
  std::vector<FLDSPEC> m_runFields;
  // Per run field, taken once a run: its name as the format writes it
  // (tagged: FieldName, XML: XmlName; none for delimited) and whether it
  // is rich text.
  std::vector<std::string> m_runNames;
  std::vector<char> m_runRich;
  CRecSet* m_recordSet = nullptr;
  // Every record number up to the highest, for the batch of an export of
  // every record.
  std::unique_ptr<CRecSet> m_everyRecord;
  bool m_batched = false;
  uint32_t m_total = 0;
  int32_t m_recno = 0;
  int32_t m_setPosition = -1;
  int32_t m_highest = 0;
  int32_t m_current = 0;        // the record being exported
  size_t m_fieldIndex = 0;      // the run field being written
  int32_t m_recordCounter = 0;  // XML records written
  bool m_hasContent = false;
  // The document set's sort set, taken for the run's own.
  std::unique_ptr<CRecSet> m_savedSortSet;
  bool m_sortTaken = false;
  CRecSet* m_sortedSet = nullptr;
};

// The worker of a run: EXPDESC::Run; answers 0.
int imxExportThreadProc(EXPDESC* run);
