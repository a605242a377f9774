// "Validation": the entry checks, the content mode, the bounds and the
// mask of the field on screen.
#include "admin/field_validation_page.h"

#include <QRadioButton>
#include <cmath>

#include "admin/field_dialog.h"
#include "admin/field_types.h"
#include "admin/structure_changes.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/structure_edit.h"
#include "engine/valid.h"
#include "engine/xlist.h"
#include "platform/framework/control_notify.h"
#include "textbase/lists/edit_xlist_dlg.h"

namespace {

// Draws the entry checks, content mode, bounds and mask of the field on screen from its working
// definition, and turns the user's actions into recorded changes. ShowField derives each control's
// text, tick and enabling from the stored flags. A click on a check or mode is recorded at once
// through OnCheck or OnMode, while typed bounds and masks only set edited marks until ApplyEdits
// parses, checks and records them together. The m_showing flag separates text the page writes
// itself from text the user types.
bool TextBound(uint8_t type) {
  return type == FT_TEXT || type == FT_LINK || type == FT_CODE || type == FT_AUTO_ID || type == FT_RICH_TEXT ||
         type == FT_CALL_NUMBER;
}

// Ties a check box to the change code recorded for it. ShowField runs over the same table to clear
// and disable the boxes, so a new check needs a row here as well as its own tick and enabling
// there.
struct CheckCode {
  int id;
  uint16_t code;
};
constexpr CheckCode kChecks[] = {
    {CDefineFieldValidationPage::IDC_REQUIRED, CHGC_REQUIRED},
    {CDefineFieldValidationPage::IDC_UNIQUE, CHGC_UNIQUE},
    {CDefineFieldValidationPage::IDC_SINGLE, CHGC_SINGLE},
    {CDefineFieldValidationPage::IDC_OVERRIDE, CHGC_OVERRIDE},
    {CDefineFieldValidationPage::IDC_UPDATE_LIST, CHGC_UPDATE_LIST},
};

// The position in this array is the mode number that Mode returns, and OnMode's kOn follows the
// same order. Reordering one alone would tick one radio and record another mode.
constexpr int kModeRadios[] = {CDefineFieldValidationPage::IDC_NONE, CDefineFieldValidationPage::IDC_RANGE,
                               CDefineFieldValidationPage::IDC_LIST, CDefineFieldValidationPage::IDC_THESAURUS};

}  // namespace

std::string admValidationBoundText(const CTX& ctx, uint8_t fieldType, const TYPEDVAL& bound) {
  std::string out;
  if (TextBound(fieldType)) return bound.text;
  if (fieldType == FT_NUMBER) {
    const double v = bound.number;
    const bool whole = v >= 0 && v <= 4294967295.0 && v == std::floor(v);
    intlFormatNumber(ctx, v, FMT_NUMBER, whole ? 0 : 6, out);
  } else if (fieldType == FT_DATE && !bound.date.Empty()) {
    intlFormatDate(ctx, bound.date, DATEFMT_SHORT, out);
  }
  return out;
}

// A backslash takes the next character out of the test, so a mask character counts only where it
// stands unquoted. A backslash at the very end just ends the loop.
bool admMaskHasMaskCharacter(std::string_view mask) {
  const std::string_view chars = vMaskCharacters();
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '\\') {
      ++i;
      continue;
    }
    if (chars.find(mask[i]) != std::string_view::npos) return true;
  }
  return false;
}

// The ranges depend on the numeric control ids: 3159 to 3162 covers override, required, unique and
// single, and 3166 to 3171 covers the mask and both bounds. Renumbering a control can silently cut
// it off from its handler.
BEGIN_MESSAGE_MAP(CDefineFieldValidationPage, CFieldSheetPage)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_UPDATE_LIST, IDC_UPDATE_LIST, &CDefineFieldValidationPage::OnCheck)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_OVERRIDE, IDC_SINGLE, &CDefineFieldValidationPage::OnCheck)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_RANGE, IDC_THESAURUS, &CDefineFieldValidationPage::OnMode)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_NONE, IDC_NONE, &CDefineFieldValidationPage::OnMode)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_MASK, IDC_MAXIMUM, &CDefineFieldValidationPage::OnEdited)
  ON_BN_CLICKED(IDC_EDIT_LIST, &CDefineFieldValidationPage::OnEditList)
END_MESSAGE_MAP()

int CDefineFieldValidationPage::Mode() const {
  // The range flag is tested first, so it wins if a list flag is set too. The thesaurus counts
  // only together with VF_USEVLIST.
  const FLDDEF& f = Work();
  if (!f.valid) return 0;
  const uint16_t flags = f.valid->flags;
  if (flags & VF_ENABLE3M) return 1;
  if (flags & VF_USEVLIST) return (flags & VF_THESLIST) ? 3 : 2;
  return 0;
}

