// What the form-wide dialogs store, saved with the form in the running
// form designer and read back: by the designer opening the saved form
// again, and by the windows, printing and writers that use the form.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <filesystem>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "app/menu_screen_files.h"
#include "designer/init_tabular_form_dlg.h"
#include "designer/design_html_export.h"
#include "designer/menu_design_view.h"
#include "designer/select_window_form_dlg.h"
#include "app/app_options.h"
#include "app/prefs/user_preferences_dlg.h"
#include "designer/properties/advanced_html_dlg.h"
#include "designer/properties/form_defaults_dlg.h"
#include "designer/properties/box_contents_sheet.h"
#include "designer/properties/box_properties_dlg.h"
#include "designer/properties/form_properties_dlg.h"
#include "designer/properties/page_setup_dlg.h"
#include "designer/properties/web_settings_page.h"
#include "output/ask_report_to_file_dlg.h"
#include "engine/objects.h"
#include "engine/objinfo.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_definition.h"
#include "forms/form_obj_ctx.h"
#include "output/display_view.h"
#include "output/doc_output.h"
#include "output/print_using_dlg.h"
#include "output/report_record_pane.h"
#include "output/report_view.h"
#include "platform/framework/color_dialog.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/print_dialog.h"
#include "tests/designer/design_html_fixture.h"
#include "tests/forms/menu_boxes.h"
#include "tests/output/html_check.h"
#include "textbase/menus/ask_tbm_file_dlg.h"
#include "textbase/menus/search_menu_view.h"
#include "tests/support/pdf_tools.h"

namespace formsettingstest {
namespace {

constexpr UINT ID_FORM_PROPERTIES = 32944;
constexpr UINT ID_HEADERS_FOOTERS = 32934;
constexpr UINT ID_SAVE_FORM = 32922;
constexpr UINT ID_SAVE_FORM_AS = 32923;
constexpr UINT ID_BOX_PROPERTIES = 33005;

// Checks a box the form may have checked already, or clears it.
void Check(CWnd& page, int id, bool on = true) {
  // A press toggles the box, so it is sent only when the present state differs from the wanted
  // one. Calling this twice with the same value is harmless.
  if ((page.IsDlgButtonChecked(id) != 0) != on) platform::Press(page, id);
}

// The tests follow one path: change a dialog in the running designer, save the form, make it the
// current one for a window, printout or export, and look at the result. The helpers below do the
// steps that several tests share.
class FormSettingsRoundTrip : public designertest::DesignHtmlTest {
 protected:
  // Form Properties in the designer, answered by `step`.
  void FormProperties(const std::function<void(CDesFormPropertiesDlg&)>& step) {
    // The step is queued before the command because the sheet is modal and has come and gone by
    // the time Press returns. The count afterwards shows that the sheet did open.
    dialogs.then<CDesFormPropertiesDlg>(step);
    Press(ID_FORM_PROPERTIES);
    ASSERT_EQ(dialogs.pending(), 0u);
  }
  void SaveAs(const QString& name, uint16_t uses) {
    // `uses` holds the OBJF bits ticked in the save dialog. They decide for which windows or
    // outputs the form is offered.
    AnswerSaveAs(name, uses);
    Press(ID_SAVE_FORM_AS);
    ASSERT_EQ(dialogs.pending(), 0u);
  }
  // Makes the saved form the current one of its class and opens the
  // window of that kind on it afresh.
  // The designer's form unless `flags` names another's place and uses.
  CView* ShowWith(const std::string& name, int formClass, UINT kind, uint16_t flags = 0) {
    TBOBJINFO info;
    info.name = name;
    // With no flags given, those of the form open in the designer are taken, so a designer must be
    // open then. A caller that means another stored form has to pass that form's flags.
    info.flags = flags ? flags : Helper().m_reference.flags;
    EXPECT_EQ(tbfUpdateCurrent(Header(), formClass, info, CURRENT_BY_USER), ST_OK);
    tbfRefreshPreferences(Header());
    // A window already open would still hold its earlier form. Closing it first makes the new
    // window load the one just made current.
    doc->CloseWindowOfKind(kind);
    Pump();
    CView* view = doc->ShowWindowOfKind(kind);
    Pump();
    return view;
  }
  static CBox* FieldBox(CFormWindowViewHelper& helper, uint16_t field) {
    // Finds the first box that is not deleted and starts with the given field. A box with text
    // before the field is not found, and a form without the field gives null, which callers must
    // check.
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && !box->m_items.empty() && box->m_items[0].type == ITEM_FIELD &&
          box->m_items[0].field == field)
        return box.get();
    return nullptr;
  }
  // File > Write Report to File as HTML into the test's folder, written
  // to its end at idle: the page.
  std::string WriteHtmlReport(const std::string& name) {
    // The dialog is answered first and the file name after it. The queued OK is for the message
    // box that the export raises.
    dialogs.then<CAskReportToFile>([](CAskReportToFile& dlg) {
      platform::Press(dlg, 1047);
      platform::Press(dlg, IDOK);
    });
    const std::string path = AnswerFile(name);
    boxes.answer(IDOK);
    doc->ActivateView(KIND_DISPLAY);
    doc->OnCmdMsg(32784, 0, nullptr, nullptr);
    EXPECT_EQ(dialogs.pending(), 0u);
    // The report is written piece by piece in idle time, so the loop runs until no work is left.
    // The limit of 1000 turns keeps a report that does not end from hanging the test.
    for (int i = 0; i < 1000 && doc->DoIdleWork(); ++i) {
    }
    Pump();
    return Read(path);
  }
  // Chooses the stored form of that name in the element chooser.
  static void ChooseListed(CSelectWindowFormDlg& d, const QString& name) {
    auto* list = d.GetDlgItemWidget<QListWidget>(3360);
    ASSERT_NE(list, nullptr);
    // The name is compared as a beginning, since a row may show more than the name. A stored form
    // whose name starts with another's would match as well, so the names in a test must differ
    // from the start.
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->text().startsWith(name)) platform::Choose(d, 3360, row);
    platform::Press(d, IDOK);
  }
  // A missing box gives a readable text, so a comparison fails with a clear message where a null
  // pointer would have crashed.
  static QString Text(const CBox* box) { return box && box->Contents() ? box->Contents()->Text() : "<no box>"; }
};

