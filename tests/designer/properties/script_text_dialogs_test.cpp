// The dialogs of text boxes, script buttons and script input boxes, and of
// a selection of several kinds, through the real layout surface.
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "app/dialogs/large_text_editor_dlg.h"
#include "designer/properties/box_kind_dialogs.h"
#include "forms/box.h"
#include "forms/form_fonts.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/font_dialog.h"
#include "tests/designer/properties/properties_fixture.h"

namespace {

using proptest::PropertiesTest;

// Turns the field box that At builds into a text box. The HTML flags go on the item here, whereas
// a query box keeps them on the box itself.
BOXDEF Literal(int16_t left, int16_t top, const char* text, uint16_t webFlags = 0) {
  BOXDEF box = surfacetest::At(1, left, top);
  box.m_kind = BOXK_LITERAL;
  box.m_type = BOXT_LITERAL;
  box.m_items.front().type = ITEM_TEXT;
  box.m_items.front().text = text;
  box.m_items.front().webFlags = webFlags;
  return box;
}

// A button has no items, and its caption is the box's label.
BOXDEF Button(int16_t left, int16_t top, const char* caption) {
  BOXDEF box = surfacetest::At(1, left, top);
  box.m_kind = BOXK_BUTTON;
  box.m_type = BOXT_BUTTON;
  box.m_items.clear();
  box.m_label = caption;
  return box;
}

class ScriptTextDialogs : public PropertiesTest {
 protected:
  std::vector<CBox*> OfType(surfacetest::TestSurface& s, uint16_t type) {
    std::vector<CBox*> found;
    for (CBox* box : Live(s))
      if (box->m_type == type) found.push_back(box);
    return found;
  }
  // D is the dialog class the selection should bring up. The result is null when another kind is
  // shown, so callers assert on it first.
  template <class D>
  D* OpenKind(surfacetest::TestSurface& s, const std::vector<CBox*>& list) {
    s.ClearSelection();
    for (CBox* box : list) s.AddToSelection(box);
    EXPECT_EQ(s.ShowPropertiesForSelection(), 1);
    Pump();
    return dynamic_cast<D*>(s.CurrentPropertiesDialog());
  }
};

// FlagOf and ChoiceOf must undo each other for each entry of the three lists. The same flag can
// sit at different places: 0x400 is entry 6 in template 2657 and entry 5 in 2723, and 2846 does
// not have it.
TEST_F(ScriptTextDialogs, TheTextBoxHtmlListsMapFlagsPerDesigner) {
  const struct {
    UINT templ;
    std::vector<uint16_t> flags;  // by entry
  } lists[] = {
      {2657, {0, 0x1, 0x200, 0x40, 0x2, 0x80, 0x400, 0x800, 0x1000}},
      {2723, {0, 0x1, 0x200, 0x40, 0x2, 0x400}},
      {2846, {0, 0x1, 0x200, 0x40, 0x2}},
  };
  for (const auto& list : lists) {
    CDesTextLitWebSettingsPage page(list.templ);
    for (size_t i = 0; i < list.flags.size(); ++i) {
      EXPECT_EQ(page.FlagOf(static_cast<int>(i)), list.flags[i]) << list.templ << " entry " << i;
      EXPECT_EQ(page.ChoiceOf(list.flags[i]), static_cast<int>(i)) << list.templ << " entry " << i;
    }
    // An index one past the end gives 0, the same as entry 0, so it can set no flag.
    EXPECT_EQ(page.FlagOf(static_cast<int>(list.flags.size())), 0) << "no entry past the list";
  }
  // Flags of entries a designer does not list show "Do not alter"; the
  // first flag in list order wins.
  EXPECT_EQ(CDesTextLitWebSettingsPage(2846).ChoiceOf(0x0400), 0);
  EXPECT_EQ(CDesTextLitWebSettingsPage(2723).ChoiceOf(0x0800), 0);
  // 0x0200 is entry 2 and 0x0002 is entry 4, so with both set the page shows 2.
  EXPECT_EQ(CDesTextLitWebSettingsPage(2657).ChoiceOf(0x0200 | 0x0002), 2);
}

// Opens the same text box in each designer and checks that the entry chosen is written as the flag
// of that designer's own list.
TEST_F(ScriptTextDialogs, EachDesignerWritesItsListsFlagAndTheMarginAreaHasNoHtmlPage) {
  FORMDEF def = Books();
  def.recordBoxes.push_back(Literal(100, 300, "Note"));
  const struct {
    uint32_t window;
    UINT templ;
    int entry;
    uint16_t written;
  } cases[] = {
      {KIND_FORM_DESIGNER, 2657, 6, 0x400},
      {KIND_FORM_DESIGNER, 2657, 8, 0x1000},
      {KIND_QUERY_DESIGNER, 2723, 5, 0x400},
      {KIND_MENU_DESIGNER, 2846, 4, 0x2},
  };
  for (const auto& c : cases) {
    auto s = OpenSurface(def, c.window);
    CBox* note = OfType(*s, BOXT_LITERAL).front();
    auto* dlg = OpenKind<CDesTextLitPropertiesDlg>(*s, {note});
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->WebPage(), nullptr);
    CDesTextLitWebSettingsPage& web = *dlg->WebPage();
    EXPECT_EQ(web.GetTemplateId(), c.templ);
    ASSERT_TRUE(dlg->KindSheet().SetActivePage(&web));
    platform::Choose(web, 1058, c.entry);
    platform::Press(*dlg, 3101);
    // The mask takes in each flag of the three lists and leaves out the option bits 0x4 and
    // 0x2000, so a match means that exactly one list flag is set.
    EXPECT_EQ(note->m_items.front().webFlags & 0x1FDB, c.written) << c.window;
    EXPECT_FALSE(dlg->IsPending());
    s->ClosePropertiesDialog();
  }
  // Working in the margin area: no HTML page.
  auto s = OpenSurface(def);
  // The option has to be on before PropertyPages is called, because the dialog is built from what
  // that call returns.
  s->m_surfaceOptions |= SURF_WORK_IN_MARGIN;
  const PROPERTYPAGES pages = s->PropertyPages(SELKIND_LITERAL);
  CDesTextLitPropertiesDlg inMargin(pages);
  EXPECT_EQ(inMargin.WebPage(), nullptr);
  EXPECT_EQ(inMargin.KindSheet().GetPageCount(), 3);
}