// With newField false, text typed but not yet applied survives the redraw. The two bounds are
// treated as a pair: an edit in either keeps both boxes as they are.
void CDefineFieldValidationPage::ShowField(bool newField) {
  if (newField) ClearEdited();
  if (!Shown()) return;
  // Writing to the edit boxes raises the same change notice as typing, which OnEdited would
  // otherwise take for a user's edit.
  m_showing = true;
  const FLDDEF& f = Work();
  const uint8_t t = f.type;
  if (!m_minEdited && !m_maxEdited) {
    SetText(IDC_MINIMUM, QString());
    SetText(IDC_MAXIMUM, QString());
  }
  if (!m_maskEdited) SetDlgItemText(IDC_MASK, QString());
  const bool available = Fno() != 0 && admTypeHasValidation(t) && !f.Gone() && f.valid;
  const uint16_t flags = available ? f.valid->flags : 0;
  const bool range = available && (flags & VF_ENABLE3M);
  if (range) {
    if (!m_minEdited && !m_maxEdited) {
      // The shown texts are kept because ApplyEdits parses them again to compare an untouched
      // bound with an edited one.
      m_shownMin = QString::fromStdString(
          (flags & VF_USEMIN) ? admValidationBoundText(Ctx(), t, f.valid->minimum) : std::string());
      m_shownMax = QString::fromStdString(
          (flags & VF_USEMAX) ? admValidationBoundText(Ctx(), t, f.valid->maximum) : std::string());
      SetText(IDC_MINIMUM, m_shownMin);
      SetText(IDC_MAXIMUM, m_shownMax);
    }
    if (!m_maskEdited) SetDlgItemText(IDC_MASK, QString::fromStdString(f.valid->mask));
  } else if (!m_minEdited && !m_maxEdited) {
    m_shownMin.clear();
    m_shownMax.clear();
  }
  for (const int id : {IDC_MINIMUM, IDC_MAXIMUM, IDC_MASK, IDC_MINIMUM_LABEL, IDC_MAXIMUM_LABEL, IDC_MASK_LABEL,
                       IDC_RANGE_GROUP})
    Enable(id, range);
  // In range mode a call number field takes a mask but no bounds. This must follow the loop above,
  // which has just enabled them.
  if (range && t == FT_CALL_NUMBER) {
    for (const int id : {IDC_MINIMUM, IDC_MAXIMUM, IDC_MINIMUM_LABEL, IDC_MAXIMUM_LABEL}) Enable(id, false);
  }
  // -1 matches no radio, so a field without validation shows no mode chosen at all.
  int mode = -1;
  for (const CheckCode& c : kChecks) CheckDlgButton(c.id, 0);
  if (available) {
    SetCheck(IDC_OVERRIDE, (flags & VF_OVERRIDE) ? 1 : 0);
    SetCheck(IDC_REQUIRED, (flags & VF_FLDREQ) ? 1 : 0);
    SetCheck(IDC_UNIQUE, (flags & VF_UNIQUE) ? 1 : 0);
    SetCheck(IDC_SINGLE, (flags & VF_SINGLE) ? 1 : 0);
    SetCheck(IDC_UPDATE_LIST, (flags & VF_UPDVLIST) ? 1 : 0);
    mode = Mode();
    const bool ac = t == FT_ACCESS_CONTROL;
    const bool ownList = (flags & VF_USEVLIST) && !(flags & VF_THESLIST);
    Enable(IDC_REQUIRED, true);
    Enable(IDC_ENTRY_GROUP, true);
    Enable(IDC_CONTENT_GROUP, true);
    // Uniqueness is offered only while the field has a term index.
    Enable(IDC_UNIQUE, (f.indexFlags & IF_TERM) != 0);
    Enable(IDC_SINGLE, t != FT_LINK && t != FT_AUTO_ID && !ac && t != FT_RICH_TEXT);
    const bool rangeCap = admTypeAllows(t, TYPECAP_RANGE_MASK);
    const bool listCap = admTypeAllows(t, TYPECAP_VALIDATION_LIST);
    Enable(IDC_NONE, rangeCap);
    Enable(IDC_RANGE, rangeCap);
    Enable(IDC_LIST, listCap && !ac);
    Enable(IDC_THESAURUS, listCap && !ac && Header().getFldThesaurus(Fno()).has_value());
    Enable(IDC_EDIT_LIST, ownList);
    Enable(IDC_OVERRIDE, (flags & (VF_ENABLE3M | VF_USEVLIST)) && !ac);
    // Updating the list depends on two other choices: the field uses its own list, not the
    // thesaurus, and override is ticked.
    Enable(IDC_UPDATE_LIST, ownList && (flags & VF_OVERRIDE));
  } else {
    for (const CheckCode& c : kChecks) Enable(c.id, false);
    for (const int id : kModeRadios) Enable(id, false);
    Enable(IDC_EDIT_LIST, false);
    Enable(IDC_ENTRY_GROUP, false);
    Enable(IDC_CONTENT_GROUP, false);
  }
  for (size_t i = 0; i < std::size(kModeRadios); ++i) {
    if (auto* radio = GetDlgItemWidget<QRadioButton>(kModeRadios[i])) {
      // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
      // lifted while the state is set and then restored.
      radio->setAutoExclusive(false);
      radio->setChecked(static_cast<int>(i) == mode);
      radio->setAutoExclusive(true);
    }
  }
  m_showing = false;
}

