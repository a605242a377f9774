// The annotation editor (offscreen, kind 144) opened from the image window
// on the pictures textbase: every tool drawn with synthesised mouse events
// and the saved file read back; deleting, moving and band selection;
// polygons closing near their start; text typed in place; the tool
// defaults in the settings file; read-only files and folders; the first
// save's proposed name, the image-annotation table, AnnotationPath and the
// image window's overlay; an empty set; long names; leaving with changes; a
// turned page shown turned and its set saved unturned.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QWheelEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "app/app_context.h"
#include "app/messages.h"
#include "engine/files.h"
#include "app/image_edit_ctx.h"
#include "app/profile_values.h"
#include "app/window_kind_ids.h"
#include "forms/form_window_view.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/state.h"
#include "app/dialogs/colour_chooser_dlg.h"
#include "image_windows/annotation_properties_dlg.h"
#include "image_windows/image_edit_frame.h"
#include "image_windows/image_edit_view.h"
#include "image_windows/rect_tracker.h"
#include "image_windows/ask_image_print_dlg.h"
#include "imaging/annotations.h"
#include "platform/framework/command_items.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/profile/private_profile.h"
#include "tests/imaging/windows/image_window_fixture.h"
#include "textbase/textbase_doc.h"

namespace imgtest {
namespace {

// Builds one left-button event and delivers it through sendEvent, so the widget's handler has
// finished when this returns. What the handler posts for later still needs a Pump. A move reports
// the left button as held and so counts as part of a drag, while a release reports nothing held.
// The position is in the widget's own pixels, not in image points.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, modifiers);
  QApplication::sendEvent(widget, &event);
}

// Opens the annotation editor for a test and drives it through menu commands and mouse events
// given in image points. The tests then compare the editor's live set with what a saved file
// holds.
class AnnotationEditorTest : public ImageWindowTest {
 protected:
  void SetUp() override {
    ImageWindowTest::SetUp();
    // The tool defaults are shared by the whole program, and drawing or the properties dialog can
    // depend on them or change them. They are reset here and again in TearDown, so a test that
    // sets a thickness of 7 does not pass it on to the next one.
    fwImageEditCtx() = ImageEditCtx{};
  }
  // The order of the conditions matters: a test may have closed the editor window and left the
  // pointer behind, so the view is looked up before the editor is used. The answer No must be
  // queued before the base class tears down, because only then can it meet the question about
  // unsaved changes.
  void TearDown() override {
    // Changes left in the editor are not kept.
    if (editor && doc && doc->FindViewOfKind(KIND_IMAGE_ANNOTATION) && editor->Modified() && editor->Editable())
      boxes.answer(IDNO);
    fwImageEditCtx() = ImageEditCtx{};
    ImageWindowTest::TearDown();
  }
  // The editor on the first image of record 1 (red.png, 40 x 20).
  CImageEditViewHelper* OpenEditor() {
    // A step that fails returns nullptr instead of asserting, since the ASSERT macros need a
    // function returning void. Callers therefore check the result before they use the editor or
    // its content widget.
    OpenPictures();
    if (!doc) return nullptr;
    ShowDisplay();
    Press(32812);
    if (!Images()) return nullptr;
    // The image window is made active first, so that the command opening the editor starts from it
    // and takes its current image.
    doc->ActivateWindowOfKind(KIND_IMAGES);
    Pump();
    Press(32874);
    auto* view = dynamic_cast<CImageEditView*>(doc->FindViewOfKind(KIND_IMAGE_ANNOTATION));
    if (!view) return nullptr;
    editor = &view->EditHelper();
    content = view->GetContentWidget();
    return editor;
  }
  // Image points are converted at the moment of each call, with the scale the editor then has.
  // Tests can so speak of pixels of the 40 x 20 picture however much it is enlarged on screen. The
  // editor must be open.
  QPoint At(int x, int y) const { return editor->ToContent(QPoint(x, y)); }
  // A press at one image point, a move and the release at another.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The pointer travels in two moves, the first to the middle: from (2, 2) to (10, 8) it passes
    // (6, 5). The last move already stands where the button is released, so a tracker has seen the
    // final position before the release.
    Mouse(content, QEvent::MouseButtonPress, At(from.x(), from.y()), modifiers);
    Mouse(content, QEvent::MouseMove, At((from.x() + to.x()) / 2, (from.y() + to.y()) / 2), modifiers);
    Mouse(content, QEvent::MouseMove, At(to.x(), to.y()), modifiers);
    Mouse(content, QEvent::MouseButtonRelease, At(to.x(), to.y()), modifiers);
    Pump();
  }
  // Press and release at one point with no move between them, which selects, adds a polygon corner
  // or ends text editing, depending on the state the editor is in.
  void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(content, QEvent::MouseButtonPress, At(at.x(), at.y()), modifiers);
    Mouse(content, QEvent::MouseButtonRelease, At(at.x(), at.y()), modifiers);
    Pump();
  }
  // The tool is chosen anew for each rectangle because the editor falls back to Select after a
  // drawing. Without that, a second drag would select or move instead of drawing.
  void Rectangle(int left, int top, int right, int bottom) {
    Press(59665);
    Drag(QPoint(left, top), QPoint(right, bottom));
  }
  // Saves through Save As with the name given.
  void SaveAs(const std::string& path) {
    platform::CommonDialogResponder files;
    // The answer is queued before the command, since the file dialog runs inside it and Press
    // returns only afterwards. The proposed name is taken before the chosen one is set. When the
    // save shows no dialog, the member keeps the name of an earlier one.
    files.answer<CFileDialog>([path, this](CFileDialog& dlg) {
      proposed = dlg.GetInitialFileName().toStdString();
      dlg.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
    Press(32892);
  }
  // Loads the file into a set of its own and frees it again, so the result shows what was written
  // and not what the editor holds in memory. Indices run from 0 until the getter refuses one,
  // which keeps the order in the file.
  std::vector<ANNOTATION> Read(const std::string& path) {
    std::vector<ANNOTATION> out;
    int32_t set = imgOpenAnnotationFile(path);
    ANNOTATION a;
    for (int32_t i = 0; imgGetAnnotation(set, i, a); ++i) out.push_back(a);
    imgFreeAnnotationSet(set);
    return out;
  }
  // Copies the annotations of the editor's live set, which stays the editor's and is not freed
  // here. The vector is a snapshot: after a further edit it must be fetched again.
  std::vector<ANNOTATION> Current() {
    std::vector<ANNOTATION> out;
    ANNOTATION a;
    for (int32_t i = 0; imgGetAnnotation(editor->AnnotationSet(), i, a); ++i) out.push_back(a);
    return out;
  }
  bool Offered(UINT id) {
    return EnabledByOwnRule(doc->FindViewOfKind(KIND_IMAGE_ANNOTATION), id);
  }

  // Both pointers lead into the open editor view and own nothing. A test that closes the window
  // has to clear them or point them at the newly opened view before it draws again.
  CImageEditViewHelper* editor = nullptr;
  QWidget* content = nullptr;
  std::string proposed;
};

// The derived classes add nothing to the fixture. GoogleTest takes the suite's name from the
// class, so the tests fall into groups that can be run on their own.
class AnnotationEditor : public AnnotationEditorTest {};

// What a new user met: draw, save, close the annotation editor, then a
// click in the image window ended the program (the editor's rubber band
// deleted twice).
class NewUserWalk4 : public AnnotationEditorTest {};

TEST_F(NewUserWalk4, TheEditorSavedAndClosedLeavesTheImageWindowWorking) {
  ASSERT_NE(OpenEditor(), nullptr);
  // Drawn, a band selection, a move: every tracker of the editor runs.
  Rectangle(2, 2, 8, 8);
  Rectangle(20, 2, 26, 8);
  Click(QPoint(1, 19));
  // The band covers x from 15 to 39. The second rectangle (20 to 26) lies wholly within it, the
  // first (2 to 8) does not, so only index 1 is selected. The next drag starts inside that
  // rectangle and moves it by one point each way.
  Drag(QPoint(15, 0), QPoint(39, 19));
  ASSERT_EQ(editor->Selection(), std::vector<int32_t>{1});
  Drag(QPoint(23, 5), QPoint(24, 6));
  const std::string ann = File("walk.ann");
  SaveAs(ann);
  ASSERT_TRUE(std::filesystem::exists(ann));
  // Once nothing is modified, closing the window below raises no question that would need an
  // answer.
  EXPECT_FALSE(editor->Modified());
  // Closed as its close button does.
  CView* view = doc->FindViewOfKind(KIND_IMAGE_ANNOTATION);
  ASSERT_NE(view, nullptr);
  // The frame's widget sits inside the MDI sub-window, and closing that one takes the user's way
  // out, through Qt's close event, instead of the document's CloseWindowOfKind.
  auto* sub = qobject_cast<QMdiSubWindow*>(view->GetParentFrame()->GetWidget()->parentWidget());
  ASSERT_NE(sub, nullptr);
  sub->close();
  Pump();
  editor = nullptr;
  content = nullptr;
  EXPECT_EQ(doc->FindViewOfKind(KIND_IMAGE_ANNOTATION), nullptr);
  // The image window goes on: clicked and dragged on, it shows the saved
  // annotations, and the editor opens on it again.
  ASSERT_NE(Images(), nullptr);
  doc->ActivateWindowOfKind(KIND_IMAGES);
  Pump();
  QWidget* image = Images()->GetContentWidget();
  ASSERT_NE(image, nullptr);
  // These positions are pixels of the image window's widget. At cannot be used here, because it
  // converts through the editor, which has gone with its window.
  Mouse(image, QEvent::MouseButtonPress, QPoint(5, 5));
  Mouse(image, QEvent::MouseMove, QPoint(15, 12));
  Mouse(image, QEvent::MouseButtonRelease, QPoint(15, 12));
  Pump();
  EXPECT_EQ(imgAnnotationCount(Images()->ImageHelper().AnnotationSet()), 2);
  Press(32874);
  auto* again = dynamic_cast<CImageEditView*>(doc->FindViewOfKind(KIND_IMAGE_ANNOTATION));
  ASSERT_NE(again, nullptr);
  editor = &again->EditHelper();
  content = again->GetContentWidget();
  EXPECT_EQ(Current().size(), 2u);
  Rectangle(30, 12, 38, 18);
  EXPECT_EQ(Current().size(), 3u);
}
class AnnotationSave : public AnnotationEditorTest {};

// The image windows closed by the document (as when another window or the
// textbase closes them): each view goes at once, its widgets only when Qt
// deletes them later. Input that reaches those widgets meanwhile finds
// nothing of the view left to answer it.
TEST_F(NewUserWalk4, ImageWindowsClosedByTheirTextbaseLeaveNothingToAnswerTheirLastInput) {
  ASSERT_NE(OpenEditor(), nullptr);
  doc->ActivateWindowOfKind(KIND_IMAGES);
  Pump();
  Press(32884);  // Thumbnails
  for (const UINT kind : {KIND_IMAGE_ANNOTATION, KIND_THUMBNAILS, KIND_IMAGES}) {
    SCOPED_TRACE(kind);
    auto* view = dynamic_cast<CFormWindowView*>(doc->FindViewOfKind(kind));
    ASSERT_NE(view, nullptr);
    // QPointer turns null when Qt destroys the widget, so the loop below can tell a widget still
    // waiting for its deletion from one already gone. Both are fetched before the close, for
    // afterwards there is no view to ask.
    const QPointer<QWidget> going[] = {view->GetContentWidget(), view->GetWidget()};
    doc->CloseWindowOfKind(kind);
    Pump();
    ASSERT_EQ(doc->FindViewOfKind(kind), nullptr);
    for (const QPointer<QWidget>& widget : going) {
      if (!widget) continue;
      QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      // No expectation follows the input: the test fails by crashing if a widget's handler still
      // reaches into the destroyed view. The wheel's -120 is one notch towards the user.
      QApplication::sendEvent(widget, &wheel);
      Mouse(widget, QEvent::MouseButtonPress, QPoint(5, 5));
      Mouse(widget, QEvent::MouseButtonRelease, QPoint(5, 5));
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(widget, &key);
    }
  }
  editor = nullptr;
  content = nullptr;
}

TEST_F(AnnotationEditor, EachToolDrawsItsAnnotationWithTheToolDefaults) {
  ASSERT_NE(OpenEditor(), nullptr);
  ASSERT_GE(editor->ImageHandle(), 0);
  EXPECT_TRUE(editor->Editable());
  EXPECT_TRUE(Offered(59665));
  EXPECT_FALSE(Offered(32888)) << "nothing selected";
  EXPECT_FALSE(Offered(57642)) << "nothing to select";

  struct Tool {
    UINT command;
    int kind;
  };
  const Tool rectangles[] = {{59671, ANN_FILLED_RECTANGLE}, {59669, ANN_HIGHLIGHT}, {59665, ANN_RECTANGLE},
                             {59666, ANN_ELLIPSE},          {59672, ANN_FILLED_ELLIPSE}};
  // Records the kinds in drawing order, which is also the order in the saved set. The fixed
  // indices further down rest on it: 0 to 4 are the box shapes, 5 the line, 6 the arrow, 7
  // freehand, 8 and 9 the polygons, 10 the note and 11 the text.
  std::vector<int> kinds;
  for (const Tool& tool : rectangles) {
    Press(tool.command);
    EXPECT_EQ(editor->Tool(), tool.kind);
    // All five shapes are drawn over the same place. That works because with a drawing tool chosen
    // a press starts a new annotation, even on top of an existing one.
    Drag(QPoint(2, 2), QPoint(10, 8));
    EXPECT_EQ(editor->Tool(), 0) << "back to Select after drawing";
    kinds.push_back(tool.kind);
  }
  for (const Tool& tool : {Tool{59662, ANN_LINE}, Tool{59664, ANN_ARROW}}) {
    Press(tool.command);
    Drag(QPoint(3, 3), QPoint(30, 15));
    kinds.push_back(tool.kind);
  }
  Press(59670);  // freehand
  Mouse(content, QEvent::MouseButtonPress, At(5, 5));
  // Eight moves, from (6, 6) to (20, 10), as the division drops the remainder. With the press that
  // makes nine places, and the check on the saved points asks for at least eight.
  for (int x = 6; x <= 20; x += 2) Mouse(content, QEvent::MouseMove, At(x, 5 + x / 4));
  Mouse(content, QEvent::MouseButtonRelease, At(22, 12));
  Pump();
  kinds.push_back(ANN_FREEHAND);
  for (const Tool& tool : {Tool{59668, ANN_POLYGON}, Tool{59673, ANN_FILLED_POLYGON}}) {
    Press(tool.command);
    Click(QPoint(5, 5));
    Click(QPoint(15, 5));
    Click(QPoint(15, 15));
    // The press sets the fourth corner and the double click at the same spot ends the polygon
    // without adding a fifth. The saved outline therefore has four points, and the filled one five
    // because its start is repeated at the end.
    Mouse(content, QEvent::MouseButtonPress, At(5, 15));
    Mouse(content, QEvent::MouseButtonDblClick, At(5, 15));
    Mouse(content, QEvent::MouseButtonRelease, At(5, 15));
    Pump();
    kinds.push_back(tool.kind);
  }
  for (const Tool& tool : {Tool{59667, ANN_STICKY_NOTE}, Tool{59663, ANN_TEXT}}) {
    Press(tool.command);
    Drag(QPoint(20, 2), QPoint(38, 10));
    // The drag only sets the box and opens the text field in it. This has to be an ASSERT, since
    // the next line uses the field.
    ASSERT_TRUE(editor->TextEditing());
    editor->TextEditor()->setText(tool.kind == ANN_TEXT ? "typed text" : "a note");
    Click(QPoint(39, 19));  // the click elsewhere ends the editing
    EXPECT_FALSE(editor->TextEditing());
    kinds.push_back(tool.kind);
  }
  EXPECT_TRUE(Offered(57642));
  const std::string file = File("red.ann");
  SaveAs(file);
  const std::vector<ANNOTATION> saved = Read(file);
  // Stops the test when the counts differ, for the loop and the fixed indices after it would
  // otherwise read past the end of a vector.
  ASSERT_EQ(saved.size(), kinds.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(saved[i].kind, kinds[i]);
    EXPECT_EQ(saved[i].line, QColor(Qt::red)) << "foreground 9";
    EXPECT_EQ(saved[i].fill, QColor(Qt::yellow)) << "background 11";
    EXPECT_EQ(saved[i].thickness, 1);
    EXPECT_EQ(saved[i].style, 0);
  }
  EXPECT_EQ(saved[0].rect.left, 2);
  EXPECT_EQ(saved[0].rect.top, 2);
  // A line keeps its ends in the rectangle's fields: left and top are the start, right and bottom
  // the end. The fields are not sorted, so left may be greater than right.
  EXPECT_EQ(saved[5].rect.left, 3) << "a line from its start";
  EXPECT_EQ(saved[5].rect.right, 30) << "to its end";
  EXPECT_GE(saved[7].points.size(), 8u) << "the freehand line's captured points";
  EXPECT_EQ(saved[8].points.size(), 4u) << "a polygon ended by a double click";
  EXPECT_EQ(saved[9].points.size(), 5u) << "a filled polygon is closed";
  EXPECT_EQ(saved[10].text, "a note");
  EXPECT_EQ(saved[11].text, "typed text");
  EXPECT_EQ(saved[11].font.face, "Times New Roman");

  // Reopened, the typed text is there.
  Press(32867);
  Press(32868);
  ASSERT_EQ(Current().size(), kinds.size());
  EXPECT_EQ(Current()[11].text, "typed text");
}

TEST_F(AnnotationEditor, DeletingOneAndThreeOfFourLeavesTheFormerZeroAndTwo) {
  ASSERT_NE(OpenEditor(), nullptr);
  // The left edges come out at 2, 11, 20 and 29, each rectangle 6 wide. The clicks below go to x =
  // 14 and x = 32, the middles of the second and the fourth.
  for (int i = 0; i < 4; ++i) Rectangle(2 + 9 * i, 2, 8 + 9 * i, 8);
  ASSERT_EQ(Current().size(), 4u);
  Click(QPoint(5 + 9 * 1, 5));
  Click(QPoint(5 + 9 * 3, 5), Qt::ShiftModifier);
  EXPECT_EQ(editor->Selection(), (std::vector<int32_t>{1, 3}));
  EXPECT_TRUE(Offered(32888));
  // Deleting must allow for indices that shift: once 1 is removed, the former 3 is number 2. The
  // left edges 2 and 20 that remain prove that the right two went.
  Press(32888);
  const std::vector<ANNOTATION> left = Current();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].rect.left, 2);
  EXPECT_EQ(left[1].rect.left, 20);
  EXPECT_TRUE(editor->Selection().empty());
}