// The box starts as a file reference, 0x2, with an alternate text, 0x4. Moving between choices
// must untick and disable the options the new choice does not take, and the flags finally written
// must show it.
TEST_F(ScriptTextDialogs, ChangingTheChoiceClearsTheOptionsItNoLongerTakes) {
  FORMDEF def = Books();
  def.recordBoxes.push_back(Literal(100, 300, "file.htm", 0x2 | 0x4));
  auto s = OpenSurface(def);
  CBox* note = OfType(*s, BOXT_LITERAL).front();
  note->m_items.front().fileAltText = "Read me";
  auto* dlg = OpenKind<CDesTextLitPropertiesDlg>(*s, {note});
  ASSERT_NE(dlg, nullptr);
  CDesTextLitWebSettingsPage& web = *dlg->WebPage();
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(&web));
  EXPECT_EQ(web.Choice(), 4);
  EXPECT_EQ(web.IsDlgButtonChecked(3875), 1);
  EXPECT_EQ(web.GetDlgItemText(3980), "Read me");
  EXPECT_TRUE(Enabled(web, 3980));
  EXPECT_FALSE(Enabled(web, 3877)) << "a file reference opens in no window";

  platform::Choose(web, 1058, 2);  // URL: the alternate text goes, a new window may be asked
  EXPECT_EQ(web.IsDlgButtonChecked(3875), 0);
  EXPECT_FALSE(Enabled(web, 3980));
  EXPECT_TRUE(Enabled(web, 3877));
  platform::Press(web, 3877);
  platform::Choose(web, 1058, 3);  // E-mail link: no new window
  EXPECT_EQ(web.IsDlgButtonChecked(3877), 0);
  EXPECT_FALSE(Enabled(web, 3877));
  platform::Choose(web, 1058, 2);
  // The option was unticked on the way through entry 3 and does not come back with entry 2. This
  // press therefore ticks it again; had it still been ticked, the press would have cleared it and
  // 0x2000 would be missing below.
  platform::Press(web, 3877);
  platform::Press(*dlg, 3101);
  // 0x4 is part of the mask but not of the result, so the alternate-text option is gone from the
  // box too.
  EXPECT_EQ(note->m_items.front().webFlags & (0x1FDB | 0x4 | 0x2000), 0x200 | 0x2000);

  // The alternate text left empty is told but taken.
  platform::Choose(web, 1058, 4);
  platform::Press(web, 3875);
  platform::Type(web, 3980, "");
  // The message is answered with OK and the change still goes through, which is why nothing is
  // pending afterwards.
  boxes.answer(IDOK);
  platform::Press(*dlg, 3101);
  EXPECT_EQ(Messages().size(), 1u) << "16857 told";
  EXPECT_FALSE(dlg->IsPending());
}

