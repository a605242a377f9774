// "Validation" (template 2798), the second page of the field sheet: the
// entry rules of the field on screen, its content validation (none, a
// range and/or mask, a validation list, or its thesaurus as the list), the
// override options, and the list editor on its validation list. The
// minimum, maximum and mask are recorded when the pages are applied, the
// rest at once.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "admin/field_sheet_page.h"

struct TYPEDVAL;

// A bound as the page shows it: a text as it is; a number with no decimals
// when it is a whole number from 0 to 4294967295, else with six; a date in
// the short format; nothing for other types.
std::string admValidationBoundText(const CTX& ctx, uint8_t fieldType, const TYPEDVAL& bound);
// Whether a mask holds at least one mask character that no backslash
// quotes (the engine's mask characters, vMaskCharacters).
bool admMaskHasMaskCharacter(std::string_view mask);

class CDefineFieldValidationPage : public CFieldSheetPage {
 public:
  static constexpr UINT IDD = 2798;
  enum : int {
    IDC_REQUIRED = 3160,
    IDC_UNIQUE = 3161,
    IDC_SINGLE = 3162,
    IDC_NONE = 3180,
    IDC_RANGE = 3175,
    IDC_LIST = 3176,
    IDC_THESAURUS = 3177,
    IDC_EDIT_LIST = 3110,
    IDC_MINIMUM = 3170,
    IDC_MAXIMUM = 3171,
    IDC_MASK = 3166,
    IDC_OVERRIDE = 3159,
    IDC_UPDATE_LIST = 3165,
    IDC_ENTRY_GROUP = 3591,
    IDC_CONTENT_GROUP = 3592,
    IDC_RANGE_GROUP = 3593,
    IDC_MINIMUM_LABEL = 3293,
    IDC_MAXIMUM_LABEL = 3294,
    IDC_MASK_LABEL = 3295,
  };
  CDefineFieldValidationPage() : CFieldSheetPage(IDD) {}

  void ShowField(bool newField) override;
  bool ApplyEdits() override;
  void ClearEdited() override { m_minEdited = m_maxEdited = m_maskEdited = false; }

 protected:
  void OnCheck(UINT id);
  void OnMode(UINT id);
  void OnEdited(UINT id);
  void OnEditList();
  DECLARE_MESSAGE_MAP()

 private:
  // The current content mode: 0 none, 1 range and mask, 2 list, 3 thesaurus.
  int Mode() const;
  // Leaves the current mode (asking first); false when the user declined.
  bool LeaveMode();
  bool ParseBound(const QString& text, uint16_t bit, uint16_t& flags, TYPEDVAL& out, bool report);
  bool Refuse(int id);

  bool m_minEdited = false, m_maxEdited = false, m_maskEdited = false;
  QString m_shownMin, m_shownMax;
};
