// Boxes: types, anchors, layout snapshots, copies, lists and the script
// collection.
#include <gtest/gtest.h>

#include <QWidget>

#include "forms/box_collection.h"
#include "forms/box_list.h"
#include "forms/boxes/search_menu_box.h"

namespace {

CBox* AddBox(CBoxList& list, uint16_t type = BOXT_FIELD, const std::string& name = "") {
  CBox* box = list.Append(std::make_unique<CDisplayBox>());
  box->m_type = type;
  box->m_name = name;
  return box;
}

TEST(Box, TypesMatchTheirPartnersAndTheLooserKinds) {
  const uint16_t all[] = {BOXT_FIELD, BOXT_QUERY, BOXT_TB_MENU, BOXT_LITERAL, BOXT_PICTURE, BOXT_SETS,
                          BOXT_BUTTON, BOXT_MENU_SCREEN, BOXT_INPUT, BOXT_RICH_TEXT, BOXT_LINK_FIELD};
  struct Case {
    uint16_t own;
    std::vector<uint16_t> exact;  // besides its own type
    std::vector<uint16_t> loose;  // further matches unless exact
  } const cases[] = {
      {BOXT_FIELD, {BOXT_INPUT}, {BOXT_LITERAL, BOXT_RICH_TEXT, BOXT_LINK_FIELD}},
      {BOXT_INPUT, {BOXT_FIELD}, {BOXT_LITERAL}},
      {BOXT_QUERY, {BOXT_SETS}, {BOXT_LITERAL}},
      {BOXT_SETS, {BOXT_QUERY}, {BOXT_LITERAL}},
      {BOXT_TB_MENU, {BOXT_MENU_SCREEN}, {BOXT_LITERAL}},
      {BOXT_MENU_SCREEN, {BOXT_TB_MENU}, {BOXT_LITERAL}},
      {BOXT_RICH_TEXT, {}, {BOXT_LITERAL, BOXT_FIELD}},
      {BOXT_LINK_FIELD, {}, {BOXT_LITERAL, BOXT_FIELD}},
      {BOXT_PICTURE, {}, {}},
      {BOXT_BUTTON, {}, {}},
      {BOXT_LITERAL, {}, {}},
  };
  for (const Case& c : cases) {
    CBox box;
    box.m_type = c.own;
    auto in = [](const std::vector<uint16_t>& v, uint16_t t) { return std::find(v.begin(), v.end(), t) != v.end(); };
    for (uint16_t type : all) {
      const bool exact = type == c.own || in(c.exact, type);
      EXPECT_EQ(box.IsOfType(type, true), exact) << c.own << " as " << type;
      EXPECT_EQ(box.IsOfType(type, false), exact || in(c.loose, type)) << c.own << " as " << type;
    }
    box.m_state |= BOXS_DELETED;
    EXPECT_FALSE(box.IsOfType(c.own, true));
    EXPECT_FALSE(box.IsOfType(BOXT_LITERAL, false));
  }
}

TEST(Box, AnchorsNeverCloseACircle) {
  CBoxList list;
  CBox* a = AddBox(list);
  CBox* b = AddBox(list);
  CBox* c = AddBox(list);
  // Modes 0 and 2 become the anchor mode; mode 1 only adds the anchor.
  b->SetAnchorMode(ANCHOR_FORM);
  b->AddAnchorBox(a, ANCHOR_FORM);
  EXPECT_EQ(b->m_anchorMode, ANCHOR_FORM);
  b->AddAnchorBox(a, ANCHOR_FLOAT);
  EXPECT_EQ(b->m_anchorMode, ANCHOR_FLOAT);
  b->ClearAnchors();
  b->AddAnchorBox(a, ANCHOR_FLOAT);
  c->AddAnchorBox(b, ANCHOR_FLOAT);

  // c hangs below b directly and below a through b; not with mode 3, and
  // not when the modes do not fit.
  EXPECT_TRUE(c->IsAnchoredTo(b, 1));
  EXPECT_TRUE(c->IsAnchoredTo(a, 1));
  EXPECT_FALSE(c->IsAnchoredTo(a, 3));
  EXPECT_FALSE(c->IsAnchoredTo(a, 2));
  EXPECT_FALSE(a->IsAnchoredTo(c, 1));

  // a cannot float below c, which floats below it.
  EXPECT_EQ(a->ReplaceAnchor(c), 0);
  EXPECT_TRUE(a->Anchors().empty());
  // d floats below b and a. Given c as its anchor, d has c in place of b
  // (c floats below b) and drops a (c floats below a too).
  CBox* d = AddBox(list);
  d->AddAnchorBox(a, ANCHOR_FLOAT);
  d->AddAnchorBox(b, ANCHOR_FLOAT);
  EXPECT_EQ(d->ReplaceAnchor(c), 1);
  EXPECT_EQ(d->Anchors(), std::vector<CBox*>{c});
  // No anchor below which the new box floats: it goes first, floating.
  CBox* e = AddBox(list);
  d->SetAnchorMode(ANCHOR_BOXES);
  EXPECT_EQ(d->ReplaceAnchor(e), 1);
  EXPECT_EQ(d->Anchors(), (std::vector<CBox*>{e, c}));
  EXPECT_EQ(d->m_anchorMode, ANCHOR_FLOAT);

  // Removing a box from its list leaves no anchor naming it.
  const auto taken = list.Remove(c);
  EXPECT_EQ(d->Anchors(), std::vector<CBox*>{e});
  EXPECT_EQ(frmFindDependentBox(list, a), b);
  EXPECT_EQ(frmFindDependentBox(list, e), d);
}

TEST(Box, TheLowestAnchorEndsLowest) {
  CBox a, b, c;
  a.m_boxRect = {0, 10, 50, 40};    // ends at 40
  b.m_boxRect = {0, 20, 50, 60};    // ends at 60
  c.m_boxRect = {0, 0, 50, 60};
  c.m_state |= BOXS_HIDDEN;         // no height: ends at 0
  std::vector<CBox*> anchors{&a, &b, &c};
  EXPECT_EQ(frmLatestBottomBox(anchors), &b);
  // The labels layout's output geometry counts when it has a height.
  a.m_outputTop = 50;
  a.m_outputHeight = 10;  // ends at 60 too: a tie keeps the earlier
  EXPECT_EQ(frmLatestBottomBox(anchors), &a);
  std::vector<CBox*> reversed{&b, &a};
  EXPECT_EQ(frmLatestBottomBox(reversed), &b);
  a.m_outputHeight = 11;
  EXPECT_EQ(frmLatestBottomBox(reversed), &a);
  EXPECT_EQ(frmLatestBottomBox({}), nullptr);
}

TEST(Box, LayoutSnapshotBasePartRoundTrip) {
  EXPECT_EQ(CBox::SnapshotSize(true, 0, 0), 51u);
  EXPECT_EQ(CBox::SnapshotSize(false, 0, 0), 52u);
  EXPECT_EQ(CBox::SnapshotSize(false, 5, 2), 65u);

  CBox shown;
  shown.m_boxRect = {1, -2, 300, 400};
  shown.m_contentsRect = {5, 6, 7, 8};
  shown.m_currentLines = 12;
  shown.m_flags = BOXF_VSCROLL;
  std::vector<uint8_t> record(CBox::SnapshotSize(false, 0, 0), 0);
  ASSERT_EQ(shown.SaveSnapshot(record), 1);
  EXPECT_EQ(record[0], 0);  // the length is the caller's
  EXPECT_EQ(record[40], 0);
  EXPECT_EQ(record[41], 1);

  CBox restored;
  restored.m_flags = BOXF_BORDER;
  ASSERT_EQ(restored.RestoreSnapshot(record), 1);
  EXPECT_EQ(restored.m_boxRect, shown.m_boxRect);
  EXPECT_EQ(restored.m_contentsRect, shown.m_contentsRect);
  EXPECT_EQ(restored.m_currentLines, 12u);
  EXPECT_EQ(restored.m_flags, BOXF_BORDER | BOXF_VSCROLL);
  EXPECT_TRUE(restored.m_viewFlags & BOXV_SNAPSHOT_RESTORED);

  shown.m_state |= BOXS_HIDDEN;
  shown.m_flags = 0;
  ASSERT_EQ(shown.SaveSnapshot(record), 1);
  EXPECT_EQ(record[40], 1);
  ASSERT_EQ(restored.RestoreSnapshot(record), 1);
  EXPECT_EQ(restored.m_flags, BOXF_BORDER);
  // A record too short for the base part is refused, not overrun.
  EXPECT_EQ(shown.SaveSnapshot(std::span(record).first(41)), 0);
  EXPECT_EQ(restored.RestoreSnapshot(std::span(record).first(41)), 0);
}

TEST(Box, CopyDuplicatesWhatTheBoxOwns) {
  CBoxList list;
  CBox* anchor = AddBox(list);
  auto* source = static_cast<CSearchMenuBox*>(list.Append(std::make_unique<CSearchMenuBox>()));
  source->m_left = 40;
  source->SetLabelText("Go");
  source->m_name = "go";
  source->m_items.emplace_back().text = "Catalogue";
  source->m_menuLine.Make().targetFile = "catalogue.cba";
  source->AddAnchorBox(anchor, ANCHOR_FLOAT);
  source->m_state = BOXS_AUTO_SIZED;
  source->m_boxRect = {1, 2, 3, 4};
  source->m_outputTop = 7;

  CSearchMenuBox copy;
  copy.CopyFrom(source);
  EXPECT_EQ(static_cast<const BOXFIELDS&>(copy), static_cast<const BOXFIELDS&>(*source));
  EXPECT_EQ(copy.Anchors(), source->Anchors());
  EXPECT_EQ(copy.m_state, BOXS_AUTO_SIZED);
  EXPECT_EQ(copy.m_boxRect, source->m_boxRect);
  EXPECT_EQ(copy.m_outputTop, 7);
  // Changing the copy leaves the source as it was.
  copy.m_items[0].text = "Changed";
  copy.m_menuLine->targetFile = "other.cba";
  EXPECT_EQ(source->m_items[0].text, "Catalogue");
  EXPECT_EQ(source->m_menuLine->targetFile, "catalogue.cba");
  copy.CopyFrom(&copy);  // nothing
  copy.CopyFrom(nullptr);
  EXPECT_EQ(copy.m_items[0].text, "Changed");
}

TEST(Box, LabelsItemsAndEditFields) {
  CBox box;
  EXPECT_EQ(box.SetLabelText("Prix:\u00A0"), 6u);
  EXPECT_FALSE(box.m_flags & BOXF_EMPTY_LABEL);
  ASSERT_TRUE(box.GetLabelText());
  EXPECT_EQ(box.SetLabelText(""), 0u);
  EXPECT_TRUE(box.m_flags & BOXF_EMPTY_LABEL);
  EXPECT_EQ(box.GetLabelText(), nullptr);

  box.AddContentItem().field = 2;
  box.AddContentItem().type = ITEM_TEXT;
  EXPECT_EQ(box.GetEditFieldNumber(), 2);
  box.AddContentItem().field = 3;
  EXPECT_EQ(box.GetEditFieldNumber(), -1);  // two fields: none is the box's own
  EXPECT_EQ(box.MoveContentItem(&box.m_items[2], true), -1);
  EXPECT_EQ(box.MoveContentItem(&box.m_items[0], false), -1);
  EXPECT_EQ(box.MoveContentItem(&box.m_items[0], true), 0);
  EXPECT_EQ(box.m_items[1].field, 2);
  const FBOXITEM outsider;
  EXPECT_EQ(box.RemoveContentItem(&outsider), -1);
  EXPECT_EQ(box.RemoveContentItem(&box.m_items[1]), 0);
  EXPECT_EQ(box.GetEditFieldNumber(), 3);
  EXPECT_EQ(box.HasLinkedFieldItem(), 0);
  box.m_items[1].linkField = 6;
  EXPECT_EQ(box.HasLinkedFieldItem(), 1);
  EXPECT_EQ(box.GetEditFieldNumber(), -1);
  EXPECT_EQ(box.HasContentDefinition(), 1);
  box.m_state |= BOXS_DELETED;
  EXPECT_EQ(box.HasContentDefinition(), 0);
}

TEST(Box, WindowsAndLooks) {
  CBoxList list;
  QWidget viewport;
  CBox* box = AddBox(list);
  ASSERT_TRUE(box->Create(nullptr));
  box->GetWidget()->setParent(&viewport);
  box->SetSelectedLook(true);
  EXPECT_EQ(box->m_frameLook, FRAME_SELECTED);
  box->DestroyWindows();
  EXPECT_EQ(box->m_frameLook, FRAME_NORMAL);
  EXPECT_TRUE(box->m_state & BOXS_WINDOWS_GONE);
  // A locked box takes no typed input.
  box->m_interaction = BOXI_TYPED_INPUT;
  box->m_flags = BOXF_LOCKED;
  EXPECT_EQ(box->ApplyEditLock(), BOXF_LOCKED);
  EXPECT_EQ(box->m_interaction, 0);
  list.Free();
  EXPECT_TRUE(list.Empty());
}

TEST(Box, ScriptCollectionReachesEveryBoxButDeletedOnes) {
  CBoxList list;
  CBox* title = AddBox(list, BOXT_FIELD, "title");
  CBox* unnamed = AddBox(list);
  AddBox(list, BOXT_FIELD, "gone")->m_state |= BOXS_DELETED;
  CBox* author = AddBox(list, BOXT_FIELD, "Author");
  const CBoxes boxes(list);
  EXPECT_EQ(boxes.Count(), 4);
  EXPECT_EQ(boxes.Item("title"), title);
  EXPECT_EQ(boxes.Item("Title"), nullptr);  // names are exact
  EXPECT_EQ(boxes.Item("gone"), nullptr);
  EXPECT_EQ(boxes.Item(std::string(256, 'a')), nullptr);
  EXPECT_EQ(boxes.Item(""), nullptr);  // not the unnamed box
  // By number, every box of the list, as Count counts them.
  EXPECT_EQ(boxes.Item(0), title);
  EXPECT_EQ(boxes.Item(1), unnamed);
  EXPECT_EQ(boxes.Item(2), nullptr);  // deleted
  EXPECT_EQ(boxes.Item(3), author);
  EXPECT_EQ(boxes.Item(boxes.Count()), nullptr);
  EXPECT_EQ(boxes.Item(-1), nullptr);
  EXPECT_EQ(title->name(), "title");
  EXPECT_EQ(title->booleanValue(), 0);
}

TEST(Box, ScriptTextUsesTheEntrySeparator) {
  const std::string mark = "\u2022";
  struct Case {
    std::string shown, script;
  } const cases[] = {
      {"plain", "plain"},
      {mark + "a\r\n" + mark + "b", "a\x1F" "b"},
      {mark + "a\n" + mark + "b\r" + mark + "c", "a\x1F" "b\x1F" "c"},
      {"a\r\n\r\nb", "a\x1F\x1F" "b"},
      {"x" + mark + "y", "x" + mark + "y"},  // a mark inside an entry stays
  };
  for (const Case& c : cases) EXPECT_EQ(frmContentForScript(c.shown, mark), c.script) << c.shown;
  EXPECT_EQ(frmContentFromScript("a\x1F" "b", "\n" + mark, mark), mark + "a\n" + mark + "b");
  EXPECT_EQ(frmContentFromScript("one", "\n" + mark, mark), "one");
  // The no-break space joins words: punctuation, never a space.
  EXPECT_FALSE(frmIsEntrySpace(0xA0));
  EXPECT_TRUE(frmIsEntryPunct(0xA0));
  EXPECT_TRUE(frmIsEntrySpace(' '));
  EXPECT_TRUE(frmIsEntryPunct(','));
  EXPECT_FALSE(frmIsEntryPunct('a'));
}

}  // namespace
