// Where the textbase's windows open: on a 1,024 x 768 screen with the main
// window maximised, report windows and print previews opened in turn, from
// the report and the display window, must each open wholly in the main
// window's client area and so wholly on the screen, a preview with its
// page drawn. The client area placed a window for the size it had before
// its frame sized it, and a preview (shown only once its pages are ready)
// at a spot found for windows long closed: a third one opened with most of
// it past the area's bottom right corner. A window with a placement of its
// own keeps it, only brought inside the area where it would leave it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <cstdlib>

#include "app/frames/window_room.h"
#include "output/printing_view.h"
#include "platform/framework/common_dialog_responder.h"
#include "tests/forms/window_fixture.h"
#include "tests/textbase/document_fixture.h"

namespace windowplacement {
namespace {

// This program's windows open on a screen of a user's size (the test main
// reads it before Qt starts).
const bool kScreenNamed = [] { return setenv("QUILLON_TEST_SCREEN", "1024x768", 1) == 0; }();

constexpr UINT ID_FILE_PRINT_PREVIEW_COMMAND = 57609;

std::string Text(const QRect& r) {
  return std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

TEST(WindowPlacementRules, TheCascadeStepsDownAndBeginsAgainAtTheTopLeft) {
  const QRect room(0, 0, 1000, 650);
  const struct {
    const char* what;
    QSize size;
    int step;
    QRect place;
    int next;
  } cases[] = {
      {"the first at the top left", {600, 400}, 0, {0, 0, 600, 400}, 1},
      {"the next a step down and right", {600, 400}, 1, {30, 30, 600, 400}, 2},
      {"the last that fits whole", {600, 400}, 8, {240, 240, 600, 400}, 9},
      {"past the bottom: again at the top left", {600, 400}, 9, {0, 0, 600, 400}, 1},
      {"past the right edge: again at the top left", {950, 200}, 2, {0, 0, 950, 200}, 1},
      {"larger than the room: the room's size", {1200, 800}, 3, {0, 0, 1000, 650}, 1},
      {"a step below zero counts as none", {600, 400}, -4, {0, 0, 600, 400}, 1},
  };
  for (const auto& c : cases) {
    int step = c.step;
    EXPECT_EQ(fwNextCascadeRect(room, c.size, step), c.place) << c.what;
    EXPECT_EQ(step, c.next) << c.what;
  }
  // A room that does not start at the origin.
  int step = 2;
  EXPECT_EQ(fwNextCascadeRect({100, 50, 800, 600}, {300, 200}, step), QRect(160, 110, 300, 200));
}

class WindowPlacement : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    dialogs.setDefaultPrinter(QString::fromStdString(tb.dir().file("out.pdf")));
    app.SetPrinter(nullptr);
    ASSERT_TRUE(kScreenNamed);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768))
        << "the test main did not take QUILLON_TEST_SCREEN";
    Main()->GetMainWindow()->showMaximized();
    Pump();
  }
  // The books with a report printing form of a page a record.
  CFvarTNGDoc* OpenWithPageForm() {
    CFvarTNGDoc* doc = Open();
    if (!doc) return nullptr;
    formtest::SavePageARecordForm(*doc->GetDBCtx()->engPrimaryDBh());
    Options().PrintUsing = 1;  // the report printing form, without asking
    doc->OnFindAllRecords();
    Pump();
    return doc;
  }
  static QMdiSubWindow* SubOf(CView* view) {
    return view ? qobject_cast<QMdiSubWindow*>(view->GetParentFrame()->GetWidget()->parentWidget()) : nullptr;
  }
  // What of the view's window lies outside the client area or the screen:
  // empty when it is wholly on both.
  static std::string WhereOff(CView* view) {
    QMdiSubWindow* sub = SubOf(view);
    if (!sub || !sub->mdiArea()) return "no window of the client area";
    if (!sub->isVisible()) return "not shown";
    const QRect area = sub->mdiArea()->viewport()->rect();
    const QRect rect = sub->geometry();
    if (!area.contains(rect)) return "at " + Text(rect) + " in a client area of " + Text(area);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect global(sub->mapToGlobal(QPoint(0, 0)), rect.size());
    if (!screen.contains(global)) return "at " + Text(global) + " on a screen of " + Text(screen);
    return "";
  }
  // Why the preview shows no page: empty when its page area shows one, a
  // white sheet on the grey around it.
  static std::string WhyNoPage(CPrintingView* preview) {
    auto* pages = preview->GetWidget()->findChild<QPrintPreviewWidget*>();
    if (!pages) return "no page area";
    if (pages->pageCount() < 1) return "no pages";
    const QImage image = pages->grab().toImage();
    int white = 0;
    for (int y = 0; y < image.height(); y += 4)
      for (int x = 0; x < image.width(); x += 4)
        if (image.pixelColor(x, y).lightness() > 245) ++white;
    const int sampled = ((image.height() + 3) / 4) * ((image.width() + 3) / 4);
    if (white * 10 < sampled) return "a page area of " + std::to_string(white) + " white of " + std::to_string(sampled);
    return "";
  }

  platform::CommonDialogResponder dialogs;
};

TEST_F(WindowPlacement, ReportWindowsAndPreviewsOpenedInTurnOpenWhollyOnTheScreen) {
  CFvarTNGDoc* doc = OpenWithPageForm();
  ASSERT_NE(doc, nullptr);
  for (int round = 1; round <= 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CView* report = doc->ShowWindowOfKind(KIND_REPORT);
    Pump();
    EXPECT_EQ(WhereOff(report), "") << "the report window";
    // The preview of the report window, then of the display window, in
    // turn.
    const UINT source = round % 2 ? KIND_REPORT : KIND_DISPLAY;
    if (source == KIND_DISPLAY) {
      ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
    }
    ASSERT_EQ(doc->ActivateView(source), 1);
    Pump();
    Main()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW_COMMAND);
    Pump();
    auto* preview = dynamic_cast<CPrintingView*>(doc->FindViewOfKindId(KIND_PRINTING, KIND_PRINT_PREVIEW));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(WhereOff(preview), "") << "the preview from window kind " << source;
    EXPECT_EQ(WhyNoPage(preview), "") << "the preview from window kind " << source;
    preview->OnPreviewClose();
    Pump();
    if (report) doc->CloseView(report);
    Pump();
  }
}

TEST_F(WindowPlacement, AWindowWithAKeptPlacementKeepsIt) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  const QRect area = Main()->GetMdiArea()->viewport()->rect();
  const struct {
    const char* what;
    QRect kept;
    QRect opened;
  } cases[] = {
      {"inside the area: where it was", {200, 150, 500, 350}, {200, 150, 500, 350}},
      {"past the bottom right: moved in, whole",
       {area.width() - 300, area.height() - 100, 500, 350},
       {area.width() - 500, area.height() - 350, 500, 350}},
  };
  for (const auto& c : cases) {
    // Another window first, so that the kept one would not happen to be
    // the cascade's first place.
    ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr) << c.what;
    WINDOWPLACEMENT kept;
    kept.showCmd = SW_SHOWNORMAL;
    kept.rcNormalPosition = c.kept;
    doc->SaveWindowPlacement(kept, KIND_REPORT);
    CView* report = doc->ShowWindowOfKind(KIND_REPORT);
    Pump();
    ASSERT_NE(report, nullptr) << c.what;
    EXPECT_EQ(Text(SubOf(report)->geometry()), Text(c.opened)) << c.what;
    doc->CloseView(report);
    Pump();
  }
}

}  // namespace
}  // namespace windowplacement
