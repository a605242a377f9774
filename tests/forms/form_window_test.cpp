// A display window on the offscreen platform: the application started on a
// three-record textbase, a document whose current set holds them, and the
// form window opened through its window kind's template. It shows record 1
// of 3 in the basic form, each box's value at its place, and moves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/textbase_doc_base.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_document.h"
#include "forms/form_window_view.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/message_box.h"
#include "tests/app/app_environment.h"
#include "tests/engine/textbase_fixture.h"

namespace {

// Joins the framework's document to the interface the form window works with. Opening, closing,
// the textbase context and the current set do real work; most other overrides are empty or give a
// fixed answer.
class WindowDocument : public CTextbaseDocBase, public CFormDocument {
 public:
  // As in MFC, this flag decides whether closing deletes the document. It stays off until
  // OnFileClose turns it on.
  WindowDocument() { m_bAutoDelete = false; }
  bool OnOpenDocument(const QString& path) override {
    if (!testing_support::OpenAsTextbaseDocument(*this, db, path)) return false;
    // The set is built on the open textbase, so it comes second. Its numbers 1 to 3 match the
    // three records that SetUp writes.
    set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{1, 2, 3}), nullptr, nullptr);
    return true;
  }
  void OnCloseDocument() override {
    // The order matters: the set goes before the textbase it was made on, and the base class comes
    // last because it may delete this object, after which no member can be touched.
    fwGetApp()->ClearCurrentDocument(this);
    set.reset();
    dbCloseTextbase(db);
    CTextbaseDocBase::OnCloseDocument();
  }
  CDBCtx* GetDBCtx() override { return &db; }
  CTBRSet* GetCurrentSet() override { return set.get(); }
  void RemoveRecordFromSet(int32_t recno) override { set->getRecSet()->RemoveRecno(recno); }
  void CloseWindowOfKind(UINT) override {}
  void SynchronizeWindows() override {}
  void SynchronizeWindows(CFormWindowViewHelper*, int32_t, int32_t) override {}
  bool IsMenuScreenDocument() const override { return false; }
  bool UserFilesNeedUpgrade() const override { return false; }
  void CloseAllWindows() override {
    while (!GetViews().empty()) GetViews().front()->GetParentFrame()->DestroyWindow();
  }
  void OpenInitialWindow(int) override {}
  bool DoIdleWork() override { return false; }
  bool CanCloseAll() override { return true; }
  void OnFileClose() override {
    // Must be set before closing, as the base class's close reads it.
    m_bAutoDelete = true;
    OnCloseDocument();
  }
  bool ConfirmLeaveRecord(UINT) override { return true; }
  void CloseOnRequest() override { OnFileClose(); }
  void RunOpenActions() override {}
  void RememberWindowPlacements() override {}
  void CheckNetworkConnection() override {}
  void RefreshActiveView() override {}
  bool QueryActiveViewIndicator() override { return false; }
  bool LoadWindowPlacement(WINDOWPLACEMENT&, UINT) override { return false; }
  void SaveWindowPlacement(const WINDOWPLACEMENT&, UINT) override {}
  bool GetBarStateKey(QString&, UINT) override { return false; }

  CDBCtx db;
  std::unique_ptr<CTBRSet> set;
};

// Member order matters: the environment is built before the application and, as members are
// destroyed in reverse, outlives it, as does the textbase.
class FormWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create());
    // The records are written through a context of their own, closed again before the document
    // opens the same textbase.
    CDBCtx writer;
    ASSERT_EQ(tb.Open(writer), ST_OK);
    testing_support::TextbaseFixture::Write(writer, {{"Title", "Dune"}, {"Author", "Herbert"}});
    testing_support::TextbaseFixture::Write(writer, {{"Title", "Emma"}, {"Author", "Austen"}});
    testing_support::TextbaseFixture::Write(writer, {{"Title", "Ulysses"}, {"Author", "Joyce"}});
    dbCloseTextbase(writer);
    // The application's own template uses a plain CView, so opening the document brings up no form
    // window; the form's template is kept apart in display and used by OpenDisplay.
    app.AddDocTemplate(new CMultiDocTemplate(129, RUNTIME_CLASS(WindowDocument), RUNTIME_CLASS(CChildFrame),
                                             RUNTIME_CLASS(CView)));
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    display = std::make_unique<CMultiDocTemplate>(130, RUNTIME_CLASS(WindowDocument), RUNTIME_CLASS(CChildFrame),
                                                  RUNTIME_CLASS(CFormWindowView));
  }
  // Documents close while the main window still exists; events left by its destruction are handled
  // before the application exits.
  void TearDown() override {
    app.CloseAllDocuments(false);
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    Pump();
    app.ExitInstance();
  }
  static void Pump() {
    // Handling events can queue new ones, hence several rounds, with a fixed limit so it cannot
    // hang.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Returns null if no child frame comes up. The initial update has to follow creation, and
  // pumping afterwards lets the layout settle before the test reads it.
  CChildFrame* OpenDisplay(WindowDocument* doc) {
    auto* frame = dynamic_cast<CChildFrame*>(display->CreateNewFrame(doc, nullptr));
    if (!frame) return nullptr;
    display->InitialUpdateFrame(frame, doc, true);
    Pump();
    return frame;
  }

  testing_support::AppEnvironment env;
  testing_support::TextbaseFixture tb;
  CFvarTNGApp app;
  std::unique_ptr<CDocTemplate> display;
};