TEST_F(FormSettingsRoundTrip, PropertiesPageSetUpAndAdvancedOptionsSurviveSavingAndOpening) {
  ASSERT_NE(DesignNew(designertest::ROW_BASIC), nullptr);
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    CFormOptGeneralPage& general = sheet.GeneralPage();
    // A new form may already have a switch on. Check looks first, so the wanted state is reached
    // whatever the form starts with.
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
    // Opens the advanced dialog from within the sheet. Its answer is queued below, before the
    // command that starts the sheet, so it is ready when this press comes.
    platform::Press(html, 1193);
    platform::Press(sheet, IDOK);
  });
  dialogs.then<CAdvanceHTMLOptionsDlg>([](CAdvanceHTMLOptionsDlg& dlg) {
    platform::Type(dlg.HeadPage(), 1194, "<meta name=\"a\">");
    EXPECT_TRUE(dlg.Sheet().SetActivePage(&dlg.IncludePage()));
    // 1251 is the text of row 2. It comes back as includeTexts[2], with number 1 because typing
    // switches the row on.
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
  // Both flags are tested under one mask: HTMLW_I comes from the background image switch 3961 and
  // HTMLW_S from 3978.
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
  // The three page break flags are masked together, so the test also fails if another one is set
  // beside the new page at a record.
  EXPECT_EQ(page.flags & (PAGE_BREAK_REC | PAGE_NEW_AT_REC | PAGE_NEW_AT_SORT), PAGE_NEW_AT_REC);
  EXPECT_EQ(page.firstPage, 2);
}

TEST_F(FormSettingsRoundTrip, TheDisplayWindowShowsTheBackgroundTheHighlightingAndUnderbarsAsSpaces) {
  // Record 1 gets a title with a word to find and an author with an underbar, one for each of the
  // two display settings under test.
  testing_support::TextbaseFixture::Write(*doc->GetDBCtx(), {{"Title", "Black cats"}, {"Author", "Ann_Lee"}}, 1);
  ASSERT_NE(DesignNew(designertest::ROW_BASIC), nullptr);
  constexpr COLORREF kPale = RGB(200, 220, 240);
  files.answer<CColorDialog>([](CColorDialog& dlg) {
    dlg.SetCurrentColor(kPale);
    return IDOK;
  });
  FormProperties([](CDesFormPropertiesDlg& sheet) {
    CFormOptGeneralPage& general = sheet.GeneralPage();
    Check(general, 3559);
    Check(general, 3581);
    Check(general, 1082);
    // Opens the colour dialog, answered above with the pale blue. The background switch has to be
    // on before this button can be pressed.
    platform::Press(general, 3962);
    platform::Press(sheet, IDOK);
  });
  SaveAs("Shown", OBJF_DISPLAY);

  // The marks in the title come from the words of this query, so it has to run before the window
  // is opened.
  ASSERT_EQ(doc->RunQuery("find Title CT cats", nullptr, false), 0);
  auto* view = dynamic_cast<CDisplayView*>(ShowWith("Shown", CUR_DISPLAY, KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  doc->ActivateView(KIND_DISPLAY);
  doc->MoveRecord(MOVE_FIRST);
  Pump();
  CPersistentViewHelper& shown = view->Helper();
  ASSERT_EQ(shown.m_reference.name, "Shown");
  ASSERT_EQ(shown.GetRecno(), 1);
  // The window's background, away from every box, is the form's colour.
  QWidget* content = view->GetContentWidget();
  // A fixed size large enough that the bottom right corner lies outside the boxes. The pixel taken
  // five in from both edges is then plain background.
  content->resize(800, 600);
  Pump();
  const QImage shot = content->grab().toImage();
  EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 5), QColor(200, 220, 240));
  auto* title = dynamic_cast<CDisplayBox*>(FieldBox(shown, 1));
  CBox* author = FieldBox(shown, 2);
  ASSERT_TRUE(title && author);
  // Hits are offsets into the text: "Black " has six characters, so "cats" starts at 6.
  EXPECT_EQ(title->m_hits, std::vector<int32_t>{6}) << "'cats' of 'Black cats' is marked";
  EXPECT_TRUE(shown.CanGoToHighlight());
  // With the switch on, the underbar is shown as a no-break space, U+00A0, and not as an ordinary
  // space. The stored value still has its underbar, as the second half of the test shows.
  EXPECT_EQ(Text(author), QString::fromUtf8("Ann\u00A0Lee"));

  // Highlighting off, saved again: the window reloads without the mark.
  doc->ActivateView(KIND_FORM_DESIGNER);
  Pump();
  FormProperties([](CDesFormPropertiesDlg& sheet) {
    Check(sheet.GeneralPage(), 3559, false);
    Check(sheet.GeneralPage(), 3581, false);
    platform::Press(sheet, IDOK);
  });
  Press(ID_SAVE_FORM);
  // Saving makes the window load the form again, so the view and its boxes are looked up anew. The
  // pointers from before the save must not be used any more.
  view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  doc->ActivateView(KIND_DISPLAY);
  doc->MoveRecord(MOVE_FIRST);
  Pump();
  title = dynamic_cast<CDisplayBox*>(FieldBox(view->Helper(), 1));
  author = FieldBox(view->Helper(), 2);
  ASSERT_TRUE(title && author);
  // The query result is the same as before, so the missing marks are due to the form setting
  // alone.
  EXPECT_TRUE(title->m_hits.empty());
  EXPECT_FALSE(view->Helper().CanGoToHighlight());
  EXPECT_EQ(Text(author), "Ann_Lee");
}

TEST_F(FormSettingsRoundTrip, TheReportWindowKeepsTheRecordSpacingAndShowsTheInsertedHeaderOnce) {
  ASSERT_NE(DesignNew(designertest::ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  FormProperties([](CDesFormPropertiesDlg& sheet) {
    // Typed in the form's unit, inches: a spacing of one inch, measured in pixels further down.
    platform::Type(sheet.GeneralPage(), 3575, "1");
    platform::Press(sheet, IDOK);
  });
  dialogs.then<CDesSetHeaderFooterDlg>([](CDesSetHeaderFooterDlg& dlg) {
    // Selects the first entry of the list and inserts it with 3121. The new header box is then
    // searched for by its area.
    fwListBoxSelect(dlg.GetDlgItem(3576), 0);
    platform::Press(dlg, 3121);
  });
  Press(ID_HEADERS_FOOTERS);
  ASSERT_EQ(dialogs.pending(), 0u);
  CBox* header = nullptr;
  for (const auto& box : h.Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->m_area == BOXA_HEADER) header = box.get();
  ASSERT_NE(header, nullptr);
  EXPECT_GT(header->m_boxRect.Width(), 0) << "a band that can be seen and chosen";
  // The header says what the report is: a text item added in its dialog.
  Press(ID_BOX_PROPERTIES);
  // The box properties dialog is not modal: it stays open after the command, so it is fetched from
  // the designer and worked directly, without a queued answer.
  auto* box = dynamic_cast<CDesBoxPropertiesDlg*>(h.CurrentPropertiesDialog());
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->PropertiesSheet().SetActivePage(&box->PropertiesSheet().ContentsPage()));
  CDesBoxContentsSheet& contents = box->PropertiesSheet().ContentsPage().Contents();
  CPropertyPage& text = *contents.GetPage(3);
  contents.SetActivePage(&text);
  platform::Press(text, 1065);
  platform::Type(text, 3203, "Catalogue");
  // 3108 adds the typed text as an item of the box, and 3101 on the dialog applies it. Without the
  // second press the header would still have no item when it is counted below.
  platform::Press(text, 3108);
  platform::Press(*box, 3101);
  h.ClosePropertiesDialog();
  ASSERT_EQ(header->m_items.size(), 1u);
  SaveAs("Listed", OBJF_REPORT);

  auto* view = dynamic_cast<CReportView*>(ShowWith("Listed", CUR_REPORT, KIND_REPORT));
  ASSERT_NE(view, nullptr);
  // A tall window gives the three records room, so that entries exist for all of them when the
  // distances are measured.
  if (QWidget* sub = view->GetParentFrame()->GetWidget()->parentWidget()) sub->resize(800, 2000);
  Pump();
  CReportViewHelper& report = view->ReportHelper();
  // Records are laid out during idle turns. OnIdle returns false once nothing is left, and the
  // bound stops a layout that would go on for ever.
  for (int turns = 0; report.OnIdle() && turns < 100000; ++turns) {
  }
  Pump();
  ASSERT_EQ(report.m_reference.name, "Listed");
  ASSERT_EQ(report.Entries().size(), 3u);
  // One inch between records, in the window's pixels.
  const int inch = report.PixelsPerInchY();
  // The gap is measured from the bottom of one record to the top of the next, so the height of the
  // records plays no part in it.
  for (size_t i = 1; i < 3; ++i)
    EXPECT_EQ(report.Entries()[i]->top - report.Entries()[i - 1]->Bottom(), inch) << i;
  // The header comes with the first record only.
  const auto headerShown = [](const WSRECORD& entry) -> QString {
    // Three outcomes are kept apart: a record without a pane, a pane without a header box, and a
    // header that is there but hidden, which gives an empty text. Only the last is right for the
    // later records.
    if (!entry.pane) return "<no pane>";
    for (const auto& box : entry.pane->Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && box->m_area == BOXA_HEADER) return box->IsHidden() ? "" : Text(box.get());
    return "<no header>";
  };
  EXPECT_EQ(headerShown(*report.Entries()[0]), "Catalogue");
  EXPECT_EQ(headerShown(*report.Entries()[1]), "");
  EXPECT_EQ(headerShown(*report.Entries()[2]), "");
  // The records below the first start at the top: the header's room goes
  // with it.
  EXPECT_GT(report.Entries()[0]->height, report.Entries()[1]->height);
}

TEST_F(FormSettingsRoundTrip, PrintingTakesTheLandscapePageTheMarginsAndARecordAPage) {
  ASSERT_NE(DesignNew(designertest::ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  dialogs.then<CDesPageSetupDlg>([](CDesPageSetupDlg& dlg) {
    platform::Type(dlg, 3567, "8.5");
    platform::Type(dlg, 3568, "11");
    // Width and length are typed as an upright sheet of 8.5 by 11 and then turned, so the printed
    // page is expected to be wider than high.
    platform::Choose(dlg, 1074, 1);
    // The four margins differ where it matters: 1.5 inches at the left and 2 at the top, so a
    // mix-up of the two would show in the printed positions.
    platform::Type(dlg, 3041, "1.5");
    platform::Type(dlg, 3040, "2");
    platform::Type(dlg, 3042, "0.5");
    platform::Type(dlg, 3043, "0.5");
    // Starts a new page at a record, which turns three short records into three pages.
    platform::Press(dlg, 3572);
    platform::Press(dlg, IDOK);
  });
  Press(32935);
  ASSERT_EQ(dialogs.pending(), 0u);
  SaveAs("Printed", OBJF_REPORT_PRINT);
  TBOBJINFO info;
  info.name = "Printed";
  info.flags = h.m_reference.flags;
  // Done by hand and not with ShowWith: the printing form has its own class, and no window needs
  // to be opened on it.
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_REPORT_PRINT, info, CURRENT_BY_USER), ST_OK);
  tbfRefreshPreferences(Header());

  const QString pdf = QString::fromStdString(tb.dir().file("printed.pdf"));
  files.setDefaultPrinter(pdf);
  app.SetPrinter(nullptr);
  // The print dialog is accepted after its printer is pointed at a PDF file, which the outside
  // tools below can then examine.
  files.answer<CPrintDialog>([pdf](CPrintDialog& dlg) {
    dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    dlg.GetPrinter()->setOutputFileName(pdf);
    return IDOK;
  });
  // Printed with the report's printing form, not the display window's.
  dialogs.then<CPrintUsingOptionsDlg>([](CPrintUsingOptionsDlg& dlg) {
    platform::Press(dlg, 1048);
    platform::Press(dlg, IDOK);
  });
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(outputdoc::PrintReport(*doc, 0), 0);
  ASSERT_EQ(dialogs.pending(), 0u);
  const QString pdfInfo = testing_support::PdfInfo(pdf);
  const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(pdfInfo);
  ASSERT_TRUE(pages.hasMatch()) << pdfInfo.toStdString();
  EXPECT_EQ(pages.captured(1).toInt(), 3) << "one record a page";
  const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(pdfInfo);
  ASSERT_TRUE(size.hasMatch()) << pdfInfo.toStdString();
  // The printer's sheet, turned.
  EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << pdfInfo.toStdString();
  // Each page has its record's title, the first word of the page at the
  // left and top margins (points, 72 an inch).
  QProcess bbox;
  // With -bbox pdftotext writes one element for each word with its position in points, measured
  // from the top left of the page. The last dash sends the result to standard output.
  bbox.start("pdftotext", {"-bbox", pdf, "-"});
  ASSERT_TRUE(bbox.waitForFinished(30000));
  const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
  // Splitting at the page tags leaves the head of the document as the first piece. mid(1) drops
  // it, so index 0 is the first page.
  const QStringList pageTexts = html.split("<page ", Qt::SkipEmptyParts).mid(1);
  ASSERT_EQ(pageTexts.size(), 3);
  const QRegularExpression word("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)<");
  const char* const titles[] = {"Black", "White", "Dogs"};
  for (int page = 0; page < 3; ++page) {
    // Starts above any real position, so the smallest left and top values over the words of the
    // page remain at the end.
    double left = 1e9, top = 1e9;
    QStringList words;
    for (auto it = word.globalMatch(pageTexts[page]); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      left = std::min(left, m.captured(1).toDouble());
      top = std::min(top, m.captured(2).toDouble());
      words << m.captured(3);
    }
    EXPECT_TRUE(words.contains(titles[page])) << page << ": " << words.join(' ').toStdString();
    // The first two titles hold "cats" and the third "Dogs". A count of one in total shows that no
    // second record has slipped onto the page.
    EXPECT_EQ(words.count("cats") + words.count("Dogs"), 1) << page << ": " << words.join(' ').toStdString();
    // The left margin is 1.5 × 72 = 108 points. The first word may start between 107 and 132,
    // which allows for rounding and the box's own offset.
    EXPECT_GE(left, 1.5 * 72 - 1) << page;
    EXPECT_LT(left, 1.5 * 72 + 24) << page;
    // The top margin is 2 × 72 = 144 points, so the highest word must lie from 143 up to 180.
    EXPECT_GE(top, 2 * 72 - 1) << page;
    EXPECT_LT(top, 2 * 72 + 36) << page;
  }
}

TEST_F(FormSettingsRoundTrip, TheHtmlReportCarriesTheHeadLogosBackgroundSeparatorAndLinks) {
  // The title and notes of record 1 are replaced. The notes now hold an address that the box
  // settings below turn into a link.
  testing_support::TextbaseFixture::Write(*doc->GetDBCtx(), {{"Title", "Black cats"}, {"Notes", "http://example.org/cats"}}, 1);
  ASSERT_NE(DesignNew(designertest::ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    EXPECT_TRUE(sheet.SetActivePage(&sheet.LogosPage()));
    platform::Type(sheet.LogosPage(), 3626, "lead.png");
    platform::Type(sheet.LogosPage(), 3627, "trail.png");
    CWWWInfoHTMLPage& html = sheet.HtmlPage();
    EXPECT_TRUE(sheet.SetActivePage(&html));
    Check(html, 3961);
    platform::Type(html, 3963, "back.png");
    Check(html, 3628);
    platform::Type(html, 3629, "3");
    platform::Type(html, 3638, "50");
    platform::Choose(html, 1053, 1);
    // Opens the advanced dialog while the sheet is still up. The answer queued next enters the
    // head text before the sheet itself is confirmed.
    platform::Press(html, 1193);
    platform::Press(sheet, IDOK);
  });
  dialogs.then<CAdvanceHTMLOptionsDlg>([](CAdvanceHTMLOptionsDlg& dlg) {
    platform::Type(dlg.HeadPage(), 1194, "<meta name=\"robots\" content=\"none\" />");
    platform::Press(dlg, IDOK);
  });
  Press(ID_FORM_PROPERTIES);
  ASSERT_EQ(dialogs.pending(), 0u);
  // The notes are a URL opened in a new window under a text of their own.
  CBox* notes = nullptr;
  // Found by its label, not by field number; deleted boxes are passed over because they stay in
  // the list.
  for (const auto& box : h.Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->m_label == "Notes") notes = box.get();
  ASSERT_NE(notes, nullptr);
  // Box Properties works on the selection, so it is emptied first and then holds nothing but the
  // notes box.
  h.ClearSelection();
  h.AddToSelection(notes);
  Press(ID_BOX_PROPERTIES);
  auto* box = dynamic_cast<CDesBoxPropertiesDlg*>(h.CurrentPropertiesDialog());
  ASSERT_NE(box, nullptr);
  CDesBoxWebSettingsPage& web = box->PropertiesSheet().WebPage();
  ASSERT_TRUE(box->PropertiesSheet().SetActivePage(&web));
  // These settings show up together in one link: the address from the field, a new window as its
  // target, and the typed text in place of the address.
  platform::Choose(web, 1058, 2);
  platform::Press(web, 3875);
  platform::Press(web, 3877);
  platform::Type(web, 3980, "Read about them");
  platform::Press(*box, 3101);
  h.ClosePropertiesDialog();
  SaveAs("Web report", OBJF_REPORT);
  TBOBJINFO info;
  info.name = "Web report";
  info.flags = h.m_reference.flags;
  // Writing to a file uses the current report form, so the saved form is made current first. No
  // report window is opened for it.
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_REPORT, info, CURRENT_BY_USER), ST_OK);
  tbfRefreshPreferences(Header());

  const std::string page = WriteHtmlReport("report.htm");
  // The page is checked for sound HTML before it is parsed, so that the path queries below work on
  // a page that hangs together.
  htmltest::ExpectSoundPage(page);
  const htmltest::ParsedPage parsed(page);
  EXPECT_EQ(parsed.Texts("/html/head/meta[@name='robots']/@content"), std::vector<std::string>{"none"}) << page;
  EXPECT_EQ(parsed.Count("//body[@background='back.png']"), 1u) << page;
  EXPECT_EQ(parsed.Count("//img[@src='lead.png']"), 1u);
  EXPECT_EQ(parsed.Count("//img[@src='trail.png']"), 1u);
  // The last image in document order has to be the trailing logo. The counts above alone would not
  // notice if the two logos had changed places.
  const std::vector<std::string> trail = parsed.Texts("(//img)[last()]/@src");
  EXPECT_EQ(trail, std::vector<std::string>{"trail.png"}) << "the trailing logo ends the page";
  // The separator stands between records, so three records give two rules. Its height 3 and width
  // 50 are the typed sizes, and list entry 1 is written as left.
  EXPECT_EQ(parsed.Count("//hr[@size='3'][@width='50'][@align='left']"), 2u) << "between the three records";
  EXPECT_EQ(parsed.Texts("//a[@href='http://example.org/cats'][@target='_blank']"),
            std::vector<std::string>{"Read about them"}) << page;
}

