// "Type and Indexing": the enabling of its controls by type and indexes,
// the checks' side effects, type changes with lists, a second Access
// Control field, and the type page swapped under the active tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTabBar>
#include <memory>

#include "admin/field_types.h"
#include "engine/header.h"
#include "engine/xlist.h"
#include "platform/framework/runtime_class.h"
#include "platform/framework/tab_columns.h"
#include "tests/admin/field_dialog_fixture.h"
#include "tests/support/window_fit_check.h"

namespace {

using admtest::FieldDlg;
using platform::Press;
using Page = CDefineFieldTypePage;

class FieldTypePage : public admtest::FieldDialogTest {};

// The enabled controls of a view, by name.
std::string Enabled(const FIELDTYPEVIEW& v) {
  std::string out;
  const std::pair<bool, const char*> parts[] = {
      {v.typeList, "type"},       {v.term, "term"},          {v.word, "word"},        {v.strict, "strict"},
      {v.trailing, "trailing"},   {v.filingGroup, "filing"}, {v.termGroup, "tgrp"},   {v.wordByWord, "wbw"},
      {v.articles, "articles"},   {v.numeric, "numeric"},    {v.wordGroup, "wgrp"},   {v.stopWords, "stop"}};
  for (const auto& [on, name] : parts) {
    if (!on) continue;
    if (!out.empty()) out += ' ';
    out += name;
  }
  return out;
}

TEST_F(FieldTypePage, EnablingByTypeIndexesAndStrictness) {
  struct Case {
    uint8_t type;
    uint16_t index;  // IF_TERM, IF_WORD
    uint16_t flags;  // FF_STRICT_TYPE, FF_TRAILING_TEXT, FF_DELETED
    const char* enabled;
  };
  constexpr uint16_t T = IF_TERM, W = IF_WORD, S = FF_STRICT_TYPE, X = FF_TRAILING_TEXT;
  const Case cases[] = {
      {FT_TEXT, T | W, 0, "type term word filing tgrp wbw articles numeric wgrp stop"},
      {FT_TEXT, 0, 0, "type term word"},
      {FT_TEXT, W, 0, "type term word filing wgrp stop"},
      {FT_NUMBER, T, 0, "type term word strict filing tgrp wbw"},
      {FT_NUMBER, T, S, "type term word strict trailing filing"},
      {FT_NUMBER, T, S | X, "type term word strict trailing filing tgrp wbw"},
      {FT_DATE, T, S, "type term word strict trailing filing numeric"},
      {FT_DATE, T, 0, "type term word strict filing tgrp wbw numeric"},
      {FT_LINK, T, 0, "type word strict filing"},
      {FT_IMAGE, T | W, 0, "type term word filing tgrp wbw numeric"},
      {FT_AUTO_ID, T, 0, "type word filing tgrp wbw articles numeric"},
      {FT_ACCESS_CONTROL, T | W, 0, "type word filing tgrp wbw articles numeric wgrp stop"},
      {FT_RICH_TEXT, T, 0, "type term word filing tgrp wbw articles numeric"},
      {FT_UDC, T, 0, "type term word filing tgrp wbw numeric"},
      {FT_UDC, T, S, "type term word trailing filing tgrp wbw numeric"},
      {FT_CODE, T | W, 0, "type term word"},
      {FT_CALL_NUMBER, T, 0, "type term word"},
      {FT_COMP_NUMBER, T, 0, "type term word"},
      {FT_AUTO_DATE, T, 0, "type term word"},
      {FT_TEXT, T | W, FF_DELETED, ""},
      {FT_NUMBER, T, FF_DELETED_DATA, ""},
  };
  for (const Case& c : cases) {
    FLDDEF f;
    f.type = c.type;
    f.indexFlags = c.index;
    f.flags = c.flags;
    EXPECT_EQ(Enabled(admFieldTypeView(f)), c.enabled) << "type " << int(c.type) << " index " << c.index
                                                       << " flags " << c.flags;
  }
  // Over every type and combination: trailing text only with strict type,
  // and no option without an index.
  for (int i = 0; admFieldTypeCodes[i] != 0; ++i) {
    for (int bits = 0; bits < 16; ++bits) {
      FLDDEF f;
      f.type = admFieldTypeCodes[i];
      f.indexFlags = static_cast<uint16_t>(((bits & 1) ? T : 0) | ((bits & 2) ? W : 0) | 0x21A);
      f.flags = static_cast<uint16_t>(((bits & 4) ? S : 0) | ((bits & 8) ? X : 0));
      const FIELDTYPEVIEW v = admFieldTypeView(f);
      EXPECT_FALSE(v.trailing && !(bits & 4));
      EXPECT_FALSE(v.filingGroup && !(bits & 3));
      EXPECT_FALSE((v.checkWordByWord || v.checkArticles || v.checkNumeric) && !(bits & 1));
      EXPECT_FALSE(v.checkStopWords && !(bits & 2));
    }
  }
}

TEST_F(FieldTypePage, TheControlsFollowTheFieldAndTheirChecksRecord) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  boxes.answer(IDYES).answer(IDYES);
  RunFields([&](FieldDlg& d) {
    Page& page = d.Sheet().typePage;
    // Title: the controls show the view.
    EXPECT_TRUE(page.GetDlgItem(Page::IDC_ARTICLES)->IsWindowEnabled());
    EXPECT_FALSE(page.GetDlgItem(Page::IDC_STRICT)->IsWindowEnabled());
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_TERM), 1);
    // Unique, then the term index off: Unique goes too.
    Click(d.Sheet().validationPage, CDefineFieldValidationPage::IDC_UNIQUE);
    EXPECT_NE(d.Work().valid->flags & VF_UNIQUE, 0);
    Click(page, Page::IDC_TERM);
    EXPECT_EQ(d.Work().valid->flags & VF_UNIQUE, 0);
    EXPECT_EQ(d.Work().indexFlags & IF_TERM, 0);
    EXPECT_FALSE(page.GetDlgItem(Page::IDC_WORD_BY_WORD)->IsWindowEnabled());
    EXPECT_FALSE(d.Sheet().validationPage.GetDlgItem(CDefineFieldValidationPage::IDC_UNIQUE)->IsWindowEnabled());
    // Year: strict type, trailing text, then strict off clears both.
    Select(d, 2);  // 16705: Yes
    EXPECT_EQ(Edited().Field(1)->indexFlags & IF_TERM, 0);
    Click(page, Page::IDC_STRICT);
    EXPECT_TRUE(page.GetDlgItem(Page::IDC_TRAILING)->IsWindowEnabled());
    EXPECT_FALSE(page.GetDlgItem(Page::IDC_WORD_BY_WORD)->IsWindowEnabled());
    Click(page, Page::IDC_TRAILING);
    EXPECT_TRUE(page.GetDlgItem(Page::IDC_WORD_BY_WORD)->IsWindowEnabled());
    Click(page, Page::IDC_STRICT);
    EXPECT_EQ(d.Work().flags & (FF_STRICT_TYPE | FF_TRAILING_TEXT), 0);
    EXPECT_FALSE(page.GetDlgItem(Page::IDC_TRAILING)->IsWindowEnabled());
    EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_TRAILING), 0);
    Finish(d);
  });
}

