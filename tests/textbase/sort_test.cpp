// Sort orders: the descriptor scripts fill, the group breaks of a
// sorted report, the sort dialogs driven offscreen on a temporary
// textbase, and Sort Report with a report window whose form sorts its own
// way.
#include <gtest/gtest.h>

#include <QListWidget>

#include "app/frames/child_frame.h"
#include "forms/form_window_view.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/string_lookup.h"
#include "engine/strings.h"
#include "tests/textbase/document_fixture.h"
#include "tests/textbase/query_fixture.h"
#include "textbase/sort/ask_sort_dlg.h"
#include "textbase/sort/sort_breaks.h"
#include "textbase/sort/sort_descriptor.h"
#include "textbase/sort/sort_order_text.h"

namespace {

using namespace testing_support;

// Covers the range checks of the three field lists. Setting a name at index i raises that list's
// count to i + 1 if it was lower, so index 2 gives 3.
TEST(SortDescriptor, IndexesOutOfRangeAreIgnoredAndNamesRaiseTheirCount) {
  CSortDescriptor d;
  EXPECT_EQ(d.sortFieldName(7), "");
  EXPECT_EQ(d.sortFieldFlags(-1), 0);
  d.setSortFieldName(2, "Title");
  EXPECT_EQ(d.sortFieldCount(), 3);
  d.setSortFieldName(0, "Author");  // never lowered
  EXPECT_EQ(d.sortFieldCount(), 3);
  d.setSortFieldFlags(4, CSortDescriptor::FieldFlagREVERSE);  // flags leave the count alone
  EXPECT_EQ(d.sortFieldCount(), 3);
  EXPECT_EQ(d.sortFieldFlags(4), 1);
  // Index 5 is past the last sort field, 4, so the name is dropped and the count stays at 3.
  d.setSortFieldName(5, "Beyond");
  EXPECT_EQ(d.sortFieldCount(), 3);

  d.setAlternateFieldName(4, "Year");  // five alternates although MaxALTFIELDS says 4
  EXPECT_EQ(d.alternateFieldCount(), 5);
  EXPECT_EQ(d.alternateFieldName(4), "Year");
  // Merge fields end at index 3: index 4 leaves the count at 0, while index 3 raises it to 4.
  d.setMergeFieldName(4, "Notes");  // four merge fields
  EXPECT_EQ(d.mergeFieldCount(), 0);
  d.setMergeFieldName(3, "Notes");
  EXPECT_EQ(d.mergeFieldCount(), 4);
  EXPECT_EQ(d.mergeFieldName(3), "Notes");

  EXPECT_EQ(CSortDescriptor::SortFlagEMPTIESLAST, 4);
  EXPECT_EQ(CSortDescriptor::MaxALTFIELDS, 4);
  EXPECT_EQ(kSortDescriptorMembers.front(), std::string("FieldFlagREVERSE"));
  EXPECT_EQ(kSortDescriptorMembers[9], std::string("sortFlags"));
}

// Builds a split key text as the break test needs it. Two keys give "smith\x1a1990\x1a1,0", in
// which docSplitSortKeys then turns each \x1a into a zero byte.
std::string Keys(std::initializer_list<const char*> keys) {
  std::string text;
  for (const char* key : keys) (text += key) += '\x1a';
  text += "1,0";  // the exploded entry's reference
  docSplitSortKeys(text);
  return text;
}

TEST(SortBreaks, LevelsFromTheFirstKeyThatDiffers) {
  // The literals are split because a hex escape takes every hex digit that follows: "\x1ab" would
  // be one escape and not a separator before b.
  std::string counted = "a\x1a" "b\x1a" "c\x1a" "2,1";
  EXPECT_EQ(docSplitSortKeys(counted), 3);
  // The length 9 is needed since the text holds zero bytes: three keys of two bytes each plus
  // "2,1". Without it the string would end after the first a.
  EXPECT_EQ(counted, std::string("a\0b\0c\0" "2,1", 9));

  const uint16_t start = 0x10 | 0x40 | 0x100 | 0x400 | 0x1000 | 0x4000;
  // Each bit here is the start bit of the same level shifted left by one, which is why direction 1
  // is checked below with c.start << 1.
  const uint16_t end = 0x20 | 0x80 | 0x200 | 0x800 | 0x2000 | 0x8000;
  struct Case {
    std::string other;
    bool missing;
    uint16_t start;  // direction 0's bits afterwards (from all set)
  };
  const std::string kept = Keys({"smith", "1990", "cats"});
  // A difference in the first key keeps 0x40 and the bits above it, in the second 0x100 and above,
  // in the third 0x400 and above. Equal keys leave just 0x1000 and 0x4000, which no case clears,
  // and 0x10 survives only when there is no other entry.
  const Case cases[] = {
      {Keys({"smith", "1990", "dogs"}), false, 0x400 | 0x1000 | 0x4000},
      {Keys({"jones", "1990", "cats"}), false, 0x40 | 0x100 | 0x400 | 0x1000 | 0x4000},
      {Keys({"smith", "1995", "cats"}), false, 0x100 | 0x400 | 0x1000 | 0x4000},
      {Keys({"smith", "1990", "cats"}), false, 0x1000 | 0x4000},
      {Keys({"smith", "1990"}), false, 0x400 | 0x1000 | 0x4000},  // fewer keys: never read past
      {{}, true, start},
  };
  for (const Case& c : cases) {
    // The first pass starts with all bits set and shows which ones direction 0 clears. The second
    // starts from 0 and shows that direction 1 sets the bits that apply, so the result does not
    // depend on the old word.
    uint16_t word = start | end;
    docSetSortBreakFlags(word, &kept, c.missing ? nullptr : &c.other, 0, 3);
    EXPECT_EQ(word & start, c.start) << c.other.size();
    EXPECT_EQ(word & end, end) << "the other direction stays";
    word = 0;
    docSetSortBreakFlags(word, &kept, c.missing ? nullptr : &c.other, 1, 3);
    EXPECT_EQ(word, static_cast<uint16_t>(c.start << 1)) << c.other.size();
  }
}

class SortDialog : public ::testing::Test {
 protected:
  // Titles come from the string table, as the program has it.
  SortDialog() {
    framework::SetStringLookup([this](UINT id) {
      std::string text;
      wuLoadString(f.app(), text, static_cast<uint16_t>(id));
      return QString::fromStdString(text);
    });
  }
  // The lookup holds a pointer to this fixture, so it must be taken away before the fixture is
  // gone.
  ~SortDialog() override { framework::SetStringLookup({}); }
  static QListWidget* List(CWnd& dlg, int id) { return qobject_cast<QListWidget*>(dlg.GetDlgItem(id)->GetWidget()); }
  static std::vector<std::string> Rows(CWnd& dlg, int id) {
    std::vector<std::string> rows;
    QListWidget* list = List(dlg, id);
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
  }
  static bool Enabled(CWnd& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled(); }
  // Gives the number of rows when the text is not in the list, so a caller can test for absence by
  // comparing with the list's size.
  static int Row(CWnd& dlg, int id, const char* text) {
    const std::vector<std::string> rows = Rows(dlg, id);
    return static_cast<int>(std::find(rows.begin(), rows.end(), text) - rows.begin());
  }
  // The parameters are not in the order of the struct, which holds the link between field and
  // flags; the link comes last here because few keys need one.
  static SORTFLDID Key(uint16_t field, uint8_t flags = 0, uint16_t link = 0) { return {field, link, flags}; }