TEST_F(FormSettingsRoundTrip, TheTabularHtmlReportHasTheBorderOfItsPage) {
  // Title and Author in the columns.
  dialogs.then<CAskLoadObject>([](CAskLoadObject& d) {
    platform::Choose(d, 3029, designertest::ROW_TABULAR);
    platform::Press(d, IDOK);
  });
  dialogs.then<CDesInitTabularFormDlg>([](CDesInitTabularFormDlg& d) {
    // Row 0 is chosen twice: once the first field has been added it is gone from the list, and the
    // next one has moved up to row 0.
    platform::Choose(d, 3050, 0);
    platform::Press(d, 3121);
    platform::Choose(d, 3050, 0);
    platform::Press(d, 3121);
    platform::Press(d, IDOK);
  });
  doc->ActivateView(KIND_DISPLAY);
  Press(32816);
  ASSERT_NE(View(), nullptr);
  ASSERT_EQ(dialogs.pending(), 0u);
  FormProperties([](CDesFormPropertiesDlg& sheet) {
    EXPECT_TRUE(sheet.SetActivePage(&sheet.HtmlPage()));
    // For a tabular form this field is the border of the table. It must be found again as the
    // border attribute of the one table in the page.
    platform::Type(sheet.HtmlPage(), 3579, "4");
    platform::Press(sheet, IDOK);
  });
  SaveAs("Web table", OBJF_REPORT);
  TBOBJINFO info;
  info.name = "Web table";
  info.flags = Helper().m_reference.flags;
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_REPORT, info, CURRENT_BY_USER), ST_OK);
  tbfRefreshPreferences(Header());
  const std::string page = WriteHtmlReport("table.htm");
  htmltest::ExpectSoundPage(page);
  const htmltest::ParsedPage parsed(page);
  EXPECT_EQ(parsed.Texts("//table/@border"), std::vector<std::string>{"4"}) << page;
  // One heading row and three records give 1 + 3 = 4 rows.
  EXPECT_EQ(parsed.Count("//table/tr"), 4u) << "a heading row and the three records";
}