TEST_F(AnnotationEditor, MoveAndBandSelection) {
  ASSERT_NE(OpenEditor(), nullptr);
  Rectangle(2, 2, 8, 8);
  Rectangle(20, 2, 26, 8);
  Rectangle(30, 12, 38, 18);
  // A click selects the annotation under it; a drag on it moves it.
  Click(QPoint(5, 5));
  ASSERT_EQ(editor->Selection(), std::vector<int32_t>{0});
  // The drag starts in the middle, away from the handles that a sole selected annotation has. Its
  // offset of (4, 6) takes the left edge from 2 to 6 and the top from 2 to 8.
  Drag(QPoint(5, 5), QPoint(9, 11));
  EXPECT_EQ(Current()[0].rect.left, 6);
  EXPECT_EQ(Current()[0].rect.top, 8);
  EXPECT_EQ(Current()[0].rect.Width(), 6) << "moved, not resized";
  // Two selected move together.
  Click(QPoint(23, 5), Qt::ShiftModifier);
  ASSERT_EQ(editor->Selection().size(), 2u);
  // Pressing on one of two selected annotations keeps both selected. The offset of (1, 0) is added
  // to each, so the left edges go from 6 to 7 and from 20 to 21.
  Drag(QPoint(23, 5), QPoint(24, 5));
  EXPECT_EQ(Current()[0].rect.left, 7);
  EXPECT_EQ(Current()[1].rect.left, 21);
  // A band from an empty place selects those wholly inside it.
  Click(QPoint(1, 19));
  EXPECT_TRUE(editor->Selection().empty());
  // By now the first rectangle spans x 7 to 13 and lies left of the band. The others, 21 to 27 and
  // 30 to 38, fit inside 15 to 39 and are selected.
  Drag(QPoint(15, 0), QPoint(39, 19));
  EXPECT_EQ(editor->Selection(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(editor->Modified());
}

TEST_F(AnnotationEditor, APolygonClosesNearItsStartOnlyFromTheFourthPoint) {
  ASSERT_NE(OpenEditor(), nullptr);
  const double s = editor->Scale();
  // The offsets from the start used below are widget pixels, not image points. At a scale of 2,
  // three of them make only one and a half points of the picture.
  ASSERT_GE(s, 2.0) << "the fixture's small image is shown enlarged";
  Press(59668);
  const QPoint start = At(5, 5);
  Mouse(content, QEvent::MouseButtonPress, start);
  Mouse(content, QEvent::MouseButtonRelease, start);
  Click(QPoint(20, 5));
  // With two points a click beside the start adds a point.
  Mouse(content, QEvent::MouseButtonPress, start + QPoint(2, 1));
  Mouse(content, QEvent::MouseButtonRelease, start + QPoint(2, 1));
  Pump();
  EXPECT_TRUE(editor->Capturing());
  EXPECT_TRUE(Current().empty());
  Click(QPoint(20, 15));
  // From the fourth point on, a click within 3 pixels of the start closes it.
  Mouse(content, QEvent::MouseButtonPress, start + QPoint(3, -3));
  Mouse(content, QEvent::MouseButtonRelease, start + QPoint(3, -3));
  Pump();
  EXPECT_FALSE(editor->Capturing());
  const std::vector<ANNOTATION> drawn = Current();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].points.size(), 5u) << "four points and the start again";
  EXPECT_EQ(drawn[0].points.front(), drawn[0].points.back());
  // Escape abandons a drawing.
  Press(59668);
  Click(QPoint(5, 5));
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Only the unfinished drawing is dropped. The polygon completed before stays, hence the count of
  // one.
  QApplication::sendEvent(content, &escape);
  EXPECT_FALSE(editor->Capturing());
  EXPECT_EQ(Current().size(), 1u);
}

