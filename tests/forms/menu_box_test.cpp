// The menu-screen box: its icon room and icon, running by click and Enter,
// descriptions and names, its stored part, and the web link of a box that
// runs a saved query.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "engine/menuline.h"
#include "engine/tagged.h"
#include "forms/boxes/box_contents.h"
#include "platform/framework/message_box.h"
#include "tests/forms/menu_fixture.h"

namespace {

using menutest::MenuBoxDef;
using menutest::MenuScreen;

class MenuBox : public menutest::MenuTest {};

TEST_F(MenuBox, IconRoomIsReservedOnlyWhereIconsShowOnUnlockedBoxes) {
  struct Case {
    bool icons;
    bool locked;
    int32_t contentsLeft;
    bool iconRoom;
  };
  // A locked box gets no room even on a screen that shows icons; where there is no room, the
  // contents start at the box's left edge.
  const Case cases[] = {{true, false, kMenuIconShift, true}, {false, false, 0, false}, {true, true, 0, false}};
  // Without this file the case that shows icons would bring up a report of the missing icon.
  WriteIcon(Folder() + "books.bmp");
  for (const Case& c : cases) {
    FORMDEF def = MenuScreen(c.icons);
    if (c.locked)
      for (BOXDEF& box : def.recordBoxes) box.m_flags |= BOXF_LOCKED;
    WriteMenuFile("layout", def);
    auto helper = OpenMenu("layout");
    const auto boxes = Boxes(*helper);
    ASSERT_EQ(boxes.size(), 2u);
    for (CSearchMenuBox* box : boxes) {
      SCOPED_TRACE(testing::Message() << "icons " << c.icons << ", locked " << c.locked << ", box "
                                      << box->m_items.front().text);
      EXPECT_EQ(box->m_contentsRect.left, c.contentsLeft);
      EXPECT_EQ(box->ShowsIcon(), c.iconRoom);
      EXPECT_EQ(box->IconRect().Width(), c.iconRoom ? kMenuIconRoom : 0);
      EXPECT_EQ(box->m_boxRect.Width(), c.contentsLeft + box->m_contentsRect.Width());
      if (c.iconRoom) { EXPECT_GE(box->m_boxRect.Height(), kMenuIconRoom); }
      // The box window holds the description where the rectangle says.
      ASSERT_NE(box->Contents(), nullptr);
      EXPECT_EQ(box->Contents()->Text().toStdString(), box->m_items.front().text);
    }
  }
}

TEST_F(MenuBox, AnIconIsFoundInItsOwnFolderElseBesideTheMenuFile) {
  WriteIcon(Folder() + "books.bmp");
  const std::string own = tb.dir().file("icons") + "/";
  std::filesystem::create_directories(own);
  WriteIcon(own + "own.bmp");
  FORMDEF def = MenuScreen(true);
  def.recordBoxes[1].m_menuLine->iconFile = "own.bmp";
  // Only this box names a folder; the first leaves iconDir unset and falls back to the menu file's
  // folder. Each bitmap lies in just one of the two folders, so a search in the wrong one would
  // find nothing.
  def.recordBoxes[1].m_menuLine->iconDir = own;
  WriteMenuFile("icons", def);
  platform::MessageBoxResponder boxes;
  auto helper = OpenMenu("icons");
  const auto menu = Boxes(*helper);
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0]->IconFolder(), Folder());
  EXPECT_EQ(menu[1]->IconFolder(), own);
  for (CSearchMenuBox* box : menu) {
    ASSERT_FALSE(box->Icon().isNull());
    EXPECT_EQ(box->Icon().width(), 16);  // the file's, not the built-in picture
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(MenuBox, AMissingIconIsReportedOnlyWhereIconsShow) {
  for (const bool icons : {false, true}) {
    WriteMenuFile("missing", MenuScreen(icons));  // books.bmp is not there
    platform::MessageBoxResponder boxes;
    // An answer is queued only in the round that expects a report.
    if (icons) boxes.answer(IDOK);
    auto helper = OpenMenu("missing");
    // One report for two boxes: "More" names no icon file and so has nothing to miss.
    EXPECT_EQ(boxes.boxes().size(), icons ? 1u : 0u) << "icons " << icons;
    if (icons) { EXPECT_TRUE(boxes.boxes().front().text.contains("books.bmp")); }
    EXPECT_FALSE(app.errorDesc.Pending());
    // The built-in picture stands in.
    EXPECT_FALSE(Boxes(*helper)[0]->Icon().isNull());
  }
}

TEST_F(MenuBox, AClickOrEnterRunsTheBoxAndTabOnlyMovesOn) {
  WriteMenuFile("run", MenuScreen(false));
  auto helper = OpenMenu("run");
  const auto menu = Boxes(*helper);
  ASSERT_EQ(menu.size(), 2u);
  QTest::mouseClick(menu[1]->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(helper->ran, std::vector<std::string>{"More"});
  EXPECT_EQ(helper->CurrentBox(), menu[1]);
  EXPECT_EQ(menu[1]->FocusLook(), MENULOOK_FOCUSED);

  // Shift+Tab goes back from "More" to "Books": the key is taken (answer 1), the focus look leaves
  // the box and `ran` still holds its one entry.
  EXPECT_EQ(menu[1]->OnKey(VK_TAB, KEYF_SHIFT, WM_CHAR), 1);
  EXPECT_EQ(helper->CurrentBox(), menu[0]);
  EXPECT_EQ(menu[1]->FocusLook(), MENULOOK_NORMAL);
  EXPECT_EQ(helper->ran.size(), 1u);

  EXPECT_EQ(menu[0]->OnKey(VK_RETURN, 0, WM_KEYDOWN), 1);
  EXPECT_EQ(helper->ran, (std::vector<std::string>{"More", "Books"}));
  // A click on the description runs the box too.
  ASSERT_NE(menu[1]->Contents(), nullptr);
  EXPECT_EQ(menu[1]->OnMouseUp(3, 3), 1);
  EXPECT_EQ(helper->ran.back(), "More");
}

TEST_F(MenuBox, OnADesignSurfaceNothingRuns) {
  WriteMenuFile("design", MenuScreen(false));
  // Built by hand because OpenMenu makes a run-time helper. The device, document, view and display
  // option are all set before the file is opened.
  CSearchMenuDesignViewHelper designer(KIND_MENU_DESIGNER);
  designer.SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  designer.SetDocument(&doc);
  designer.AttachView(view, nullptr);
  designer.m_displayOptions |= DISP_NO_FORM_EVENTS;
  ASSERT_EQ(designer.OpenMenuScreenFile(Folder(), "design"), 0);
  const auto menu = Boxes(designer);
  ASSERT_EQ(menu.size(), 2u);
  // The mouse and key calls answer 0 here and 1 on the run-time screen. Both the designer kind and
  // DISP_NO_FORM_EVENTS are set, so the test does not tell which of them holds the box back.
  EXPECT_EQ(menu[0]->Run(), 0);
  EXPECT_EQ(menu[0]->OnMouseUp(1, 1), 0);
  EXPECT_EQ(menu[0]->OnKey(VK_RETURN, 0, WM_KEYDOWN), 0);
}

TEST_F(MenuBox, DescriptionsAndKindNames) {
  struct Case {
    uint16_t type;
    bool withItem;
    std::string text;
    std::string description;
    uint16_t kindName;
  };
  // A line break in the text turns into a space, and the text is cut to 80 characters. An item
  // with empty text still counts as a description; only a textbase box with no item at all is
  // described as empty, while a menu-screen box without one shows empty quotes.
  const Case cases[] = {
      {BOXT_TB_MENU, true, "Books\nand more", "<desc=\"Books and more\">", 20704},
      {BOXT_TB_MENU, true, "", "<desc=\"\">", 20704},
      {BOXT_TB_MENU, false, "", "<empty>", 20704},
      {BOXT_MENU_SCREEN, true, "More", "<menu=\"More\">", 33183},
      {BOXT_MENU_SCREEN, false, "", "<menu=\"\">", 33183},
      {BOXT_TB_MENU, true, std::string(100, 'x'), "<desc=\"" + std::string(80, 'x') + "\">", 20704},
  };
  for (const Case& c : cases) {
    // The box stands alone, with no list, surface or file, so both answers must come from its type
    // and items.
    CSearchMenuBox box;
    box.m_type = c.type;
    if (c.withItem) {
      box.m_items.emplace_back().type = ITEM_TEXT;
      box.m_items.back().text = c.text;
    }
    std::string text;
    box.GetDescription(text);
    EXPECT_EQ(text, c.description);
    EXPECT_EQ(box.GetKindNameId(), c.kindName);
  }
}

TEST_F(MenuBox, TheStoredPartCarriesItem17OnlyWithAMenuLine) {
  CSearchMenuBox box;
  CDisplayBox display;
  EXPECT_EQ(box.GetKindPartSize(), display.GetKindPartSize());
  // The menu line's presence decides, not what it holds: one just made, with nothing filled in,
  // already adds 3604 bytes.
  box.m_menuLine.Make();
  EXPECT_EQ(box.GetKindPartSize(), display.GetKindPartSize() + 3604);
}

TEST_F(MenuBox, ASavedQueryBoxWritesItsWebLinkByTheExportOption) {
  FORMDEF def = MenuScreen(false);
  BOXDEF& books = def.recordBoxes[0];
  // The ampersand and quotes have to come out as entities in the link's text, the space and slash
  // in the names below as %20 and %2F in its address.
  books.m_items.front().text = "Books & \"more\"";
  MenuLineEx& line = *books.m_menuLine;
  line.targetFile = "my books";
  line.initialAction = MLACT_QUERY;
  line.queryName = "New/old";
  TBOBJINFO report;
  report.name = "Wide report";
  // The report goes in as a packed TBOBJINFO. The slot is cleared first so that nothing old stays
  // behind the copied bytes, and the pack must fit in it, as std::copy does not check.
  line.initial[MLINIT_REPORT] = {};
  const std::vector<uint8_t> packed = report.Pack();
  std::copy(packed.begin(), packed.end(), line.initial[MLINIT_REPORT].begin());
  // The record limit returns in the link as MR=25 and the navigation byte as NP=3; all of it must
  // be set before the file is written.
  def.form.htmlOptions.SetRecordLimit(25);
  def.form.htmlOptions.bytes[9] = 3;          // navigation at the top and bottom
  def.form.webSettings.bytes[2835] = 0x02;    // no form list on the report page
  WriteMenuFile("web", def);
  auto helper = OpenMenu("web");
  const auto menu = Boxes(*helper);
  ASSERT_EQ(menu.size(), 2u);

  // Script and links carry the same parameters. Only the report slot was filled, so RF has a value
  // while EF and DF stand empty.
  const std::string parameters = "RF=Wide%20report&EF=&DF=&MR=25&RL=0&EL=1&DL=1&NP=3";
  const std::string script =
      "\r\n<script type=\"text/javascript\" language=JavaScript>\r\n<!--\r\nflvr_m_link(\"my%20books\", "
      "\"New%2Fold\", \"" + parameters + "\", \"Books &amp; &quot;more&quot;\");\r\n//-->\r\n</script>\r\n";
  const std::string links =
      "\r\n<!-- The following invokes Folivar Lumivex for SQL using ISAPI. -->\r\n"
      "<!-- Turn this line into an HTML comment or remove it if using CGI. -->\r\n"
      "<a href=\"/arv-lvd/exec/ArvLVXro.dll?AC=MENU_QUERY&amp;XC=/arv-lvd/exec/ArvLVXro.dll&amp;BU=&amp;"
      "TN=my%20books&amp;SN=New%2Fold&amp;" + parameters + "\">Books &amp; &quot;more&quot;</a>\r\n"
      "\r\n<!-- The following invokes Folivar Lumivex for SQL using CGI. -->\r\n"
      "<!-- Remove the comment characters if you wish to use CGI rather than ISAPI. -->\r\n"
      "<!-- <a href=\"/web/exec/Arvpcgi.exe?AC=MENU_QUERY&amp;XC=/web/exec/Arvpcgi.exe&amp;BU=&amp;"
      "TN=my%20books&amp;SN=New%2Fold&amp;" + parameters + "\">Books &amp; &quot;more&quot;</a> -->\r\n"
      "\r\n<!-- The 'New Search' button and some image references will work properly if you -->\r\n"
      "<!-- add the URL for this screen page after the 'BU=' parameter in the above href lines. -->\r\n"
      "<!-- For example: BU=http://www.example.com/web/menus/menu.htm -->\r\n";
  const std::string lead = "\r\n<p> </p>";  // the box does not stand at the top
  const std::pair<int, std::string> expected[] = {
      {0, lead + script},
      {1, lead + links},
      {2, lead + script + "\r\n<noscript>" + links + "</noscript>\r\n"},
  };
  // Option 0 gives the script, 1 the links, and 2 the script with the links inside a noscript
  // element; the lead comes once in each.
  for (const auto& [option, text] : expected) {
    std::string page;
    EXPECT_EQ(menu[0]->WriteHtmlQueryInput(page, MENULINKOPTIONS{option, "/web/"}), 1);
    EXPECT_EQ(page, text) << "option " << option;
  }
  // A box that runs no saved query writes nothing.
  std::string page;
  // The answer is 1 here too, so only the page text tells whether a link was written.
  EXPECT_EQ(menu[1]->WriteHtmlQueryInput(page, MENULINKOPTIONS{2, "/web/"}), 1);
  EXPECT_TRUE(page.empty());
}

}  // namespace
