// The field choice (Rebuild a Field Index, the index dump) and the element
// browser (the Save dialog's Browse), run by dialog code over a textbase
// opened as the program opens it.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include "admin/browse_elements_dlg.h"
#include "admin/field_choice_dlg.h"
#include "app/dialogs/save_object_dlg.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/sets/show_set_query_dlg.h"

namespace {

// Reads the list top to bottom. A missing list gives an empty vector just as an empty one does, so
// an empty result alone doesn't prove that the control exists.
std::vector<std::string> Rows(const CWnd& dlg, int id) {
  std::vector<std::string> rows;
  const auto* list = dlg.GetDlgItemWidget<QListWidget>(id);
  for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

// The control must exist in the dialog, since its pointer is used unchecked. For one that may be
// absent, compare GetDlgItem with nullptr, as the dump test does for 3136.
bool Enabled(const CWnd& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled(); }

// The index values set what the dialog offers: 0x31b gives both indexes, 0x13 the term index
// alone, 0x300 the word index alone, and 0 keeps Cover off the list. The fields are out of
// alphabetical order so that the two sort orders give different rows.
const char* const kFields = R"([textbase]
format=1
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Year
type=3
index=0x13
[field 3]
name=Amount
type=5
index=0x13
formula=[Year] * 2
[field 4]
name=Cover
type=7
index=0
[field 5]
name=Abstract
type=1
index=0x300
[field 6]
name=Notes
type=1
index=0x31b
)";

// Each test queues its dialog handler first and then calls Run, which returns once the handler has
// closed the dialog. What the user chose is read from the FIELDCHOICE afterwards.
class FieldChoiceDialog : public doctest::DocumentTest {
 protected:
  // Null when the textbase can't be made, so tests assert the result before they touch Header or
  // the dialog.
  CFvarTNGDoc* OpenFields() {
    if (!tb.Create("fields", kFields)) return nullptr;
    return Open("fields");
  }
  CDBHeader& Header(CFvarTNGDoc* doc) { return *doc->GetDBCtx()->engPrimaryDBh(); }
  // The struct has to match the dialog code: the same call takes a TBSELOBJ for the element
  // browser.
  int Run(uint16_t code, FIELDCHOICE& choice) { return fwRunEngineDialog(app.Context(), Main(), code, &choice); }