TEST_F(AnnotationEditor, TheToolboxHoldsTheToolsAndShowsWithTheEditor) {
  ASSERT_NE(OpenEditor(), nullptr);
  auto* view = doc->FindViewOfKind(KIND_IMAGE_ANNOTATION);
  auto* frame = dynamic_cast<CImageEditChildFrame*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  QWidget* toolbox = frame->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  EXPECT_EQ(toolbox->windowTitle(), "Toolbox");
  EXPECT_TRUE(toolbox->isWindow());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The place is worked out from the primary screen: on one of 800 x 600 it would be (700, 200).
  EXPECT_EQ(toolbox->pos(), QPoint(screen.width() - 100, screen.height() / 3));
  EXPECT_TRUE(frame->IsToolWindowVisible());
  // Two columns, read row by row in the toolbox's order.
  const QList<QToolBar*> columns = toolbox->findChildren<QToolBar*>();
  ASSERT_EQ(columns.size(), 2);
  std::vector<UINT> order;
  // Thirteen tools fill two columns, seven in one and six in the other. The size check passes over
  // the cell that is empty in the last row.
  for (int row = 0; row < 7; ++row)
    for (QToolBar* column : columns)
      if (row < column->actions().size()) order.push_back(framework::GetCommandId(column->actions().at(row)));
  EXPECT_EQ(order, (std::vector<UINT>{32893, 59666, 59662, 59672, 59664, 59668, 59663, 59673, 59667, 59669, 59665,
                                      59670, 59671}));
  // A button chooses its tool, and the chosen tool's button is checked.
  frame->ToolAction(59666)->trigger();
  Pump();
  EXPECT_EQ(editor->Tool(), ANN_ELLIPSE);
  // The buttons' check marks are refreshed by the idle update, which the test calls itself instead
  // of waiting for the program to become idle.
  frame->OnIdleUpdateCmdUI();
  EXPECT_TRUE(frame->ToolAction(59666)->isChecked());
  EXPECT_FALSE(frame->ToolAction(32893)->isChecked());
  // 32905 hides it, and the menus offer to show it again.
  EXPECT_TRUE(Offered(32905));
  Press(32905);
  EXPECT_FALSE(frame->IsToolWindowVisible());
  // The editor and the frame each report whether the toolbox is shown, and after the toggle the
  // two must agree.
  EXPECT_FALSE(editor->ToolboxShown());
  Press(32905);
  EXPECT_TRUE(frame->IsToolWindowVisible());
  // It goes with the editor's activation.
  doc->ActivateWindowOfKind(KIND_IMAGES);
  Pump();
  // Here another window's activation hides the toolbox, not the user's command, so it returns
  // without that command as soon as the editor is active again.
  EXPECT_FALSE(frame->IsToolWindowVisible());
  doc->ActivateWindowOfKind(KIND_IMAGE_ANNOTATION);
  Pump();
  EXPECT_TRUE(frame->IsToolWindowVisible());
}

