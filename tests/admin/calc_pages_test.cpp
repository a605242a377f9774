// The computed and automatic field pages: formulas checked on apply, the
// number format word and its examples, the automatic date's components and
// the automatic number's limits.
#include <gtest/gtest.h>

#include "admin/structure_changes.h"
#include "app/dialogs/large_text_editor_dlg.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "tests/admin/field_dialog_fixture.h"

namespace {

using admtest::FieldDlg;
using platform::Press;
using platform::Type;

// Drives the field dialog's computed and automatic pages through their controls and checks what
// each step leaves behind. Typing and clicking change the dialog's working field, which Work()
// shows; Change checks that field and, when it passes, adds nodes to the committed list and
// updates the edited header, which Codes() and Calc() read. Answers for message boxes are queued
// before RunFields() starts, in the order the boxes will appear, and the dialog steps run inside
// its callback.
class ComputedFieldPages : public admtest::FieldDialogTest {
 protected:
  static std::vector<uint16_t> Codes(FieldDlg& d) {
    std::vector<uint16_t> codes;
    for (const DBCHG* n = d.Edit().committedList; n; n = n->next) codes.push_back(n->code);
    return codes;
  }
  // std::get throws if the field does not hold a CALCINFO, so it is for computed fields only. The
  // result refers into the header and must not outlive it.
  static const CALCINFO& Calc(const CDBHeader& h, uint16_t fno) { return std::get<CALCINFO>(h.Field(fno)->typeInfo); }
};
// Adds nothing of its own; it gives the automatic pages a test suite name and the same helpers.
class AutomaticFieldPages : public ComputedFieldPages {};

TEST_F(ComputedFieldPages, FormulasMustParseAndYieldTheFieldsType) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  using Numb = CFieldTypeCompNumbPage;
  // The three OKs close the refusals of [Added] + 30, [Year] * and [Year] * 3; the Yes is left for
  // Cancel at the end.
  boxes.answer(IDOK).answer(IDOK).answer(IDOK).answer(IDYES);
  RunFields([&](FieldDlg& d) {
    Select(d, 5);  // Total
    Type(d.Sheet().compNumbPage, Numb::IDC_FORMULA, "[Added] + 30");
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(LastBox(), "Calculation does not yield a number.");
    EXPECT_EQ(d.GetWidget()->focusWidget(), d.Sheet().compNumbPage.GetDlgItem(Numb::IDC_FORMULA)->GetWidget());
    Type(d.Sheet().compNumbPage, Numb::IDC_FORMULA, "[Year] *");
    Press(d, FieldDlg::IDC_CHANGE);
    // The text cannot be parsed, so it fails with a different message from a formula of the wrong
    // type.
    EXPECT_NE(LastBox(), "Calculation does not yield a number.");
    EXPECT_FALSE(LastBox().empty());
    EXPECT_EQ(d.Sheet().GetActivePage(), &d.Sheet().compNumbPage);
    EXPECT_EQ(d.GetWidget()->focusWidget(), d.Sheet().compNumbPage.GetDlgItem(Numb::IDC_FORMULA)->GetWidget());
    // A refused formula stays on the page with the focus, while the header keeps the last accepted
    // one.
    EXPECT_EQ(Calc(Edited(), 5).formula, "[Year] * 2");
    // A change of case alone records nothing.
    Type(d.Sheet().compNumbPage, Numb::IDC_FORMULA, "[YEAR] * 2");
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_TRUE(Codes(d).empty());
    EXPECT_EQ(Calc(Edited(), 5).formula, "[Year] * 2");
    // An empty formula records the formula off.
    Type(d.Sheet().compNumbPage, Numb::IDC_FORMULA, "");
    Press(d, FieldDlg::IDC_CHANGE);
    // One node in all, so the two refusals and the change of case before it left none.
    EXPECT_EQ(Codes(d), (std::vector<uint16_t>{CHGC_FORMULA}));
    EXPECT_EQ(Calc(Edited(), 5).formula, "");
    // The date page wants a date.
    Select(d, 6);  // Due
    Type(d.Sheet().compDatePage, CFieldTypeCompDatePage::IDC_FORMULA, "[Year] * 3");
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(LastBox(), "Calculation does not yield a date.");
    Type(d.Sheet().compDatePage, CFieldTypeCompDatePage::IDC_FORMULA, "[Added] + 7");
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(Calc(Edited(), 6).formula, "[Added] + 7");
    Press(d, IDCANCEL);
  });
}

