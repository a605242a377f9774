// Documents, views and templates: opening documents into child frames,
// many window kinds on one document, updates, closing, the scroll view.
#include <gmock/gmock.h>

#include <QMdiSubWindow>
#include <QScrollBar>
#include <QAbstractScrollArea>

#include "platform/framework/recent_file_list.h"
#include "platform/framework/scroll_view.h"
#include "tests/platform/docview_fixture.h"

namespace dvtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The result is the frame's active view as a plain CView, so a test that needs a kind's own
// counters casts it. A null frame gives null.
CView* ViewOf(CFrameWnd* frame) { return frame ? frame->GetActiveView() : nullptr; }

TEST_F(DocViewTest, OpeningTwoDocumentsGivesEachAChildFrameAndReopeningFindsTheFirst) {
  app->LoadStdProfileSettings(4);
  CDocument* boats = app->OpenDocumentFile("/tb/boats.cba");
  CDocument* cars = app->OpenDocumentFile("/tb/cars.cba");
  PumpEvents();
  ASSERT_NE(boats, nullptr);
  ASSERT_NE(cars, nullptr);
  ASSERT_NE(boats, cars);

  // The checks below rely on the list keeping the order of opening: index 0 is boats, index 1 is
  // cars.
  const std::vector<CMDIChildWnd*> frames = main->GetChildFrames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(ViewOf(frames[0])->GetDocument(), boats);
  EXPECT_EQ(ViewOf(frames[1])->GetDocument(), cars);
  // The template whose filter extension the path carries made them.
  EXPECT_EQ(boats->GetDocTemplate(), Template(kQueryKind));
  // The dynamic_cast proves the run-time class. The next line can read the counter through
  // DisplayView because a query view is also a display view.
  EXPECT_NE(dynamic_cast<QueryView*>(ViewOf(frames[0])), nullptr);
  EXPECT_EQ(static_cast<DisplayView*>(ViewOf(frames[0]))->initialUpdates, 1);
  EXPECT_EQ(boats->GetPathName(), "/tb/boats.cba");
  EXPECT_EQ(frames[0]->GetWindowText(), "boats.cba");
  EXPECT_EQ(main->MDIGetActive(), frames[1]);
  // The newest path stands at index 0, so cars, opened last, is there and not boats.
  EXPECT_EQ((*app->m_pRecentFileList)[0], "/tb/cars.cba");

  // The path is spelled differently from the first open, so a plain text comparison would miss the
  // open document and load a second one. The same pointer, still two frames and two living
  // documents show that nothing new was made.
  EXPECT_EQ(app->OpenDocumentFile("/tb/./boats.cba"), boats);
  PumpEvents();
  EXPECT_EQ(main->GetChildFrames().size(), 2u);
  EXPECT_EQ(main->MDIGetActive(), frames[0]) << "the open document's frame comes to the front";
  EXPECT_EQ(TextDoc::alive, 2);
}

TEST_F(DocViewTest, AFailedOpenLeavesNeitherDocumentNorFrame) {
  EXPECT_EQ(app->OpenDocumentFile("/tb/missing.cba"), nullptr);
  // Deferred deletions run in the pump, so the counts below are taken only after anything half
  // made has had its chance to go.
  PumpEvents();
  EXPECT_EQ(TextDoc::alive, 0);
  EXPECT_THAT(main->GetChildFrames(), IsEmpty());
  EXPECT_THAT(Template(kQueryKind)->GetDocuments(), IsEmpty());
}

TEST_F(DocViewTest, WindowsOfManyKindsShowOneDocumentAndCloseItWithTheLast) {
  CDocument* document = app->OpenDocumentFile("/tb/boats.cba");
  ASSERT_NE(document, nullptr);
  // This frame is taken before the second window opens, while it is the only one in the list.
  CFrameWnd* queryFrame = main->GetChildFrames().front();
  CFrameWnd* displayFrame = OpenWindow(kDisplayKind, document);
  ASSERT_NE(displayFrame, nullptr);
  auto* query = static_cast<QueryView*>(ViewOf(queryFrame));
  auto* display = static_cast<DisplayView*>(ViewOf(displayFrame));
  EXPECT_EQ(display->GetDocument(), document);
  EXPECT_EQ(document->GetViews().size(), 2u);
  EXPECT_EQ(displayFrame->GetWindowText(), "boats.cba");

  // A view belongs to a kind by its class; a query view is also a display view.
  EXPECT_TRUE(Template(kDisplayKind)->IsViewOfClass(display));
  EXPECT_TRUE(Template(kDisplayKind)->IsViewOfClass(query));
  EXPECT_FALSE(Template(kQueryKind)->IsViewOfClass(display));
  EXPECT_TRUE(Template(kQueryKind)->IsDocumentOfClass(document));

  // The first argument is the sender, which is left out, and 7 is the hint for the other views.
  // The display view therefore holds 0 and 7, the query view only its initial 0.
  document->UpdateAllViews(query, 7);
  EXPECT_THAT(display->hints, ElementsAre(0, 7)) << "the initial update, then the change";
  EXPECT_THAT(query->hints, ElementsAre(0)) << "the sender hears nothing";

  displayFrame->SendMessage(WM_CLOSE);
  PumpEvents();
  EXPECT_EQ(TextDoc::alive, 1) << "another frame still shows the document";
  // This is the last frame on the document, so closing it takes the count from 1 to 0. The pump is
  // needed before counting because deletions may be deferred.
  queryFrame->SendMessage(WM_CLOSE);
  PumpEvents();
  EXPECT_EQ(TextDoc::alive, 0);
  EXPECT_THAT(main->GetChildFrames(), IsEmpty());
}