TEST_F(AnnotationEditor, AHandleResizesTheSoleSelectedAnnotation) {
  ASSERT_NE(OpenEditor(), nullptr);
  Rectangle(2, 2, 10, 8);
  Press(59662);
  // The start is (30, 15) and the end (20, 5), so the stored left and top are greater than right
  // and bottom. The later steps check that resizing does not swap the two.
  Drag(QPoint(30, 15), QPoint(20, 5));  // a line drawn right to left, upwards
  Click(QPoint(5, 5));
  ASSERT_EQ(editor->Selection(), std::vector<int32_t>{0});
  const CRectTracker* tracker = editor->Tracker(0);
  ASSERT_NE(tracker, nullptr);
  EXPECT_TRUE(tracker->m_nStyle & CRectTracker::resizeInside) << "handles on a sole selection";
  // The tracker works in widget pixels, so the image corner is converted before the hit test.
  EXPECT_EQ(tracker->HitTest(At(10, 8)), CRectTracker::hitBottomRight);
  EXPECT_EQ(CRectTracker::HitCursor(CRectTracker::hitBottomRight), Qt::SizeFDiagCursor);
  EXPECT_EQ(tracker->HitTest(At(6, 5)), CRectTracker::hitMiddle);
  // The bottom-right handle dragged: the top-left corner stays.
  Drag(QPoint(10, 8), QPoint(16, 12));
  ANNOTATION a = Current()[0];
  EXPECT_EQ(a.rect.left, 2);
  EXPECT_EQ(a.rect.top, 2);
  EXPECT_EQ(a.rect.right, 16);
  EXPECT_EQ(a.rect.bottom, 12);
  // The left side's handle: only the left edge moves.
  Drag(QPoint(2, 7), QPoint(4, 9));
  a = Current()[0];
  EXPECT_EQ(a.rect.left, 4);
  EXPECT_EQ(a.rect.top, 2);
  EXPECT_EQ(a.rect.right, 16);
  // The line keeps its direction: its start stays the right-hand end.
  Click(QPoint(25, 10));
  ASSERT_EQ(editor->Selection(), std::vector<int32_t>{1});
  // The point (30, 15) is the bottom-right corner of the line's bounds and at the same time its
  // start. Dragging that handle moves the start to (36, 18) and leaves the end at (20, 5).
  Drag(QPoint(30, 15), QPoint(36, 18));
  a = Current()[1];
  EXPECT_EQ(a.rect.left, 36);
  EXPECT_EQ(a.rect.top, 18);
  EXPECT_EQ(a.rect.right, 20);
  EXPECT_EQ(a.rect.bottom, 5);
  // Two selected: no handles, and a drag moves both.
  Click(QPoint(5, 5), Qt::ShiftModifier);
  ASSERT_EQ(editor->Selection().size(), 2u);
  // The tracker is fetched again, since its style depends on how many annotations are selected,
  // and the pointer taken earlier belongs to the sole selection.
  EXPECT_FALSE(editor->Tracker(0)->m_nStyle & CRectTracker::resizeInside);
  EXPECT_TRUE(editor->Modified());
}