// The redraw after recording matters because the checks depend on each other: ticking override is
// what enables the update-list box.
void CDefineFieldValidationPage::OnCheck(UINT id) {
  for (const CheckCode& c : kChecks) {
    if (c.id != static_cast<int>(id)) continue;
    Record(c.code, IsDlgButtonChecked(c.id) ? 1 : 0);
    Refresh();
    return;
  }
}

// Asks only when something would be lost, that is bounds, a mask or a non-empty list of the
// field's own; leaving the thesaurus or an empty list is silent. On refusal the redraw puts the
// old radio back.
bool CDefineFieldValidationPage::LeaveMode() {
  const FLDDEF& f = Work();
  const uint16_t flags = f.valid ? f.valid->flags : 0;
  uint16_t question = 0;
  if (flags & (VF_USEMIN | VF_USEMAX | VF_USEMASK)) {
    question = 16712;
  } else if ((flags & VF_USEVLIST) && !(flags & VF_THESLIST) &&
             !admFieldListEmpty(Header(), XLIST_VALIDATION, Fno())) {
    question = 16770;
  }
  if (question && fwAskQuestion(Ctx(), question) != IDYES) {
    Refresh();
    return false;
  }
  if (flags & VF_ENABLE3M) {
    if (flags & VF_USEMIN) Record(CHGC_MINIMUM, 0);
    if (flags & VF_USEMAX) Record(CHGC_MAXIMUM, 0);
    if (flags & VF_USEMASK) Record(CHGC_MASK, 0);
    Record(CHGC_RANGE_MASK, 0);
    // Bounds typed but not applied belong to the mode being left; with their marks still set,
    // ApplyEdits would record them afterwards.
    ClearEdited();
  } else if (flags & VF_USEVLIST) {
    Record((flags & VF_THESLIST) ? CHGC_THESAURUS_LIST : CHGC_VALIDATION_LIST, 0);
  }
  return true;
}

// A change of mode is recorded as leaving the old one and then entering the new. From range (1) to
// thesaurus (3), LeaveMode records the range off and CHGC_THESAURUS_LIST is then recorded on;
// going to none records only the leaving.
void CDefineFieldValidationPage::OnMode(UINT id) {
  int chosen = -1;
  for (size_t i = 0; i < std::size(kModeRadios); ++i) {
    if (kModeRadios[i] == static_cast<int>(id) && IsDlgButtonChecked(kModeRadios[i])) chosen = static_cast<int>(i);
  }
  const int current = Mode();
  if (chosen < 0 || chosen == current) return;
  if (!LeaveMode()) {
    if (CWnd* radio = GetDlgItem(kModeRadios[current])) GotoDlgCtrl(radio);
    return;
  }
  static constexpr uint16_t kOn[] = {0, CHGC_RANGE_MASK, CHGC_VALIDATION_LIST, CHGC_THESAURUS_LIST};
  if (chosen > 0) Record(kOn[chosen], 1);
  Refresh();
}

void CDefineFieldValidationPage::OnEdited(UINT id) {
  if (m_showing) return;
  if (id == IDC_MINIMUM) m_minEdited = true;
  if (id == IDC_MAXIMUM) m_maxEdited = true;
  if (id == IDC_MASK) m_maskEdited = true;
  m_dlg->SetPageModified();
}