TEST_F(ComputedFieldPages, EnlargeEditsTheFormulaWithTheLimitOfItsPage) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  struct Seen {
    std::string caption;
    int limit = 0;
  };
  std::vector<Seen> seen;
  const auto enlarge = [&](const char* typed) {
    // Only queued here: the editor opens when Enlarge is pressed, so enlarge() has to be called
    // first. typed is captured by value because the script runs after the lambda has returned.
    dialogs.then<CLargeTextEditorDlg>([&seen, typed](CLargeTextEditorDlg& e) {
      seen.push_back({e.GetWindowText().toStdString(), e.Limit()});
      Type(e, 1189, typed);  // the editor's text
      Press(e, IDOK);
    });
  };
  boxes.answer(IDYES);
  RunFields([&](FieldDlg& d) {
    Select(d, 6);
    enlarge("[Added] + 60");
    Press(d.Sheet().compDatePage, CFieldTypeFormulaPage::IDC_ENLARGE);
    EXPECT_EQ(d.Sheet().compDatePage.GetDlgItemText(CFieldTypeFormulaPage::IDC_FORMULA).toStdString(),
              "[Added] + 60");
    // OK in the editor only fills the page. The formula is committed when another field is
    // selected and the question is answered Yes.
    EXPECT_TRUE(d.PageModified());
    Select(d, 5);  // 16705: Yes
    EXPECT_EQ(Calc(Edited(), 6).formula, "[Added] + 60");
    enlarge("[Year] * 4");
    Press(d.Sheet().compNumbPage, CFieldTypeFormulaPage::IDC_ENLARGE);
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(Calc(Edited(), 5).formula, "[Year] * 4");
    Finish(d);
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].caption, "Enlarged Text Editor - Computed Date Formula");
  EXPECT_EQ(seen[0].limit, 4096);
  EXPECT_EQ(seen[1].caption, "Enlarged Text Editor - Computed Number Formula");
  EXPECT_EQ(seen[1].limit, -1);
}

TEST_F(ComputedFieldPages, TheNumberFormatWordFollowsItsControlsAndTheExamplesFollowIt) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  using Numb = CFieldTypeCompNumbPage;
  struct Step {
    int control;
    uint16_t word;
  };
  // The clicks add up, so each word builds on the row before. The three minus styles replace one
  // another as 0x40, 0x80 and 0x100. Thousands toggles 0x10, turning 0x42 into 0x52 and later 0x72
  // into 0x62. Leading zero adds 0x20, and currency turns the low 2 into 4 until Number puts it
  // back.
  const Step steps[] = {
      {Numb::IDC_TRAILING_MINUS, 0x82}, {Numb::IDC_PARENTHESES, 0x102}, {Numb::IDC_LEADING_MINUS, 0x42},
      {Numb::IDC_THOUSANDS, 0x52},      {Numb::IDC_LEADING_ZERO, 0x72}, {Numb::IDC_THOUSANDS, 0x62},
      {Numb::IDC_CURRENCY, 0x64},       {Numb::IDC_NUMBER, 0x62},
  };
  boxes.answer(IDYES);
  RunFields([&](FieldDlg& d) {
    Select(d, 5);
    Numb& page = d.Sheet().compNumbPage;
    d.Sheet().SetActivePage(&page);
    Type(page, Numb::IDC_DECIMALS, "2");
    EXPECT_EQ(d.Work().typeInfo.index(), 1u);
    EXPECT_EQ(std::get<CALCINFO>(d.Work().typeInfo).decimals, 2);
    for (const Step& s : steps) {
      SCOPED_TRACE(s.control);
      Click(page, s.control);
      const uint16_t word = std::get<CALCINFO>(d.Work().typeInfo).format;
      EXPECT_EQ(word, s.word);
      // The negative example shows the minus style and the thousands separator, the one below 1
      // the leading zero and the rounding.
      EXPECT_EQ(page.GetDlgItemText(Numb::IDC_EXAMPLE).toStdString(), admNumberExample(Ctx(), -1234.56, word, 2));
      EXPECT_EQ(page.GetDlgItemText(Numb::IDC_EXAMPLE2).toStdString(), admNumberExample(Ctx(), 0.789, word, 2));
      EXPECT_EQ(page.GetDlgItem(Numb::IDC_DECIMALS)->IsWindowEnabled(), s.control != Numb::IDC_CURRENCY);
    }
    Press(d, IDCANCEL);
  });
  // The loop compares the page with admNumberExample() itself, so these fixed texts are what check
  // the function. 0.789 at two decimals rounds to 0.79.
  EXPECT_EQ(admNumberExample(Ctx(), -1234.56, 0x42, 2), "-1234.56");
  EXPECT_EQ(admNumberExample(Ctx(), -1234.56, 0x82, 2), "1234.56-");
  EXPECT_EQ(admNumberExample(Ctx(), -1234.56, 0x102, 2), "(1234.56)");
  EXPECT_EQ(admNumberExample(Ctx(), 0.789, 0x62, 2), "0.79");
}