TEST_F(AnnotationEditor, ThePropertiesDialogShowsTheSelectionAndAppliesItsChanges) {
  ASSERT_NE(OpenEditor(), nullptr);
  Rectangle(2, 2, 10, 8);
  Press(59663);
  Drag(QPoint(20, 2), QPoint(38, 10));
  editor->TextEditor()->setText("label");
  Click(QPoint(39, 19));
  ASSERT_EQ(Current().size(), 2u);
  platform::DialogResponder dialogs;
  // Both in the same colours: nothing mixed, OK offered.
  Click(QPoint(5, 5));
  Click(QPoint(25, 5), Qt::ShiftModifier);
  // Each step is queued before the command, because the modal dialog runs inside Press and has to
  // find its answer waiting. m_mixed holds one bit for each property on which the selected
  // annotations disagree, so 0 means that they agree.
  dialogs.then<CAnnotationPropertiesDlg>([](CAnnotationPropertiesDlg& dlg) {
    EXPECT_EQ(dlg.m_mixed, 0u);
    EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
    platform::Press(dlg, IDCANCEL);
  });
  Press(33036);
  EXPECT_EQ(Current()[0].style, 0) << "cancelled";
  // The rectangle alone: its style changed to dots.
  Click(QPoint(1, 19));
  Click(QPoint(5, 5));
  EXPECT_TRUE(Offered(33036));
  dialogs.then<CAnnotationPropertiesDlg>([](CAnnotationPropertiesDlg& dlg) {
    EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled()) << "nothing mixed";
    // The position in the style list is the stored style itself: entry 2 comes back as style 2 in
    // the annotation and in the tool defaults.
    platform::Choose(dlg, 1075, 2);
    platform::Press(dlg, IDOK);
  });
  Press(33036);
  EXPECT_EQ(Current()[0].style, 2);
  EXPECT_EQ(Current()[1].style, 0) << "not selected";
  EXPECT_EQ(fwImageEditCtx().lineStyle, 2) << "the tool default";
  // The text alone: a blue foreground (palette 12).
  Click(QPoint(25, 5));
  ASSERT_EQ(editor->Selection(), std::vector<int32_t>{1});
  // The colour chooser opens over the properties dialog: its step runs
  // inside the properties dialog's.
  std::string sample;
  dialogs
      .then<CAnnotationPropertiesDlg>([&sample](CAnnotationPropertiesDlg& dlg) {
        sample = dlg.GetDlgItemWidget<QLabel>(1116)->text().toStdString();
        platform::Press(dlg, 1117);
        platform::Press(dlg, IDOK);
      })
      .then<CColourChooserDlg>([](CColourChooserDlg& dlg) {
        // The chooser's buttons are numbered in palette order from 3926, so palette colour 12 is
        // button 3938, which gives blue.
        platform::Press(dlg, 3926 + 12);
        platform::Press(dlg, IDOK);
      });
  Press(33036);
  EXPECT_EQ(Current()[1].line, QColor(0, 0, 255));
  EXPECT_EQ(Current()[0].line, QColor(Qt::red));
  EXPECT_NE(sample.find("Times New Roman"), std::string::npos) << sample;
  // Both: the rectangle's style, the text's font, and OK only after a
  // change, for their colours differ.
  Click(QPoint(5, 5), Qt::ShiftModifier);
  ASSERT_EQ(editor->Selection().size(), 2u);
  ANNPROPERTIES shown;
  unsigned mixed = 0;
  dialogs.then<CAnnotationPropertiesDlg>([&](CAnnotationPropertiesDlg& dlg) {
    // The values are copied out while the dialog exists, as it is gone by the time Press returns
    // and the checks below run.
    shown = dlg.m_values;
    mixed = dlg.m_mixed;
    EXPECT_EQ(dlg.GetDlgItemWidget<QComboBox>(1075)->currentIndex(), 2);
    EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
    platform::Type(dlg, 1121, "4");
    EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
    platform::Press(dlg, IDOK);
  });
  Press(33036);
  // Only the foreground differs as far as the dialog is concerned. The styles are 2 and 0 as well,
  // yet that bit stays clear: a text's style does not count against the rectangle's.
  EXPECT_EQ(mixed, AnnPropBit(ANNPROP_FOREGROUND));
  EXPECT_EQ(shown.style, 2);
  EXPECT_EQ(shown.font.lfFaceName, "Times New Roman");
  EXPECT_EQ(Current()[0].thickness, 4) << "the thickness applies to the rectangle";
  EXPECT_EQ(Current()[1].thickness, 1) << "not to the text";
  // A mixed property that nobody touched must not be written back. Otherwise OK would give both
  // annotations one colour, while here red and blue each stay.
  EXPECT_EQ(Current()[1].line, QColor(0, 0, 255)) << "unchanged colours stay";
  EXPECT_EQ(fwImageEditCtx().lineThickness, 4);
  EXPECT_TRUE(editor->Modified());
  // The saved file holds the changes.
  const std::string file = File("red.ann");
  SaveAs(file);
  const std::vector<ANNOTATION> saved = Read(file);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].style, 2);
  EXPECT_EQ(saved[0].thickness, 4);
  EXPECT_EQ(saved[1].line, QColor(0, 0, 255));
}

