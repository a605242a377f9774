#include "tests/forms/menu_fixture.h"

#include <QImage>
#include <filesystem>

#include "app/menu_screen_files.h"
#include "engine/menuline.h"
#include "forms/box_list.h"

namespace menutest {

BOXDEF MenuBoxDef(uint16_t type, const std::string& description, const std::string& target, int16_t top,
                  const std::string& icon) {
  BOXDEF box;
  box.m_kind = BOXK_FIELD;
  box.m_kindPart = KINDPART_MENU;
  box.m_type = type;
  box.m_area = BOXA_RECORD;
  box.m_anchorMode = ANCHOR_FORM;
  box.m_left = 20;
  box.m_top = top;
  box.m_width = 200;
  FBOXITEM& item = box.m_items.emplace_back();
  item.type = ITEM_TEXT;
  item.text = description;
  MenuLineEx& line = box.m_menuLine.Make();
  line.targetFile = target;
  line.iconFile = icon;
  return box;
}

FORMDEF MenuScreen(bool icons) {
  FORMDEF def = formtest::EmptyForm();
  def.form.layoutKind = LAYOUT_MENU_SCREEN;
  def.form.options = icons ? FORMO_MENU_ICONS : 0;
  def.recordBoxes.push_back(MenuBoxDef(BOXT_TB_MENU, "Books", "books", 20, "books.bmp"));
  def.recordBoxes.push_back(MenuBoxDef(BOXT_MENU_SCREEN, "More", "more", 120));
  return def;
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
  EXPECT_EQ(helper->OpenMenuScreenFile(folder_, name), 0) << testing_support::TextbaseFixture::ErrorText(app, nullptr);
  Pump();
  return helper;
}

std::vector<CSearchMenuBox*> MenuTest::Boxes(CFormWindowViewHelper& helper) {
  std::vector<CSearchMenuBox*> boxes;
  for (const auto& box : helper.GetBoxList(BOXLIST_RECORD)->Boxes())
    if (auto* menu = dynamic_cast<CSearchMenuBox*>(box.get())) boxes.push_back(menu);
  return boxes;
}

}  // namespace menutest
