// The rich-text control (its content through RTF, its indent steps and
// its toolbar), the Rich Text Editor beside the edit window, and the
// Enlarged Text Editor with its limit.
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>

#include "app/dialogs/large_text_editor_dlg.h"
#include "app/dialogs/mini_rich_edit_ctrl.h"
#include "forms/box_codes.h"
#include "platform/richtext/rtf_units.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/browse/rich_text_edit_dlg.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

using Ctrl = CMiniRichEditCtrl;

// The tests drive the control as a user would, by key clicks and toolbar commands, and then read
// the Qt document behind it. The helpers here place the selection, the caret or an indent
// directly, where a test needs a known starting point.
class RichTextEditor : public EditingTest {
 protected:
  static void SelectAll(Ctrl& ctrl) { ctrl.Edit()->selectAll(); }
  // Setting the position without an anchor also drops any selection, so the toolbar then shows the
  // format at the caret.
  static void CaretAt(Ctrl& ctrl, int position) {
    QTextCursor cursor = ctrl.Edit()->textCursor();
    cursor.setPosition(position);
    ctrl.Edit()->setTextCursor(cursor);
  }
  // Goes round the indent commands, so that a case can begin between two tab stops. Only the left
  // margin is merged; the rest of the paragraph's format stays.
  static void SetIndent(Ctrl& ctrl, int twips) {
    QTextCursor cursor = ctrl.Edit()->textCursor();
    QTextBlockFormat block;
    block.setLeftMargin(richtext::twipsToPixels(twips));
    cursor.mergeBlockFormat(block);
  }
};

// What a paragraph and its first character carry.
struct Look {
  QString text;
  bool bold, italic, underline;
  QString family;
  int points;
  QColor color;
  Qt::Alignment align;
  bool bullet;
  // Converted from the margin in pixels that the Qt document holds.
  int indentTwips;
};

// Gives one Look for each paragraph, in document order. Only the first run of characters is read,
// so a format that changes later in a paragraph would go unnoticed.
std::vector<Look> Looks(const QTextDocument& doc) {
  std::vector<Look> out;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QTextCharFormat f = block.begin().fragment().charFormat();
    const QStringList families = f.fontFamilies().toStringList();
    // Weights above bold count as bold too.
    out.push_back(Look{block.text(), f.fontWeight() >= QFont::Bold, f.fontItalic(), f.fontUnderline(),
                       families.isEmpty() ? QString() : families.front(), static_cast<int>(f.fontPointSize()),
                       f.foreground().color(), block.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       block.textList() != nullptr, richtext::pixelsToTwips(block.blockFormat().leftMargin())});
  }
  return out;
}