TEST_F(DocViewTest, ADocumentThatKeepsItselfOutlivesItsFrames) {
  CDocument* document = app->OpenDocumentFile("/tb/boats.cba");
  ASSERT_NE(document, nullptr);
  // With the flag off, closing the last frame detaches the view but leaves the document alive.
  // That is why the pointer can still be asked for its views after the close.
  document->m_bAutoDelete = false;
  main->GetChildFrames().front()->SendMessage(WM_CLOSE);
  PumpEvents();
  EXPECT_THAT(main->GetChildFrames(), IsEmpty());
  EXPECT_EQ(TextDoc::alive, 1);
  EXPECT_THAT(document->GetViews(), IsEmpty());
  // Closing the main frame closes every document; the template deletes it
  // at the end.
}

TEST_F(DocViewTest, AnInvisibleFrameGetsNoInitialUpdateAndIsNotShown) {
  CDocument* document = app->OpenDocumentFile("/tb/boats.cba");
  // Creating the frame and giving it its first update are separate steps, and the false passed
  // below asks for an invisible frame.
  CFrameWnd* frame = Template(kDisplayKind)->CreateNewFrame(document, nullptr);
  ASSERT_NE(frame, nullptr);
  Template(kDisplayKind)->InitialUpdateFrame(frame, document, false);
  PumpEvents();
  auto* view = static_cast<DisplayView*>(ViewOf(frame));
  EXPECT_EQ(view->initialUpdates, 0);
  // The frame's own widget sits inside a parent widget, and it is this parent whose hidden state
  // tells whether the window is shown.
  EXPECT_TRUE(frame->GetWidget()->parentWidget()->isHidden());
  // Sent by hand, the message reaches the view and the counter goes from 0 to 1, so the view was
  // in place and had merely not been updated.
  frame->SendMessageToDescendants(WM_INITIALUPDATE);
  EXPECT_EQ(view->initialUpdates, 1);
}

TEST_F(DocViewTest, TemplateStringsAreThePartsOfTheKindsString) {
  QString part;
  EXPECT_TRUE(Template(kDisplayKind)->GetDocString(part, CDocTemplate::windowTitle));
  EXPECT_EQ(part, "Display");
  EXPECT_TRUE(Template(kQueryKind)->GetDocString(part, CDocTemplate::filterExt));
  EXPECT_EQ(part, ".cba");
  EXPECT_TRUE(Template(kDisplayKind)->GetDocString(part, CDocTemplate::regFileTypeName));
  EXPECT_EQ(part, "Folivar Textbase");
  // No string belongs to id 999, so the call fails. The variable still held the last type name, so
  // its being empty afterwards shows that a failed call clears the output.
  CMultiDocTemplate unknown(999, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(ChildFrame), RUNTIME_CLASS(DisplayView));
  EXPECT_FALSE(unknown.GetDocString(part, CDocTemplate::windowTitle));
  EXPECT_TRUE(part.isEmpty());
}

TEST_F(DocViewTest, ScrollViewKeepsTheCallersStepsAndItsPositionInRange) {
  app->AddDocTemplate(new CMultiDocTemplate(134, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(ChildFrame),
                                            RUNTIME_CLASS(CScrollView)));
  CDocument* document = app->OpenDocumentFile("/tb/boats.cba");
  CFrameWnd* frame = OpenWindow(134, document);
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CScrollView*>(ViewOf(frame));
  ASSERT_NE(view, nullptr);
  frame->ShowWindow(SW_SHOWNORMAL);
  // The window is made much smaller than the 1000 by 2000 content set below, so there is something
  // to scroll in both directions.
  frame->GetWidget()->parentWidget()->resize(400, 300);
  PumpEvents();
  auto* area = static_cast<QAbstractScrollArea*>(view->GetWidget());

  // The sizes are the total, the page and the line. Widths go to the horizontal bar and heights to
  // the vertical one, so a page of 100 by 300 gives page steps of 100 and 300.
  view->SetScrollSizes(MM_TEXT, QSize(1000, 2000), QSize(100, 300), QSize(10, 20));
  PumpEvents();
  // The viewport is measured after the pump because scroll bars that appear take room from it.
  const QSize room = area->viewport()->size();
  EXPECT_EQ(area->verticalScrollBar()->pageStep(), 300);
  EXPECT_EQ(area->verticalScrollBar()->singleStep(), 20);
  EXPECT_EQ(area->horizontalScrollBar()->pageStep(), 100);

  // Only x is out of range. It is cut to the content width less the viewport width, for example
  // 1000 - 380 = 620, while y stays at 150.
  view->ScrollToPosition(QPoint(5000, 150));
  EXPECT_EQ(view->GetScrollPosition(), QPoint(1000 - room.width(), 150));
  EXPECT_EQ(view->GetContentWidget()->pos(), -view->GetScrollPosition());
  // The steps stay the caller's when the window changes size.
  frame->GetWidget()->parentWidget()->resize(500, 350);
  PumpEvents();
  EXPECT_EQ(area->verticalScrollBar()->pageStep(), 300);

  // Without a page and a line, each is a tenth of the size above it: 1000 by 400 gives a page of
  // 100 by 40 and a line of 10 by 4.
  view->SetScrollSizes(MM_TEXT, QSize(1000, 400));
  int mode = 0;
  QSize total, page, line;
  view->GetDeviceScrollSizes(mode, total, page, line);
  EXPECT_EQ(page, QSize(100, 40));
  EXPECT_EQ(line, QSize(10, 4));
  // The old position was 150. With a viewport 310 high, for example, the furthest allowed is 400 -
  // 310 = 90, and content that fits entirely allows only 0.
  EXPECT_LE(view->GetScrollPosition().y(), std::max(0, 400 - area->viewport()->height()))
      << "a smaller content pulls the position back";
}

}  // namespace
}  // namespace dvtest