  // Runs the dialog of `templateId` over `sortOrder` with the step; the result
  // stands in `sortOrder` after OK.
  template <class F>
  INT_PTR Run(UINT templateId, SORTDESC& sortOrder, F step) {
    // The step must be queued before DoModal, which returns only once the dialog has ended.
    dialogs.then<CAskSortDlg>(step);
    // The template is set on the class and not on an object, so this has to come before the dialog
    // is constructed.
    CAskSortDlg::SetTemplateId(templateId);
    CAskSortDlg dlg;
    dlg.SetSortDesc(&f.header(), &sortOrder, true, templateId == IDD_SORT_ORDER ? 21314 : 0);
    const INT_PTR result = dlg.DoModal();
    // After Cancel nothing is fetched from the dialog, so the caller's sort order shows what a
    // cancelled dialog leaves behind.
    if (result == IDOK) dlg.GetSortDesc();
    return result;
  }

  QueryFixture f;
  platform::DialogResponder dialogs;
};

TEST_F(SortDialog, RelevanceDisablesTheListsAndSortOrderShownBelowEnablesThemWithTheKeys) {
  SORTDESC sortOrder;
  // Only the keys are filled in and no kind is set; after OK the kind must be SORTK_FIELDS.
  sortOrder.keyCount = 2;
  sortOrder.keys[0] = Key(F_TITLE);
  sortOrder.keys[1] = Key(F_AUTHOR, SORTF_REVERSE);
  const int lists[] = {3050, 3121, 3123, 3168, 3240, 3178, 3241, 3242, 3253, 3245, 3246};
  Run(IDD_SORT_ORDER, sortOrder, [&](CAskSortDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Specify Sort Order");
    EXPECT_EQ(Rows(dlg, 3240), (std::vector<std::string>{"Title", "Author (Rev)"}));
    EXPECT_EQ(dlg.GetDlgItemText(3294), "Sort by Title, subsorting by Author (Rev)");
    EXPECT_TRUE(Enabled(dlg, 3240));
    // Switches to relevance: the summary text changes, but the two keys are kept and appear again
    // once 3249 is pressed.
    platform::Press(dlg, 3252);
    for (const int id : lists) EXPECT_FALSE(Enabled(dlg, id)) << id;
    EXPECT_EQ(dlg.GetDlgItemText(3294), "Use relevance-ranked sort order.");
    platform::Press(dlg, 3249);
    for (const int id : {3050, 3240, 3123, 3168, 3178, 3241, 3242, 3253, 3245, 3246})
      EXPECT_TRUE(Enabled(dlg, id)) << id;
    EXPECT_FALSE(Enabled(dlg, 3179));        // the last key is selected
    EXPECT_FALSE(Enabled(dlg, 3250));        // the textbase has no sort order
    // The box follows the selected key. That is Author, the last one, which carries SORTF_REVERSE,
    // while Title does not.
    EXPECT_EQ(dlg.IsDlgButtonChecked(3241), 1);
    EXPECT_EQ(Rows(dlg, 3240), (std::vector<std::string>{"Title", "Author (Rev)"}));
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(sortOrder.kind, SORTK_FIELDS);
  EXPECT_EQ(sortOrder.keyCount, 2);
}

TEST_F(SortDialog, RemovingTheLastSortKeyClearsTheKindAndEveryCount) {
  SORTDESC sortOrder;
  // Starts from a kind other than plain SORTK_FIELDS, with an interfile field and an alternate, so
  // that each value has something to lose when the only key goes.
  sortOrder.kind = SORTK_FIELDS_OMIT;
  sortOrder.keyCount = 1;
  sortOrder.keys[0] = Key(F_TITLE);
  sortOrder.interfileCount = 1;
  sortOrder.interfile[0] = Key(F_AUTHOR);
  sortOrder.alternateCount = 1;
  sortOrder.alternates[0] = Key(F_YEAR);
  Run(IDD_SORT_ORDER, sortOrder, [&](CAskSortDlg& dlg) {
    platform::Choose(dlg, 3240, 0);
    platform::Press(dlg, 3123);
    EXPECT_EQ(Rows(dlg, 3240).size(), 0u);
    // Row gives the list's size for a missing text, so a different value means that Title is
    // offered again.
    EXPECT_NE(Row(dlg, 3050, "Title"), static_cast<int>(Rows(dlg, 3050).size()));
    EXPECT_FALSE(Enabled(dlg, 3123));
    EXPECT_EQ(dlg.GetDlgItemText(3294), "No sort specified.");
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(sortOrder.kind, 0);
  EXPECT_EQ(sortOrder.keyCount, 0);
  EXPECT_EQ(sortOrder.interfileCount, 0);
  EXPECT_EQ(sortOrder.alternateCount, 0);
}

TEST_F(SortDialog, NewKeysTakeTheReverseAndEmptiesLastOfTheFirstKeyWhichTheOtherKeysFollow) {
  SORTDESC sortOrder;
  sortOrder.interfileCount = 1;
  // Author starts exploded to show that following the first key adds flags without removing this
  // one: it ends with all three.
  sortOrder.interfile[0] = Key(F_AUTHOR, SORTF_EXPLODED);
  sortOrder.alternateCount = 1;
  sortOrder.alternates[0] = Key(F_YEAR);
  Run(IDD_SORT_ORDER, sortOrder, [&](CAskSortDlg& dlg) {
    platform::Choose(dlg, 3050, Row(dlg, 3050, "Title"));
    platform::Press(dlg, 3121);
    EXPECT_EQ(dlg.Model().Key(0).flags, 0);
    // The key just added is still selected, so the three boxes act on Title.
    for (const int id : {3241, 3242, 3253}) platform::Press(dlg, id);
    EXPECT_EQ(Rows(dlg, 3240), (std::vector<std::string>{"Title (Rev) (Exp) (MT Last)"}));
    platform::Choose(dlg, 3050, Row(dlg, 3050, "Year"));
    platform::Press(dlg, 3121);
    // Year takes over reverse and empties last from Title but not exploded, which stays a matter
    // of each key.
    EXPECT_EQ(dlg.Model().Key(1).flags, SORTF_REVERSE | SORTF_EMPTIES_LAST);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(sortOrder.keyCount, 2);
  EXPECT_EQ(sortOrder.interfile[0].flags, SORTF_REVERSE | SORTF_EMPTIES_LAST | SORTF_EXPLODED);
  EXPECT_EQ(sortOrder.alternates[0].flags, SORTF_REVERSE | SORTF_EMPTIES_LAST);
}

TEST_F(SortDialog, InterfileOmitsOnlyTheFirstSortKeyAndWritesBackOnlyOnOK) {
  SORTDESC sortOrder;
  sortOrder.keyCount = 3;
  sortOrder.keys[0] = Key(F_TITLE);
  sortOrder.keys[1] = Key(F_AUTHOR);
  sortOrder.keys[2] = Key(F_YEAR);
  Run(IDD_SORT_ORDER, sortOrder, [&](CAskSortDlg& dlg) {
    EXPECT_TRUE(Enabled(dlg, 3246));
    // The nested dialog's step is queued before 3246 is pressed, because that press opens the
    // dialog and returns only after it has closed.
    dialogs.then<CAskSortDlg>([&](CAskSortDlg& interfile) {
      EXPECT_EQ(interfile.GetWindowText(), "Sort Order - Interfile Fields");
      const std::vector<std::string> fields = Rows(interfile, 3050);
      // Only Title, the first sort key, is missing from the list; Author and Year are still
      // offered although they are sort keys too.
      EXPECT_EQ(std::count(fields.begin(), fields.end(), "Title"), 0);
      for (const char* offered : {"Author", "Year", "Find Date", "Notes", "Name@Publisher", "Not Name@Find Link"})
        EXPECT_EQ(std::count(fields.begin(), fields.end(), offered), 1) << offered;
      platform::Choose(interfile, 3050, Row(interfile, 3050, "Name@Publisher"));
      platform::Press(interfile, 3121);
      platform::Press(interfile, IDOK);
    });
    platform::Press(dlg, 3246);
    EXPECT_EQ(dlg.GetDlgItemText(3294),
              "Sort by Title, merged with Name@Publisher, subsorting by Author, then Year");
    dialogs.then<CAskSortDlg>([&](CAskSortDlg& options) {
      EXPECT_EQ(options.GetWindowText(), "Primary Sort Field Options");
      platform::Choose(options, 3050, 0);
      platform::Press(options, 3121);
      // The field added just before is thrown away with Cancel, so alternateCount must still be 0
      // at the end.
      platform::Press(options, IDCANCEL);
    });
    platform::Press(dlg, 3245);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(sortOrder.interfileCount, 1);
  // A field of the linked textbase is stored as its own number plus the link field it is reached
  // through, here Name by way of Publisher.
  EXPECT_EQ(sortOrder.interfile[0], Key(PUB_NAME, 0, F_PUBLISHER));
  EXPECT_EQ(sortOrder.alternateCount, 0);
}

class SortReport : public doctest::DocumentTest {};

TEST_F(SortReport, AReportWindowWithACompulsorySortSaysItKeepsItsOwn) {
  CFvarTNGDoc* doc = Open();
  ASSERT_TRUE(doc);
  doc->OnFindAllRecords();
  // A report window whose form sorts unsorted.
  CMultiDocTemplate report(KIND_REPORT, RUNTIME_CLASS(CFvarTNGDoc), RUNTIME_CLASS(CChildFrame),
                           RUNTIME_CLASS(CFormWindowView));
  CFrameWnd* frame = report.CreateNewFrame(doc, nullptr);
  ASSERT_TRUE(frame);
  // The view becomes the active one through this call and the pumping after it; OnSortReport needs
  // the document to see it as its record view.
  report.InitialUpdateFrame(frame, doc, true);
  Pump();
  auto* view = dynamic_cast<CFormWindowView*>(frame->GetActiveView());
  ASSERT_TRUE(view);
  ASSERT_EQ(doc->GetActiveRecordView(), view);

  platform::DialogResponder dialogs;
  // Adds the first field still offered to the sort, so each run that ends with OK makes the report
  // sort one key longer.
  const auto ok = [](CAskSortDlg& dlg) {
    platform::Choose(dlg, 3050, 0);
    platform::Press(dlg, 3121);
    platform::Press(dlg, IDOK);
  };
  // One step for each of the three OnSortReport calls below, in order: OK, OK and Cancel.
  dialogs.then<CAskSortDlg>(ok).then<CAskSortDlg>(ok).then<CAskSortDlg>(
      [](CAskSortDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  // Gives the form a sort of its own, which makes the first call show the message. The answer to
  // that box must be queued before the call.
  view->Helper().m_sort.kind = SORTK_UNSORTED;
  boxes.answer(IDOK);
  doc->OnSortReport();
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"The Report window has a compulsory sort and will ignore the sort you specified."}));
  ASSERT_TRUE(doc->GetReportSort());
  EXPECT_EQ(doc->GetReportSort()->keyCount, 1);

  view->Helper().m_sort = SORTDESC();
  doc->OnSortReport();  // the dialog starts from the report sort
  // Still the one box from the first call: with the form's sort reset, the second call shows no
  // message.
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(doc->GetReportSort()->keyCount, 2);
  doc->OnSortReport();
  // Cancel leaves the two keys from the earlier runs as they were.
  EXPECT_EQ(doc->GetReportSort()->keyCount, 2);
  // The test made this frame itself from a local template, so it also destroys it, then pumps the
  // events that are left.
  frame->DestroyWindow();
  Pump();
}

}  // namespace
