// The dialogs of link-field, rich-text and picture boxes through the real
// layout surface, on a textbase with Link, Image and Rich Text fields.
#include <QListWidget>
#include <filesystem>
#include <gtest/gtest.h>

#include "designer/properties/field_choice_pages.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "forms/box.h"
#include "forms/boxes/picture_box.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "tests/designer/properties/properties_fixture.h"
#include "tests/designer/properties/shelf_definitions.h"

namespace {

using proptest::PropertiesTest;

// The publishers with an Imprint (a Rich Text field): Code is the one
// display field a link box may show.
const std::string kPublishers = std::string(proptest::kPublishersDefinition) + R"([field 3]
name=Imprint
type=16
index=0x1b
)";

// A shelf: one Link field to the publishers, an Image and a Rich Text field.
constexpr const char* kShelf = proptest::kShelfDefinition;

// The same with a second Link field and no Image field.
const char* const kShelfOfTwoLinks = R"([textbase]
format=1
description=Shelf
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Publisher
type=9
index=0x1b
link-textbase=publishers
link-folder=
link-field=1
[field 3]
name=Printer
type=9
index=0x1b
link-textbase=publishers
link-folder=
link-field=1
)";

// The usual path through a test: UseShelf() swaps the textbase, WithBox() lays out a title box and
// one box of the wanted type without items, OfType() finds that box on the surface and OpenKind()
// opens its dialog. The tests then compare the page's controls with the box itself.
class LinkPictureDialogs : public PropertiesTest {
 protected:
  // The window's textbase becomes a shelf of that structure.
  void UseShelf(const char* definition, const std::string& name = "shelf") {
    // The record set depends on the open textbase, so it is let go before the textbase closes. The
    // new set is made last, once db is open on the new shelf.
    doc.set.reset();
    dbCloseTextbase(db);
    // A test may call this twice, as the one for the source radios does; the publishers are then
    // already there and are kept. They are made before the shelf because its link fields name
    // them.
    if (!std::filesystem::exists(tb.path("publishers"))) {
      ASSERT_TRUE(tb.Create("publishers", kPublishers));
    }
    ASSERT_TRUE(tb.Create(name, definition));
    ASSERT_EQ(tb.Open(db, 0, name, {}, &app), ST_OK);
    doc.set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{}), nullptr, nullptr);
  }
  // The second box loses its items, so a dialog opens on a box for which no field has been chosen
  // yet.
  static FORMDEF WithBox(uint16_t kind, uint16_t type) {
    FORMDEF def = formtest::EmptyForm();
    BOXDEF title = surfacetest::At(1, 100, 10);
    BOXDEF box = surfacetest::At(1, 100, 200);
    box.m_kind = kind;
    box.m_type = type;
    box.m_items.clear();
    def.recordBoxes = {title, box};
    return def;
  }
  // Gives the first live box of that type, so a form should hold only one of them. The result is
  // nullptr if there is none.
  CBox* OfType(surfacetest::TestSurface& s, uint16_t type) {
    for (CBox* box : Live(s))
      if (box->m_type == type) return box;
    return nullptr;
  }
  // Replaces the selection by the list and opens the properties for it. The cast gives nullptr
  // when the dialog that came up is not a D, so callers check the result before using it.
  template <class D>
  D* OpenKind(surfacetest::TestSurface& s, const std::vector<CBox*>& list) {
    s.ClearSelection();
    for (CBox* box : list) s.AddToSelection(box);
    EXPECT_EQ(s.ShowPropertiesForSelection(), 1);
    Pump();
    return dynamic_cast<D*>(s.CurrentPropertiesDialog());
  }
  // A page without that list gives no rows, the same as an empty list.
  static std::vector<std::string> Rows(CWnd& page, int id) {
    std::vector<std::string> rows;
    const auto* list = page.GetDlgItemWidget<QListWidget>(id);
    for (int row = 0; list && row < list->count(); ++row) rows.push_back(list->item(row)->text().toStdString());
    return rows;
  }
  static void Pick(CWnd& page, int list, int row) {
    page.GetDlgItemWidget<QListWidget>(list)->setCurrentRow(row);
  }
};

