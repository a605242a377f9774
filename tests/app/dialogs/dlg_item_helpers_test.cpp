// Dialog item helpers on a dialog of their own, and the small font, text
// and file utilities.
#include <QBoxLayout>
#include <QFontMetrics>
#include <QListWidget>
#include <QScreen>

#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/dialogs/gdi_utils.h"
#include "engine/files.h"
#include "engine/intl.h"
#include "engine/objinfo.h"
#include "platform/framework/dialog.h"
#include "platform/framework/property_sheet.h"
#include "tests/app/dialogs/dialogs_fixture.h"

namespace {

using testing_support::DialogsTest;

// Most tests here work on one dialog made from template 9202, created before each test and
// destroyed after it, so a test may disable, move or hide controls without touching the next one.
// A test calls a helper with the dialog, then reads the effect back through the dialog's getters
// or through the Qt widget that Control finds. The expected rectangles are the template's own plus
// the change asked for, so they change with the template. The tests for heights, menu texts, disk
// space and path shortening need no dialog and compare plain answers.
class ItemHelpers : public DialogsTest {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no control is looked up in a dialog
  // that was not made.
  void SetUp() override { ASSERT_TRUE(dlg.Create(9202)); }
  void TearDown() override { dlg.DestroyWindow(); }
  // The found item is dereferenced at once, so the id must exist in the template. The missing id
  // 4242 is given only to the helpers.
  QWidget* Control(int id) { return dlg.GetDlgItem(id)->GetWidget(); }
  QListWidget* Rows() { return qobject_cast<QListWidget*>(Control(1030)); }

  CDialog dlg;
};

TEST_F(ItemHelpers, GroupsSkipMissingIdsAndEndAtZero) {
  // 4242 is not in the dialog, yet 1002 after it is still disabled. The 0 ends the list, so 1003
  // keeps its state.
  fwEnableDlgItems(&dlg, 0, {1001, 4242, 1002, 0, 1003});
  EXPECT_FALSE(Control(1001)->isEnabled());
  EXPECT_FALSE(Control(1002)->isEnabled());
  EXPECT_TRUE(Control(1003)->isEnabled());
  fwShowDlgItems(&dlg, 0, {1003});
  // isHidden tells the control's own state; isVisible would also be false just because the dialog
  // is not on screen.
  EXPECT_TRUE(Control(1003)->isHidden());

  // Value 2 is the third, undetermined state, which only the three-way helper keeps; the plain one
  // makes it 1, and both make 5 a 1. Toggling starts from the three-way result: 0 becomes 1, 1
  // becomes 0, and 2 becomes 1.
  const struct {
    int value;
    int plain;     // fwCheckDlgButtons
    int threeWay;  // fwCheckDlgButtonsH
    int toggled;
  } cases[] = {{0, 0, 0, 1}, {1, 1, 1, 0}, {2, 1, 2, 1}, {5, 1, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    fwCheckDlgButtons(&dlg, c.value, {1001});
    EXPECT_EQ(dlg.IsDlgButtonChecked(1001), c.plain);
    fwCheckDlgButtonsH(&dlg, c.value, {1002});
    EXPECT_EQ(dlg.IsDlgButtonChecked(1002), c.threeWay);
    fwToggleCheckBox(&dlg, 1002);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1002), c.toggled);
  }
}

TEST_F(ItemHelpers, UnitLabelsAndStringTexts) {
  // Kind 9 has no label of its own and reads like kind 4.
  const struct {
    int kind;
    const char* label;
  } cases[] = {{1, "inches"}, {2, "mm"}, {3, "points"}, {4, "lines"}, {9, "lines"}};
  for (const auto& c : cases) {
    fwSetUnitLabels(&dlg, c.kind, {1010, 1011});
    EXPECT_EQ(dlg.GetDlgItemText(1010), c.label) << c.kind;
    EXPECT_EQ(dlg.GetDlgItemText(1011), c.label) << c.kind;
  }
  fwSetDlgItemString(&dlg, 1010, 20953);  // " Italic": blanks taken off
  EXPECT_EQ(dlg.GetDlgItemText(1010), "Italic");
  // Item 0 stands for the dialog itself, so the string becomes its caption.
  fwSetDlgItemString(&dlg, 0, 17972);
  EXPECT_EQ(dlg.GetWindowText(), "Choose Foreground Color");
  // The joined text is cut to 99 characters: 7 for the first part, one blank, and 91 of the 120
  // x's.
  fwSetDlgItemTextPair(&dlg, 1010, "Created", QString(120, 'x'));
  EXPECT_EQ(dlg.GetDlgItemText(1010), "Created " + QString(91, 'x'));

  TBOBJINFO info;
  info.createdDate = "3/5/2024";
  info.createdTime = "10:42 AM";
  fwSetObjectDateText(&dlg, 1011, info, true);
  EXPECT_EQ(dlg.GetDlgItemText(1011), "3/5/2024 10:42 AM");
  // The record still holds its date and time, but with OBJF_NONE they are not shown: the last
  // argument chooses between the fixed phrase and an empty text.
  info.flags = OBJF_NONE;
  fwSetObjectDateText(&dlg, 1011, info, true);
  EXPECT_EQ(dlg.GetDlgItemText(1011), "<automatically generated>");
  fwSetObjectDateText(&dlg, 1011, info, false);
  EXPECT_EQ(dlg.GetDlgItemText(1011), "");
}