TEST_F(FormSettingsRoundTrip, TheEditFormExportWritesThePasswordBox) {
  ASSERT_NE(DesignNew(designertest::ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  SaveAs("Entry", OBJF_EDIT);
  // Saving for edit use switches the form itself to editing. The export of input fields below
  // depends on it, so the test stops here if it did not happen.
  ASSERT_TRUE(h.m_formOptions & FORMO_EDIT);
  CBox* title = FieldBox(h, 1);
  ASSERT_NE(title, nullptr);
  h.ClearSelection();
  h.AddToSelection(title);
  Press(ID_BOX_PROPERTIES);
  auto* box = dynamic_cast<CDesBoxPropertiesDlg*>(h.CurrentPropertiesDialog());
  ASSERT_NE(box, nullptr);
  CDesBoxWebSettingsPage& web = box->PropertiesSheet().WebPage();
  ASSERT_TRUE(box->PropertiesSheet().SetActivePage(&web));
  // Entry 1 of this list makes the box a password field, which the page must carry as an input of
  // that type.
  platform::Choose(web, 1059, 1);
  platform::Press(*box, 3101);
  h.ClosePropertiesDialog();
  Press(ID_SAVE_FORM);
  // Opened again from the textbase, then exported.
  dialogs.then<CAskLoadObject>([](CAskLoadObject& d) { ChooseSaved(d, "Entry"); });
  // Opening the form again replaces the one in the designer, so the export shows what was saved
  // and not what was left in memory.
  Press(32921);
  ASSERT_EQ(dialogs.pending(), 0u);
  const std::string path = AnswerFile("entry.htm");
  boxes.answer(IDOK);
  View()->RunCommand(33218);
  const std::string page = Read(path);
  htmltest::ExpectSoundPage(page);
  const htmltest::ParsedPage parsed(page);
  // Just the title box was changed, so exactly one password field is expected among the inputs.
  EXPECT_EQ(parsed.Count("//input[@type='password']"), 1u) << page;
}

TEST_F(FormSettingsRoundTrip, TheQueryScreenExportNamesTheInitialFormsListsPagingAndNavigation) {
  // One form for each use is stored. The choosers opened below pick them by name as the initial
  // display, edit and report forms.
  StoreForm("Cards", OBJF_PUBLIC | OBJF_DISPLAY, {1});
  StoreForm("Entry", OBJF_PUBLIC | OBJF_EDIT, {1, 2});
  StoreForm("Listing", OBJF_PUBLIC | OBJF_REPORT, {2});
  CQBEDesignView* view = DesignQueryScreen(1);
  ASSERT_NE(view, nullptr);
  dialogs.then<CDesFormPropertiesDlg>([this](CDesFormPropertiesDlg& sheet) {
    CWWWInfoHTMLPage& html = sheet.HtmlPage();
    EXPECT_TRUE(sheet.SetActivePage(&html));
    // Each chooser is answered just before the press that opens it. The answers are queued on the
    // same responder that is running this step, which is why the step captures the fixture.
    dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& d) { ChooseListed(d, "Cards"); });
    platform::Press(html, 3810);
    dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& d) { ChooseListed(d, "Entry"); });
    platform::Press(html, 3811);
    dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& d) { ChooseListed(d, "Listing"); });
    platform::Press(html, 3812);
    platform::Type(html, 3578, "25");
    // Entries count from zero, but the page carries the number counted from one: entry 2 is
    // written as NP 3.
    platform::Choose(html, 1083, 2);
    // The three list switches are given mixed states, so that swapped ones would show: 1093 off
    // gives DL 0, 1092 on gives RL 1 and 1094 on gives EL 1.
    Check(html, 1093, false);
    Check(html, 1092, true);
    Check(html, 1094, true);
    platform::Press(sheet, IDOK);
  });
  view->RunCommand(33029);
  ASSERT_EQ(dialogs.pending(), 0u);
  AnswerSaveAs("Web search", 0, true);
  view->RunCommand(32951);
  ASSERT_EQ(dialogs.pending(), 0u);
  ASSERT_EQ(view->DesignHelper().m_reference.name, "Web search");

  const std::string path = AnswerFile("search.htm");
  boxes.answer(IDOK);
  view->RunCommand(32947);
  const std::string page = Read(path);
  // Checked first, since an empty page would make each of the lookups below fail with less to go
  // on.
  ASSERT_FALSE(page.empty());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"DF", "Cards"}, {"EF", "Entry"}, {"RF", "Listing"}, {"DL", "0"}, {"EL", "1"},
      {"RL", "1"},     {"NP", "3"},     {"MR", "25"}};
  for (const auto& [id, value] : expected) EXPECT_EQ(designertest::HiddenValue(page, id), value) << id;
}