TEST_F(LinkPictureDialogs, TheOnlyLinkFieldAndItsOnlyDisplayFieldSetThemselves) {
  UseShelf(kShelf);
  auto s = OpenSurface(WithBox(BOXK_LINK_FIELD, BOXT_LINK_FIELD));
  CBox* box = OfType(*s, BOXT_LINK_FIELD);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->m_items.empty());
  // Nothing is pressed on the page: opening the dialog is enough to put both items into the box.
  // The first is the Link field, 4; the second shows field 1 of the publishers and carries
  // linkField 4 to say which link it goes through.
  auto* dlg = OpenKind<CDesLinkFieldBoxPropertiesDlg>(*s, {box});
  ASSERT_NE(dlg, nullptr);
  CDesLinkFieldBoxFieldPage& page = dlg->FieldPage();
  EXPECT_EQ(Rows(page, 3501), std::vector<std::string>{"Publisher"});
  EXPECT_EQ(Rows(page, 1324), std::vector<std::string>{"Code@Publisher"}) << "neither words-only nor Rich Text";
  ASSERT_EQ(box->m_items.size(), 2u);
  EXPECT_EQ(box->m_items[0].type, ITEM_FIELD);
  EXPECT_EQ(box->m_items[0].field, 4);
  EXPECT_EQ(box->m_items[1].type, ITEM_LINK_DISPLAY);
  EXPECT_EQ(box->m_items[1].field, 1);
  EXPECT_EQ(box->m_items[1].linkField, 4);
  EXPECT_EQ(page.GetDlgItemText(1145), "Selected: Publisher");
  EXPECT_EQ(page.GetDlgItemText(1174), "Selected: Code@Publisher");
  EXPECT_EQ(page.MissingMessage(), 0);
  // With nothing missing, this button closes the dialog without a message.
  platform::Press(*dlg, 3070);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(s->ShownPropertiesKind(), SELKIND_NONE);
}

TEST_F(LinkPictureDialogs, AnotherLinkFieldDropsTheDisplayFieldAndCloseSaysSo) {
  UseShelf(kShelfOfTwoLinks);
  auto s = OpenSurface(WithBox(BOXK_LINK_FIELD, BOXT_LINK_FIELD));
  CBox* box = OfType(*s, BOXT_LINK_FIELD);
  auto* dlg = OpenKind<CDesLinkFieldBoxPropertiesDlg>(*s, {box});
  ASSERT_NE(dlg, nullptr);
  CDesLinkFieldBoxFieldPage& page = dlg->FieldPage();
  EXPECT_EQ(Rows(page, 3501), (std::vector<std::string>{"Publisher", "Printer"}));
  EXPECT_TRUE(box->m_items.empty()) << "two choices: none made";
  // The display fields depend on the link, so their list stays empty until a Link field has been
  // chosen.
  EXPECT_TRUE(Rows(page, 1324).empty());
  platform::Press(page, 1110);  // Publisher, then its one display field by itself
  ASSERT_EQ(box->m_items.size(), 2u);
  EXPECT_EQ(box->m_items[1].linkField, 2);
  Pick(page, 3501, 1);
  platform::Press(page, 1110);  // Printer: its display field is not chosen for it
  ASSERT_EQ(box->m_items.size(), 2u) << "a single display row chooses itself again";
  EXPECT_EQ(box->m_items[0].field, 3);
  // The display item has to follow the link: the old one went through field 2, the new one goes
  // through field 3, though both show the same field of the publishers.
  EXPECT_EQ(box->m_items[1].linkField, 3);
  // The display item removed by hand: Close tells.
  s->RemoveContentItem(*box, &box->m_items[1]);
  boxes.answer(IDOK);
  platform::Press(*dlg, 3070);
  EXPECT_EQ(Messages(), std::vector<std::string>{"No secondary textbase display field was selected."});
  // The message informs but does not hold the dialog open.
  EXPECT_EQ(s->ShownPropertiesKind(), SELKIND_NONE);
}

