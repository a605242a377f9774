// The type pages of the fields whose entries the system makes itself:
// "Computed Date Definition" (2782) and "Computed Number Definition" (2783)
// with a formula and its output format, "Automatic Date Definition" (2780)
// with when and how a date is stamped, and "Automatic Number Definition"
// (2781) with the next number, the increment and the thousand separators.
// Buttons and checks are recorded at once, formulas and numbers when the
// pages are applied.
#pragma once

#include <cstdint>
#include <string>

#include "admin/field_sheet_page.h"

// The page's example of a number format (the format word and decimals of a
// Computed Number field): -1234.56 and 0.789 as they would show.
std::string admNumberExample(const CTX& ctx, double value, uint16_t format, int decimals);

// The formula part both computed pages share.
class CFieldTypeFormulaPage : public CFieldSheetPage {
 public:
  enum : int { IDC_FORMULA = 3286, IDC_ENLARGE = 1188, IDC_EXAMPLE = 1198 };
  bool ApplyEdits() override;
  void ClearEdited() override { m_formulaEdited = false; }

 protected:
  // `wanted`: the calculation type the formula must yield (CT_DATE,
  // CT_NUMBER); `captionId` and `limit` those of the enlarged editor.
  CFieldTypeFormulaPage(UINT idTemplate, uint8_t wanted, UINT captionId, int limit)
      : CFieldSheetPage(idTemplate), m_wanted(wanted), m_captionId(captionId), m_limit(limit) {}
  void ShowFormula(bool newField);
  uint16_t FormatWord() const;
  void OnFormulaChange();
  void OnEnlarge();
  DECLARE_MESSAGE_MAP()

  bool m_formulaEdited = false;

 private:
  uint8_t m_wanted;
  UINT m_captionId;
  int m_limit;
};

class CFieldTypeCompDatePage : public CFieldTypeFormulaPage {
 public:
  static constexpr UINT IDD = 2782;
  enum : int { IDC_SHORT = 3587, IDC_LONG = 3588, IDC_LONG_NO_DAY = 3589 };
  CFieldTypeCompDatePage();
  void ShowField(bool newField) override;

 protected:
  void OnDateFormat(UINT id);
  DECLARE_MESSAGE_MAP()
};

class CFieldTypeCompNumbPage : public CFieldTypeFormulaPage {
 public:
  static constexpr UINT IDD = 2783;
  enum : int {
    IDC_DECIMALS = 3561,
    IDC_DECIMALS_LABEL = 3562,
    IDC_SPIN = 1196,
    IDC_LEADING_ZERO = 1204,
    IDC_THOUSANDS = 1203,
    IDC_CURRENCY = 3534,
    IDC_NUMBER = 3536,
    IDC_LEADING_MINUS = 3670,
    IDC_TRAILING_MINUS = 3671,
    IDC_PARENTHESES = 3672,
    IDC_FORMAT_GROUP = 3591,
    IDC_NEGATIVE_GROUP = 3592,
    IDC_EXAMPLE2 = 1197,
  };
  CFieldTypeCompNumbPage();
  void ShowField(bool newField) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void Reset() override { m_active = false; }

 protected:
  bool OnInitDialog() override;
  void OnKind(UINT id);
  void OnNegative(UINT id);
  void OnCheck(UINT id);
  void OnDecimals();
  DECLARE_MESSAGE_MAP()

 private:
  void RecordFormat(uint16_t word);
  bool m_active = false;
};

class CFieldTypeAutoDatePage : public CFieldSheetPage {
 public:
  static constexpr UINT IDD = 2780;
  enum : int {
    IDC_ON_CREATE = 3355,
    IDC_ON_CHANGE = 3356,
    IDC_BOTH = 3352,
    IDC_DATE_ONLY = 3353,
    IDC_SHORT = 3587,
    IDC_LONG = 3588,
    IDC_LONG_NO_DAY = 3589,
    IDC_24_HOUR = 3358,
    IDC_12_HOUR = 3357,
    IDC_TIME_GROUP = 3594,
  };
  CFieldTypeAutoDatePage() : CFieldSheetPage(IDD) {}
  void ShowField(bool newField) override;

 protected:
  void OnRadio(UINT id);
  DECLARE_MESSAGE_MAP()
};

class CFieldTypeAutoNumbPage : public CFieldSheetPage {
 public:
  static constexpr UINT IDD = 2781;
  enum : int { IDC_NEXT = 3342, IDC_INCREMENT = 3343, IDC_THOUSANDS = 1203 };
  static constexpr uint32_t kMaxNext = 1000000000;
  static constexpr uint32_t kMaxIncrement = 10000;
  CFieldTypeAutoNumbPage() : CFieldSheetPage(IDD) {}
  void ShowField(bool newField) override;
  bool ApplyEdits() override;
  void ClearEdited() override { m_nextEdited = m_incrementEdited = false; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnTyped(UINT id);
  void OnThousands();
  DECLARE_MESSAGE_MAP()

 private:
  bool m_nextEdited = false, m_incrementEdited = false;
  uint32_t m_next = 0;
  uint32_t m_increment = 1;
};