  platform::DialogResponder dialogs;
};

TEST_F(FieldChoiceDialog, ListsTheIndexedVisibleLiveFieldsInEitherOrder) {
  CFvarTNGDoc* doc = OpenFields();
  ASSERT_TRUE(doc);
  // Notes as a password hides it, then deleted.
  Header(doc).Field(6)->flags |= FF_HIDDEN;
  // Notes is indexed exactly like Title, so only its hidden flag can keep it out of both orders.
  for (const uint8_t sorted : {0, 1}) {
    Options().SortFieldLists = sorted;
    std::vector<std::string> rows;
    dialogs.then<CFieldChoiceDlg>([&](CFieldChoiceDlg& dlg) {
      EXPECT_EQ(dlg.GetWindowText(), "Choose Field to Rebuild");
      rows = Rows(dlg, 3050);
      const auto* list = dlg.GetDlgItemWidget<QListWidget>(3050);
      EXPECT_EQ(list->currentRow(), 0);
      platform::Press(dlg, IDCANCEL);
    });
    FIELDCHOICE choice;
    EXPECT_EQ(Run(DLGCODE_REBUILD_FIELD, choice), 0);
    // Cancel returns 0 and leaves 2 in the result; OK returns 1 and leaves 1.
    EXPECT_EQ(choice.result, 2);
    const std::vector<std::string> byName = {"Abstract", "Amount", "Title", "Year"};
    const std::vector<std::string> byNumber = {"Title", "Year", "Amount", "Abstract"};
    EXPECT_EQ(rows, sorted ? byName : byNumber);
  }
  // Assigned, not or-ed in, so the hidden flag is gone and deletion alone must keep Notes off the
  // list.
  Header(doc).Field(6)->flags = FF_DELETED_DATA;
  Options().SortFieldLists = 0;
  dialogs.then<CFieldChoiceDlg>([&](CFieldChoiceDlg& dlg) {
    EXPECT_EQ(Rows(dlg, 3050).size(), 4u);
    platform::Press(dlg, IDCANCEL);
  });
  FIELDCHOICE choice;
  Run(DLGCODE_REBUILD_FIELD, choice);
}

TEST_F(FieldChoiceDialog, RecomputingAComputedNumberFixesTheIndexChecksToTheField) {
  ASSERT_TRUE(OpenFields());
  dialogs.then<CFieldChoiceDlg>([](CFieldChoiceDlg& dlg) {
    // Title: both indexes offered, nothing to recompute.
    EXPECT_TRUE(Enabled(dlg, 3138) && dlg.IsDlgButtonChecked(3138));
    EXPECT_TRUE(Enabled(dlg, 3139) && dlg.IsDlgButtonChecked(3139));
    EXPECT_FALSE(Enabled(dlg, 3136));
    EXPECT_FALSE(Enabled(dlg, 3592));
    // Rows count from 0 in field number order here: Title 0, Year 1, Amount 2.
    platform::Choose(dlg, 3050, 2);  // Amount: a term index only
    EXPECT_TRUE(Enabled(dlg, 3138) && dlg.IsDlgButtonChecked(3138));
    EXPECT_FALSE(Enabled(dlg, 3139) || dlg.IsDlgButtonChecked(3139));
    EXPECT_TRUE(Enabled(dlg, 3136) && Enabled(dlg, 3592));
    // Unchecked first so that the recompute below has something to override: it checks the term
    // index again and locks it, while the word index, which Amount lacks, stays unchecked.
    platform::Press(dlg, 3138);  // the user leaves the term index out
    EXPECT_FALSE(dlg.IsDlgButtonChecked(3138));
    platform::Press(dlg, 3136);  // recompute: every index of the field
    EXPECT_FALSE(Enabled(dlg, 3591) || Enabled(dlg, 3138) || Enabled(dlg, 3139));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(3138));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(3139));
    platform::Press(dlg, IDOK);
  });
  FIELDCHOICE choice;
  EXPECT_EQ(Run(DLGCODE_REBUILD_FIELD, choice), 1);
  EXPECT_EQ(choice.field, 3);
  // The term index comes back as 1 although the user had cleared it before choosing to recompute.
  EXPECT_EQ(choice.term, 1);
  EXPECT_EQ(choice.word, 0);
  EXPECT_EQ(choice.recompute, 1);
  EXPECT_EQ(choice.result, 1);
}

TEST_F(FieldChoiceDialog, TheDumpChoiceTakesItsKeyAndADoubleClickChooses) {
  ASSERT_TRUE(OpenFields());
  const std::string key(251, 'k');
  dialogs.then<CFieldChoiceDlg>([&](CFieldChoiceDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Choose Field to Dump");
    EXPECT_EQ(dlg.GetDlgItem(3136), nullptr);
    // Types 257 characters, 251 of the key and 6 more; the choice must come back with just the
    // first 251.
    platform::Type(dlg, 3862, QString::fromStdString(key + "beyond"));
    auto* list = dlg.GetDlgItemWidget<QListWidget>(3050);
    // Row 3 is Abstract, yet its field number is 5, because Cover, field 4, has no row. A row must
    // not be taken for a field number.
    const QPoint abstract = list->visualItemRect(list->item(3)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, abstract);
    // No button is pressed in this handler: the double click alone has to accept the choice and
    // close the dialog.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, abstract);
  });
  FIELDCHOICE choice;
  EXPECT_EQ(Run(DLGCODE_DUMP_FIELD, choice), 1);
  EXPECT_EQ(choice.field, 5);
  EXPECT_EQ(choice.term, 0);
  EXPECT_EQ(choice.word, 1);
  EXPECT_EQ(choice.recompute, 0);
  EXPECT_EQ(choice.key, key);
}

