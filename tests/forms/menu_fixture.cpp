/*
 * Builds a two-box menu screen, stores it as a file in a folder of the test's own and opens it
 * again in a run-time helper. A test takes the definition, changes it if need be, writes it and
 * its icons, and then opens it by name. The folder is made in the constructor, so files can be
 * written from the test's first line.
 */
#include "tests/forms/menu_fixture.h"

#include <QImage>
#include <filesystem>

#include "app/menu_screen_files.h"
#include "forms/box_list.h"

namespace menutest {

FORMDEF MenuScreen(bool icons) {
  return MenuScreenDef({MenuBoxDef(BOXT_TB_MENU, "Books", "books", "", 20, "books.bmp"),
                        MenuBoxDef(BOXT_MENU_SCREEN, "More", "more", "", 120)},
                       icons ? FORMO_MENU_ICONS : 0);
}

MenuTest::MenuTest() {
  folder_ = tb.dir().file("menus") + "/";
  std::filesystem::create_directories(folder_);
}

void MenuTest::WriteMenuFile(const std::string& name, const FORMDEF& def) {
  ASSERT_EQ(docWriteMenuScreenFile(app, folder_, name, frmWriteDefinition(def, 96)), 0)
      << testing_support::TextbaseFixture::ErrorText(app, nullptr);
}

void MenuTest::WriteIcon(const std::string& path) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

std::unique_ptr<RunTimeMenuHelper> MenuTest::OpenMenu(const std::string& name) {
  auto helper = std::make_unique<RunTimeMenuHelper>();
  helper->SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  helper->SetDocument(&doc);
  helper->AttachView(view, nullptr);
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the helper
  // comes back even if the opening failed.
  EXPECT_EQ(helper->OpenMenuScreenFile(folder_, name), 0) << testing_support::TextbaseFixture::ErrorText(app, nullptr);
  Pump();
  return helper;
}

std::vector<CSearchMenuBox*> MenuTest::Boxes(CFormWindowViewHelper& helper) {
  std::vector<CSearchMenuBox*> boxes;
  // The list keeps ownership, so the pointers handed out are good only while the helper lives.
  for (const auto& box : helper.GetBoxList(BOXLIST_RECORD)->Boxes())
    if (auto* menu = dynamic_cast<CSearchMenuBox*>(box.get())) boxes.push_back(menu);
  return boxes;
}

}  // namespace menutest
