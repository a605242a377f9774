// Resizable dialogs: the controls never laid out below the template size,
// following again from it with no jump, width-only dialogs, the message
// the dialog gets, and placements kept only when the dialog changed.
#include <QWidget>

#include "app/dialogs/dialog_sizer.h"
#include "platform/framework/dialog.h"
#include "platform/framework/window_placement.h"
#include "platform/profile/private_profile.h"
#include "tests/app/dialogs/dialogs_fixture.h"

namespace {

using testing_support::DialogsTest;

// A dialog that records the size changes it is told of.
class SizedDialog : public CDialog {
 public:
  // One pair per message, the change in width and then in height, in the order received.
  std::vector<std::pair<int, int>> told;

 protected:
  // The changes can be negative; the casts to int bring back the sign that the unsigned WPARAM
  // loses, so a dialog 50 narrower is recorded as -50.
  LRESULT OnDialogSized(WPARAM dw, LPARAM dh) {
    told.emplace_back(static_cast<int>(dw), static_cast<int>(dh));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SizedDialog, CDialog)
  ON_MESSAGE(WM_FV_DIALOGSIZED, &SizedDialog::OnDialogSized)
END_MESSAGE_MAP()

class DialogSizer : public DialogsTest {
 protected:
  // A failed assertion here skips the test body, which would otherwise use a dialog that has no
  // window.
  void SetUp() override { ASSERT_TRUE(dlg.Create(9202)); }
  void TearDown() override { dlg.DestroyWindow(); }
  // The rectangle is relative to the control's parent, so it can be compared with template
  // positions.
  QRect Geometry(int id) { return dlg.GetDlgItem(id)->GetWidget()->geometry(); }

  SizedDialog dlg;
};

TEST_F(DialogSizer, ControlsHoldAtTheTemplateSizeAndFollowFromItAgain) {
  CDialogSizer sizer;
  sizer.Init(&dlg, 2587, 0);
  // Controls added with true move with the lower right corner; those added with false keep their
  // place and grow.
  sizer.AddControls(true, {IDOK, IDCANCEL});
  sizer.AddControls(false, {1030});
  EXPECT_EQ(sizer.GetMinWidth(), 300);
  EXPECT_EQ(sizer.GetMinHeight(), 200);

  const struct {
    int width;
    int height;
    std::vector<std::pair<int, int>> told;  // what the dialog hears
    QRect ok;
    QRect list;
  } steps[] = {
      {300, 200, {}, {140, 170, 70, 24}, {10, 80, 200, 80}},            // unchanged
      {350, 260, {{50, 60}}, {190, 230, 70, 24}, {10, 80, 250, 140}},   // larger
      {250, 150, {{-50, -60}}, {140, 170, 70, 24}, {10, 80, 200, 80}},  // below: back to the minimum once
      {240, 140, {}, {140, 170, 70, 24}, {10, 80, 200, 80}},            // held
      {320, 210, {{20, 10}}, {160, 180, 70, 24}, {10, 80, 220, 90}},    // from the minimum, no jump
      {320, 210, {}, {160, 180, 70, 24}, {10, 80, 220, 90}},
  };
  // The steps share one sizer, so their order matters: each change is measured from the size last
  // laid out, held at 300 x 200 or more. 250 x 150 after 350 x 260 therefore tells -50, -60, and
  // 320 x 210 after 240 x 140 tells 20, 10 rather than 80, 70.
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.width << "x" << step.height);
    dlg.told.clear();
    sizer.OnSize(0, step.width, step.height);
    EXPECT_EQ(dlg.told, step.told);
    EXPECT_EQ(Geometry(IDOK), step.ok);
    EXPECT_EQ(Geometry(1030), step.list);
  }
  EXPECT_TRUE(sizer.GetFlags() & CDialogSizer::SIZER_CHANGED);
}

TEST_F(DialogSizer, WidthOnlyNeverMovesDownButStillTells) {
  CDialogSizer sizer;
  sizer.Init(&dlg, 2754, CDialogSizer::SIZER_WIDTH);
  sizer.AddControls(true, {IDOK});
  sizer.OnSize(0, 330, 280);
  // The height went from 200 to 280, yet the message carries 0 for it, and OK moves from x 140 to
  // 170 with y unchanged.
  EXPECT_EQ(dlg.told, (std::vector<std::pair<int, int>>{{30, 0}}));
  EXPECT_EQ(Geometry(IDOK), QRect(170, 170, 70, 24));
  dlg.told.clear();
  // With the width the same, a change of height alone sends no message.
  sizer.OnSize(0, 330, 400);
  EXPECT_TRUE(dlg.told.empty());
}

TEST_F(DialogSizer, ListsTakeTenIdsEach) {
  CDialogSizer sizer;
  sizer.AddControls(true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  // A 0 ends the list, so 21 is not taken.
  sizer.AddControls(false, {20, 0, 21});
  EXPECT_EQ(sizer.GetMoveList().size(), 10u);
  EXPECT_EQ(sizer.GetMoveList().back(), 10);
  EXPECT_EQ(sizer.GetGrowList(), std::vector<int>{20});
}

TEST_F(DialogSizer, PlacementIsKeptOnlyWhenTheDialogChanged) {
  app.SetState(APPSTATE_RUNNING);
  {
    CDialogSizer sizer;
    sizer.Init(&dlg, 2587, 0);
    sizer.RestorePlacement();  // none kept yet
    dlg.ShowWindow(SW_SHOW);
    EXPECT_FALSE(sizer.GetFlags() & CDialogSizer::SIZER_CHANGED) << "showing is no change";
    // Resizing the widget itself, with no call to OnSize, shows that the sizer hears of the
    // window's own size changes.
    dlg.GetWidget()->resize(420, 260);
    EXPECT_TRUE(sizer.GetFlags() & CDialogSizer::SIZER_CHANGED);
    sizer.SavePlacement();
  }
  WINDOWPLACEMENT kept;
  ASSERT_TRUE(app.LoadWindowPlacement(kept, 2587));
  EXPECT_EQ(kept.rcNormalPosition.size(), QSize(420, 260));

  SizedDialog again;
  ASSERT_TRUE(again.Create(9202));
  CDialogSizer sizer;
  sizer.Init(&again, 2587, 0);
  // The button has to be known before the placement is restored, since restoring the size is what
  // moves it: 140 + (420 - 300) = 260 and 170 + (260 - 200) = 230.
  sizer.AddControls(true, {IDOK});
  sizer.RestorePlacement();
  EXPECT_EQ(again.GetWidget()->size(), QSize(420, 260));
  EXPECT_EQ(again.GetWidget()->findChild<QWidget*>("ok")->geometry().topLeft(), QPoint(260, 230));
  // The resize made by restoring must not count as the user's, or each opening would write the
  // placement again.
  EXPECT_FALSE(sizer.GetFlags() & CDialogSizer::SIZER_CHANGED);
  // Neither moved nor resized: what is kept stays as it was.
  std::string file;
  ctx().GetSettingsFilePath(1, file);
  // A placement unlike the dialog's present 420 x 260 is put in the file, so a save that did write
  // would show.
  WritePrivateProfileString("Archivon Window Placements", "ViewID2587", "0 1 -1 -1 5 5 305 205", file);
  sizer.SavePlacement();
  EXPECT_EQ(GetPrivateProfileString("Archivon Window Placements", "ViewID2587", "", file), "0 1 -1 -1 5 5 305 205");
  // TearDown destroys the fixture's dialog, not this one.
  again.DestroyWindow();
}

}  // namespace