TEST_F(RichTextEditor, ItsTextGoesThroughRtfAndBack) {
  Ctrl first(nullptr, QFont("Liberation Sans", 10));
  QTextEdit& edit = *first.Edit();
  // Typed and formatted with the toolbar, as the user does.
  QTest::keyClicks(&edit, "Heading");
  // The character commands act on the selection, so the typed word must be selected to be
  // formatted afterwards.
  SelectAll(first);
  first.Command(Ctrl::ID_BOLD);
  first.SetCurrentFontName("Liberation Serif");
  first.SetCurrentFontSize(14);
  first.Command(Ctrl::ID_ALIGN_CENTER);
  // Drops the selection. The commands that follow then set only the format for what is typed next,
  // and the heading keeps its bold 14 points.
  edit.moveCursor(QTextCursor::End);
  first.Command(Ctrl::ID_BOLD);
  first.SetCurrentFontSize(10);
  first.SetCurrentFontName("Liberation Sans");
  QTest::keyClick(&edit, Qt::Key_Return);
  // The new paragraph takes over the heading's centring, so the alignment is set back here.
  first.Command(Ctrl::ID_ALIGN_LEFT);
  first.Command(Ctrl::ID_ITALIC);
  first.Command(Ctrl::ID_UNDERLINE);
  first.SetCurrentFontColor(QColor(200, 0, 0));
  QTest::keyClicks(&edit, "Point one");
  // Bullets and indent belong to the paragraph, so the caret in it is enough and nothing need be
  // selected.
  first.Command(Ctrl::ID_BULLETS);
  first.Command(Ctrl::ID_INDENT_MORE);
  // Return within a list carries the bullet on, which gives the third paragraph its look without
  // another command.
  QTest::keyClick(&edit, Qt::Key_Return);
  QTest::keyClicks(&edit, "Point two");
  const std::vector<Look> looks = Looks(*edit.document());
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_TRUE(looks[0].bold);
  EXPECT_EQ(looks[0].align, Qt::AlignHCenter);
  EXPECT_TRUE(looks[1].bullet && looks[2].bullet) << "a new paragraph of a list is in it";
  // One step from 0 is 640 twips; the bullet itself adds nothing to the indent.
  EXPECT_EQ(looks[1].indentTwips, 640);

  // Through RTF into a second control: everything as it was.
  Ctrl second(nullptr, QFont("Liberation Sans", 10));
  const QByteArray rtf = first.GetRtf();
  second.SetRtf(rtf);
  const std::vector<Look> read = Looks(*second.Edit()->document());
  // Must stop the test on a difference, since the loop below uses one index for both vectors.
  ASSERT_EQ(read.size(), looks.size()) << rtf.toStdString();
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(read[i].text.toStdString());
    EXPECT_EQ(read[i].text, looks[i].text);
    EXPECT_EQ(read[i].bold, looks[i].bold);
    EXPECT_EQ(read[i].italic, looks[i].italic);
    EXPECT_EQ(read[i].underline, looks[i].underline);
    EXPECT_EQ(read[i].family, looks[i].family);
    EXPECT_EQ(read[i].points, looks[i].points);
    EXPECT_EQ(read[i].color, looks[i].color);
    EXPECT_EQ(read[i].align, looks[i].align);
    EXPECT_EQ(read[i].bullet, looks[i].bullet);
    EXPECT_EQ(read[i].indentTwips, looks[i].indentTwips);
  }
  // Writing what was just read gives the same bytes, so loading and saving again and again does
  // not alter a text.
  EXPECT_EQ(second.GetRtf(), rtf) << "the RTF settles";
  // An empty text clears the control.
  second.SetRtf(QByteArray());
  EXPECT_TRUE(second.Edit()->document()->isEmpty());
}

TEST_F(RichTextEditor, IndentsStepBetweenTabStops) {
  Ctrl ctrl(nullptr, QFont("Liberation Sans", 10));
  QTest::keyClicks(ctrl.Edit(), "text");
  // Stops lie 640 twips apart up to 20480, the 32nd. From between two stops a step goes to the
  // neighbouring one, not a full 640 on: 700 goes up to 1280 and down to 640, and 300 goes down to
  // 0. Beyond the last stop, 21000 stays where it is going up and comes back to 20480 going down.
  const struct {
    int from;
    int command;
    int to;
  } cases[] = {
      {0, Ctrl::ID_INDENT_MORE, 640},     {640, Ctrl::ID_INDENT_MORE, 1280},
      {700, Ctrl::ID_INDENT_MORE, 1280},  {19840, Ctrl::ID_INDENT_MORE, 20480},
      {20480, Ctrl::ID_INDENT_MORE, 20480}, {21000, Ctrl::ID_INDENT_MORE, 21000},
      {1280, Ctrl::ID_INDENT_LESS, 640},  {700, Ctrl::ID_INDENT_LESS, 640},
      {300, Ctrl::ID_INDENT_LESS, 0},     {0, Ctrl::ID_INDENT_LESS, 0},
      {21000, Ctrl::ID_INDENT_LESS, 20480},
  };
  for (const auto& c : cases) {
    // Every row sets its own start, so none depends on the row before.
    SetIndent(ctrl, c.from);
    ctrl.Command(c.command);
    EXPECT_EQ(ctrl.StartIndentTwips(), c.to) << c.from << " " << c.command;
  }
}

