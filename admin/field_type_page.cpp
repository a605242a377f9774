// "Type and Indexing": the type list, the strict-type checks, the indexes
// and the filing options of the field on screen.
#include "admin/field_type_page.h"

#include <QComboBox>
#include <utility>

#include "admin/field_dialog.h"
#include "admin/field_types.h"
#include "admin/structure_changes.h"
#include "app/messages.h"
#include "engine/header.h"
#include "engine/strings.h"
#include "platform/framework/control_notify.h"

namespace {

constexpr uint16_t IDS_INDEXES_DROPPED = 24862;  // "The type %s does not allow: %s. ..."
// The names of the index choices a type change may drop.
constexpr std::pair<uint16_t, uint16_t> kChoiceNames[] = {
    {IF_TERM, 24863}, {IF_WORD, 24864}, {IF_LEADING_ARTICLES, 24865}, {IF_STOP_WORDS, 24866}};

// Pairs a check box with the change code that OnCheck records for it.
struct CheckCode {
  int id;
  uint16_t code;
};
constexpr CheckCode kChecks[] = {
    {CDefineFieldTypePage::IDC_STRICT, CHGC_STRICT},
    {CDefineFieldTypePage::IDC_TRAILING, CHGC_TRAILING_TEXT},
    {CDefineFieldTypePage::IDC_TERM, CHGC_TERM},
    {CDefineFieldTypePage::IDC_WORD, CHGC_WORD},
    {CDefineFieldTypePage::IDC_WORD_BY_WORD, CHGC_WORD_BY_WORD},
    {CDefineFieldTypePage::IDC_ARTICLES, CHGC_LEADING_ARTICLES_USE},
    {CDefineFieldTypePage::IDC_NUMERIC, CHGC_NUMERIC},
    {CDefineFieldTypePage::IDC_STOP_WORDS, CHGC_STOP_WORDS_USE},
};

}  // namespace

// Works out the page's state from the field alone, touching no control. A field that is gone gets
// the default view: everything disabled and unchecked.
FIELDTYPEVIEW admFieldTypeView(const FLDDEF& f) {
  FIELDTYPEVIEW v;
  if (f.flags & FF_GONE) return v;
  const uint8_t t = f.type;
  v.typeList = true;
  v.word = true;
  // For these three types admIndexFlagsForType sets the term index by the type, so the box shows
  // its state but cannot be changed.
  v.term = t != FT_LINK && t != FT_AUTO_ID && t != FT_ACCESS_CONTROL;
  const bool term = (f.indexFlags & IF_TERM) != 0;
  const bool word = (f.indexFlags & IF_WORD) != 0;
  v.checkTerm = term;
  v.checkWord = word;
  v.checkStrict = (f.flags & FF_STRICT_TYPE) != 0;
  v.checkTrailing = (f.flags & FF_TRAILING_TEXT) != 0;
  v.strict = admTypeAllows(t, TYPECAP_STRICT);
  // Trailing text is an exception to strict typing, so its box opens only once strict is checked.
  v.trailing = admTypeAllows(t, TYPECAP_TRAILING) && v.checkStrict;
  if ((term || word) && admTypeOffersFiling(t)) {
    v.filingGroup = true;
    // Each group starts from its own index. The lines after this only take options away, so they
    // must stay below it.
    v.termGroup = v.wordByWord = v.numeric = term;
    v.wordGroup = v.stopWords = word;
    v.articles = term && (t == FT_TEXT || t == FT_AUTO_ID || t == FT_ACCESS_CONTROL || t == FT_RICH_TEXT);
    if (t == FT_NUMBER) v.numeric = false;
    // Strict values without trailing text offer no words to file. A strict Number with both
    // indexes thus keeps the filing group, but every option in it is off.
    if ((t == FT_NUMBER || t == FT_DATE) && v.checkStrict && !v.checkTrailing)
      v.termGroup = v.wordByWord = v.wordGroup = v.stopWords = false;
    if (t == FT_IMAGE) v.wordGroup = v.stopWords = false;
    if (t == FT_LINK) v.termGroup = v.numeric = v.wordByWord = false;
    // Filing flags are shown only along with their index; a flag left without one does not appear
    // as a check.
    if (term) {
      v.checkWordByWord = (f.indexFlags & IF_WORD_BY_WORD) != 0;
      v.checkArticles = (f.indexFlags & IF_LEADING_ARTICLES) != 0;
      v.checkNumeric = (f.indexFlags & IF_NUMERIC) != 0;
    }
    if (word) v.checkStopWords = (f.indexFlags & IF_STOP_WORDS) != 0;
  }
  return v;
}

BEGIN_MESSAGE_MAP(CDefineFieldTypePage, CFieldSheetPage)
  ON_CBN_SELCHANGE(IDC_TYPE, &CDefineFieldTypePage::OnTypeChosen)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_STRICT, IDC_STOP_WORDS, &CDefineFieldTypePage::OnCheck)
END_MESSAGE_MAP()