TEST_F(LinkPictureDialogs, ARichTextBoxTakesTheOnlyRichTextFieldAndTheRichTextMark) {
  UseShelf(kShelf);
  auto s = OpenSurface(WithBox(BOXK_RICH_TEXT, BOXT_RICH_TEXT));
  CBox* box = OfType(*s, BOXT_RICH_TEXT);
  ASSERT_NE(box, nullptr);
  auto* dlg = OpenKind<CDesRichTextBoxPropertiesDlg>(*s, {box});
  ASSERT_NE(dlg, nullptr);
  // The shelf's own Rich Text field and the linked one.
  EXPECT_EQ(Rows(dlg->FieldPage(), 3501), (std::vector<std::string>{"Blurb", "Imprint@Publisher"}));
  // There are two rows to choose from, so opening the dialog chooses neither.
  EXPECT_TRUE(box->m_items.empty());
  boxes.answer(IDOK);
  platform::Press(*dlg, 3070);
  EXPECT_EQ(Messages(), std::vector<std::string>{"No Rich Text field was selected."});
  // The button above closed the first dialog, so another is opened and dlg is set anew; the old
  // pointer must not be used after that.
  dlg = OpenKind<CDesRichTextBoxPropertiesDlg>(*s, {box});
  // No row is picked first, and the button takes the first one, Blurb, which is field 3 of the
  // shelf.
  platform::Press(dlg->FieldPage(), 1110);
  ASSERT_EQ(box->m_items.size(), 1u);
  EXPECT_EQ(box->m_items[0].field, 3);
  // Choosing the field also sets this flag on the box, not only the item.
  EXPECT_TRUE(box->m_viewFlags & BOXV_FORCED_VALUE);
  platform::Press(*dlg, 3070);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LinkPictureDialogs, PicturePathsAreStoredByWhereTheFileLies) {
  const std::string tbFolder = "/data/tb/";
  const std::string menuFolder = "/data/menus/";
  // Without a menu folder, a file outside the textbase's folder keeps its full path. With one, the
  // folder is dropped in each case here, and the warning comes only when the file lies in neither
  // folder: /elsewhere/ is stored as plain cover.jpg with a warning. Folders are not compared
  // letter by letter, since /data/tb/./ counts as /data/tb/.
  const struct {
    std::string folder;
    const std::string* menu;
    std::string stored;
    bool warned;
  } cases[] = {
      {"/data/tb/", nullptr, "cover.jpg", false},
      {"/data/tb/./", nullptr, "cover.jpg", false},
      {"/elsewhere/", nullptr, "/elsewhere/cover.jpg", false},
      {"/data/menus/", &menuFolder, "cover.jpg", false},
      {"/elsewhere/", &menuFolder, "cover.jpg", true},
      {"/data/tb/", &menuFolder, "cover.jpg", false},
  };
  for (const auto& c : cases) {
    // Set anew for each case, so that the warning of the fifth cannot be taken for one of the
    // sixth.
    bool warn = false;
    EXPECT_EQ(desPictureFileText(c.folder, "cover.jpg", tbFolder, c.menu, warn), c.stored) << c.folder;
    EXPECT_EQ(warn, c.warned) << c.folder;
  }

  // Browse in the form designer: a file beside the textbase loses its folder.
  UseShelf(kShelf);
  auto s = OpenSurface(WithBox(BOXK_PICTURE, BOXT_PICTURE));
  auto* box = dynamic_cast<CPictureBox*>(OfType(*s, BOXT_PICTURE));
  ASSERT_NE(box, nullptr);
  auto* dlg = OpenKind<CDesPictureBoxPropertiesDlg>(*s, {box});
  ASSERT_NE(dlg, nullptr);
  CDesPictureBoxImagePage& page = dlg->PicturePage();
  EXPECT_EQ(page.GetTemplateId(), 2704u);
  platform::CommonDialogResponder files;
  // The folder ends in a separator, so the name is simply appended. No such file is written; the
  // answer to the file dialog only names it.
  const std::string beside = tb.folder() + "cover.png";
  files.answer<CFileDialog>([beside](CFileDialog& f) {
    f.SetChosenFiles({QString::fromStdString(beside)});
    return IDOK;
  });
  platform::Press(page, 1144);
  EXPECT_EQ(page.GetDlgItemText(1143), "cover.png");
  // Browsing fills only the edit field; this button writes the name into the box.
  platform::Press(*dlg, 3101);
  EXPECT_EQ(box->GetFileName(), "cover.png");
  EXPECT_EQ(box->GetSourceKind(), 3);
}