TEST_F(RichTextEditor, TheToolbarShowsAndChangesTheSelection) {
  Ctrl ctrl(nullptr, QFont("Liberation Sans", 10));
  QTest::keyClicks(ctrl.Edit(), "text");
  // An alignment button already checked changes nothing.
  ctrl.Command(Ctrl::ID_ALIGN_RIGHT);
  EXPECT_EQ(ctrl.Edit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  // Unlike bold and bullets, a second press does not switch the alignment off again.
  ctrl.Command(Ctrl::ID_ALIGN_RIGHT);
  EXPECT_EQ(ctrl.Edit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_TRUE(ctrl.Action(Ctrl::ID_ALIGN_RIGHT)->isChecked());
  EXPECT_FALSE(ctrl.Action(Ctrl::ID_ALIGN_LEFT)->isChecked());
  // Bold toggles; the button follows the caret's format.
  SelectAll(ctrl);
  ctrl.Command(Ctrl::ID_BOLD);
  // Inside the word, so the button has to follow the format of the text itself and not that of the
  // selection just made.
  CaretAt(ctrl, 2);
  EXPECT_TRUE(ctrl.Action(Ctrl::ID_BOLD)->isChecked());
  SelectAll(ctrl);
  ctrl.Command(Ctrl::ID_BOLD);
  CaretAt(ctrl, 2);
  EXPECT_FALSE(ctrl.Action(Ctrl::ID_BOLD)->isChecked());
  // Bullets on and off.
  ctrl.Command(Ctrl::ID_BULLETS);
  EXPECT_NE(ctrl.Edit()->textCursor().currentList(), nullptr);
  ctrl.Command(Ctrl::ID_BULLETS);
  EXPECT_EQ(ctrl.Edit()->textCursor().currentList(), nullptr);
  // The default colour clears the text's own.
  SelectAll(ctrl);
  ctrl.SetCurrentFontColor(QColor(0, 0, 255));
  // An invalid colour stands for the default one; the blue before it makes sure there is something
  // to clear.
  ctrl.SetCurrentFontColor(QColor());
  CaretAt(ctrl, 2);
  // Asks whether a colour is set at all, since text set to black would look the same as text with
  // none.
  EXPECT_FALSE(ctrl.Edit()->currentCharFormat().hasProperty(QTextFormat::ForegroundBrush));
}

TEST_F(RichTextEditor, EditsABoxBesideTheEditWindowAndAsksBeforeDroppingChanges) {
  CEditingViewHelper* edit = EditRecord(1);
  ASSERT_NE(edit, nullptr);
  CEditBox* title = Box(edit, F_TITLE);
  ASSERT_EQ(doc->ShowRichTextEditor(edit, title), 1);
  CRichTextEditDlg* editor = doc->GetRichTextEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetWindowText(), "Rich Text Editor: Title");
  // The box is marked for as long as the editor is open on it; closing takes the mark away again,
  // as checked below.
  EXPECT_TRUE(title->m_viewFlags & BOXV_RICH_EDITOR);
  EXPECT_EQ(editor->Control()->Edit()->toPlainText(), "Dune");
  // Loading the box's text into the editor does not count as a change.
  EXPECT_FALSE(editor->IsModified());
  EXPECT_FALSE(doc->IsRichTextEditorModified());
  // A change counts in the box until Update writes it there.
  editor->Control()->Edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor->Control()->Edit(), " Messiah");
  EXPECT_TRUE(doc->IsRichTextEditorModified());
  // The box reports itself modified although Update has not been pressed, so a change still
  // waiting in the editor is not overlooked.
  EXPECT_EQ(title->IsModified(0), 1);
  platform::Press(*editor, CRichTextEditDlg::IDC_UPDATE);
  EXPECT_EQ(Shown(title), "Dune Messiah");
  EXPECT_FALSE(editor->IsModified());
  // Close after Update asks nothing.
  const size_t base = boxes.boxes().size();
  platform::Press(*editor, CRichTextEditDlg::IDC_CLOSE);
  EXPECT_EQ(boxes.boxes().size(), base);
  // The closed editor is still asked here, so its object has to outlive the closing.
  EXPECT_FALSE(editor->IsOpen());
  EXPECT_FALSE(title->m_viewFlags & BOXV_RICH_EDITOR);
  // A change left asks 18055: No drops it, Yes keeps it.
  for (const int answer : {IDNO, IDYES}) {
    // Close has ended the editor in the pass before, so each pass opens it anew and fetches its
    // pointer again.
    ASSERT_EQ(doc->ShowRichTextEditor(edit, title), 1);
    editor = doc->GetRichTextEditor();
    editor->Control()->Edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->Control()->Edit(), "!");
    boxes.answer(answer);
    platform::Press(*editor, CRichTextEditDlg::IDC_CLOSE);
    // The boxes add up: one question after the first pass, two after the second.
    ASSERT_EQ(boxes.boxes().size(), base + (answer == IDNO ? 1u : 2u));
    EXPECT_EQ(boxes.boxes().back().text, "Do you want to save Rich Text Editor changes?");
    // The second pass starts again from "Dune Messiah", because No threw the first exclamation
    // mark away; so Yes leaves one mark and not two.
    EXPECT_EQ(Shown(title), answer == IDNO ? "Dune Messiah" : "Dune Messiah!");
  }
  // The box's commit takes the editor's text.
  ASSERT_EQ(doc->ShowRichTextEditor(edit, title), 1);
  editor = doc->GetRichTextEditor();
  editor->Control()->Edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor->Control()->Edit(), "?");
  // Writes the editor's text into the box without Update and without a question. The editor stays
  // open until it is closed below.
  doc->ApplyRichTextEditor(title);
  EXPECT_EQ(Shown(title), "Dune Messiah!?");
  doc->CloseRichTextEditor(edit, false, false);
  EXPECT_FALSE(editor->IsOpen());
}