void CDefineFieldValidationPage::OnEditList() {
  const int answer = m_dlg->ApplyPending(16737, false, false);
  if (answer != IDYES && answer != CDefineTextbaseFieldDlg::kNothingToApply) return;
  // Read before the list change is recorded, since afterwards the pending set could not tell
  // whether other changes were waiting. Only when there were none is the change pressed through at
  // once.
  const bool pendingWasEmpty = m_dlg->PendingEmpty();
  CEditXListDlg editor(this);
  editor.Setup(Header(), Fno(), false, 18);
  const INT_PTR result = editor.DoModal();
  m_dlg->MakeAddDefault();
  Focus(IDC_EDIT_LIST);
  if (result != IDOK) return;
  Record(CHGC_VLIST_EDITED, 0);
  if (pendingWasEmpty) m_dlg->PressChange();
}

// Blank text is valid and means no bound: it clears the bit in the caller's flags. The bit is set
// only after a successful parse, and report is off for a bound the user did not touch.
bool CDefineFieldValidationPage::ParseBound(const QString& typed, uint16_t bit, uint16_t& flags, TYPEDVAL& out,
                                            bool report) {
  const std::string text = typed.trimmed().toStdString();
  out = TYPEDVAL();
  if (text.empty()) {
    flags &= static_cast<uint16_t>(~bit);
    return true;
  }
  const FLDDEF& f = Work();
  int consumed = 0;
  // A bound must be wholly a number or a date: "12abc" is not 12.
  const auto whole = [&](int used) {
    // The parsers' count is taken in QString characters while text is UTF-8, so it is converted to
    // bytes first. A no-break space, for example, is one character but two bytes.
    std::string rest = text.substr(std::min(text.size(), QString::fromStdString(text).left(used).toStdString().size()));
    return rest.find_first_not_of(" \t") == std::string::npos;
  };
  if (TextBound(f.type)) {
    out.type = FT_TEXT;
    out.text = text;
    out.extra = f.indexFlags;
  } else if (f.type == FT_NUMBER) {
    if (intlParseNumber(Ctx(), text, out.number, &consumed) != ST_OK || !whole(consumed)) {
      if (report) fwReportMessage(Ctx(), FWMB_ERROR, 16716, text);
      return false;
    }
    out.type = FT_NUMBER;
  } else if (f.type == FT_DATE) {
    if (intlParseDate(Ctx(), text, out.date, &consumed) != ST_OK || !whole(consumed)) {
      if (report) fwReportMessage(Ctx(), FWMB_ERROR, 16922);
      return false;
    }
    out.type = FT_DATE;
  } else {
    return false;
  }
  flags |= bit;
  return true;
}

bool CDefineFieldValidationPage::Refuse(int id) {
  Focus(id);
  return false;
}

// Everything edited is checked before anything is recorded, so a refusal leaves no half-applied
// set and keeps the edited marks for the next try.
bool CDefineFieldValidationPage::ApplyEdits() {
  if (!m_minEdited && !m_maxEdited && !m_maskEdited) return true;
  if (!Shown()) return true;
  uint16_t flags = Work().valid ? Work().valid->flags : 0;
  TYPEDVAL minimum, maximum;
  const QString minText = m_minEdited ? GetDlgItemText(IDC_MINIMUM) : m_shownMin;
  const QString maxText = m_maxEdited ? GetDlgItemText(IDC_MAXIMUM) : m_shownMax;
  if (!ParseBound(minText, VF_USEMIN, flags, minimum, m_minEdited) && m_minEdited) return Refuse(IDC_MINIMUM);
  if (!ParseBound(maxText, VF_USEMAX, flags, maximum, m_maxEdited) && m_maxEdited) return Refuse(IDC_MAXIMUM);
  // Equal bounds are refused too. With 1 to 10 stored and only the maximum changed to 0, the shown
  // minimum 1 is parsed again, compares above 0, and the change is refused.
  if ((m_minEdited || m_maxEdited) && (flags & VF_USEMIN) && (flags & VF_USEMAX) && vValCompare(minimum, maximum) >= 0) {
    fwReportMessage(Ctx(), FWMB_ERROR, 16724);
    return Refuse(IDC_MINIMUM);
  }
  std::string mask;
  if (m_maskEdited) {
    mask = GetDlgItemText(IDC_MASK).trimmed().toStdString();
    if (!mask.empty() && !admMaskHasMaskCharacter(mask)) {
      fwReportMessage(Ctx(), FWMB_ERROR, 16741, std::string(vMaskCharacters()));
      return Refuse(IDC_MASK);
    }
  }
  if (m_minEdited) Record(CHGC_MINIMUM, minText.trimmed().isEmpty() ? 0 : 1, 0, nullptr, &minimum);
  if (m_maxEdited) Record(CHGC_MAXIMUM, maxText.trimmed().isEmpty() ? 0 : 1, 0, nullptr, &maximum);
  if (m_maskEdited) Record(CHGC_MASK, mask.empty() ? 0 : 1, 0, &mask);
  ClearEdited();
  return true;
}