TEST_F(FormWindowTest, ADisplayWindowShowsRecordOneOfThreeInItsFormAndMoves) {
  auto* doc = dynamic_cast<WindowDocument*>(app.OpenDocumentFile(QString::fromStdString(tb.path())));
  ASSERT_NE(doc, nullptr);
  CChildFrame* frame = OpenDisplay(doc);
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CFormWindowView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(frame->GetMenuId(), 153u);
  EXPECT_EQ(frame->GetStatusMode(), 1);
  EXPECT_EQ(frame->GetHelpId(), 4471u);
  EXPECT_EQ(frame->GetWindowText(), "Display: Record 1 of 3 ");

  // Each box is a window at its place on the scrolled content, showing its
  // value; empty boxes are hidden.
  CPersistentViewHelper& helper = view->Helper();
  QWidget* content = view->GetContentWidget();
  int shown = 0;
  for (const auto& box : helper.Context().recordBoxes.Boxes()) {
    QWidget* widget = box->GetWidget();
    ASSERT_NE(widget, nullptr) << box->m_label;
    // Widget geometry is relative to the parent, so the comparison with m_boxRect below holds only
    // if the content widget is the parent.
    EXPECT_EQ(widget->parentWidget(), content);
    // isVisibleTo asks about the box relative to the content, so the answer doesn't depend on
    // whether the window itself is on screen.
    EXPECT_EQ(widget->isVisibleTo(content), !box->IsHidden()) << box->m_label;
    if (box->IsHidden()) continue;
    ++shown;
    EXPECT_EQ(widget->geometry(), QRect(box->m_boxRect.left, box->m_boxRect.top, box->m_boxRect.Width(),
                                        box->m_boxRect.Height()));
  }
  EXPECT_EQ(shown, 4);  // Title, Author, Record ID, Date Added
  const auto& boxes = helper.Context().recordBoxes.Boxes();
  EXPECT_EQ(boxes[0]->Contents()->Text(), "Dune");
  EXPECT_LT(boxes[0]->m_boxRect.bottom, boxes[1]->m_boxRect.top);  // Author floats below Title
  // The value is drawn where the contents lie, right of the label.
  QImage image(boxes[0]->GetWidget()->size(), QImage::Format_RGB32);
  // A white ground makes any other colour count as ink. The scan starts at the left edge of the
  // contents, so ink from the label cannot satisfy it, and it stops at the first hit.
  image.fill(Qt::white);
  boxes[0]->GetWidget()->render(&image);
  bool inked = false;
  for (int y = 0; y < image.height() && !inked; ++y)
    for (int x = boxes[0]->m_contentsRect.left; x < image.width() && !inked; ++x)
      inked = image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_TRUE(inked);

  // The responder has to be in place before the refused move below, which raises a message box
  // that would otherwise wait for a user.
  platform::MessageBoxResponder messages;
  messages.answer(IDOK);
  EXPECT_EQ(helper.MoveAndLoad(MOVE_LAST), 0);
  EXPECT_EQ(frame->GetWindowText(), "Display: Record 3 of 3 ");
  EXPECT_EQ(boxes[0]->Contents()->Text(), "Ulysses");
  // At record 3 of 3 the move fails with -1. Exactly one message afterwards also shows that the
  // successful MOVE_LAST raised none.
  EXPECT_EQ(helper.MoveAndLoad(MOVE_NEXT), -1);
  ASSERT_EQ(messages.boxes().size(), 1u);
  EXPECT_EQ(messages.boxes()[0].text, "Already at last record.");
}

}  // namespace
