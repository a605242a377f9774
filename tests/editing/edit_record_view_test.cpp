// The edit window on the catalog: which boxes may be edited and which form
// may be used, a new record written, saved again, refused and duplicated,
// and the record lock kept alive.
#include <gtest/gtest.h>

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/state.h"
#include "forms/box_list.h"
#include "forms/boxes/literal_text_box.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

class EditRecordView : public EditingTest {
 protected:
  // A box of the standalone helper with field items (field, link field).
  std::unique_ptr<CBox> MakeBox(CEditingViewHelper& helper, std::vector<std::pair<uint16_t, uint16_t>> fields,
                                uint16_t kind = BOXK_FIELD) {
    std::unique_ptr<CBox> box = helper.CreateBox(kind);
    box->m_area = BOXA_RECORD;
    for (const auto& [field, link] : fields) {
      FBOXITEM& item = box->AddContentItem();
      item.type = ITEM_FIELD;
      item.field = field;
      item.linkField = link;
    }
    return box;
  }
  // An editing helper of the edit window's kind on the document, without
  // a window.
  std::unique_ptr<CEditingViewHelper> Standalone() {
    auto helper = std::make_unique<CEditingViewHelper>(KIND_EDIT);
    helper->SetDocument(doc);
    return helper;
  }
};

TEST_F(EditRecordView, WhichBoxesMayBeEdited) {
  auto helper = Standalone();
  const uint32_t computed = BOXS_COMPUTED | BOXS_AUTOMATIC;
  const struct {
    const char* what;
    std::vector<std::pair<uint16_t, uint16_t>> fields;
    uint16_t fieldFlags;  // put on the first field for the case
    bool editable;
    uint32_t state;       // of BOXS_EDIT_FIELD, computed and BOXS_RECALC
  } cases[] = {
      {"text", {{F_TITLE, 0}}, 0, true, BOXS_EDIT_FIELD},
      {"in a formula", {{F_PRICE, 0}}, 0, true, BOXS_EDIT_FIELD | BOXS_RECALC},
      {"computed", {{F_TOTAL, 0}}, 0, false, BOXS_EDIT_FIELD | computed},
      {"automatic number", {{F_NUMBER, 0}}, 0, false, BOXS_EDIT_FIELD | computed},
      {"automatic identifier", {{F_CODE, 0}}, 0, true, BOXS_EDIT_FIELD},
      {"link", {{F_PUBLISHER, 0}}, 0, true, BOXS_EDIT_FIELD | BOXS_RECALC},
      {"link hidden and strict", {{F_PUBLISHER, 0}}, FF_LINK_HIDDEN | FF_STRICT_TYPE, false, BOXS_EDIT_FIELD | BOXS_RECALC},
      {"link strict only", {{F_PUBLISHER, 0}}, FF_STRICT_TYPE, true, BOXS_EDIT_FIELD | BOXS_RECALC},
      {"read-only field", {{F_TITLE, 0}}, FF_READ_ONLY, false, BOXS_EDIT_FIELD},
      {"two fields", {{F_TITLE, 0}, {F_AUTHOR, 0}}, 0, false, 0},
      {"a linked textbase's field", {{2, F_PUBLISHER}}, 0, false, BOXS_COMPUTED},
  };
  for (const auto& c : cases) {
    FLDDEF& first = *Header().Field(c.fields.front().second ? c.fields.front().second : c.fields.front().first);
    const uint16_t kept = first.flags;
    first.flags |= c.fieldFlags;
    std::unique_ptr<CBox> box = MakeBox(*helper, c.fields);
    helper->PrepareBoxForEditing(*box);
    first.flags = kept;
    EXPECT_EQ(box->m_bound != 0, c.editable) << c.what;
    EXPECT_EQ((box->m_flags & BOXF_LOCKED) == 0, c.editable) << c.what;
    EXPECT_EQ((box->m_interaction & BOXI_TYPED_INPUT) != 0, c.editable) << c.what;
    EXPECT_EQ(box->m_state & (BOXS_EDIT_FIELD | computed | BOXS_RECALC), c.state) << c.what;
  }
  // A box whose fields come from one linked textbase knows its number.
  std::unique_ptr<CBox> linked = MakeBox(*helper, {{2, F_PUBLISHER}, {1, F_PUBLISHER}});
  helper->PrepareBoxForEditing(*linked);
  EXPECT_EQ(linked->m_linkedTextbase, 1);
  // Boxes of other kinds and areas are never edited.
  std::unique_ptr<CBox> margin = MakeBox(*helper, {{F_TITLE, 0}});
  margin->m_area = BOXA_MARGIN;
  helper->PrepareBoxForEditing(*margin);
  EXPECT_FALSE(margin->m_bound);
  std::unique_ptr<CBox> text = helper->CreateBox(BOXK_LITERAL);
  helper->PrepareBoxForEditing(*text);
  EXPECT_FALSE(text->m_bound);
}

