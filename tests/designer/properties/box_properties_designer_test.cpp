// Changes made through the field-box dialog of the running program's form
// designer, saved with the form, and read back in the display window and
// the report window the form is chosen for.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTextBlock>
#include <cstdio>
#include <QListWidget>
#include <QSpinBox>

#include "designer/properties/box_kind_dialogs.h"
#include "designer/properties/box_properties_dlg.h"
#include "designer/select_form_dlg.h"
#include "designer/select_window_form_dlg.h"
#include "engine/intl.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_fonts.h"
#include "output/report_record_pane.h"
#include "output/report_view.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/font_dialog.h"
#include "platform/framework/property_sheet.h"
#include "tests/designer/designer_fixture.h"
#include "textbase/sort/ask_sort_dlg.h"

namespace designertest {
namespace {

constexpr UINT ID_BOX_PROPERTIES = 33005;
constexpr UINT ID_SAVE_FORM_AS = 32923;
constexpr UINT ID_SELECT_FORMS = 32815;
constexpr UINT ID_DISPLAY_REPORT = 32809;

class BoxPropertiesRoundTripInDesigner : public DesignerTest {
 protected:
  static CBox* FieldBox(CFormWindowViewHelper& helper, uint16_t field) {
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && !box->m_items.empty() && box->m_items[0].type == ITEM_FIELD &&
          box->m_items[0].field == field)
        return box.get();
    return nullptr;
  }
  // Selects the box and runs Box Properties: the dialog shown.
  CDesBoxPropertiesDlg* Properties(CBox* box) {
    CFormDesignViewHelper& h = Helper();
    h.ClearSelection();
    h.AddToSelection(box);
    Press(ID_BOX_PROPERTIES);
    return dynamic_cast<CDesBoxPropertiesDlg*>(h.CurrentPropertiesDialog());
  }
  static void Turn(CDesBoxPropertiesDlg& dlg, CPropertyPage& page) {
    EXPECT_TRUE(dlg.PropertiesSheet().SetActivePage(&page));
  }
  // Select Forms: the form of that name for a window's row (3810 display,
  // 3812 report).
  void ChooseForm(int row, const QString& name) {
    dialogs.then<CSelectFormDlg>([this, row, name](CSelectFormDlg& d) {
      dialogs.then<CSelectWindowFormDlg>([name](CSelectWindowFormDlg& w) {
        auto* list = w.GetDlgItemWidget<QListWidget>(3360);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
          if (list->item(i)->text().startsWith(name)) platform::Choose(w, 3360, i);
        platform::Press(w, IDOK);
      });
      platform::Press(d, row);
      platform::Press(d, IDOK);
    });
    doc->ActivateView(KIND_DISPLAY);
    Press(ID_SELECT_FORMS);
    ASSERT_EQ(dialogs.pending(), 0u);
  }
  static std::string Text(const CBox* box) {
    return box && box->Contents() ? box->Contents()->Text().toStdString() : std::string("<no box>");
  }
};

TEST_F(BoxPropertiesRoundTripInDesigner, EachPagesChangeShowsInTheDisplayAndReportWindows) {
  CDBCtx& db = *doc->GetDBCtx();
  testing_support::TextbaseFixture::Write(db, {{"Title", "Black cats"}, {"Author", "Ann\x1f" "Bob\x1f" "Cy"}}, 1);
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  CBox* title = FieldBox(h, 1);
  CBox* author = FieldBox(h, 2);
  CBox* year = FieldBox(h, 3);
  CBox* added = FieldBox(h, 6);
  ASSERT_TRUE(title && author && year && added);

  // Box Properties is offered for the boxes whose kind has a dialog: a
  // text box's too.
  CBox* text = h.AddDesignBox(BOXK_LITERAL);
  ASSERT_NE(text, nullptr);
  h.ClearSelection();
  h.AddToSelection(text);
  EXPECT_TRUE(View()->IsCommandEnabled(ID_BOX_PROPERTIES));
  Press(ID_BOX_PROPERTIES);
  EXPECT_NE(dynamic_cast<CDesTextLitPropertiesDlg*>(h.CurrentPropertiesDialog()), nullptr);
  h.ClosePropertiesDialog();
  h.DeleteSelection();

  // Title: two inches wide.
  CDesBoxPropertiesDlg* dlg = Properties(title);
  EXPECT_TRUE(View()->IsCommandEnabled(ID_BOX_PROPERTIES));
  ASSERT_NE(dlg, nullptr);
  CDesBoxPropertiesSheet& sheet = dlg->PropertiesSheet();
  CDesBoxLayoutPage& position = sheet.PositionPage();
  Turn(*dlg, position);
  platform::Type(position, 3518, "2");
  // Its label renamed, in bold blue Arial.
  CDesBoxFramingPage& labels = sheet.LabelsPage();
  Turn(*dlg, labels);
  ASSERT_EQ(labels.IsDlgButtonChecked(3553), 1) << "a Basic form's boxes are labelled";
  platform::Type(labels, 3522, "Book title");
  platform::CommonDialogResponder choosers;
  choosers.answer<CFontDialog>([](CFontDialog& chooser) {
    chooser.m_lf.lfFaceName = "Arial";
    chooser.m_lf.lfHeight = -16;
    chooser.m_lf.lfWeight = 700;
    chooser.m_cf.rgbColors = RGB(0, 0, 160);
    return IDOK;
  });
  platform::Press(labels, 3523);
  ASSERT_EQ(choosers.pending(), 0u);
  platform::Press(*dlg, 3101);
  ASSERT_TRUE(Boxes().empty());

  // Author: beside the title, then anchored to it by opening the list and
  // choosing it; at least three lines (two typed, one more by the spin),
  // at most five.
  ASSERT_EQ(Properties(author), dlg) << "the one dialog follows the selection";
  ASSERT_EQ(&labels, sheet.GetActivePage()) << "the page in front stays in front";
  Turn(*dlg, position);
  platform::Type(position, 3507, "2.5");
  platform::Type(position, 3508, "0");
  platform::Press(*dlg, 3101);
  auto* anchorList = position.GetDlgItemWidget<QComboBox>(3513);
  ASSERT_NE(anchorList, nullptr);
  anchorList->showPopup();
  anchorList->hidePopup();
  EXPECT_EQ(position.IsDlgButtonChecked(3511), 1);
  int titleRow = -1;
  for (int row = 0; row < anchorList->count(); ++row)
    if (reinterpret_cast<CBox*>(anchorList->itemData(row).value<quintptr>()) == title) titleRow = row;
  ASSERT_GE(titleRow, 0) << "the title lies wholly to the left";
  platform::Choose(position, 3513, titleRow);
  platform::Type(position, 3516, "2");
  position.GetDlgItemWidget<QSpinBox>(1050)->stepUp();
  platform::Type(position, 3517, "5");
  // Paragraphs: centred, the first line indented a quarter inch.
  CDesBoxFormatPage& paragraphs = sheet.ParagraphsPage();
  Turn(*dlg, paragraphs);
  platform::Choose(paragraphs, 1053, 1);
  platform::Type(paragraphs, 3584, "0.25");
  platform::Press(*dlg, 3101);
  ASSERT_TRUE(Boxes().empty());
  // Format: the authors numbered i, ii, iii.
  CDesBoxTextFmtPage& format = sheet.FormatPage();
  Turn(*dlg, format);
  platform::Choose(format, 3107, 0);
  platform::Choose(*format.Formatting().GetPage(0), 1060, 3);
  platform::Press(*dlg, 3101);

  // Date Added: the long date.
  ASSERT_EQ(Properties(added), dlg);
  CPropertyPage& numbers = *format.Formatting().GetPage(2);
  format.Formatting().SetActivePage(&numbers);
  platform::Choose(format, 3107, 0);
  platform::Choose(numbers, 1059, 2);
  platform::Press(*dlg, 3101);

  // Year: "(no year)" where it is empty, then the key of the first sort
  // level, not separated by a space.
  ASSERT_EQ(Properties(year), dlg);
  Turn(*dlg, sheet.ContentsPage());
  CDesBoxContentsSheet& contents = sheet.ContentsPage().Contents();
  CPropertyPage& fields = *contents.GetPage(0);
  contents.SetActivePage(&fields);
  platform::Type(fields, 3551, "(no year)");
  platform::Press(fields, 3077);
  ASSERT_EQ(year->m_items.size(), 1u);
  EXPECT_EQ(year->m_items[0].field, 3) << "Replace keeps the chosen field";
  CPropertyPage& sortKeys = *contents.GetPage(1);
  contents.SetActivePage(&sortKeys);
  platform::Choose(sortKeys, 3509, 0);
  platform::Press(sortKeys, 3108);
  ASSERT_EQ(year->m_items.size(), 2u);
  Turn(*dlg, paragraphs);
  platform::Press(paragraphs, 1113);
  platform::Press(*dlg, 3101);
  ASSERT_TRUE(Boxes().empty());

  AnswerSaveAs("Round trip", OBJF_DISPLAY | OBJF_REPORT);
  Press(ID_SAVE_FORM_AS);
  ASSERT_EQ(dialogs.pending(), 0u);
  ASSERT_EQ(h.m_reference.name, "Round trip");

  // The display window on the saved form, record 1.
  ChooseForm(3810, "Round trip");
  auto* display = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(display, nullptr);
  ASSERT_EQ(display->m_reference.name, "Round trip");
  ASSERT_EQ(display->GetRecno(), 1);
  CBox* shownTitle = FieldBox(*display, 1);
  CBox* shownAuthor = FieldBox(*display, 2);
  CBox* shownAdded = FieldBox(*display, 6);
  ASSERT_TRUE(shownTitle && shownAuthor && shownAdded);
  // At 96 pixels an inch: two inches wide; the authors two and a half
  // inches from the left, on the title's line, anchored to it.
  EXPECT_EQ(shownTitle->m_boxRect.Width(), 192);
  EXPECT_EQ(shownTitle->m_label, "Book title");
  const FORMFONT* labelFont = display->GetFontEntry(shownTitle->m_labelFont);
  ASSERT_NE(labelFont, nullptr);
  EXPECT_EQ(labelFont->description.lfFaceName, "Arial");
  EXPECT_EQ(labelFont->description.lfWeight, 700);
  EXPECT_EQ(shownTitle->m_labelColor, RGB(0, 0, 160));
  EXPECT_EQ(Text(FieldBox(*display, 3)), "(no year)") << "nothing sorts the display window";
  EXPECT_EQ(shownAuthor->m_anchorMode, ANCHOR_BOXES);
  ASSERT_FALSE(shownAuthor->Anchors().empty());
  EXPECT_EQ(shownAuthor->Anchors().front(), shownTitle);
  EXPECT_EQ(shownAuthor->m_boxRect.left, 240);
  EXPECT_EQ(shownAuthor->m_boxRect.top, shownTitle->m_boxRect.top - 5) << "Y 0 against the title's 0.05 inch";
  // Three lines at least, five at most: taller than the one-line title.
  EXPECT_EQ(shownAuthor->m_minLines, 3);
  EXPECT_EQ(shownAuthor->m_maxLines, 5);
  EXPECT_GT(shownAuthor->m_boxRect.Height(), shownTitle->m_boxRect.Height() * 3 / 2);
  // Centred, the first line a quarter inch in, the entries numbered.
  ASSERT_TRUE(shownAuthor->Contents());
  const QTextBlockFormat paragraph = shownAuthor->Contents()->Document().begin().blockFormat();
  EXPECT_TRUE(paragraph.alignment() & Qt::AlignHCenter);
  EXPECT_DOUBLE_EQ(paragraph.textIndent(), 24.0);
  const std::string authors = Text(shownAuthor);
  for (const char* numbered : {"i.\u00a0Ann", "ii.\u00a0Bob", "iii.\u00a0Cy"})
    EXPECT_NE(authors.find(numbered), std::string::npos) << authors;
  // The date the record was added, in the long format.
  int yearAdded = 0, monthAdded = 0, dayAdded = 0;
  ASSERT_EQ(std::sscanf(testing_support::TextbaseFixture::Value(db, 1, "Date Added").c_str(), "%d-%d-%d", &yearAdded,
                        &monthAdded, &dayAdded),
            3);
  std::string longDate;
  intlFormatDate(*db.Ctx(),
                 VDATE{static_cast<uint16_t>(yearAdded), static_cast<uint8_t>(monthAdded), static_cast<uint8_t>(dayAdded)},
                 0x11, longDate);
  EXPECT_EQ(Text(shownAdded), longDate);

  // The report window, sorted by title: each record's year box shows the
  // key it is sorted by.
  dialogs.then<CAskSortDlg>([](CAskSortDlg& d) {
    auto* fields = d.GetDlgItemWidget<QListWidget>(3050);
    ASSERT_NE(fields, nullptr);
    for (int row = 0; row < fields->count(); ++row)
      if (fields->item(row)->text().startsWith("Title")) platform::Choose(d, 3050, row);
    platform::Press(d, 3121);
    platform::Press(d, IDOK);
  });
  doc->OnSortReport();
  ASSERT_EQ(dialogs.pending(), 0u);
  ChooseForm(3812, "Round trip");
  Press(ID_DISPLAY_REPORT);
  auto* view = dynamic_cast<CReportView*>(doc->FindViewOfKind(KIND_REPORT));
  ASSERT_NE(view, nullptr);
  if (QWidget* sub = view->GetParentFrame()->GetWidget()->parentWidget()) sub->resize(800, 900);
  Pump();
  CReportViewHelper& report = view->ReportHelper();
  for (int turns = 0; report.OnIdle() && turns < 100000; ++turns) {
  }
  Pump();
  ASSERT_EQ(report.Entries().size(), 3u);
  std::vector<std::string> keys;
  for (const auto& entry : report.Entries()) {
    ASSERT_NE(entry->pane, nullptr) << "three records fit the window";
    keys.push_back(Text(FieldBox(*entry->pane, 3)));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"(no year)black cats", "(no year)dogs", "(no year)white cats"}))
      << "the keys as the sort made them";
}