TEST_F(FormSettingsRoundTrip, TheMenuScreenExportLinksWithThePagingNavigationAndLists) {
  const std::string folder = tb.dir().file("menus") + "/";
  // The folder has to exist before the menu file is written into it. Its path ends with a slash
  // because the file name is joined to it.
  std::filesystem::create_directories(folder);
  BOXDEF search = menutest::MenuBoxDef(BOXT_TB_MENU, "Find cats", "books", folder, 20);
  // The menu line runs the stored query Cats when chosen, so the exported page has a link to which
  // the paging and list settings can be added.
  search.m_menuLine->initialAction = MLACT_QUERY;
  search.m_menuLine->queryName = "Cats";
  ASSERT_EQ(docWriteMenuScreenFile(app.Context(), folder, "start",
                                   frmWriteDefinition(menutest::MenuScreenDef({search}), 96)),
            0);
  MenuLineEx line;
  line.targetFile = "start";
  line.targetDir = folder;
  // The menu is first opened in its run-time window; the command further down then starts the
  // designer from there.
  ASSERT_NE(doc->OpenMenuScreenWindow(line), nullptr);
  Pump();
  dialogs.then<CAskTBMFile>([](CAskTBMFile& d) {
    platform::Press(d, 1142);
    platform::Press(d, IDOK);
  });
  Press(32848);
  auto* view = dynamic_cast<CSearchMenuDesignView*>(doc->FindViewOfKind(KIND_MENU_DESIGNER));
  ASSERT_NE(view, nullptr);
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    CWWWInfoHTMLPage& html = sheet.HtmlPage();
    EXPECT_TRUE(sheet.SetActivePage(&html));
    platform::Type(html, 3578, "30");
    platform::Choose(html, 1083, 1);
    // Other states than in the query screen test: 1093 on, 1092 off and 1094 on have to come out
    // as DL=1, RL=0 and EL=1.
    Check(html, 1093, true);
    Check(html, 1092, false);
    Check(html, 1094, true);
    platform::Press(sheet, IDOK);
  });
  view->RunCommand(32967);
  ASSERT_EQ(dialogs.pending(), 0u);
  view->RunCommand(32956);
  view->DesignHelper().m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);

  // The run-time window opened on the saved file, and its page links so.
  auto* menu = dynamic_cast<CSearchMenu*>(doc->FindViewOfKind(KIND_MENU_SCREEN));
  // Uses the menu window if one is still open, and otherwise opens it on the saved file.
  if (!menu) menu = dynamic_cast<CSearchMenu*>(doc->OpenMenuScreenWindow(line));
  Pump();
  ASSERT_NE(menu, nullptr);
  const std::string path = AnswerFile("menu.htm");
  boxes.answer(IDOK);
  ASSERT_EQ(desExportMenuScreenToHtml(menu->MenuHelper(), MENUHTML_FLOWING), 0);
  const std::string page = Read(path);
  htmltest::ExpectSoundPage(page);
  // One string fixes the values and their order in the link: 30 records a page, the three lists,
  // and entry 1 of the navigation written as 2.
  EXPECT_NE(page.find("&MR=30&RL=0&EL=1&DL=1&NP=2"), std::string::npos) << page;
}