TEST_F(AnnotationEditor, PrintingIsTitledImageAnnotations) {
  ASSERT_NE(OpenEditor(), nullptr);
  const QString before = Main()->GetWindowText();
  platform::DialogResponder dialogs;
  QString during;
  dialogs.then<CAskImagePrintDlg>([&](CAskImagePrintDlg& dlg) {
    // The title is changed only while the print command runs, so it has to be read inside the
    // dialog's step. Cancelling must put the former title back too.
    during = Main()->GetWindowText();
    platform::Press(dlg, IDCANCEL);
  });
  Press(57607);
  EXPECT_EQ(during, "Image Annotations");
  EXPECT_EQ(Main()->GetWindowText(), before);
}

TEST_F(AnnotationEditor, TheToolDefaultsComeBackFromTheSettingsFile) {
  const std::string file = File("settings.ini");
  ImageEditCtx written;
  written.lineStyle = 2;
  written.lineThickness = 7;
  written.foreColor = 12;
  written.backColor = 14;
  written.hasFont = true;
  written.font.lfFaceName = "Liberation Sans";
  written.font.lfHeight = -20;
  written.font.lfWeight = 700;
  {
    // The block ends the writer's life before the file is read again, and Commit is checked first
    // so that a failed write shows up here and not as wrong values later.
    fwprofile::Writer out(file);
    written.Save(out);
    ASSERT_TRUE(out.Commit());
  }
  EXPECT_EQ(GetPrivateProfileString("Imaging", "LineThickness", "", file), "7");
  ImageEditCtx read;
  read.Load(fwprofile::Reader(file));
  EXPECT_EQ(read.lineStyle, 2);
  EXPECT_EQ(read.lineThickness, 7);
  EXPECT_EQ(read.foreColor, 12);
  EXPECT_EQ(read.backColor, 14);
  EXPECT_EQ(read.font.lfFaceName, "Liberation Sans");
  EXPECT_EQ(read.font.lfHeight, -20);
  EXPECT_EQ(read.font.lfWeight, 700);
  // Out-of-range values are put right; a tiny height becomes -4.
  WritePrivateProfileString("Imaging", "LineStyle", "9", file);
  WritePrivateProfileString("Imaging", "LineThickness", "11", file);
  WritePrivateProfileString("Imaging", "FontParams", "-2,0,0,0,400,0,0,0,0,3,0,0,0", file);
  read.Load(fwprofile::Reader(file));
  // Style 9 and thickness 11 fall back to the defaults 0 and 1 and are not cut to the nearest
  // limit. The object still held 2 and 7 from the first load, so this also shows that a bad value
  // replaces the old one.
  EXPECT_EQ(read.lineStyle, 0);
  EXPECT_EQ(read.lineThickness, 1);
  EXPECT_EQ(read.font.lfHeight, -4);
  // The editor draws with the program's defaults.
  fwImageEditCtx() = written;
  ASSERT_NE(OpenEditor(), nullptr);
  Rectangle(2, 2, 10, 10);
  ASSERT_EQ(Current().size(), 1u);
  EXPECT_EQ(Current()[0].thickness, 7);
  EXPECT_EQ(Current()[0].style, 2);
  EXPECT_EQ(Current()[0].line, QColor(0, 0, 255)) << "palette 12";
  EXPECT_EQ(Current()[0].fill, QColor(0, 255, 255)) << "palette 14";
  EXPECT_EQ(imgPaletteIndex(g_stdColors[12]), 12);
  // A colour outside the palette gives index 0, so a result of 0 does not by itself prove that the
  // colour was found.
  EXPECT_EQ(imgPaletteIndex(0x123456), 0);
}

TEST_F(AnnotationEditor, AReadOnlyFileOrFolderLeavesTheSetReadOnly) {
  // An annotation file for red.png, linked in the table.
  const std::string sub = File("ro");
  std::filesystem::create_directories(sub);
  struct Case {
    const char* name;
    std::string file;
    bool folderReadOnly;
    std::string message;
  } cases[] = {
      {"read-only file", File("red-ro.ann"), false,
       "The image annotation file '" + File("red-ro.ann") + "' is read-only.\n\nYou will not be able to save changes."},
      {"read-only folder", sub + "/red.ann", true,
       "The image annotation file '" + sub + "/red.ann" +
           "' is in a read-only directory.\n\nYou will not be able to save changes."},
  };
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t set = imgNewAnnotationSet(40, 20);
    imgAddAnnotation(set, ANN_RECTANGLE, RECT{1, 1, 5, 5});
    ASSERT_EQ(imgSaveAnnotationFile(set, c.file), 0);
    imgFreeAnnotationSet(set);
    // Both cases link the same image, and the second link takes the place of the first. That is
    // why the second round opens the set in the read-only folder.
    ASSERT_EQ((*doc->GetDBCtx()).engPrimaryDBh()->Database().IATableAdd("red.png", c.file), ST_OK);
    // The rights are taken away only after the set has been saved and linked. A folder left with
    // read and execute can still be entered and its file read, but nothing can be created in it.
    if (c.folderReadOnly)
      std::filesystem::permissions(sub, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    else
      std::filesystem::permissions(c.file, std::filesystem::perms::owner_read);
    ShowDisplay();
    Press(32812);
    doc->ActivateWindowOfKind(KIND_IMAGES);
    Pump();
    boxes.answer(IDOK);
    Press(32874);
    auto* view = dynamic_cast<CImageEditView*>(doc->FindViewOfKind(KIND_IMAGE_ANNOTATION));
    ASSERT_NE(view, nullptr);
    editor = &view->EditHelper();
    EXPECT_FALSE(editor->Editable());
    EXPECT_EQ(imgAnnotationCount(editor->AnnotationSet()), 1) << "the set is shown";
    EXPECT_FALSE(doc->TestState(COND_IMAGES_EDITABLE));
    fwCheckDbError(&(*doc->GetDBCtx()), 0, nullptr, 1);
    Pump();
    // The boxes are gathered after the error check and the pump, so the message counts whichever
    // of these steps raised it.
    const std::vector<std::string> shown = NewBoxes();
    EXPECT_NE(std::find(shown.begin(), shown.end(), c.message), shown.end()) << testing::PrintToString(shown);
    EXPECT_FALSE(Offered(32892));
    EXPECT_FALSE(Offered(59665));
    EXPECT_FALSE(Offered(33036));
    EXPECT_FALSE(Offered(32905));
    // Write access to the folder is given back within the round, because without it the file
    // inside could not be removed afterwards.
    std::filesystem::permissions(sub, std::filesystem::perms::owner_all);
    // The editor is closed so that the next case opens a fresh one. The fixture's pointer is stale
    // from here on until it is set again, which TearDown allows for by looking for the view first.
    doc->CloseWindowOfKind(KIND_IMAGE_ANNOTATION);
    Pump();
  }
}