TEST_F(FieldTypePage, ATypeChangeThatClearsListsIsAskedAndASecondAccessControlFieldRefused) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  admtest::AddListEntries(Edited(), 1, XLIST_SUBSTITUTION, {"TX:Texas"});
  Edited().Field(4)->type = FT_ACCESS_CONTROL;
  Edited().setACFldNo();
  boxes.answer(IDNO).answer(IDOK).answer(IDYES).answer(IDOK);
  RunFields([&](FieldDlg& d) {
    ChooseType(d, FT_DATE);
    EXPECT_EQ(LastBox(), "This change will clear the substitution and/or validation lists. Please confirm.");
    EXPECT_EQ(d.Work().type, FT_TEXT);
    EXPECT_NE(d.Work().flags & FF_SUBSTITUTION, 0);
    EXPECT_EQ(admtest::AllListEntries(Edited()).size(), 1u);
    EXPECT_EQ(d.Sheet().typePage.GetDlgItemText(Page::IDC_TYPE).toStdString(), "Text");
    EXPECT_TRUE(d.PendingEmpty());
    ChooseType(d, FT_ACCESS_CONTROL);
    EXPECT_EQ(LastBox(), "This textbase already has an Access Control field ('Shelf'), and may not have more than one.");
    EXPECT_EQ(d.Work().type, FT_TEXT);
    EXPECT_EQ(d.Sheet().typePage.GetDlgItemText(Page::IDC_TYPE).toStdString(), "Text");
    // Yes clears the list; the indexes stay, but for the leading articles
    // a date has not, which are named.
    ChooseType(d, FT_DATE);
    EXPECT_EQ(d.Work().type, FT_DATE);
    EXPECT_EQ(d.Work().flags & FF_SUBSTITUTION, 0);
    EXPECT_EQ(d.Work().indexFlags, 0x31B & ~IF_LEADING_ARTICLES);
    EXPECT_EQ(LastBox(), "The type Date does not allow: leading articles. The field's other index choices are kept.");
    EXPECT_TRUE(admtest::AllListEntries(Edited()).empty());
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(Edited().Field(1)->type, FT_DATE);
    Finish(d);
  });
}