// Loans, whose Borrower field links to members; a member's Joined is a
// Date.
const char* const kLoans = R"([textbase]
format=1
description=Loans
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Borrower
type=9
index=0x1b
link-textbase=members
link-folder=
link-field=1
)";

const char* const kMembers = R"([textbase]
format=1
description=Members
[field 1]
name=Code
type=1
index=0x1b
[field 2]
name=Joined
type=4
index=0x13
)";

TEST_F(BoxPropertiesRoundTripInDesigner, AFieldOfALinkedTextbaseIsFormattedAsItsTypeAsks) {
  ASSERT_TRUE(tb.Create("loans", kLoans));
  ASSERT_TRUE(tb.Create("members", kMembers));
  {
    CDBCtx loans, members;
    ASSERT_EQ(tb.Open(loans, 0, "loans"), ST_OK);
    ASSERT_EQ(tb.Open(members, 0, "members"), ST_OK);
    testing_support::TextbaseFixture::Write(loans, {{"Title", "Dune"}, {"Borrower", "M1"}});
    testing_support::TextbaseFixture::Write(members, {{"Code", "M1"}, {"Joined", "2024-03-05"}});
    ASSERT_EQ(testing_support::TextbaseFixture::Value(members, 1, "Joined"), "2024-03-05");
  }
  doc->OnFileClose();
  doc = Open("loans");
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();
  CBox* box = h.AddDesignBox(BOXK_FIELD);
  ASSERT_NE(box, nullptr);
  CDesBoxPropertiesDlg* dlg = Properties(box);
  ASSERT_NE(dlg, nullptr);
  CDesBoxPropertiesSheet& sheet = dlg->PropertiesSheet();

  // The Fields page offers the member's fields through the link field.
  Turn(*dlg, sheet.ContentsPage());
  CDesBoxContentsSheet& contents = sheet.ContentsPage().Contents();
  CPropertyPage& fields = *contents.GetPage(0);
  contents.SetActivePage(&fields);
  auto* list = fields.GetDlgItemWidget<QListWidget>(3501);
  ASSERT_NE(list, nullptr);
  int joined = -1;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text() == "Joined@Borrower") joined = row;
  ASSERT_GE(joined, 0);
  platform::Choose(fields, 3501, joined);
  ASSERT_TRUE(box->m_items.empty()) << "a new box shows nothing yet";
  platform::Press(fields, 3108);
  ASSERT_EQ(box->m_items.size(), 1u);
  EXPECT_EQ(box->m_items[0].field, 2);
  EXPECT_EQ(box->m_items[0].linkField, 2);

  // Its type is the linked textbase's: a date, formatted long.
  CDesBoxTextFmtPage& format = sheet.FormatPage();
  Turn(*dlg, format);
  CPropertyPage& numbers = *format.Formatting().GetPage(2);
  format.Formatting().SetActivePage(&numbers);
  platform::Choose(format, 3107, 0);
  EXPECT_TRUE(numbers.GetDlgItem(1059)->IsWindowEnabled());
  EXPECT_FALSE(numbers.GetDlgItem(1055)->IsWindowEnabled()) << "a date has no number section";
  platform::Choose(numbers, 1059, 2);
  platform::Press(*dlg, 3101);
  ASSERT_TRUE(Boxes().empty());
  EXPECT_EQ(box->m_items[0].numberFlags, 0x11);

  AnswerSaveAs("Loans", OBJF_DISPLAY);
  Press(ID_SAVE_FORM_AS);
  ASSERT_EQ(dialogs.pending(), 0u);
  ChooseForm(3810, "Loans");
  auto* display = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(display, nullptr);
  ASSERT_EQ(display->m_reference.name, "Loans");
  std::string longDate;
  intlFormatDate(*doc->GetDBCtx()->Ctx(), VDATE{2024, 3, 5}, 0x11, longDate);
  ASSERT_NE(longDate.find("2024"), std::string::npos) << longDate;
  CBox* shown = nullptr;
  for (const auto& b : display->Context().recordBoxes.Boxes())
    if (!b->IsDeleted() && !b->m_items.empty() && b->m_items[0].linkField == 2) shown = b.get();
  EXPECT_EQ(Text(shown), longDate);
}

}  // namespace
}  // namespace designertest
