// Changes made in the dialogs of text boxes, script buttons and picture
// boxes, saved with the form and read back by a display window opened on
// the saved form.
#include <gtest/gtest.h>

#include "designer/properties/box_kind_dialogs.h"
#include "designer/properties/field_choice_pages.h"
#include "forms/box.h"
#include "forms/boxes/picture_box.h"
#include "forms/form_fonts.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/font_dialog.h"
#include "platform/framework/scroll_view.h"
#include "tests/designer/properties/properties_fixture.h"

namespace proptest {
namespace {

// Edits one box of each of three kinds in its properties dialog, stores the form, and checks the
// values in a display helper that has loaded the stored copy. OpenKind selects a box on the design
// surface and hands back its dialog; Display saves the surface's definition and opens it on record
// 1. OfType looks boxes up on both sides, since the display helper has box objects of its own.
// Each dialog's changes are applied before the next box is selected.
class BoxKindRoundTrip : public PropertiesTest {
 protected:
  // A failed ASSERT can end the test before Display has run, so the window may still be null here.
  ~BoxKindRoundTrip() override {
    if (display) display->DestroyWindow();
  }
  std::unique_ptr<CPersistentViewHelper> Display(CDesignUtilViewHelper& s) {
    SaveForm("Kinds", s.WriteDefinition());
    display = new CScrollView;
    display->Create(nullptr);
    display->GetWidget()->resize(800, 600);
    display->GetWidget()->show();
    auto helper = Helper(KIND_DISPLAY);
    helper->AttachView(display, nullptr);
    TBOBJINFO form = formtest::PublicForm("Kinds");
    // These are EXPECTs because a fatal gtest assertion needs a function returning void, and this
    // one returns the helper.
    EXPECT_EQ(helper->OpenForm(&form, 0), 0);
    EXPECT_EQ(helper->ShowRecord(1, 0, false), 0);
    Pump();
    return helper;
  }
  // Returns the first box of the type that isn't deleted, or null, so a lookup is unambiguous only
  // while the form holds one such box.
  static CBox* OfType(CFormWindowViewHelper& helper, uint16_t type) {
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && box->m_type == type) return box.get();
    return nullptr;
  }
  // The selection is cleared first so the dialog opens for this box alone. The cast gives null
  // when a dialog of another class came up, which callers must check before using it.
  template <class D>
  D* OpenKind(surfacetest::TestSurface& s, CBox* box) {
    s.ClearSelection();
    s.AddToSelection(box);
    EXPECT_EQ(s.ShowPropertiesForSelection(), 1);
    Pump();
    return dynamic_cast<D*>(s.CurrentPropertiesDialog());
  }

  CScrollView* display = nullptr;
};

TEST_F(BoxKindRoundTrip, TextButtonAndPictureChangesAreWhatTheSavedFormShows) {
  FORMDEF def = Books();
  // At supplies a box that already has an item; the text box reuses it, while the button and the
  // picture box drop theirs.
  BOXDEF text = surfacetest::At(1, 100, 300);
  text.m_kind = BOXK_LITERAL;
  text.m_type = BOXT_LITERAL;
  text.m_items.front().type = ITEM_TEXT;
  text.m_items.front().text = "Old";
  BOXDEF button = surfacetest::At(1, 100, 400);
  button.m_kind = BOXK_BUTTON;
  button.m_type = BOXT_BUTTON;
  button.m_items.clear();
  button.m_label = "Run";
  BOXDEF picture = surfacetest::At(1, 400, 300);
  picture.m_kind = BOXK_PICTURE;
  picture.m_type = BOXT_PICTURE;
  picture.m_items.clear();
  def.recordBoxes.insert(def.recordBoxes.end(), {text, button, picture});
  auto s = OpenSurface(def);

  // The text box: its text and a URL opened in a new window.
  auto* textDlg = OpenKind<CDesTextLitPropertiesDlg>(*s, OfType(*s, BOXT_LITERAL));
  ASSERT_NE(textDlg, nullptr);
  platform::Type(textDlg->TextPage(), 3203, "http://example.org/");
  ASSERT_TRUE(textDlg->KindSheet().SetActivePage(textDlg->WebPage()));
  platform::Choose(*textDlg->WebPage(), 1058, 2);
  platform::Press(*textDlg->WebPage(), 3877);
  platform::Press(*textDlg, 3101);
  ASSERT_FALSE(textDlg->IsPending());

  // The button: its caption in a font of its own.
  auto* buttonDlg = OpenKind<CDesScriptButtonPropertiesDlg>(*s, OfType(*s, BOXT_BUTTON));
  ASSERT_NE(buttonDlg, nullptr);
  platform::Type(buttonDlg->CaptionPage(), 1127, "Go on");
  // The answer has to be queued before button 1129 is pressed, because that press opens the font
  // chooser.
  platform::CommonDialogResponder choosers;
  choosers.answer<CFontDialog>([](CFontDialog& chooser) {
    chooser.m_lf.lfFaceName = "DejaVu Serif";
    chooser.m_lf.lfHeight = -21;
    chooser.m_cf.rgbColors = RGB(0, 0, 200);
    return IDOK;
  });
  platform::Press(buttonDlg->CaptionPage(), 1129);
  platform::Press(*buttonDlg, 3101);
  ASSERT_FALSE(buttonDlg->IsPending());

  // The picture: a file.
  auto* pictureDlg = OpenKind<CDesPictureBoxPropertiesDlg>(*s, OfType(*s, BOXT_PICTURE));
  ASSERT_NE(pictureDlg, nullptr);
  platform::Type(pictureDlg->PicturePage(), 1143, "/pictures/cover.png");
  platform::Press(*pictureDlg, 3101);
  s->ClosePropertiesDialog();

  auto shown = Display(*s);
  CBox* shownText = OfType(*shown, BOXT_LITERAL);
  ASSERT_NE(shownText, nullptr);
  EXPECT_EQ(shownText->GetLiteralText(), "http://example.org/");
  // The mask 0x3FDB leaves out bits 0x04 and 0x20 and everything from 0x4000 up, so those may hold
  // any value.
  EXPECT_EQ(shownText->m_items.front().webFlags & (0x1FDB | 0x2000), 0x200 | 0x2000);
  CBox* shownButton = OfType(*shown, BOXT_BUTTON);
  ASSERT_NE(shownButton, nullptr);
  EXPECT_EQ(shownButton->m_label, "Go on");
  EXPECT_EQ(shownButton->m_labelColor, RGB(0, 0, 200));
  // The label stores only a font reference, which must be resolved through the font table of the
  // helper that loaded the form.
  const FORMFONT* font = shown->GetFontEntry(shownButton->m_labelFont);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->description.lfFaceName, "DejaVu Serif");
  auto* shownPicture = dynamic_cast<CPictureBox*>(OfType(*shown, BOXT_PICTURE));
  ASSERT_NE(shownPicture, nullptr);
  EXPECT_EQ(shownPicture->GetSourceKind(), 3);
  EXPECT_EQ(shownPicture->GetFileName(), "/pictures/cover.png");
}

}  // namespace
}  // namespace proptest
