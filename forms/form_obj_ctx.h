// CFormObjCtx: the context of one open form in a form window: its two box
// lists, fonts and font uses, tab order, calculations and prompted-text
// answers, the form's page set-up, HTML options and web settings, and its
// script with the script host. The form-window view helper owns its
// current context; a context whose script is still running a procedure
// when the form closes is retired instead of cleared, and deleted at idle
// once its host can stop.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/calc.h"
#include "forms/box_list.h"
#include "forms/form_fonts.h"
#include "forms/form_records.h"
#include "forms/script_host.h"

class CFormWindowViewHelper;
class HtmlWriteJob;

// Flags of a calculation entry.
enum : uint8_t {
  CALC_PARSED = 0x01,
  CALC_RECORD_AREA = 0x04,
  CALC_MARGIN = 0x08,
};

// One calculation of the form: the item it belongs to, its flags, its
// parsed formula with the state of its running functions, and the value
// it gave for the record last evaluated.
struct CALCENTRY {
  const FBOXITEM* item = nullptr;
  uint8_t flags = 0;            // CALC_*
  uint8_t type = CT_NONE;       // cGetCalcType of the formula: CT_NUMBER or CT_DATE
  CALCEXPRPTR expression;       // null when the formula did not parse
  CALCCTX calc;                 // its running functions' state (cClearFuncs)
  CALCVALUE result;             // empty until evaluated, or when nothing could be computed
  std::string formula;          // the text a designer registered (AddCalculation); empty otherwise
};

class CFormObjCtx {
 public:
  // The stored count of calculations is 8 bits.
  static constexpr size_t kMaxCalculations = 255;

  explicit CFormObjCtx(CFormWindowViewHelper* helper);
  ~CFormObjCtx();
  CFormObjCtx(const CFormObjCtx&) = delete;
  CFormObjCtx& operator=(const CFormObjCtx&) = delete;

  // Empties the context in place: the script host reset, both box lists
  // freed, tab order, calculations, font uses and fonts dropped, the form's
  // records zeroed, the script and include texts emptied.
  void Clear();

  // The list of a code (15 record area, 16 margin); null for another code.
  CBoxList* List(uint8_t code);

  // Starts the script: only from an idle host (else 1). 0 when no host can
  // be made or it fails to start; the failure is reported once.
  int StartScript();
  // Whether the context can be freed now (its host is not running a
  // procedure; a started host is marked stopping).
  bool CanStop();

  CFormWindowViewHelper* helper;
  CFormObjCtx* nextRetired = nullptr;   // the helper's chain of retired contexts

  CBoxList recordBoxes{BOXLIST_RECORD};
  CBoxList marginBoxes{BOXLIST_MARGIN};
  CFormFontChain fonts;
  CFontUseTable fontUses;
  std::vector<CBox*> tabOrder;          // focusable boxes in tab order

  PAGESETUP pageSetup;
  HTMLOPTIONS htmlOptions;
  std::string headText;                 // extra HTML head text
  std::array<std::string, 7> includeTexts;   // 1 to 6: the seam texts
  std::array<uint16_t, 7> includeNumbers{};  // 1 to 6: the seam numbers
  WEBPUBSETTINGS webSettings;
  HtmlWriteJob* writeJob = nullptr;     // while the form is written to HTML

  std::vector<CALCENTRY> calculations;
  std::vector<std::string> promptAnswers;  // by prompt number minus 1

  std::unique_ptr<CScriptHost> scriptHost;  // made when the script starts
  std::string scriptText;
  uint8_t scriptLanguage = 1;           // 1 JScript, 2 VBScript
  bool namedObjectsAdded = false;       // the Form object exists for the script

 private:
  bool scriptFailureReported_ = false;
};