TEST_F(AutomaticFieldPages, DateOnlyLeavesNoTimeAndBothTakesTheStoredClock) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  using Date = CFieldTypeAutoDatePage;
  boxes.answer(IDYES);
  RunFields([&](FieldDlg& d) {
    Select(d, 8);  // Stamp
    Date& page = d.Sheet().autoDatePage;
    EXPECT_EQ(page.IsDlgButtonChecked(Date::IDC_24_HOUR), 1);
    Click(page, Date::IDC_12_HOUR);
    EXPECT_EQ(std::get<AUTODATEINFO>(d.Work().typeInfo).format & 0x300, 0x100);
    Click(page, Date::IDC_DATE_ONLY);
    EXPECT_EQ(std::get<AUTODATEINFO>(d.Work().typeInfo).what, AUTODATE_DATE_ONLY);
    EXPECT_EQ(page.IsDlgButtonChecked(Date::IDC_24_HOUR) + page.IsDlgButtonChecked(Date::IDC_12_HOUR), 0);
    EXPECT_FALSE(page.GetDlgItem(Date::IDC_12_HOUR)->IsWindowEnabled());
    Click(page, Date::IDC_BOTH);
    EXPECT_EQ(page.IsDlgButtonChecked(Date::IDC_12_HOUR), 1);  // the word has 0x100
    Click(page, Date::IDC_24_HOUR);
    // Date only clears the buttons but not the clock bits of the format, so the 24 hour choice
    // comes back with Both.
    Click(page, Date::IDC_DATE_ONLY);
    Click(page, Date::IDC_BOTH);
    EXPECT_EQ(page.IsDlgButtonChecked(Date::IDC_24_HOUR), 1);
    Click(page, Date::IDC_ON_CHANGE);
    Click(page, Date::IDC_LONG_NO_DAY);
    const AUTODATEINFO info = std::get<AUTODATEINFO>(d.Work().typeInfo);
    EXPECT_EQ(info.when, AUTODATE_ON_CREATE_OR_CHANGE);
    EXPECT_EQ(info.format & 0x70, DATEFMT_LONG_NO_DAY);
    Press(d, IDCANCEL);
  });
}

TEST_F(AutomaticFieldPages, NextNumberAndIncrementAreCheckedAndRecordedWhenChanged) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  using Numb = CFieldTypeAutoNumbPage;
  boxes.answer(IDOK).answer(IDOK).answer(IDYES);
  RunFields([&](FieldDlg& d) {
    Select(d, 7);  // Counter
    Numb& page = d.Sheet().autoNumbPage;
    Type(page, Numb::IDC_NEXT, "1000000001");
    Press(d, FieldDlg::IDC_CHANGE);
    // boxes() keeps growing through the test, so 1 and then 2 mean one refusal for each bad entry.
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(d.GetWidget()->focusWidget(), page.GetDlgItem(Numb::IDC_NEXT)->GetWidget());
    Type(page, Numb::IDC_NEXT, "100");
    Type(page, Numb::IDC_INCREMENT, "0");
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(d.GetWidget()->focusWidget(), page.GetDlgItem(Numb::IDC_INCREMENT)->GetWidget());
    Type(page, Numb::IDC_INCREMENT, "1");  // as stored: not recorded
    Press(d, FieldDlg::IDC_CHANGE);
    // Both controls were typed into, yet only the number that differs from the stored one gets a
    // node.
    EXPECT_EQ(Codes(d), (std::vector<uint16_t>{CHGC_NEXT_NUMBER}));
    EXPECT_EQ(std::get<AUTONUMBINFO>(Edited().Field(7)->typeInfo).next, 100u);
    // The same number again records nothing.
    Type(page, Numb::IDC_NEXT, "100");
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(Codes(d).size(), 1u);
    Click(page, Numb::IDC_THOUSANDS);
    EXPECT_EQ(std::get<AUTONUMBINFO>(d.Work().typeInfo).format, FMT_THOUSANDS);
    Click(page, Numb::IDC_THOUSANDS);
    EXPECT_EQ(std::get<AUTONUMBINFO>(d.Work().typeInfo).format, 0);
    Finish(d);
  });
}

}  // namespace
