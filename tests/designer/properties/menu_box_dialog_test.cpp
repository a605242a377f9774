// The menu-screen box dialog on a menu screen's surface: its Contents and
// Icon pages write the box's menu line.
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "designer/properties/menu_box_pages.h"
#include "engine/menuline.h"
#include "forms/box.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "tests/designer/properties/properties_fixture.h"

namespace {

using proptest::PropertiesTest;

class MenuBoxDialog : public PropertiesTest {
 protected:
  std::unique_ptr<surfacetest::TestSurface> Screen(const char* description) {
    FORMDEF def = formtest::EmptyForm();
    BOXDEF box = surfacetest::At(1, 100, 10);
    box.m_type = BOXT_MENU_SCREEN;
    box.m_items.front().type = ITEM_TEXT;
    box.m_items.front().text = description;
    def.recordBoxes = {box};
    return OpenSurface(def, KIND_MENU_DESIGNER);
  }
  CDesMenuBoxPropertiesDlg* OpenOn(surfacetest::TestSurface& s) {
    s.ClearSelection();
    s.AddToSelection(Live(s).front());
    EXPECT_EQ(s.ShowPropertiesForSelection(), 1);
    Pump();
    return dynamic_cast<CDesMenuBoxPropertiesDlg*>(s.CurrentPropertiesDialog());
  }
  void Choose(const std::string& path) {
    files.answer<CFileDialog>([path](CFileDialog& f) {
      f.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }

  platform::CommonDialogResponder files;
};

TEST_F(MenuBoxDialog, TheTargetNamesAnEmptyDescriptionAndAMenuScreenBoxHasNoInitialPages) {
  auto s = Screen("");
  CBox* box = Live(*s).front();
  auto* dlg = OpenOn(*s);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->KindSheet().GetPageCount(), 4) << "Contents, Position, Font, Color, Icon";
  CDesSMBoxContentPage& contents = dlg->ContentsPage();
  EXPECT_EQ(contents.GetTemplateId(), 2698u);
  Choose(tb.folder() + "Reports.cbm");
  platform::Press(contents, 3283);
  EXPECT_EQ(contents.GetDlgItemText(3522), "Reports");
  platform::Press(*dlg, 3101);
  EXPECT_FALSE(dlg->IsPending());
  ASSERT_TRUE(box->m_menuLine);
  EXPECT_EQ(box->m_menuLine->targetFile, "Reports");
  EXPECT_EQ(box->m_menuLine->targetDir, tb.folder());
  EXPECT_EQ(box->GetLiteralText(), "Reports");

  // A typed description stays when the target changes.
  platform::Type(contents, 3522, "Monthly reports");
  Choose(tb.folder() + "Other.CBM");
  platform::Press(contents, 3283);
  platform::Press(*dlg, 3101);
  EXPECT_EQ(box->GetLiteralText(), "Monthly reports");
  EXPECT_EQ(box->m_menuLine->targetFile, "Other.CBM") << "an extension in capitals is kept: case tells files apart";
}

TEST_F(MenuBoxDialog, IconsMustBeBitmapsNamedSo) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  const std::string bitmap = tb.folder() + "ICON.BMP";
  ASSERT_TRUE(image.save(QString::fromStdString(bitmap), "BMP"));
  const std::string png = tb.folder() + "icon.png";
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  const std::string fake = tb.folder() + "fake.bmp";
  {
    QFile file(QString::fromStdString(fake));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all\n");
  }
  auto s = Screen("Menu");
  CBox* box = Live(*s).front();
  auto* dlg = OpenOn(*s);
  ASSERT_NE(dlg, nullptr);
  CDesSMBoxIconPage& icon = dlg->IconPage();
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(&icon));

  Choose(png);
  boxes.answer(IDOK);
  platform::Press(icon, 3605);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid bitmap file " + png + " - '.BMP' extension required."});
  Choose(fake);
  boxes.answer(IDOK);
  platform::Press(icon, 3605);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid bitmap file " + fake + "."});
  EXPECT_FALSE(dlg->IsPending());

  Choose(bitmap);
  platform::Press(icon, 3605);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(icon.IconPath(), bitmap);
  platform::Press(*dlg, 3101);
  ASSERT_TRUE(box->m_menuLine);
  EXPECT_EQ(box->m_menuLine->iconFile, "ICON.BMP");
  EXPECT_EQ(box->m_menuLine->iconDir, tb.folder());

  // Remove Icon: no icon at all.
  platform::Press(icon, 3602);
  platform::Press(*dlg, 3101);
  EXPECT_TRUE(box->m_menuLine->iconFile.empty());
  EXPECT_TRUE(box->m_menuLine->iconDir.empty());
}

}  // namespace