// --- saving --------------------------------------------------------------------------------------

TEST_F(AnnotationSave, AFirstSaveProposesTheNameAndLinksTheFile) {
  ASSERT_NE(OpenEditor(), nullptr);
  Rectangle(2, 2, 10, 10);
  const std::string ann = File("notes/red.ann");
  std::filesystem::create_directories(File("notes"));
  SaveAs(ann);
  // The first proposal lies beside the image, since no annotation folder is known yet. The file
  // itself is saved in another folder, which the textbase then remembers.
  EXPECT_EQ(proposed, File("red.ann")) << "the image path with .ann";
  ASSERT_TRUE(std::filesystem::exists(ann));
  std::string linked;
  ASSERT_EQ((*doc->GetDBCtx()).engPrimaryDBh()->Database().IATableLookup("red.png", linked), ST_OK);
  EXPECT_EQ(linked, ann);
  std::string ini;
  tcatfname("pics", (*doc->GetDBCtx()).engPrimaryDBh()->folder, FK_INI, ini);
  EXPECT_EQ(GetPrivateProfileString("Images", "AnnotationPath", "", ini), File("notes") + "/");
  EXPECT_FALSE(editor->Modified());
  // The image window shows the overlay.
  CImageViewHelper& images = Images()->ImageHelper();
  EXPECT_EQ(images.List().entry.annotationPath, ann);
  EXPECT_EQ(imgAnnotationCount(images.AnnotationSet()), 1);

  // Next image, green.png: with AnnotationPath the folder and the image's name.
  Press(32867);
  Rectangle(2, 2, 10, 10);
  SaveAs(File("notes/green.ann"));
  EXPECT_EQ(proposed, File("notes") + "/green.ann");
}

TEST_F(AnnotationSave, TheProposedNameReplacesOnlyTheFileNamesExtension) {
  ASSERT_NE(OpenEditor(), nullptr);
  // The proposal takes no argument and works from the image path in the open editor's list. The
  // test overwrites that path in place, and the images named need not exist.
  IMAGELISTENTRY& entry = const_cast<IMAGELIST&>(editor->List()).entry;
  // The first case has a dot in a folder name and none in the file name. Cutting at the last dot
  // of the whole path would give /data/data.ann, so only the part after the last slash may be
  // searched.
  struct Case {
    std::string image;
    std::string expected;
  } cases[] = {
      {"/data/data.v2/scan001", "/data/data.v2/scan001.ann"},
      {"/data/scans/scan001.tif", "/data/scans/scan001.ann"},
      {"/data/scans/noext", "/data/scans/noext.ann"},
  };
  for (const Case& c : cases) {
    entry.imagePath = c.image;
    EXPECT_EQ(imgDefaultAnnotationFileName(), c.expected) << c.image;
  }
}

TEST_F(AnnotationSave, AnEmptySetRemovesTheFileAndTheKey) {
  ASSERT_NE(OpenEditor(), nullptr);
  Rectangle(2, 2, 10, 10);
  const std::string ann = File("red.ann");
  SaveAs(ann);
  ASSERT_TRUE(std::filesystem::exists(ann));
  Click(QPoint(5, 5));
  Press(32888);
  // The set is empty but its file still exists, so this save removes the file and its table entry
  // and needs no dialog. The second save finds neither annotations nor a file and is refused with
  // a message.
  Press(32892);
  EXPECT_FALSE(std::filesystem::exists(ann));
  std::string linked;
  EXPECT_NE((*doc->GetDBCtx()).engPrimaryDBh()->Database().IATableLookup("red.png", linked), ST_OK);
  // Without a file an empty set says so.
  boxes.answer(IDOK);
  Press(32892);
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Cannot save an empty image annotation."});
}

TEST_F(AnnotationSave, ANameOf127CharactersIsRefusedAnd126Saved) {
  ASSERT_NE(OpenEditor(), nullptr);
  Rectangle(2, 2, 10, 10);
  const std::string folder = tb.folder();
  auto named = [&](size_t length) {
    std::string name = folder;
    // Pads the name to the exact length wanted, the extension's four characters included: with a
    // folder of 20 characters, 103 letters make up 127.
    name += std::string(length - folder.size() - 4, 'n');
    return name + ".ann";
  };
  // The subtraction in the helper is unsigned. A temporary folder with too long a path would wrap
  // it round to a huge count, so the test stops here first.
  ASSERT_LT(folder.size() + 4, 126u);
  const std::string longName = named(127);
  boxes.answer(IDOK);
  EXPECT_EQ(editor->SaveAnnotationFile(longName), -1);
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"The annotation file name must be fewer than 127 characters. "
                                                 "Please enter a shorter file name than '" + longName + "'."});
  EXPECT_FALSE(std::filesystem::exists(longName));
  EXPECT_EQ(editor->SaveAnnotationFile(named(126)), 0);
  EXPECT_TRUE(std::filesystem::exists(named(126)));
}

TEST_F(AnnotationSave, NextWithChangesAsksAndCancelStays) {
  ASSERT_NE(OpenEditor(), nullptr);
  Rectangle(2, 2, 10, 10);
  boxes.answer(IDCANCEL);
  Press(32867);
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Do you want to save the changes to this image annotation?"});
  EXPECT_EQ(editor->List().current, 0) << "Cancel stays";
  EXPECT_EQ(Current().size(), 1u);
  // Answering No gives up the drawing and goes on to the next image, and no file may be written on
  // the way.
  boxes.answer(IDNO);
  Press(32867);
  EXPECT_EQ(editor->List().current, 1);
  EXPECT_FALSE(std::filesystem::exists(File("red.ann")));
}