// What a new user met: Depends, a term-indexed text field, changed to a
// number and back came back word indexed too, without a word.
class NewUserWalk4 : public FieldTypePage {};

TEST_F(NewUserWalk4, ATypeChangedAndBackKeepsItsIndexesAndNamesWhatItDrops) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  const struct {
    uint16_t index;   // the field's indexes as the user chose them
    uint8_t through;  // the type it goes to and back from
    const char* said; // what the change to it names, if anything
  } cases[] = {
      {IF_TERM | IF_WORD_BY_WORD, FT_NUMBER, ""},
      {IF_TERM | IF_WORD_BY_WORD | IF_NUMERIC, FT_DATE, ""},
      {IF_WORD | IF_STOP_WORDS, FT_UDC, ""},
      {IF_TERM | IF_LEADING_ARTICLES, FT_NUMBER,
       "The type Number does not allow: leading articles. The field's other index choices are kept."},
      {IF_TERM | IF_WORD | IF_STOP_WORDS, FT_IMAGE,
       "The type Image does not allow: stop words. The field's other index choices are kept."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.through);
    Edited().Field(1)->indexFlags = c.index;
    const bool dropped = *c.said != 0;
    if (dropped) boxes.answer(IDOK);
    const size_t before = boxes.boxes().size();
    uint16_t there = 0, back = 0;
    RunFields([&](FieldDlg& d) {
      ChooseType(d, c.through);
      EXPECT_EQ(d.Work().type, c.through);
      there = d.Work().indexFlags;
      ChooseType(d, FT_TEXT);
      back = d.Work().indexFlags;
      Press(d, FieldDlg::IDC_CHANGE);
      Finish(d);
    });
    EXPECT_EQ(there & (IF_TERM | IF_WORD), c.index & (IF_TERM | IF_WORD)) << "the indexes the type allows are kept";
    EXPECT_EQ(boxes.boxes().size(), before + (dropped ? 1 : 0));
    if (dropped) {
      EXPECT_EQ(LastBox(), c.said);
    } else {
      EXPECT_EQ(back, c.index) << "changed and back, the field is as it was";
    }
    EXPECT_EQ(Edited().Field(1)->type, FT_TEXT);
    EXPECT_EQ(Edited().Field(1)->indexFlags, back);
  }
}

// A field typed over the one on screen starts from its own type's
// choices: a leading-articles tick the field before lost to Number is not
// lost for the Text field typed next.
class FieldDefaults : public FieldTypePage {};