// --- The Enlarged Text Editor -----------------------------------------------------------

class LargeTextEditor : public EditingTest {};

TEST_F(LargeTextEditor, KeepsToItsLimitAndWritesBackOnlyAChange) {
  QString text = "start";
  // Limit 100: the 101st character is refused.
  dialogs.then<CLargeTextEditorDlg>([](CLargeTextEditorDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Enlarged Text Editor - Prompted Text Contents");
    auto* edit = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(1189)->GetWidget());
    ASSERT_NE(edit, nullptr);
    // With all of "start" selected, the first key replaces it and the full 100 characters are
    // free.
    edit->selectAll();
    QTest::keyClicks(edit, QString(100, QLatin1Char('x')));
    EXPECT_EQ(edit->toPlainText().size(), 100);
    QTest::keyClick(edit, Qt::Key_Y);
    EXPECT_EQ(edit->toPlainText(), QString(100, QLatin1Char('x')));
    // A paste beyond the limit keeps what fits.
    edit->selectAll();
    // The 150 characters replace the selection and are cut to the first 100, rather than refused
    // as a whole.
    edit->insertPlainText(QString(150, QLatin1Char('z')));
    EXPECT_EQ(edit->toPlainText(), QString(100, QLatin1Char('z')));
    platform::Press(dlg, IDOK);
  });
  CLargeTextEditorDlg limited;
  // The dialog writes the result back into this variable on OK, so the variable has to live until
  // DoModal returns.
  limited.SetText(21365, text, 100);
  EXPECT_EQ(limited.DoModal(), IDOK);
  EXPECT_EQ(text, QString(100, QLatin1Char('z')));
  // Limit 0 keeps the box's default; OK without a change leaves the
  // caller's text, and Cancel leaves it whatever was typed.
  text = "kept";
  dialogs.then<CLargeTextEditorDlg>([](CLargeTextEditorDlg& dlg) { platform::Press(dlg, IDOK); });
  CLargeTextEditorDlg unchanged;
  unchanged.SetText(21364, text, 0);
  // Zero means no limit was given and brings in the default, whereas the -1 further down is kept
  // as it is.
  EXPECT_EQ(unchanged.Limit(), CLargeTextEditorDlg::kDefaultLimit);
  unchanged.DoModal();
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(unchanged.Changed());
  dialogs.then<CLargeTextEditorDlg>([](CLargeTextEditorDlg& dlg) {
    platform::Type(dlg, 1189, "thrown away");
    platform::Press(dlg, IDCANCEL);
  });
  CLargeTextEditorDlg cancelled;
  cancelled.SetText(21371, text, -1);
  EXPECT_EQ(cancelled.Limit(), -1);
  cancelled.DoModal();
  // The typed words were in the edit control only, and Cancel never copies them to the caller.
  EXPECT_EQ(text, "kept");
}

}  // namespace
}  // namespace edittest
