// "Type and Indexing" (template 2777), the first page of the field sheet:
// the field's type, the strict-type options, the two indexes and the
// special filing options.
#pragma once

#include <cstdint>

#include "admin/field_sheet_page.h"

// The enabling and checks of the page for a field, worked out apart from
// the controls (the page shows them; tests read them).
struct FIELDTYPEVIEW {
  bool typeList = false;      // 3132 and its label
  bool term = false, word = false;  // 3138, 3139
  bool strict = false, trailing = false;  // 3133, 3134
  bool filingGroup = false;   // "Special Filing Options"
  bool termGroup = false;     // 3593
  bool wordGroup = false;     // 3594
  bool wordByWord = false, articles = false, numeric = false, stopWords = false;  // 3147, 3137, 3141, 3149
  // The checks.
  int checkTerm = 0, checkWord = 0, checkStrict = 0, checkTrailing = 0;
  int checkWordByWord = 0, checkArticles = 0, checkNumeric = 0, checkStopWords = 0;
};
FIELDTYPEVIEW admFieldTypeView(const FLDDEF& field);

class CDefineFieldTypePage : public CFieldSheetPage {
 public:
  static constexpr UINT IDD = 2777;
  enum : int {
    IDC_TYPE_LABEL = 3592,
    IDC_TYPE = 3132,
    IDC_STRICT = 3133,
    IDC_TRAILING = 3134,
    IDC_TERM = 3138,
    IDC_WORD = 3139,
    IDC_WORD_BY_WORD = 3147,
    IDC_ARTICLES = 3137,
    IDC_NUMERIC = 3141,
    IDC_STOP_WORDS = 3149,
    IDC_FILING_GROUP = 3595,
    IDC_TERM_GROUP = 3593,
    IDC_WORD_GROUP = 3594,
  };
  CDefineFieldTypePage() : CFieldSheetPage(IDD) {}

  void ShowField(bool newField) override;

 protected:
  bool OnInitDialog() override;
  void OnTypeChosen();
  void OnCheck(UINT id);
  DECLARE_MESSAGE_MAP()
};