// The two boxes agree on 0x200 and differ on 0x2000. Applying some other option must not level out
// that difference.
TEST_F(ScriptTextDialogs, AMixedOptionIsNeverSent) {
  FORMDEF def = Books();
  def.recordBoxes.push_back(Literal(100, 300, "http://a", 0x200 | 0x2000));
  def.recordBoxes.push_back(Literal(100, 400, "http://b", 0x200));
  auto s = OpenSurface(def);
  std::vector<CBox*> notes = OfType(*s, BOXT_LITERAL);
  ASSERT_EQ(notes.size(), 2u);
  auto* dlg = OpenKind<CDesTextLitPropertiesDlg>(*s, notes);
  ASSERT_NE(dlg, nullptr);
  CDesTextLitWebSettingsPage& web = *dlg->WebPage();
  EXPECT_EQ(dlg->KindSheet().GetActivePage(), &dlg->PositionPage()) << "several text boxes open on Position";
  EXPECT_FALSE(Enabled(dlg->TextPage(), 3203));
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(&web));
  // 2 is the third state of a check box, neither on nor off.
  EXPECT_EQ(web.IsDlgButtonChecked(3877), 2) << "the boxes differ";
  platform::Press(web, 3875);  // only the alternate-text option changes
  platform::Type(web, 3980, "Link");
  platform::Press(*dlg, 3101);
  // The new 0x4 reaches both boxes, while 0x2000 stays on the first and is not added to the
  // second.
  EXPECT_EQ(notes[0]->m_items.front().webFlags & (0x4 | 0x2000), 0x4 | 0x2000);
  EXPECT_EQ(notes[1]->m_items.front().webFlags & (0x4 | 0x2000), 0x4);
}

// Takes a text from the page into the enlarged editor, back to the page and then to the box, and
// ends with a text that is too long.
TEST_F(ScriptTextDialogs, TheTextPageWritesTheTextAndEnlargesIt) {
  FORMDEF def = Books();
  def.recordBoxes.push_back(Literal(100, 300, "Old"));
  auto s = OpenSurface(def);
  CBox* note = OfType(*s, BOXT_LITERAL).front();
  auto* dlg = OpenKind<CDesTextLitPropertiesDlg>(*s, {note});
  ASSERT_NE(dlg, nullptr);
  CDesTextLitContentsPage& text = dlg->TextPage();
  EXPECT_EQ(dlg->KindSheet().GetActivePage(), &text);
  EXPECT_EQ(text.GetDlgItemText(3203), "Old");
  platform::DialogResponder dialogs;
  // The handler is registered before the press on 1188 that opens the editor. It fills the
  // plain-text edits it finds among the editor's children and leaves with OK.
  dialogs.then<CLargeTextEditorDlg>([](CLargeTextEditorDlg& editor) {
    EXPECT_TRUE(editor.GetWindowText().startsWith("Enlarged Text Editor")) << editor.GetWindowText().toStdString();
    for (QPlainTextEdit* edit : editor.GetWidget()->findChildren<QPlainTextEdit*>()) edit->setPlainText("New text");
    platform::Press(editor, IDOK);
  });
  platform::Press(text, 1188);
  // OK in the editor brings the text back to the page and makes the dialog pending. The box is
  // given it by the Apply that follows.
  EXPECT_EQ(text.GetDlgItemText(3203), "New text");
  EXPECT_TRUE(dlg->IsPending());
  platform::Press(*dlg, 3101);
  EXPECT_EQ(note->GetLiteralText(), "New text");
  // 4096 characters at most.
  platform::Type(text, 3203, QString(4097, QLatin1Char('x')));
  boxes.answer(IDOK);
  platform::Press(*dlg, 3101);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(dlg->IsPending());
  EXPECT_EQ(note->GetLiteralText(), "New text");
}