// The image window turned a quarter, then Annotate Current Image: the
// editor shows the page as the window does, its set turned on it; what is
// drawn there is saved on the unturned page, where the image window and
// printing lay the file's set.
TEST_F(AnnotationSave, TheEditorShowsATurnedPageTurnedAndSavesItsSetUnturned) {
  {
    // red.png (40 x 20) with a mark at its left end, linked.
    const int32_t set = imgNewAnnotationSet(40, 20);
    ASSERT_EQ(imgAddAnnotation(set, ANN_FILLED_RECTANGLE, RECT{1, 1, 8, 19}), 0);
    ASSERT_EQ(imgSaveAnnotationFile(set, File("red.ann")), 0);
    imgFreeAnnotationSet(set);
    // The link is made through a context of its own, which the block closes before the document
    // opens the same textbase. The table holds the bare file name here, and the windows must still
    // find the file.
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    ASSERT_EQ(pics.engPrimaryDBh()->Database().IATableAdd("red.png", "red.ann"), ST_OK);
  }
  OpenPictures();
  ASSERT_NE(doc, nullptr);
  ShowDisplay();
  Press(32812);
  ASSERT_NE(Images(), nullptr);
  Press(32877);  // Rotate 90
  ASSERT_EQ(Images()->ImageHelper().ImageWidth(), 20);
  Press(32874);
  auto* view = dynamic_cast<CImageEditView*>(doc->FindViewOfKind(KIND_IMAGE_ANNOTATION));
  ASSERT_NE(view, nullptr);
  editor = &view->EditHelper();
  content = view->GetContentWidget();
  EXPECT_EQ(editor->GetRotation(), 90);
  EXPECT_EQ(editor->ImageWidth(), 20);
  EXPECT_EQ(editor->ImageHeight(), 40);
  std::vector<ANNOTATION> shown = Current();
  ASSERT_EQ(shown.size(), 1u);
  const auto rect = [](const ANNOTATION& a) {
    return std::vector<int32_t>{a.rect.left, a.rect.top, a.rect.right, a.rect.bottom};
  };
  // A quarter turn takes a point (x, y) of the 40 x 20 page to (20 - y, x). The mark's x range 1
  // to 8 becomes its y range, and y from 1 to 19 becomes x from 20 - 19 = 1 to 20 - 1 = 19.
  EXPECT_EQ(rect(shown[0]), (std::vector<int32_t>{1, 1, 19, 8})) << "the mark at the turned page's top";

  // A mark drawn at the turned page's foot lies at the page's right end.
  Rectangle(2, 30, 18, 38);
  Press(32892);
  EXPECT_FALSE(editor->Modified());
  const std::vector<ANNOTATION> saved = Read(File("red.ann"));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(rect(saved[0]), (std::vector<int32_t>{1, 1, 8, 19})) << "the first mark as it was";
  const std::vector<int32_t> drawn = rect(saved[1]);
  // Turned back, a point (x, y) lies at (y, 20 - x). The rectangle drawn from (2, 30) to (18, 38)
  // therefore spans x 30 to 38 and y 20 - 18 = 2 to 20 - 2 = 18. One point of rounding is allowed
  // on each edge, as the corners came from mouse positions.
  const std::vector<int32_t> expected = {30, 2, 38, 18};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(drawn[i], expected[i], 1) << testing::PrintToString(drawn);
  int width = 0;
  int height = 0;
  const int32_t reread = imgOpenAnnotationFile(File("red.ann"));
  ASSERT_TRUE(imgGetAnnotationPageSize(reread, width, height));
  imgFreeAnnotationSet(reread);
  // The file's page size has to match the coordinates in it. If 20 x 40 were stored with unturned
  // marks, they would no longer fit the page they are laid on.
  EXPECT_EQ(width, 40) << "the unturned page";
  EXPECT_EQ(height, 20);
  // The editor goes on showing the page turned.
  EXPECT_EQ(editor->GetRotation(), 90);
  // Saving must leave the live set turned. If it were left unturned after the write, the second
  // mark would read about {30, 2, 38, 18} here.
  ASSERT_EQ(Current().size(), 2u);
  const std::vector<int32_t> kept = rect(Current()[1]);
  const std::vector<int32_t> asDrawn = {2, 30, 18, 38};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(kept[i], asDrawn[i], 1) << testing::PrintToString(kept);
}

TEST_F(AnnotationSave, OnceLinkedASaveWritesTheFileWithoutAsking) {
  ASSERT_NE(OpenEditor(), nullptr);
  Rectangle(2, 2, 10, 10);
  const std::string ann = File("red.ann");
  SaveAs(ann);
  ASSERT_TRUE(std::filesystem::exists(ann));
  // A later save, in this editor and in one opened again after the image
  // window went to another record and back, asks nothing.
  const auto saveWithoutQuestion = [&](const char* when) {
    // No answer is queued. The responder only records which common dialogs appear, so an empty
    // list proves that Save As did not open. The count of boxes is taken after drawing and just
    // before the save, to leave out earlier ones.
    platform::CommonDialogResponder files;
    Rectangle(12, 2, 20, 10);
    const size_t asked = boxes.boxes().size();
    Press(32892);
    EXPECT_TRUE(files.shown().empty()) << when << ": no Save As";
    EXPECT_EQ(boxes.boxes().size(), asked) << when << ": no question";
    EXPECT_FALSE(editor->Modified()) << when;
  };
  saveWithoutQuestion("the same editor");
  // Each call of the helper adds one rectangle and saves, so the file grows from one annotation to
  // two here and to three after the editor is reopened.
  EXPECT_EQ(Read(ann).size(), 2u);
  doc->CloseWindowOfKind(KIND_IMAGE_ANNOTATION);
  Pump();
  doc->ActivateWindowOfKind(KIND_IMAGES);
  Pump();
  Press(59654);  // the next record, and back
  Pump();
  Press(59655);
  Pump();
  Press(32874);
  auto* view = dynamic_cast<CImageEditView*>(doc->FindViewOfKind(KIND_IMAGE_ANNOTATION));
  ASSERT_NE(view, nullptr);
  // The helper draws through the fixture's pointers, which still lead to the closed editor until
  // they are set to the new view here.
  editor = &view->EditHelper();
  content = view->GetContentWidget();
  EXPECT_EQ(editor->List().entry.annotationPath, ann);
  EXPECT_EQ(Current().size(), 2u);
  saveWithoutQuestion("an editor opened again");
  EXPECT_EQ(Read(ann).size(), 3u);

  // A page of a TIFF file (record 2), its file in a folder of its own.
  doc->CloseWindowOfKind(KIND_IMAGE_ANNOTATION);
  Pump();
  doc->ActivateWindowOfKind(KIND_IMAGES);
  Pump();
  Press(59654);
  Press(32867);  // the second page
  Press(32874);
  view = dynamic_cast<CImageEditView*>(doc->FindViewOfKind(KIND_IMAGE_ANNOTATION));
  ASSERT_NE(view, nullptr);
  editor = &view->EditHelper();
  content = view->GetContentWidget();
  Rectangle(2, 2, 10, 10);
  std::filesystem::create_directories(File("notes"));
  const std::string page = File("notes/three-2.ann");
  // The page has no file yet, so its first save goes through Save As. The link made then belongs
  // to this page, and the save after it must find it without asking.
  SaveAs(page);
  ASSERT_TRUE(std::filesystem::exists(page));
  saveWithoutQuestion("a page of a TIFF file");
  EXPECT_EQ(Read(page).size(), 2u);
}

}  // namespace
}  // namespace imgtest