TEST_F(FieldChoiceDialog, WithNoIndexedFieldOKIsNotOffered) {
  CFvarTNGDoc* doc = OpenFields();
  ASSERT_TRUE(doc);
  for (FLDDEF& field : Header(doc).fields) field.flags |= FF_HIDDEN;
  dialogs.then<CFieldChoiceDlg>([](CFieldChoiceDlg& dlg) {
    EXPECT_TRUE(Rows(dlg, 3050).empty());
    EXPECT_FALSE(Enabled(dlg, IDOK));
    EXPECT_FALSE(Enabled(dlg, 3138) || Enabled(dlg, 3139) || Enabled(dlg, 3136));
    platform::Press(dlg, IDCANCEL);
  });
  FIELDCHOICE choice;
  // A number no field of this textbase has, so the last check can tell a field left untouched by
  // Cancel from one that was reset.
  choice.field = 77;
  EXPECT_EQ(Run(DLGCODE_REBUILD_FIELD, choice), 0);
  EXPECT_EQ(choice.result, 2);
  EXPECT_EQ(choice.field, 77);
}

// Works over the document opened in SetUp: Save puts elements into its textbase, and Browse then
// runs the dialog that lists them.
class ElementBrowser : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    doc = Open();
    ASSERT_TRUE(doc);
  }
  CDBHeader& Header() { return *doc->GetDBCtx()->engPrimaryDBh(); }
  // Saves an element of a kind; a set keeps its query and records 1 to
  // `count`.
  void Save(int kind, const std::string& name, uint16_t owner, const std::string& description,
            const std::string& query = {}, uint32_t count = 0) {
    TBOBJINFO info;
    info.name = name;
    info.flags = owner;
    info.description = description;
    // Filler content for the kinds other than sets; these tests look at names and descriptions and
    // don't read it back.
    std::vector<uint8_t> data = {1, 2, 3};
    if (kind == OBJ_SET) {
      // The record numbers stand for the query's result.
      std::vector<int32_t> recnos;
      for (uint32_t recno = 1; recno <= count; ++recno) recnos.push_back(static_cast<int32_t>(recno));
      auto set = rsNewRSet(*doc->GetDBCtx(), query, std::make_unique<CRecSet>(recnos), nullptr, nullptr);
      // A fatal assertion here leaves Save only; the calling test carries on, and its row checks
      // then fail as well.
      ASSERT_TRUE(set);
      data.clear();
      // The object file is picked by the same owner flag that goes into info, so the set is
      // encoded for the file matching its public or private flag.
      ASSERT_EQ(set->EncodeSet(Header().Database().GetObjFile(owner), data), ST_OK);
    }
    ASSERT_EQ(tbfSaveObject(Header(), kind, info, data), 0);
  }
  // Returns 1 however the browser is closed in these tests, by its button or its close box, so 1
  // does not mean that an element was picked.
  int Browse(TBSELOBJ& selection) {
    return fwRunEngineDialog(app.Context(), Main(), DLGCODE_BROWSE_ELEMENTS, &selection);
  }

  CFvarTNGDoc* doc = nullptr;
  platform::DialogResponder dialogs;
};

