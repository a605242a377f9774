// What the form-wide dialogs store, saved with the form in the running
// form designer and read back when the saved form is opened again.
#include <gtest/gtest.h>

#include "designer/properties/advanced_html_dlg.h"
#include "designer/properties/form_properties_dlg.h"
#include "designer/properties/page_setup_dlg.h"
#include "engine/objinfo.h"
#include "forms/form_definition.h"
#include "forms/form_obj_ctx.h"
#include "platform/framework/dialog_responder.h"
#include "tests/designer/designer_fixture.h"

namespace formsettingstest {
namespace {

class FormSettingsRoundTrip : public designertest::DesignerTest {};

// Checks a box the form may have checked already.
void Check(CWnd& page, int id) {
  if (!page.IsDlgButtonChecked(id)) platform::Press(page, id);
}

TEST_F(FormSettingsRoundTrip, PropertiesPageSetUpAndAdvancedOptionsSurviveSavingAndOpening) {
  ASSERT_NE(DesignNew(designertest::ROW_BASIC), nullptr);
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    CFormOptGeneralPage& general = sheet.GeneralPage();
    Check(general, 3559);
    Check(general, 1082);
    general.m_color = RGB(200, 220, 240);
    EXPECT_TRUE(sheet.SetActivePage(&sheet.LogosPage()));
    platform::Type(sheet.LogosPage(), 3626, "lead.png");
    CWWWInfoHTMLPage& html = sheet.HtmlPage();
    EXPECT_TRUE(sheet.SetActivePage(&html));
    Check(html, 3961);
    platform::Type(html, 3963, "back.png");
    Check(html, 3628);
    platform::Type(html, 3629, "3");
    platform::Type(html, 3638, "50");
    platform::Choose(html, 1053, 1);
    Check(html, 3978);
    platform::Press(html, 1193);
    platform::Press(sheet, IDOK);
  });
  dialogs.then<CAdvanceHTMLOptionsDlg>([](CAdvanceHTMLOptionsDlg& dlg) {
    platform::Type(dlg.HeadPage(), 1194, "<meta name=\"a\">");
    EXPECT_TRUE(dlg.Sheet().SetActivePage(&dlg.IncludePage()));
    platform::Type(dlg.IncludePage(), 1251, "<p>x</p>");
    platform::Press(dlg, IDOK);
  });
  Press(32944);
  dialogs.then<CDesPageSetupDlg>([](CDesPageSetupDlg& dlg) {
    platform::Choose(dlg, 1074, 1);
    platform::Press(dlg, 3572);
    platform::Type(dlg, 1122, "2");
    platform::Press(dlg, IDOK);
  });
  Press(32935);
  AnswerSaveAs("Web form", OBJF_DISPLAY);
  Press(32923);
  ASSERT_EQ(dialogs.pending(), 0u);

  // A fresh start of the designer on the saved form.
  dialogs.then<CAskLoadObject>([](CAskLoadObject& d) { ChooseSaved(d, "Web form"); });
  Press(32921);
  ASSERT_EQ(dialogs.pending(), 0u);
  CFormDesignViewHelper& h = Helper();
  ASSERT_EQ(h.m_reference.name, "Web form");
  EXPECT_TRUE(h.m_formOptions & FORMO_HIGHLIGHT);
  EXPECT_TRUE(h.m_formOptions & FORMO_BACKGROUND);
  EXPECT_EQ(h.m_backgroundColor, RGB(200, 220, 240));
  const CFormObjCtx& context = h.Context();
  const HTMLOPTIONS& html = context.htmlOptions;
  EXPECT_EQ(html.leadLogo, "lead.png");
  EXPECT_EQ(html.backgroundImage, "back.png");
  EXPECT_EQ(html.WebFlags() & (HTMLW_I | HTMLW_S), HTMLW_I | HTMLW_S);
  EXPECT_EQ(html.UseRecordSeparator(), 1);
  EXPECT_EQ(html.BorderWidth(), 3);
  EXPECT_EQ(html.RuleWidth(), 50);
  EXPECT_EQ(html.RuleAlignment(), 1);
  EXPECT_EQ(context.headText, "<meta name=\"a\">");
  EXPECT_EQ(context.includeTexts[2], "<p>x</p>");
  EXPECT_EQ(context.includeNumbers[2], 1);
  const PAGESETUP& page = context.pageSetup;
  EXPECT_TRUE(page.flags & PAGE_LANDSCAPE);
  EXPECT_EQ(page.flags & (PAGE_BREAK_REC | PAGE_NEW_AT_REC | PAGE_NEW_AT_SORT), PAGE_NEW_AT_REC);
  EXPECT_EQ(page.firstPage, 2);
}

}  // namespace
}  // namespace formsettingstest