TEST_F(FieldDefaults, TheNextFieldStartsFromItsTypesOwnChoices) {
  ASSERT_TRUE(Begin(0));
  const struct {
    uint8_t first;  // what Author (Text, both indexes) is changed to
    uint8_t next;   // the type chosen for the field typed next
    const char* name;
  } cases[] = {
      {FT_NUMBER, FT_TEXT, "Depends"},
      {FT_IMAGE, FT_RICH_TEXT, "Suggests"},
      {FT_DATE, FT_NUMBER, "Provides"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Edited().Field(2)->type = FT_TEXT;
    Edited().Field(2)->indexFlags = 0x31B;
    boxes.answer(IDOK);  // what the change of Author drops is named
    uint16_t shown = 0;
    RunFields([&](FieldDlg& d) {
      Select(d, 2);
      ChooseType(d, c.first);
      Press(d, FieldDlg::IDC_CHANGE);
      Name(d, c.name);
      ChooseType(d, c.next);
      shown = d.Work().indexFlags;
      Press(d, FieldDlg::IDC_ADD);
      Finish(d);
    });
    EXPECT_EQ(shown, dbDefaultIndexFlags(c.next)) << "what the page shows before Add";
    const CDBHeader& h = Edited();
    const FLDDEF* made = h.Field(h.FieldCount());
    ASSERT_EQ(made->name, c.name);
    EXPECT_EQ(made->type, c.next);
    EXPECT_EQ(made->indexFlags, dbDefaultIndexFlags(c.next));
    EXPECT_EQ(h.Field(2)->type, c.first);
    EXPECT_TRUE(h.Field(2)->indexFlags & IF_WORD) << "a changed field keeps the index its new type allows";
    EXPECT_EQ(boxes.pending(), 0u);
  }
}

// Edit Fields at its minimum size: a 14-character name keeps its type in
// the type column, and the list shows more than a few rows.
using DialogFit = FieldTypePage;

TEST_F(DialogFit, EditFieldsShowsLongNamesInTheirColumnAndAListOfManyRows) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  Edited().Field(1)->name = "Fourteen chars";
  RunFields([&](FieldDlg& d) {
    EXPECT_EQ(testing_support::WhatDoesNotFit(d.GetWidget()), "");
    auto* list = d.GetDlgItemWidget<QListWidget>(FieldDlg::IDC_FIELDS);
    ASSERT_NE(list, nullptr);
    auto* columns = dynamic_cast<framework::TabColumnsDelegate*>(list->itemDelegate());
    ASSERT_NE(columns, nullptr);
    ASSERT_FALSE(columns->Starts().empty());
    // Every name ends before the type column starts.
    for (int row = 0; row < list->count(); ++row) {
      const QString name = list->item(row)->text().section('\t', 0, 0);
      EXPECT_LT(list->fontMetrics().horizontalAdvance(name), columns->Starts()[0]) << name.toStdString();
    }
    EXPECT_GE(list->viewport()->height(), 6 * list->sizeHintForRow(0)) << "rows shown at the minimum size";
    // Taller, the list takes the height.
    d.GetWidget()->resize(d.GetWidget()->width(), 760);
    QApplication::processEvents();
    EXPECT_GE(list->viewport()->height(), 7 * list->sizeHintForRow(0));
    Finish(d);
  });
}

TEST_F(FieldTypePage, TheTypePageIsSwappedUnderTheActiveTab) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  boxes.answer(IDOK).answer(IDYES);  // the leading articles a computed number drops
  RunFields([&](FieldDlg& d) {
    CDefineFieldSheet& sheet = d.Sheet();
    EXPECT_EQ(sheet.TypePageTemplate(), CFieldTypeSubstitutionPage::IDD);
    EXPECT_EQ(sheet.GetPageCount(), 3);
    // Validation active: it stays so while the third page changes.
    ASSERT_TRUE(sheet.SetActivePage(1));
    ChooseType(d, FT_COMP_NUMBER);
    EXPECT_EQ(sheet.TypePageTemplate(), CFieldTypeCompNumbPage::IDD);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetPage(2), &sheet.compNumbPage);
    // The third tab active, and no third page for a Date field: the first.
    ASSERT_TRUE(sheet.SetActivePage(2));
    ChooseType(d, FT_DATE);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.compNumbPage.GetWidget(), nullptr);
    // A Link starts on its own page.
    ChooseType(d, FT_LINK);
    EXPECT_EQ(sheet.GetActivePage(), &sheet.linkPage);
    EXPECT_EQ(sheet.GetTabControl()->count(), 3);
    Press(d, IDCANCEL);
  });
}

TEST_F(FieldTypePage, EveryPageIsMadeByItsRuntimeClass) {
  const framework::RuntimeClass classes[] = {
      RUNTIME_CLASS(CDefineFieldTypePage),   RUNTIME_CLASS(CDefineFieldValidationPage),
      RUNTIME_CLASS(CFieldTypeSubstitutionPage), RUNTIME_CLASS(CFieldTypeLinkPage),
      RUNTIME_CLASS(CFieldTypeCompDatePage), RUNTIME_CLASS(CFieldTypeCompNumbPage),
      RUNTIME_CLASS(CFieldTypeAutoDatePage), RUNTIME_CLASS(CFieldTypeAutoNumbPage)};
  const UINT templates[] = {2777, 2798, 2799, 2784, 2782, 2783, 2780, 2781};
  for (size_t i = 0; i < std::size(classes); ++i) {
    std::unique_ptr<CCmdTarget> made(classes[i].create());
    ASSERT_TRUE(classes[i].isKindOf(made.get()));
    auto* page = dynamic_cast<CFieldSheetPage*>(made.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTemplateId(), templates[i]);
    EXPECT_EQ(page->m_nIDHelp, templates[i]);  // help by template
  }
}

}  // namespace