TEST_F(ElementBrowser, EachKindHasItsTitleAndOnlySetsShowTheirQuery) {
  Save(OBJ_FORM, "Card", OBJF_PUBLIC, "the record card");
  Save(OBJ_FORM, "Label", OBJF_PRIVATE, "");
  Save(OBJ_QUERY_SCREEN, "Search", OBJF_PRIVATE, "");
  Save(OBJ_SET, "Cats", OBJF_PRIVATE, "the cats", "find (Title CT cats)", 2);
  // Saved after Cats and later in the alphabet, yet listed first: public elements come before
  // private ones.
  Save(OBJ_SET, "Dogs", OBJF_PUBLIC, "", "find (Title CT dogs)", 1);
  Save(OBJ_SKELETON, "Blank", OBJF_PRIVATE, "");
  struct Case {
    uint8_t kind;
    const char* title;
    std::vector<std::string> rows;
    const char* description;  // of the first row
  };
  const Case cases[] = {
      {OBJ_FORM, "Browse Saved Forms", {"Card (public)", "Label"}, "the record card"},
      {OBJ_QUERY_SCREEN, "Browse Saved Query Screens", {"Search"}, ""},
      {OBJ_SET, "Browse Saved Sets", {"Dogs (public)  [1]", "Cats  [2]"}, ""},
      {OBJ_SKELETON, "Browse Saved Record Skeletons", {"Blank"}, ""},
  };
  for (const Case& c : cases) {
    const bool sets = c.kind == OBJ_SET;
    dialogs.then<CBrowseElementsDlg>([&](CBrowseElementsDlg& dlg) {
      EXPECT_EQ(dlg.GetWindowText(), c.title);
      EXPECT_EQ(Rows(dlg, 3079), c.rows) << c.title;
      EXPECT_EQ(dlg.GetDlgItemText(3119), c.description) << c.title;
      EXPECT_FALSE(dlg.GetDlgItemText(3617).isEmpty()) << c.title;
      // The query button exists for every kind here and is merely hidden for those other than
      // sets.
      EXPECT_EQ(dlg.GetDlgItem(3099)->IsWindowVisible(), sets) << c.title;
      if (sets) {
        // Row 1 is Cats. Dogs, the first row, has no description, so the text appearing shows that
        // it follows the selection.
        platform::Choose(dlg, 3079, 1);
        EXPECT_EQ(dlg.GetDlgItemText(3119), "the cats");
        platform::Press(dlg, 3099);
      }
      platform::Press(dlg, 3070);
    });
    if (sets) {
      // Queued before Browse because the query dialog opens inside the browser's handler, while
      // that is still pressing 3099.
      dialogs.then<CShowSetQueryDlg>([](CShowSetQueryDlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(3290), "find (Title CT cats)");
        platform::Press(dlg, 3070);
      });
    }
    TBSELOBJ selection;
    selection.kind = c.kind;
    EXPECT_EQ(Browse(selection), 1) << c.title;
    EXPECT_TRUE(selection.entries.empty()) << c.title;
  }
}

TEST_F(ElementBrowser, AnEmptyListOffersNoQueryAndTheCloseBoxClosesIt) {
  dialogs.then<CBrowseElementsDlg>([](CBrowseElementsDlg& dlg) {
    EXPECT_TRUE(Rows(dlg, 3079).empty());
    EXPECT_FALSE(Enabled(dlg, 3099));
    dlg.GetWidget()->close();
  });
  TBSELOBJ selection;
  selection.kind = OBJ_SET;
  EXPECT_EQ(Browse(selection), 1);
}

TEST_F(ElementBrowser, TheSaveDialogOffersBrowseAndSavesUnderTheNameChosenAfter) {
  Save(OBJ_SET, "Cats", OBJF_PRIVATE, "", "find (Title CT cats)", 2);
  // Gives the document a current set, which the save command below then stores and names.
  doc->OnFindAllRecords();
  dialogs.then<CSaveObjectDlg>([](CSaveObjectDlg& dlg) {
    EXPECT_TRUE(Enabled(dlg, 3683));
    // The browser opens and closes within this press, answered by the handler queued below; only
    // then is the name typed, so browsing must leave the Save dialog usable.
    platform::Press(dlg, 3683);
    platform::Type(dlg, 3078, "Everything");
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CBrowseElementsDlg>([](CBrowseElementsDlg& dlg) {
    EXPECT_EQ(Rows(dlg, 3079), (std::vector<std::string>{"Cats  [2]"}));
    platform::Press(dlg, 3070);
  });
  doc->OnSaveSet(ID_SAVE_SET_AS);
  EXPECT_EQ(doc->GetCurrentSet()->info.name, "Everything");
  TBOBJINFO saved;
  saved.name = "Everything";
  saved.flags = OBJF_PRIVATE;
  EXPECT_TRUE(tbfObjectExists(Header(), OBJ_SET, saved));
}

}  // namespace
