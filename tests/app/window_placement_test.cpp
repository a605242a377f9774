// Where the textbase's windows open: on a 1,024 x 768 screen with the main
// window as users keep it, report windows and print previews opened in
// turn, from the report and the display window, must each open wholly in
// the main window's client area and so wholly on the screen. A preview is
// made hidden and shown only once its pages are ready: it took the place
// the client area had found for the size it was made at, and a third one
// opened with most of it past the area's bottom right corner.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <cstdlib>

#include "engine/header.h"
#include "engine/objects.h"
#include "forms/form_definition.h"
#include "output/printing_view.h"
#include "platform/framework/common_dialog_responder.h"
#include "tests/forms/window_fixture.h"
#include "tests/textbase/document_fixture.h"

namespace {

// This program's windows open on a screen of a user's size (the test main
// reads it before Qt starts).
const bool kScreenNamed = [] { return setenv("QUILLON_TEST_SCREEN", "1024x768", 1) == 0; }();

constexpr UINT ID_FILE_PRINT_PREVIEW_COMMAND = 57609;

class WindowPlacement : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    dialogs.setDefaultPrinter(QString::fromStdString(tb.dir().file("out.pdf")));
    app.SetPrinter(nullptr);
  }
  // The books with a report printing form of a page a record.
  CFvarTNGDoc* OpenWithPageForm() {
    CFvarTNGDoc* doc = Open();
    if (!doc) return nullptr;
    CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
    FORMDEF def = formtest::EmptyForm();
    def.form.pageSetup.flags = PAGE_NEW_AT_REC;
    def.form.pageSetup.pageWidth = 850;
    def.form.pageSetup.pageHeight = 1100;
    def.form.pageSetup.topMargin = def.form.pageSetup.leftMargin = 50;
    def.recordBoxes.push_back(formtest::FieldBoxDef(header.FldNameToFldNo("Title"), "", 600));
    TBOBJINFO info;
    info.name = "Pages";
    info.flags = OBJF_PUBLIC;
    EXPECT_EQ(tbfSaveObject(header, OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
    EXPECT_EQ(tbfUpdateCurrent(header, CUR_REPORT_PRINT, info, CURRENT_BY_DEFAULT), 0);
    Options().PrintUsing = 1;  // the report printing form, without asking
    doc->OnFindAllRecords();
    Pump();
    return doc;
  }
  // What of the view's window lies outside the client area or the screen:
  // empty when it is wholly on both.
  static std::string WhereOff(CView* view) {
    if (!view) return "no window";
    auto* sub = qobject_cast<QMdiSubWindow*>(view->GetParentFrame()->GetWidget()->parentWidget());
    if (!sub || !sub->mdiArea()) return "not a window of the client area";
    if (!sub->isVisible()) return "not shown";
    const QRect area = sub->mdiArea()->viewport()->rect();
    const QRect rect = sub->geometry();
    const auto text = [](const QRect& r) {
      return std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
             std::to_string(r.height());
    };
    if (!area.contains(rect)) return "at " + text(rect) + " in a client area of " + text(area);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect global(sub->mapToGlobal(QPoint(0, 0)), rect.size());
    if (!screen.contains(global)) return "at " + text(global) + " on a screen of " + text(screen);
    return "";
  }

  platform::CommonDialogResponder dialogs;
};

TEST_F(WindowPlacement, ReportWindowsAndPreviewsOpenedInTurnOpenWhollyOnTheScreen) {
  ASSERT_TRUE(kScreenNamed);
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
  Main()->GetMainWindow()->showMaximized();
  Pump();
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
    if (source == KIND_DISPLAY) ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
    ASSERT_EQ(doc->ActivateView(source), 1);
    Pump();
    Main()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW_COMMAND);
    Pump();
    auto* preview = dynamic_cast<CPrintingView*>(doc->FindViewOfKindId(KIND_PRINTING, KIND_PRINT_PREVIEW));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(WhereOff(preview), "") << "the preview from window kind " << source;
    preview->OnPreviewClose();
    Pump();
    if (report) doc->CloseView(report);
    Pump();
  }
}

}  // namespace