TEST_F(LinkPictureDialogs, TheSourceRadiosFollowTheImageFields) {
  UseShelf(kShelf);
  auto s = OpenSurface(WithBox(BOXK_PICTURE, BOXT_PICTURE));
  auto* box = dynamic_cast<CPictureBox*>(OfType(*s, BOXT_PICTURE));
  auto* dlg = OpenKind<CDesPictureBoxPropertiesDlg>(*s, {box});
  ASSERT_NE(dlg, nullptr);
  CDesPictureBoxImagePage& page = dlg->PicturePage();
  ASSERT_TRUE(page.HasImageFields());
  EXPECT_TRUE(Enabled(page, 1148));
  // The field controls stay off until the field radio is pressed; the file name's edit field goes
  // off in exchange.
  EXPECT_FALSE(Enabled(page, 1149));
  // File to field: the first Image field, with a thumbnail.
  platform::Press(page, 1148);
  EXPECT_TRUE(Enabled(page, 1149));
  EXPECT_FALSE(Enabled(page, 1143));
  platform::Press(page, 1150);
  platform::Press(*dlg, 3101);
  // GetField() fills both by reference. Field 2 is the shelf's Image field, taken without choosing
  // a row.
  uint16_t field = 0, link = 0;
  box->GetField(field, link);
  EXPECT_EQ(box->GetSourceKind(), 1);
  EXPECT_EQ(field, 2);
  EXPECT_TRUE(box->TestPictureFlags2(0x2000));
  // Back to a file: the thumbnail mark goes.
  platform::Press(page, 1147);
  platform::Type(page, 1143, "/pics/a.jpg");
  platform::Press(*dlg, 3101);
  // Source kind 3 is a file and 1 is an Image field, as the two halves of this test show.
  EXPECT_EQ(box->GetSourceKind(), 3);
  EXPECT_EQ(box->GetFileName(), "/pics/a.jpg");
  EXPECT_FALSE(box->TestPictureFlags2(0x2000));
  // The dialog and the surface go before UseShelf() closes the textbase they were opened on. The
  // next shelf needs a name of its own because "shelf" already exists in the folder.
  s->ClosePropertiesDialog();
  s.reset();

  // No Image fields: the field radio stays off.
  UseShelf(kShelfOfTwoLinks, "shelf2");
  auto other = OpenSurface(WithBox(BOXK_PICTURE, BOXT_PICTURE));
  dlg = OpenKind<CDesPictureBoxPropertiesDlg>(*other, {OfType(*other, BOXT_PICTURE)});
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->PicturePage().HasImageFields());
  EXPECT_FALSE(Enabled(dlg->PicturePage(), 1148));
  EXPECT_TRUE(Enabled(dlg->PicturePage(), 1143));

  // Query screens have no field controls at all.
  auto query = OpenSurface(WithBox(BOXK_PICTURE, BOXT_PICTURE), KIND_QUERY_DESIGNER);
  dlg = OpenKind<CDesPictureBoxPropertiesDlg>(*query, {OfType(*query, BOXT_PICTURE)});
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->PicturePage().GetTemplateId(), 2708u);
  // The control is missing here, not merely disabled as on the form without Image fields: this
  // page is built from another template.
  EXPECT_EQ(dlg->PicturePage().GetDlgItem(1148), nullptr);
}

TEST_F(LinkPictureDialogs, AMixedSelectionKeepsPositionInFrontFromAFieldBox) {
  FORMDEF def = Books();
  BOXDEF picture = surfacetest::At(1, 100, 300);
  picture.m_kind = BOXK_PICTURE;
  picture.m_type = BOXT_PICTURE;
  picture.m_items.clear();
  def.recordBoxes.push_back(picture);
  auto s = OpenSurface(def);
  auto& field = Open(*s, {Field(*s, 1)});
  // The first dialog is left on Position, so that the one opened next for both boxes has a page to
  // take over.
  Turn(field, field.PropertiesSheet().PositionPage());
  // A field box and a picture box together get the dialog for mixed selections, which offers only
  // the pages both can use.
  auto* mixed = OpenKind<CDesMultiSelPropertiesDlg>(*s, {Field(*s, 1), OfType(*s, BOXT_PICTURE)});
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(mixed->KindSheet().GetPageCount(), 2) << "Position and Font, Color";
  EXPECT_EQ(mixed->GetSharedPage(), SHAREDPAGE_POSITION);
  EXPECT_EQ(mixed->KindSheet().GetPage(1)->GetTemplateId(), 2711u);
}

}  // namespace