TEST_F(EditRecordView, AFormNeedsAnEditableBoxForEachRequiredFieldAndOneAtLeast) {
  const struct {
    const char* what;
    std::vector<std::vector<std::pair<uint16_t, uint16_t>>> boxes;
    bool titleRequired;
    int result;
    const char* said;
  } cases[] = {
      {"usable", {{{F_TITLE, 0}}, {{F_TOTAL, 0}}}, true, 0, nullptr},
      {"the required title only in a box it shares", {{{F_TITLE, 0}, {F_AUTHOR, 0}}, {{F_PRICE, 0}}}, true, -1,
       "The selected form does not have an editable box for every required field. Using Basic form."},
      {"the required title only computed boxes", {{{F_TOTAL, 0}}}, true, -1,
       "The selected form does not have an editable box for every required field. Using Basic form."},
      {"nothing editable", {{{F_TOTAL, 0}}, {{F_NUMBER, 0}}}, false, -1,
       "The selected form contains no editable boxes. Using Basic form."},
  };
  for (const auto& c : cases) {
    auto helper = Standalone();
    for (const auto& fields : c.boxes) helper->Context().recordBoxes.Append(MakeBox(*helper, fields));
    VALIDVAL& title = *Header().Field(F_TITLE)->valid;
    const uint16_t kept = title.flags;
    if (!c.titleRequired) title.flags = 0;
    if (c.said) boxes.answer(IDOK);
    EXPECT_EQ(helper->CheckFormUsable(), c.result) << c.what;
    title.flags = kept;
    if (c.said) { EXPECT_EQ(Boxes().back(), c.said) << c.what; }
  }
}

TEST_F(EditRecordView, ANewRecordTakesTheEnginesNumberAndIsSavedAgainInPlace) {
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  CEditingViewHelper* edit = Edit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->EditRecno(), 0);
  EXPECT_TRUE(doc->TestState(STATE_NEW_RECORD));
  EXPECT_EQ(Shown(Box(edit, F_NUMBER)), "Automatic Number");
  const std::string id = Shown(Box(edit, F_CODE));
  EXPECT_EQ(id.size(), 36u) << "the identifier its first write keeps";

  Box(edit, F_TITLE)->SetValueText("Walden");
  Box(edit, F_PRICE)->SetValueText("3");
  Box(edit, F_QUANTITY)->SetValueText("4");
  ASSERT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), 0);
  EXPECT_EQ(edit->EditRecno(), 4);
  EXPECT_FALSE(doc->TestState(STATE_NEW_RECORD));
  EXPECT_EQ(Other().LockRecord(4), ST_LOCKED) << "locked right after its first write";
  EXPECT_EQ(Stored(4, F_NUMBER), "103") << "the engine's number, after the three records' 100 to 102";
  EXPECT_EQ(Shown(Box(edit, F_NUMBER)), "103");
  EXPECT_EQ(Stored(4, F_CODE), id);
  EXPECT_EQ(Stored(4, F_TOTAL), "12");
  EXPECT_EQ(Shown(Box(edit, F_TOTAL)), "12");
  EXPECT_FALSE(edit->IsChanged());

  // Saved again: the same record.
  Box(edit, F_TITLE)->SetValueText("Walden; or, Life in the Woods");
  EXPECT_TRUE(edit->IsChanged());
  ASSERT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), 0);
  EXPECT_EQ(edit->EditRecno(), 4);
  EXPECT_EQ(Stored(4, F_TITLE), "Walden; or, Life in the Woods");
  EXPECT_FALSE(Header().Database().IsValidRecord(5));
}

TEST_F(EditRecordView, AMissingRequiredEntryPutsTheFocusOnItsBox) {
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  CEditingViewHelper* edit = Edit();
  Box(edit, F_AUTHOR)->SetValueText("Thoreau");
  Box(edit, F_AUTHOR)->OnGotFocus();
  boxes.answer(IDOK);
  EXPECT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), -1);
  EXPECT_EQ(Boxes().back(), "Required field 'Title' cannot be empty.");
  EXPECT_EQ(edit->CurrentBox(), Box(edit, F_TITLE));
  EXPECT_EQ(edit->EditRecno(), 0);
  EXPECT_TRUE(doc->TestState(STATE_NEW_RECORD));
}

TEST_F(EditRecordView, AWriteAnotherSessionLocksOutKeepsEveryEdit) {
  CEditingViewHelper* edit = EditRecord(1);
  ASSERT_NE(edit, nullptr);
  Box(edit, F_TITLE)->SetValueText("Dune Messiah");
  Box(edit, F_AUTHOR)->SetValueText("\u2022Herbert\n\u2022Herbert, Frank");
  // The lock lapsed, and another session took it.
  ASSERT_EQ(Header().Database().UnlockRecord(1), ST_OK);
  ASSERT_EQ(Other().LockRecord(1), ST_OK);
  boxes.answer(IDOK);
  EXPECT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), -1);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Shown(Box(edit, F_TITLE)), "Dune Messiah");
  EXPECT_EQ(Shown(Box(edit, F_AUTHOR)), "\u2022Herbert\n\u2022Herbert, Frank");
  EXPECT_TRUE(edit->IsChanged());
  EXPECT_EQ(Stored(1, F_TITLE), "Dune");

  ASSERT_EQ(Other().UnlockRecord(1), ST_OK);
  ASSERT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), 0);
  EXPECT_EQ(Stored(1, F_TITLE), "Dune Messiah");
  EXPECT_EQ(Stored(1, F_AUTHOR), "Herbert\x1FHerbert, Frank");
}