bool CDefineFieldTypePage::OnInitDialog() {
  // The list must be filled before the base call, which runs ShowField and selects the type by its
  // position. Items follow admFieldTypeCodes up to its closing 0, so a combo position is also an
  // index into that table.
  if (auto* types = GetDlgItemWidget<QComboBox>(IDC_TYPE)) {
    std::string name;
    for (int i = 0; admFieldTypeCodes[i] != 0; ++i) {
      wuLoadString(Ctx(), name, static_cast<uint16_t>(20480 + admFieldTypeCodes[i]));
      types->addItem(QString::fromStdString(name));
    }
  }
  return CFieldSheetPage::OnInitDialog();
}

void CDefineFieldTypePage::ShowField(bool) {
  if (!Shown()) return;
  const FLDDEF& f = Work();
  const FIELDTYPEVIEW v = admFieldTypeView(f);
  Enable(IDC_TYPE, v.typeList);
  Enable(IDC_TYPE_LABEL, v.typeList);
  Enable(IDC_TERM, v.term);
  Enable(IDC_WORD, v.word);
  Enable(IDC_STRICT, v.strict);
  Enable(IDC_TRAILING, v.trailing);
  Enable(IDC_FILING_GROUP, v.filingGroup);
  Enable(IDC_TERM_GROUP, v.termGroup);
  Enable(IDC_WORD_GROUP, v.wordGroup);
  Enable(IDC_WORD_BY_WORD, v.wordByWord);
  Enable(IDC_ARTICLES, v.articles);
  Enable(IDC_NUMERIC, v.numeric);
  Enable(IDC_STOP_WORDS, v.stopWords);
  if (auto* types = GetDlgItemWidget<QComboBox>(IDC_TYPE))
    types->setCurrentIndex((f.flags & FF_GONE) ? -1 : admFieldTypePosition(f.type));
  SetCheck(IDC_TERM, v.checkTerm);
  SetCheck(IDC_WORD, v.checkWord);
  SetCheck(IDC_STRICT, v.checkStrict);
  SetCheck(IDC_TRAILING, v.checkTrailing);
  SetCheck(IDC_WORD_BY_WORD, v.checkWordByWord);
  SetCheck(IDC_ARTICLES, v.checkArticles);
  SetCheck(IDC_NUMERIC, v.checkNumeric);
  SetCheck(IDC_STOP_WORDS, v.checkStopWords);
}

void CDefineFieldTypePage::OnTypeChosen() {
  auto* types = GetDlgItemWidget<QComboBox>(IDC_TYPE);
  const int position = types ? types->currentIndex() : -1;
  if (position < 0 || admFieldTypeCodes[position] == 0) return;
  const uint8_t type = admFieldTypeCodes[position];
  FLDDEF& f = Work();
  if (type == f.type) return;
  CDBHeader& header = Header();
  // A textbase has one Access Control field at most. Field 0 means none yet, and the field on
  // screen may itself be that one. Refresh puts the list back to the old type.
  if (type == FT_ACCESS_CONTROL && header.acFieldNo != 0 && header.acFieldNo != Fno()) {
    fwReportMessage(Ctx(), FWMB_ERROR, 16760, header.Field(header.acFieldNo)->name);
    Refresh();
    return;
  }
  // The user is asked when the field uses a substitution list or a validation list of its own; a
  // list taken from the thesaurus does not count.
  const bool lists = (f.flags & FF_SUBSTITUTION) ||
                     (f.valid && (f.valid->flags & VF_USEVLIST) && !(f.valid->flags & VF_THESLIST));
  if (lists && fwAskQuestion(Ctx(), f.type == FT_ACCESS_CONTROL ? 16704 : 16714) != IDYES) {
    Refresh();
    return;
  }
  // Both values are read before Record, which changes the working definition they are compared
  // with.
  const uint16_t before = f.indexFlags;
  const bool fresh = m_dlg->DefinesNewField();
  Record(CHGC_TYPE, type);
  // A field being defined has chosen nothing yet: what the field shown
  // before it had chosen, or lost to its own type, is not carried over.
  // An existing field keeps the index choices the new type allows, and
  // those it does not are named.
  if (fresh) {
    Work().indexFlags = dbDefaultIndexFlags(type);
  } else if (const uint16_t dropped = admIndexChoicesDropped(before, Work().indexFlags)) {
    std::string names, name, typeName;
    for (const auto& [flag, id] : kChoiceNames)
      if (dropped & flag) {
        wuLoadString(Ctx(), name, id);
        names += (names.empty() ? "" : ", ") + name;
      }
    wuLoadString(Ctx(), typeName, static_cast<uint16_t>(20480 + type));
    fwReportMessage(Ctx(), FWMB_INFORMATION, IDS_INDEXES_DROPPED, typeName, names);
  }
  Refresh();
  if (type == FT_LINK) {
    m_sheet->ActivatePage(2784);
    // True makes the link page take its link from the new working definition and open the
    // secondary afresh.
    m_sheet->ShowField(true);
  }
}

// The message range runs over every id from IDC_STRICT to IDC_STOP_WORDS; an id without an entry
// in kChecks falls through and records nothing.
void CDefineFieldTypePage::OnCheck(UINT id) {
  for (const CheckCode& c : kChecks) {
    if (c.id != static_cast<int>(id)) continue;
    // The box has already toggled when the click arrives, so this records its new state.
    Record(c.code, IsDlgButtonChecked(c.id) ? 1 : 0);
    Refresh();
    if (c.id == IDC_ARTICLES) Focus(IDC_ARTICLES);
    return;
  }
}
