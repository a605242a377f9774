// Changes made through the field-box dialog, saved with the form and shown
// by a display window opened on the saved form.
#include <gtest/gtest.h>

#include "engine/intl.h"
#include "forms/box.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_fonts.h"
#include "platform/framework/color_dialog.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/font_dialog.h"
#include "platform/framework/property_sheet.h"
#include "platform/framework/scroll_view.h"
#include "tests/designer/properties/properties_fixture.h"

namespace proptest {
namespace {

class BoxPropertiesRoundTrip : public PropertiesTest {
 protected:
  ~BoxPropertiesRoundTrip() override {
    if (display) display->DestroyWindow();
  }
  // Saves the surface's form and opens it in a display window of its own,
  // on record 1.
  std::unique_ptr<CPersistentViewHelper> Display(CDesignUtilViewHelper& s) {
    SaveForm("Round trip", s.WriteDefinition());
    display = new CScrollView;
    display->Create(nullptr);
    display->GetWidget()->resize(800, 600);
    display->GetWidget()->show();
    auto helper = Helper(KIND_DISPLAY);
    helper->AttachView(display, nullptr);
    TBOBJINFO form = formtest::PublicForm("Round trip");
    EXPECT_EQ(helper->OpenForm(&form, 0), 0);
    EXPECT_EQ(helper->ShowRecord(1, 0, false), 0);
    Pump();
    return helper;
  }
  static CBox* Labelled(CFormWindowViewHelper& helper, const std::string& label) {
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      if (box->m_label == label) return box.get();
    return nullptr;
  }

  CScrollView* display = nullptr;
};

TEST_F(BoxPropertiesRoundTrip, WhatThePagesSendIsWhatTheSavedFormShows) {
  auto s = OpenSurface(Books());
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  CDesBoxPropertiesSheet& sheet = dlg.PropertiesSheet();

  // Contents: RECORD NUMBER, a calculation and a fixed text after the title.
  CDesBoxContentsSheet& contents = sheet.ContentsPage().Contents();
  CPropertyPage& variables = *contents.GetPage(2);
  contents.SetActivePage(&variables);
  platform::Choose(variables, 3201, 3);
  platform::Press(variables, 3108);
  CPropertyPage& calculations = *contents.GetPage(4);
  contents.SetActivePage(&calculations);
  platform::Type(calculations, 3200, "2 * 21");
  platform::Press(calculations, 3108);
  CPropertyPage& text = *contents.GetPage(3);
  contents.SetActivePage(&text);
  platform::Type(text, 3203, "(end)");
  platform::Press(text, 3108);
  ASSERT_EQ(title->m_items.size(), 4u);

  // Position: left offset and width.
  CDesBoxLayoutPage& position = sheet.PositionPage();
  Turn(dlg, position);
  platform::Type(position, 3515, "1.25");
  platform::Type(position, 3518, "5");
  // Labels: a label on the left, right-justified in an inch, and a border.
  CDesBoxFramingPage& labels = sheet.LabelsPage();
  Turn(dlg, labels);
  platform::Press(labels, 3553);
  platform::Type(labels, 3522, "Book");
  platform::Choose(labels, 3525, 3);
  platform::Choose(labels, 3526, 2);
  platform::Type(labels, 3585, "1");
  platform::Press(labels, 3535);
  // Paragraphs: each item a paragraph.
  CDesBoxFormatPage& paragraphs = sheet.ParagraphsPage();
  Turn(dlg, paragraphs);
  platform::Choose(paragraphs, 1054, 1);
  platform::Press(dlg, 3101);
  EXPECT_TRUE(Messages().empty());

  // Format: the calculation as currency, added texts on the record number.
  CDesBoxTextFmtPage& format = sheet.FormatPage();
  Turn(dlg, format);
  CPropertyPage& numbers = *format.Formatting().GetPage(2);
  format.Formatting().SetActivePage(&numbers);
  platform::Choose(format, 3107, 2);
  platform::Choose(numbers, 1055, 1);
  CPropertyPage& added = *format.Formatting().GetPage(3);
  format.Formatting().SetActivePage(&added);
  boxes.answer(IDYES);  // apply the currency before the next row
  platform::Choose(format, 3107, 1);
  platform::Type(added, 3555, "No. ");
  platform::Press(dlg, 3101);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(title->m_items[2].numberFlags, 0x4);
  EXPECT_EQ(title->m_items[1].beginText, "No. ");

  // Font, Color: the title in bold red Arial, on a pale yellow box.
  CPropertyPage& font = *format.Formatting().GetPage(1);
  format.Formatting().SetActivePage(&font);
  platform::Choose(format, 3107, 0);
  platform::CommonDialogResponder choosers;
  choosers.answer<CFontDialog>([](CFontDialog& chooser) {
    chooser.m_lf.lfFaceName = "Arial";
    chooser.m_lf.lfHeight = -16;
    chooser.m_lf.lfWeight = 700;
    chooser.m_cf.rgbColors = RGB(200, 0, 0);
    return IDOK;
  });
  choosers.answer<CColorDialog>([](CColorDialog& chooser) {
    chooser.SetCurrentColor(RGB(255, 255, 200));
    return IDOK;
  });
  platform::Press(font, 3531);
  platform::Press(font, 1084);
  platform::Press(font, 1109);
  platform::Press(dlg, 3101);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(title->m_items[0].color, RGB(200, 0, 0));

  auto shown = Display(*s);
  CBox* book = Labelled(*shown, "Book");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->m_left, 125);
  EXPECT_EQ(book->m_width, 500);
  EXPECT_EQ(book->m_labelFlags, 0x08 | 0x40);
  EXPECT_EQ(book->m_labelWidth, 100);
  EXPECT_TRUE(book->m_flags & BOXF_BORDER);
  EXPECT_EQ(book->m_lineBreakFlags & 0x18, 0x08);
  std::string money;
  intlFormatNumber(app, 42, 0x4, 0, money);
  const std::string textShown = formtest::WindowTest::Shown(*shown, "Book");
  EXPECT_NE(textShown.find("Dune"), std::string::npos) << textShown;
  EXPECT_NE(textShown.find("No. 1"), std::string::npos) << textShown;
  EXPECT_NE(textShown.find(money), std::string::npos) << textShown;
  EXPECT_NE(textShown.find("(end)"), std::string::npos) << textShown;
  const FORMFONT* entry = shown->GetFontEntry(book->m_items[0].font);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->description.lfFaceName, "Arial");
  EXPECT_EQ(entry->description.lfWeight, 700);
  EXPECT_EQ(book->m_items[0].color, RGB(200, 0, 0));
  EXPECT_TRUE(book->m_flags & BOXF_OWN_BACKGROUND);
  COLORREF background = 0;
  book->GetBackgroundColor(background, true);
  EXPECT_EQ(background, RGB(255, 255, 200));
  // At 96 pixels an inch the contents start right of the one-inch label.
  EXPECT_EQ(book->m_boxRect.left, 120);
}

}  // namespace
}  // namespace proptest