TEST_F(EditRecordView, DuplicateFillsComputedAndAutomaticFieldsAfresh) {
  CEditingViewHelper* edit = EditRecord(1);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Shown(Box(edit, F_NUMBER)), Stored(1, F_NUMBER));
  const std::string id = Shown(Box(edit, F_CODE));
  EXPECT_EQ(Shown(Box(edit, F_TOTAL)), "20");
  ASSERT_EQ(edit->DuplicateRecord(), 0);
  EXPECT_EQ(edit->EditRecno(), 0);
  EXPECT_TRUE(doc->TestState(STATE_NEW_RECORD));
  EXPECT_TRUE(doc->TestState(STATE_NEW_RECORD_FORM));
  EXPECT_EQ(Shown(Box(edit, F_TITLE)), "Dune");
  EXPECT_EQ(Shown(Box(edit, F_NUMBER)), "Automatic Number");
  EXPECT_NE(Shown(Box(edit, F_CODE)), id);
  EXPECT_EQ(Shown(Box(edit, F_TOTAL)), "20");
  EXPECT_TRUE(edit->IsChanged()) << "the copy's values are the user's to save";
  EXPECT_EQ(Other().LockRecord(1), ST_OK) << "the original was let go of";
  ASSERT_EQ(Other().UnlockRecord(1), ST_OK);

  ASSERT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), 0);
  EXPECT_EQ(edit->EditRecno(), 4);
  EXPECT_EQ(Stored(4, F_TITLE), "Dune");
  EXPECT_EQ(Stored(4, F_GENRE), "Fiction");
  EXPECT_NE(Stored(4, F_NUMBER), Stored(1, F_NUMBER));
}

TEST_F(EditRecordView, DuplicateFromTheDisplayOrReportWindowCopiesItsRecordIntoTheEditWindow) {
  for (const UINT kind : {KIND_DISPLAY, KIND_REPORT}) {
    SCOPED_TRACE(kind);
    ASSERT_NE(doc->ShowViewHelperOfKind(kind), nullptr);
    ASSERT_EQ(doc->ActivateView(kind), 1);
    Main()->SendMessage(WM_COMMAND, 32803);
    Pump();
    CEditingViewHelper* edit = Edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->EditRecno(), 0) << "a new record, not the one shown";
    EXPECT_EQ(Shown(Box(edit, F_TITLE)), "Dune");
    EXPECT_EQ(Shown(Box(edit, F_NUMBER)), "Automatic Number");
    edit->DiscardChanges();
  }
}

TEST_F(EditRecordView, ARecordWhoseUpdatesWaitCountsAsChangedInEveryBox) {
  CFVDatabase& mine = Header().Database();
  ASSERT_EQ(mine.setUpdateSetting(UPD_DEFERRED), ST_OK);
  testing_support::TextbaseFixture::Write(*doc->GetDBCtx(), {{"Title", "Emma"}, {"Genre", "Romance"}}, 2);
  boxes.answer(IDYES);  // edit the changed version
  CEditingViewHelper* edit = EditRecord(2);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(Box(edit, F_TITLE)->IsModified(1));
  EXPECT_FALSE(Box(edit, F_TITLE)->IsModified(0)) << "nothing was typed";
  // The held entry is still accepted as it is.
  EXPECT_EQ(Box(edit, F_GENRE)->ValidateValue(1, 0), 0);
  EXPECT_TRUE(dialogs.shown().empty());
  CEditingViewHelper* again = EditRecord(1);
  EXPECT_FALSE(Box(again, F_TITLE)->IsModified(1));
}

TEST_F(EditRecordView, TheLockIsRefreshedAtHalfItsIntervalButNeverFasterThanTenMilliseconds) {
  const uint32_t kept = g_engineCtx->engineOptions.lockInterval;
  const struct {
    uint32_t interval, period;
  } cases[] = {{300000, 150000}, {25, 12}, {19, 10}, {1, 10}, {0, 10}};
  for (const auto& c : cases) {
    g_engineCtx->engineOptions.lockInterval = c.interval;
    EXPECT_EQ(CEditingViewHelper::LockRefreshPeriod(), c.period) << c.interval;
  }
  g_engineCtx->engineOptions.lockInterval = kept;

  // A new record has no lock to refresh; a stored one keeps its own.
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  Edit()->RefreshRecordLock();
  EXPECT_FALSE(doc->GetDBCtx()->ErrorDesc().Pending());
  CEditingViewHelper* edit = EditRecord(2);
  edit->RefreshRecordLock();
  EXPECT_FALSE(doc->GetDBCtx()->ErrorDesc().Pending());
  EXPECT_EQ(Other().LockRecord(2), ST_LOCKED);
}

}  // namespace
}  // namespace edittest
