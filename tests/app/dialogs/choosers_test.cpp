// The font, colour and folder choosers: their help topics and flags, the
// custom colours kept between runs, and folders ending in a separator.
#include "app/dialogs/choosers.h"
#include "app/dialogs/file_dialogs.h"
#include "platform/framework/color_dialog.h"
#include "platform/framework/folder_dialog.h"
#include "tests/app/dialogs/dialogs_fixture.h"

namespace {

using testing_support::DialogsTest;

// Runs the colour, font and folder choosers with scripted answers in place of a user. Each test
// queues an answer first and then calls the chooser; the queued function sees the dialog as the
// chooser set it up, changes it and returns the button pressed. What the chooser hands back, and
// what it keeps in the application options, is checked afterwards.
class Choosers : public DialogsTest {
 protected:
  platform::CommonDialogResponder answers;
};

TEST_F(Choosers, ColourDialogKeepsTheCustomColours) {
  constexpr COLORREF kWhite = 0xFFFFFF;
  // All zeros is the state the chooser takes for a first use; colours left from another run would
  // defeat the check for fifteen whites.
  ctx().appOptions->CustomColor.fill(0);
  COLORREF colour = 0x336699;
  answers.answer<CColorDialog>([&](CColorDialog& dlg) {
    EXPECT_EQ(g_helpContextId, HELP_COLOUR);
    EXPECT_EQ(dlg.m_cc.Flags & (CC_RGBINIT | CC_SHOWHELP), CC_RGBINIT | CC_SHOWHELP);
    EXPECT_EQ(dlg.GetColor(), 0x336699u);
    // First use: the current colour, then fifteen whites.
    EXPECT_EQ(dlg.CustomColors()[0], 0x336699u);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(dlg.CustomColors()[i], kWhite);
    dlg.CustomColors()[5] = 0x112233;
    dlg.SetCurrentColor(0x0000FF);
    return IDOK;
  });
  ASSERT_EQ(fwChooseColor(nullptr, colour, 0), 0);
  EXPECT_EQ(colour, 0x0000FFu);
  // The help topic is set while the dialog runs and must be cleared once it closes.
  EXPECT_EQ(g_helpContextId, 0);

  answers.answer<CColorDialog>([&](CColorDialog& dlg) {
    // The first slot still holds the colour of the first run, though the current colour is now
    // 0x0000FF: the kept set is reused, not seeded again.
    EXPECT_EQ(dlg.CustomColors()[0], 0x336699u);
    EXPECT_EQ(dlg.CustomColors()[5], 0x112233u);
    dlg.CustomColors()[6] = 0x445566;
    return IDCANCEL;
  });
  EXPECT_EQ(fwChooseColor(nullptr, colour, 0), -1);
  EXPECT_EQ(colour, 0x0000FFu);
  EXPECT_EQ(ctx().appOptions->CustomColor[6], kWhite) << "a cancelled dialog keeps nothing";
}

TEST_F(Choosers, FontDialogAddsItsFlagsAndAnswersTheFont) {
  LogFont font;
  font.lfFaceName = "DejaVu Sans";
  font.lfHeight = -16;
  CHOOSEFONT choice;
  choice.lpLogFont = &font;
  choice.Flags = CF_INITTOLOGFONTSTRUCT;
  answers.answer<CFontDialog>([&](CFontDialog& dlg) {
    EXPECT_EQ(g_helpContextId, HELP_FONT);
    // These bits come on top of the one flag the caller passed in.
    EXPECT_EQ(dlg.m_cf.Flags & 0x10007u, 0x10007u);
    EXPECT_EQ(dlg.m_lf.lfFaceName, "DejaVu Sans");
    dlg.m_lf.lfWeight = FW_BOLD;
    return IDOK;
  });
  ASSERT_EQ(fwChooseFont(nullptr, choice), 0);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  // The size is in tenths of a point: a height of 16 pixels at 96 per inch is 12 points, hence
  // 120.
  EXPECT_EQ(choice.iPointSize, 120);

  answers.cancel();
  // Back to normal first, so that bold left from the accepted run can't be mistaken for a change
  // made by the cancelled one.
  font.lfWeight = FW_NORMAL;
  EXPECT_EQ(fwChooseFont(nullptr, choice), -1);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
}

TEST_F(Choosers, FolderPickerAnswersAFolderEndingInASeparator) {
  const struct {
    uint16_t titleId;
    const char* title;
    QString chosen;
    const char* folder;
  } cases[] = {
      {0, "Pick a folder", "/srv/data", "/srv/data/"},
      {12291, "Select Files", "/srv/data/", "/srv/data/"},
      {0, "Pick a folder", "/", "/"},
  };
  for (const auto& c : cases) {
    answers.answer<CFolderDialog>([&](CFolderDialog& dlg) {
      EXPECT_EQ(dlg.GetTitle(), c.title);
      dlg.SetFolderPath(c.chosen);
      return IDOK;
    });
    // Filled beforehand, so that the answer has to replace the old text; after a cancel below, it
    // has to be emptied.
    std::string folder = "left over";
    EXPECT_TRUE(fwBrowseForFolder(nullptr, c.titleId, folder));
    EXPECT_EQ(folder, c.folder);
  }
  answers.cancel();
  std::string folder = "left over";
  EXPECT_FALSE(fwBrowseForFolder(nullptr, 0, folder));
  EXPECT_EQ(folder, "");
}

}  // namespace
