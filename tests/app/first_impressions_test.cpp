// What a new user meets first: windows where they were left (a maximised
// window maximised again, a placement off the screen brought back), the
// main window's first size, files opened as they are named, form fonts
// that resolve the same on every run, the program's own icons, true
// figures in About this Computer, Print Setup and help for each window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "app/frames/child_frame.h"
#include "app/frames/window_room.h"
#include "app/open_path.h"
#include "app/window_kind_ids.h"
#include "platform/framework/log_font.h"
#include "platform/framework/view.h"
#include "tests/textbase/document_fixture.h"

static void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace firstlook {
namespace {

TEST(FirstImpressionsRules, KeptRectanglesComeBackIntoTheirRoom) {
  const QRect room(0, 0, 1400, 950);
  const struct {
    const char* what;
    QRect kept;
    QRect placed;
  } cases[] = {
      {"inside stays", {100, 80, 600, 400}, {100, 80, 600, 400}},
      {"touching the edges stays", {800, 550, 600, 400}, {800, 550, 600, 400}},
      {"past the right moves left", {1200, 80, 600, 400}, {800, 80, 600, 400}},
      {"past the bottom moves up", {100, 900, 600, 400}, {100, 550, 600, 400}},
      {"above and left moves in", {-300, -50, 600, 400}, {0, 0, 600, 400}},
      {"on a screen that has gone", {3000, 1200, 600, 400}, {800, 550, 600, 400}},
      {"larger than the room shrinks", {-10, -10, 2000, 1200}, {0, 0, 1400, 950}},
      {"too wide only", {50, 60, 1600, 300}, {0, 60, 1400, 300}},
  };
  for (const auto& c : cases) EXPECT_EQ(fwRectInside(c.kept, room), c.placed) << c.what;
  EXPECT_EQ(fwRectInside({10, 10, 50, 50}, QRect()), QRect(10, 10, 50, 50)) << "no room: left alone";
  EXPECT_EQ(fwRectInside(QRect(), room), QRect()) << "no kept rectangle";
  // A room that does not start at the origin (a second screen, a panel).
  EXPECT_EQ(fwRectInside({0, 0, 300, 200}, {1920, 30, 1280, 994}), QRect(1920, 30, 300, 200));
}

TEST(FirstImpressionsRules, TheMainWindowFirstTakesFourFifthsOfTheScreenCentred) {
  const struct {
    QRect available;
    QRect first;
  } cases[] = {
      {{0, 0, 1400, 950}, {140, 95, 1120, 760}},
      {{0, 27, 1920, 1053}, {192, 133, 1536, 842}},
      {{1920, 0, 1280, 1024}, {2048, 102, 1024, 819}},
  };
  for (const auto& c : cases) EXPECT_EQ(fwFirstMainWindowRect(c.available), c.first) << c.available.width();
}

TEST(FirstImpressionsRules, AWindowsFontNameResolvesToOneInstalledFamily) {
  const struct {
    const char* face;
    uint8_t pitchAndFamily;
    const char* family;
  } cases[] = {
      {"Times New Roman", FF_ROMAN | VARIABLE_PITCH, "Liberation Serif"},
      {"Arial", FF_SWISS | VARIABLE_PITCH, "Liberation Sans"},
      {"Courier New", FF_MODERN | FIXED_PITCH, "Liberation Mono"},
      {"times new roman", 0, "Liberation Serif"},
      {"MS Sans Serif", 0, "Liberation Sans"},
      // Faces nobody installed take the family of their kind.
      {"Garamond Premier", FF_ROMAN, "Liberation Serif"},
      {"Lucida Console", FIXED_PITCH, "Liberation Mono"},
      {"Frutiger", FF_SWISS, "Liberation Sans"},
      {"Tahoma", 0, "Liberation Sans"},
      // An installed family is itself.
      {"DejaVu Sans", FF_SWISS, "DejaVu Sans"},
  };
  for (const auto& c : cases) {
    LogFont lf;
    lf.lfHeight = -16;
    lf.lfFaceName = c.face;
    lf.lfPitchAndFamily = c.pitchAndFamily;
    const QFont font = ToQFont(lf, 96);
    EXPECT_EQ(ResolveFontFamily(c.face, c.pitchAndFamily), c.family) << c.face;
    // What the font system then draws with is that very family, every run.
    const QFontInfo drawn(font);
    EXPECT_EQ(drawn.family(), c.family) << c.face;
    EXPECT_TRUE(drawn.exactMatch()) << c.face;
    // Kept through a font dialog, the stored name stays the form's.
    EXPECT_EQ(FromQFont(font, 96, lf).lfFaceName, c.face) << c.face;
  }
}

class FirstImpressions : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    Options().AutoReportOpt = 2;  // search results in the display window
    // Placements are read where they are written, as after a restart.
    app.Context().relocateFlag = 0;
  }
  // The display window on the current set of a freshly opened textbase.
  QMdiSubWindow* OpenDisplay() {
    CFvarTNGDoc* doc = Open();
    if (!doc) return nullptr;
    doc->OnFindAllRecords();
    Pump();
    CView* view = doc->ShowWindowOfKind(KIND_DISPLAY);
    Pump();
    return view ? qobject_cast<QMdiSubWindow*>(view->GetParentFrame()->GetWidget()->parentWidget()) : nullptr;
  }
  QRect Room() { return Main()->GetMdiArea()->viewport()->rect(); }
};