TEST_F(ItemHelpers, NumbersThatDoNotFitSixteenBitsAreNoNumbers) {
  // Blanks around a number are allowed, other text after it is not. 65537 must fail rather than
  // wrap to 1. A signed -5 comes back in the unsigned result as 65536 - 5, which is 0xFFFB.
  const struct {
    const char* text;
    int option;
    bool valid;
    uint16_t value;
  } cases[] = {
      {"400", INTL_UNSIGNED, true, 400},   {" 7 ", INTL_UNSIGNED, true, 7},   {"65535", INTL_UNSIGNED, true, 65535},
      {"65537", INTL_UNSIGNED, false, 0},  {"-1", INTL_UNSIGNED, false, 0},   {"-5", INTL_SIGNED, true, 0xFFFB},
      {"12abc", INTL_UNSIGNED, false, 0},  {"", INTL_UNSIGNED, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    dlg.SetDlgItemText(1020, c.text);
    // Starts as the opposite of the expected flag, so a helper that leaves it unwritten fails the
    // check.
    bool valid = !c.valid;
    EXPECT_EQ(fwGetDlgItemInt(&dlg, 1020, &valid, c.option), c.value);
    EXPECT_EQ(valid, c.valid);
  }
}

TEST_F(ItemHelpers, MoveButtonsFollowTheSelectedRow) {
  // The answer is the number of rows, or -1 with no row selected. Up needs a row above the
  // selected one and Down a row below it, so a single row gets neither and the middle row of three
  // gets both.
  const struct {
    int rows;
    int selected;
    int answer;
    bool up;
    bool down;
  } cases[] = {
      {3, -1, -1, false, false}, {1, 0, 1, false, false}, {3, 0, 3, false, true},
      {3, 1, 3, true, true},     {3, 2, 3, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, row " << c.selected);
    Rows()->clear();
    for (int i = 0; i < c.rows; ++i) fwListBoxInsertString(dlg.GetDlgItem(1030), -1, 20963);
    if (c.selected >= 0) fwListBoxSelect(dlg.GetDlgItem(1030), c.selected);
    EXPECT_EQ(fwUpdateMoveButtons(&dlg, dlg.GetDlgItem(1030)), c.answer);
    EXPECT_EQ(Control(3178)->isEnabled(), c.up);
    EXPECT_EQ(Control(3179)->isEnabled(), c.down);
  }
  // The three rows of the last case are still in the list. Each shows the string's text and keeps
  // the string's id as its data.
  EXPECT_EQ(Rows()->item(0)->text(), "inches");
  EXPECT_EQ(Rows()->item(0)->data(Qt::UserRole).toInt(), 20963);
}

TEST_F(ItemHelpers, ControlsMoveAndGrowByTheirEdges) {
  fwOffsetDlgItems(&dlg, 15, -5, {1});
  // The button started at (140, 170); moving it leaves its size of 70 by 24 alone.
  EXPECT_EQ(Control(1)->geometry(), QRect(155, 165, 70, 24));
  // Right edge out by dx; bottom edge up by dy.
  fwGrowDlgItems(&dlg, 20, 10, {1030});
  // From 200 by 80 the list becomes 220 by 70, with its top left corner unmoved.
  EXPECT_EQ(Control(1030)->geometry(), QRect(10, 80, 220, 70));
}

// A control that a layout places, in the dialog's own layout or in a row
// nested in it at any depth, stays where its layout put it: moved by hand
// it would sit over its neighbours until the layout next runs. The
// controls outside every layout move and grow as before.
TEST_F(ItemHelpers, ControlsALayoutPlacesAtAnyDepthAreLeftToIt) {
  auto* top = new QVBoxLayout(dlg.GetWidget());
  auto* row = new QHBoxLayout;
  auto* inner = new QHBoxLayout;
  top->addWidget(Control(1001));
  top->addLayout(row);
  row->addWidget(Control(1002));
  row->addLayout(inner);
  // Control 1 sits two layouts below the dialog's own, so a search of the top layout's direct
  // items alone would not find it.
  inner->addWidget(Control(1));
  // Runs the layout now, so the rectangles read as "before" are the ones it assigns and a later
  // pass does not change them.
  top->activate();
  const struct {
    const char* where;
    int id;
    bool follows;  // moved and grown by the helpers
  } cases[] = {
      {"in the dialog's layout", 1001, false},
      {"in a row nested in it", 1002, false},
      {"two layouts deep", 1, false},
      {"in no layout", 1030, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const QRect before = Control(c.id)->geometry();
    fwOffsetDlgItems(&dlg, 15, -5, {c.id});
    fwGrowDlgItems(&dlg, 20, 10, {c.id});
    // The offset moves the corner by (15, -5). The growth adds 20 to the width and takes 10 from
    // the height, since a positive dy raises the bottom edge.
    const QRect followed(before.topLeft() + QPoint(15, -5), before.size() + QSize(20, -10));
    EXPECT_EQ(Control(c.id)->geometry(), c.follows ? followed : before);
  }
}

// A dialog sent to the work area's corner before it shows, as the
// box-properties windows are, is in that corner once it shows at the size
// its layout gives it, not where its size before showing would have put it.
TEST_F(ItemHelpers, ADialogSentToTheCornerBeforeItShowsOpensInIt) {
  CDialog laidOut;
  ASSERT_TRUE(laidOut.Create(9201));
  fwMoveToWorkAreaCorner(&laidOut);
  laidOut.ShowWindow(SW_SHOW);
  QWidget* shown = laidOut.GetWidget();
  // frameGeometry includes the window's frame, so it is the outer edge that must meet the corner
  // of the usable screen area.
  EXPECT_EQ(shown->frameGeometry().bottomRight(), shown->screen()->availableGeometry().bottomRight());
  laidOut.DestroyWindow();
}

TEST_F(ItemHelpers, PathTextIsShortenedInItsFolders) {
  dlg.GetDlgItem(1010)->GetWidget()->resize(120, 20);
  const std::string name = "/home/ann/textbases/2024/archive/catalogue";
  // The caller gets the full name back, without shortening or extension; only the control's text
  // is changed.
  EXPECT_EQ(fwSetPathText(dlg.GetDlgItem(1010), name, "", 1), name);
  const QString shown = dlg.GetDlgItemText(1010);
  EXPECT_TRUE(shown.endsWith("/catalogue.cba")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
  EXPECT_LE(Control(1010)->fontMetrics().horizontalAdvance(shown), Control(1010)->contentsRect().width());
  // With FK_AS_GIVEN no extension is added, unlike kind 1 above, which added .cba.
  fwSetPathText(dlg.GetDlgItem(1010), "short", "", FK_AS_GIVEN);
  EXPECT_EQ(dlg.GetDlgItemText(1010), "short");
}

TEST_F(ItemHelpers, EmbeddedSheetTakesThePlaceholdersPlaceWithEveryPageMade) {
  // The pages are declared before the sheet, so the sheet is destroyed first, while the pages it
  // was given still exist.
  CPropertyPage first(9203);
  CPropertyPage second(9203);
  CPropertySheet sheet(QStringLiteral("Options"));
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  ASSERT_EQ(fwInitEmbeddedSheet(&dlg, &sheet), 1);
  EXPECT_EQ(second.GetWidget(), nullptr) << "pages are made when first shown";
  ASSERT_TRUE(fwPlaceOverDlgItem(&dlg, &sheet, 1030));
  EXPECT_NE(second.GetWidget(), nullptr);
  // Making the other page must not leave it as the one shown.
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  EXPECT_TRUE(Control(1030)->isHidden());
  EXPECT_EQ(sheet.GetWidget()->geometry(), QRect(10, 80, 200, 80));
  EXPECT_FALSE(fwPlaceOverDlgItem(&dlg, &sheet, 4242));

  fwGrowToLines(&dlg, 1020, 3);
  EXPECT_GE(Control(1020)->contentsRect().height(), 3 * Control(1020)->fontMetrics().lineSpacing());
  // The position is unchanged, so the room for three lines is gained downwards and to the right
  // only.
  EXPECT_EQ(Control(1020)->pos(), QPoint(120, 50));
}

TEST(GdiUtilities, HeightsAndPoints) {
  // Points are height times 72 over dpi, rounded, with the sign turned: 13 at 96 dpi is 9.75 and
  // gives 10, 15 is 11.25 and gives 11.
  const struct {
    int height;
    int dpi;
    int points;
  } cases[] = {{-16, 96, 12}, {-13, 96, 10}, {-15, 96, 11}, {16, 96, -12}, {-24, 144, 12}, {0, 96, 0}};
  for (const auto& c : cases) EXPECT_EQ(fwHeightToPoints(c.height, c.dpi), c.points) << c.height << " at " << c.dpi;
  EXPECT_EQ(fwPointsToHeight(12, 96), -16);
  // 10 points at 120 dpi are 16.67 pixels, rounded to 17.
  EXPECT_EQ(fwPointsToHeight(10, 120), -17);
}

TEST_F(DialogsTest, FontDescriptionsNameExactWeightsOnly) {
  // 550 lies between named weights and 0 asks for none, so both leave the weight word out; italic
  // and underline follow on their own.
  const struct {
    int weight;
    bool italic;
    bool underline;
    const char* description;
  } cases[] = {
      {700, true, false, "Arial 12 Bold Italic"}, {400, false, false, "Arial 12 Normal"},
      {550, true, true, "Arial 12 Italic Underline"}, {0, false, false, "Arial 12"},
      {900, false, true, "Arial 12 Heavy Underline"}, {100, false, false, "Arial 12 Thin"},
  };
  for (const auto& c : cases) {
    LogFont font;
    font.lfFaceName = "Arial";
    font.lfHeight = -16;
    font.lfWeight = c.weight;
    font.lfItalic = c.italic;
    font.lfUnderline = c.underline;
    EXPECT_EQ(fwFormatFontDesc(font, 96), c.description);
  }
}

TEST(GdiUtilities, MenuTextsLoseTheirMarks) {
  EXPECT_EQ(fwStripMenuText("&Save As..."), "Save As");
  // The text holds a backslash and a t, not a tab character; the shortcut is dropped from there
  // on.
  EXPECT_EQ(fwStripMenuText("E&xport\\tCtrl+E"), "Export");
  EXPECT_EQ(fwStripMenuText(""), "");
}

TEST(GdiUtilities, FreeDiskSpaceNeedsAFolder) {
  // A bare file name gives 0. With a folder, the folder decides, and the file itself need not
  // exist.
  EXPECT_EQ(fwGetFreeDiskSpace("catalogue.cba"), 0);
  EXPECT_GT(fwGetFreeDiskSpace("/tmp/catalogue.cba"), 0);
  EXPECT_GT(fwGetFreeDiskSpace(""), 0);
  EXPECT_EQ(fwGetFreeDiskSpace("/no/such/folder/anywhere/x"), 0);
  // A configuration root not made yet: the disk it will be made on.
  const QByteArray root = qgetenv("QUILLON_CONFIG_HOME");
  qputenv("QUILLON_CONFIG_HOME", root + "/not/made/yet");
  EXPECT_GT(fwGetFreeDiskSpace(""), 0);
  // The variable belongs to the whole process, so it is put back for the tests that run later.
  qputenv("QUILLON_CONFIG_HOME", root);
}

TEST(GdiUtilities, PathEllipsisKeepsTheName) {
  const QFontMetrics metrics{QFont("DejaVu Sans", 9)};
  const QString path = "/srv/data/textbases/archive/2024/report.txt";
  EXPECT_EQ(fwPathEllipsis(path, metrics, 10000), path);
  // The limit is measured with the same metrics as the result, so the test holds whatever font Qt
  // finds for the name.
  const int width = metrics.horizontalAdvance("/srv/data/.../report.txt");
  const QString shown = fwPathEllipsis(path, metrics, width);
  EXPECT_TRUE(shown.startsWith("/srv/")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(".../report.txt")) << shown.toStdString();
  EXPECT_LE(metrics.horizontalAdvance(shown), width);
}

}  // namespace