TEST_F(FormSettingsRoundTrip, ANewBoxTakesTheFormDefaultsAndAFormWithoutAColourTheirBackground) {
  // This fixture does not install the dialog by itself, so the test does it here and takes it away
  // again once Options has closed.
  desInstallFormDefaultsDialog();
  StoreForm("Plain", OBJF_PUBLIC | OBJF_DISPLAY, {1});
  constexpr COLORREF kSand = RGB(230, 210, 170);
  files.answer<CColorDialog>([](CColorDialog& dlg) {
    dlg.SetCurrentColor(kSand);
    return IDOK;
  });
  // Options > Display > More Defaults: boxes 3.75 inches wide, labelled on
  // their left, forms on sand.
  dialogs.then<CUserPreferencesDlg>([](CUserPreferencesDlg& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_display));
    // Runs the defaults dialog to its end inside this step, so the OK that follows confirms
    // Options with the new values already in it.
    platform::Press(sheet.m_display, 3378);
    platform::Press(sheet, IDOK);
  });
  dialogs.then<CBasicFormSettings>([](CBasicFormSettings& dlg) {
    CBasicFormSettingsSheet& sheet = dlg.m_sheet;
    platform::Type(sheet.m_general, 3518, "3.75");
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_record));
    Check(sheet.m_record, 1075);
    // Entry 3 of the position list is the left side, checked below as LBL_LEFT on the new box. The
    // label has to be switched on first, since the list is disabled without it.
    platform::Choose(sheet.m_record, 1078, 3);
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_colors));
    Check(sheet.m_colors, 1082);
    platform::Press(sheet.m_colors, 3962);
    platform::Press(dlg, IDOK);
  });
  Main()->SendMessage(WM_COMMAND, 32779);
  Pump();
  // Removed before the first assertion that could end the test, so a failure below cannot leave
  // the dialog installed for later tests.
  desRemoveFormDefaultsDialog();
  ASSERT_EQ(dialogs.pending(), 0u);
  ASSERT_EQ(files.pending(), 0u);
  ASSERT_EQ(Options().formDefaults.BoxWidth, 375);

  ASSERT_NE(DesignNew(designertest::ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();
  // Added the way the designer adds a box, so its size and label come from the form defaults and
  // not from a value given here.
  CBox* added = h.AddDesignBox(BOXK_FIELD);
  ASSERT_NE(added, nullptr);
  // 375 hundredths of an inch in screen pixels: at 96 pixels to the inch that is 96 × 375 / 100 =
  // 360.
  EXPECT_EQ(added->m_boxRect.Width(), h.PixelsPerInchX() * 375 / 100);
  EXPECT_EQ(added->m_labelFlags & LBL_POSITION_MASK, LBL_LEFT);
  EXPECT_FALSE(h.m_formOptions & FORMO_BACKGROUND) << "the new form has no colour of its own";

  // A stored form of no colour of its own, in the display window.
  auto* view = dynamic_cast<CDisplayView*>(ShowWith("Plain", CUR_DISPLAY, KIND_DISPLAY, OBJF_PUBLIC | OBJF_DISPLAY));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Helper().m_reference.name, "Plain");
  QWidget* content = view->GetContentWidget();
  content->resize(800, 600);
  Pump();
  const QImage shot = content->grab().toImage();
  // Plain was stored without a colour, so the corner must show the sand of the form defaults. The
  // new form in the designer likewise has no colour of its own: the default is used when showing
  // and not copied into the form.
  EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 5), QColor(230, 210, 170));
}

}  // namespace
}  // namespace formsettingstest