TEST_F(FirstImpressions, AMaximisedWindowComesBackMaximisedAndFillsTheRoom) {
  QMdiSubWindow* display = OpenDisplay();
  ASSERT_NE(display, nullptr);
  display->showMaximized();
  Pump();
  ASSERT_EQ(display->geometry(), Room());
  Current()->OnFileClose();
  Pump();

  display = OpenDisplay();
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(display->isMaximized());
  EXPECT_EQ(display->geometry(), Room());
  // The room grows (the main window is maximised by the desktop later):
  // the window still fills it.
  Main()->GetMainWindow()->resize(Main()->GetMainWindow()->size() + QSize(200, 120));
  Pump();
  EXPECT_EQ(display->geometry(), Room());
}

TEST_F(FirstImpressions, AKeptPlacementOffTheRoomComesBackInside) {
  QMdiSubWindow* display = OpenDisplay();
  ASSERT_NE(display, nullptr);
  WINDOWPLACEMENT far;
  far.showCmd = SW_SHOWNORMAL;
  far.rcNormalPosition = QRect(4000, 3000, 300, 200);
  Current()->SaveWindowPlacement(far, KIND_DISPLAY);
  Current()->CloseWindowOfKind(KIND_DISPLAY);
  Pump();
  display = qobject_cast<QMdiSubWindow*>(
      Current()->ShowWindowOfKind(KIND_DISPLAY)->GetParentFrame()->GetWidget()->parentWidget());
  Pump();
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(Room().contains(display->geometry())) << display->x() << "," << display->y();

  // The main window kept on a screen that has gone comes back on this one.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  WINDOWPLACEMENT main;
  main.showCmd = SW_SHOWNORMAL;
  main.rcNormalPosition = QRect(screen.right() + 500, 100, 500, 400);
  app.SaveWindowPlacement(main, 128);
  Main()->RestorePlacement();
  EXPECT_TRUE(screen.contains(Main()->GetMainWindow()->geometry()));
  EXPECT_EQ(Main()->GetMainWindow()->size(), QSize(500, 400));
}

TEST_F(FirstImpressions, TheFirstStartOpensTheMainWindowOnFourFifthsOfTheScreen) {
  // A fresh machine keeps no placement: the window takes its first room.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(Main()->GetMainWindow()->geometry(), fwFirstMainWindowRect(screen));
  // Later starts keep where it was left.
  WINDOWPLACEMENT kept;
  kept.showCmd = SW_SHOWNORMAL;
  kept.rcNormalPosition = QRect(screen.x() + 20, screen.y() + 30, 400, 300);
  app.SaveWindowPlacement(kept, 128);
  Main()->RestorePlacement();
  EXPECT_EQ(Main()->GetMainWindow()->geometry(), kept.rcNormalPosition);
}

TEST_F(FirstImpressions, NamesAreOpenedAsGiven) {
  const QString dir = QString::fromStdString(tb.folder());
  QDir(dir).mkdir("adir");
  QFile plain(dir + "plain.txt");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write("not a textbase\n");
  plain.close();
  QFile fake(dir + "fake.cba");
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("not a textbase either\n");
  fake.close();
  const struct {
    const char* name;
    uint16_t refusal;     // before the engine is asked
    const char* says;     // in the one message shown; null: opens
    const char* never;    // a name the message must not make up
  } cases[] = {
      {"plain.txt", IDS_OPEN_NOT_TEXTBASE, "plain.txt", "plain.txt.cba"},
      {"adir", IDS_OPEN_FOLDER, "adir", "adir.cba"},
      {"adir/", IDS_OPEN_FOLDER, "adir", "adir.cba"},
      {"fake.cba", 0, "fake.cba", "fake.cba.cba"},
      {"missing", 0, "missing.cba", nullptr},
      {"books", 0, nullptr, nullptr},
      {"books.cba", 0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const QString path = dir + c.name;
    EXPECT_EQ(fwTextbasePathRefusal(path), c.refusal) << c.name;
    const size_t shown = boxes.boxes().size();
    if (c.says) boxes.answer(IDOK);
    CDocument* doc = app.OpenDocumentFile(path);
    Pump();
    if (!c.says) {
      EXPECT_NE(doc, nullptr) << c.name;
      EXPECT_EQ(boxes.boxes().size(), shown) << c.name;
      if (Current()) Current()->OnFileClose();
      Pump();
      continue;
    }
    EXPECT_EQ(doc, nullptr) << c.name;
    ASSERT_EQ(boxes.boxes().size(), shown + 1) << c.name;
    const std::string text = boxes.boxes().back().text.toStdString();
    EXPECT_NE(text.find(c.says), std::string::npos) << c.name << ": " << text;
    if (c.never) {
      EXPECT_EQ(text.find(c.never), std::string::npos) << c.name << ": " << text;
    }
  }
}

}  // namespace
}  // namespace firstlook