// Edits the caption of one button first, then selects both and gives them a font, checking that
// the shared change leaves each caption as it was.
TEST_F(ScriptTextDialogs, SeveralButtonsTakeAFontButNoCaption) {
  FORMDEF def = Books();
  def.recordBoxes.push_back(Button(100, 300, "Run"));
  def.recordBoxes.push_back(Button(300, 300, "Stop"));
  auto s = OpenSurface(def);
  std::vector<CBox*> buttons = OfType(*s, BOXT_BUTTON);
  ASSERT_EQ(buttons.size(), 2u);

  // One button: its caption (the box's name), at most 50 characters.
  auto* dlg = OpenKind<CDesScriptButtonPropertiesDlg>(*s, {buttons[0]});
  ASSERT_NE(dlg, nullptr);
  CDesScriptButtonCaptionPage& caption = dlg->CaptionPage();
  EXPECT_EQ(caption.GetDlgItemText(1127), "Run");
  // The caption is cut off while it is typed, so 51 characters leave 50 in the edit. The text page
  // differs: its limit is checked on Apply.
  platform::Type(caption, 1127, QString(51, QLatin1Char('c')));
  EXPECT_EQ(caption.GetDlgItemText(1127).size(), 50) << "the 51st character is refused";
  platform::Type(caption, 1127, "Go");
  platform::Press(*dlg, 3101);
  EXPECT_EQ(buttons[0]->m_label, "Go");

  // Both: no caption, one font for both, new to the form's table.
  dlg = OpenKind<CDesScriptButtonPropertiesDlg>(*s, buttons);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(Enabled(dlg->CaptionPage(), 1127));
  platform::CommonDialogResponder choosers;
  // Plays the user's part in the font dialog by filling in its fields and returning OK. A negative
  // lfHeight gives the height of the characters and not of the whole cell.
  choosers.answer<CFontDialog>([](CFontDialog& chooser) {
    chooser.m_lf.lfFaceName = "DejaVu Serif";
    chooser.m_lf.lfHeight = -21;
    chooser.m_lf.lfWeight = 700;
    chooser.m_cf.rgbColors = RGB(0, 0, 200);
    return IDOK;
  });
  platform::Press(dlg->CaptionPage(), 1129);
  platform::Press(*dlg, 3101);
  EXPECT_FALSE(dlg->IsPending());
  // Both boxes hold the same font number, which is looked up in the form's table below. The color
  // is stored on the box and not in that entry.
  EXPECT_EQ(buttons[0]->m_labelFont, buttons[1]->m_labelFont);
  EXPECT_EQ(buttons[1]->m_labelColor, RGB(0, 0, 200));
  const FORMFONT* entry = s->GetFontEntry(buttons[1]->m_labelFont);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->description.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(entry->description.lfWeight, 700);
  // The first button keeps the Go applied earlier and the second its original Stop, so the
  // disabled caption was not sent to either box.
  EXPECT_EQ(buttons[0]->m_label, "Go");
  EXPECT_EQ(buttons[1]->m_label, "Stop");
}

TEST_F(ScriptTextDialogs, AScriptInputBoxHasTheSharedPages) {
  FORMDEF def = Books();
  BOXDEF input = surfacetest::At(1, 100, 300);
  input.m_kind = BOXK_INPUT;
  input.m_type = BOXT_INPUT;
  // An input box carries no items, so opening its dialog must not depend on a first item.
  input.m_items.clear();
  def.recordBoxes.push_back(input);
  def.recordBoxes.push_back(Literal(100, 400, "Note"));
  auto s = OpenSurface(def);
  CBox* in = OfType(*s, BOXT_INPUT).front();
  auto* io = OpenKind<CDesScriptIOPropertiesDlg>(*s, {in});
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->KindSheet().GetPageCount(), 3);
  EXPECT_EQ(io->GetSharedPage(), SHAREDPAGE_POSITION);
  // Turns the page by its shared number, without naming a page object of this dialog, and reads
  // the same number back.
  io->ActivateSharedPage(SHAREDPAGE_FONT);
  EXPECT_EQ(io->GetSharedPage(), SHAREDPAGE_FONT);
}

}  // namespace
