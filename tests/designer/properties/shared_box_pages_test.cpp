// The Position, Labels and Paragraphs pages of the field-box dialog: what
// they refuse and what they send.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include "designer/designer_installers.h"
#include "forms/box.h"
#include "forms/form_fonts.h"
#include "platform/framework/color_dialog.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/font_dialog.h"
#include "platform/framework/property_sheet.h"
#include "tests/designer/properties/properties_fixture.h"

namespace proptest {
namespace {

// The Font, Color page serves the dialogs of text, query, menu and other
// boxes, not the field box's: a dialog of the frame with that page alone
// shows it for a text box, as theirs will.
class FontColorDialog : public CDesPropertiesFrameDlg {
 public:
  // The sheet is given the address of a member page, so page and sheet live exactly as long as the
  // dialog. AddPage waits for the constructor body because m_page is declared after m_sheet and is
  // built later.
  explicit FontColorDialog(const PROPERTYPAGES& pages) : CDesPropertiesFrameDlg(2648), m_page(pages.font, pages.kind) {
    m_sheet.AddPage(&m_page);
  }
  // With a single page there is nothing to carry over to the next dialog, so the dialog reports no
  // shared page and ignores a request to turn to one.
  int GetSharedPage() const override { return SHAREDPAGE_NONE; }
  void ActivateSharedPage(int) override {}
  CDesBoxTextAttrPage& Page() { return m_page; }

 protected:
  // The frame reaches the page only through these overrides. Attach, retarget, refresh and apply
  // each go straight to the one page, and ApplyPages hands back the page's own result unchanged.
  CPropertySheet* Sheet() override { return &m_sheet; }
  void AttachPages() override { m_page.Attach(m_surface, this, &m_sheet); }
  void RetargetPages(bool keepRow) override { m_page.Retarget(keepRow); }
  void RefreshPages() override { m_page.Refresh(); }
  int ApplyPages() override { return m_page.ApplyChanges(); }
  // The method is const, which makes m_page const here, while the frame wants a pointer it can
  // change; the cast bridges the two.
  CDesPropertyPage* ActivePage() const override { return const_cast<CDesBoxTextAttrPage*>(&m_page); }

 private:
  CPropertySheet m_sheet;
  CDesBoxTextAttrPage m_page;
};

// Each test changes a copy of the Books form definition or takes it as it is, opens it as a
// surface, and works the dialog by control number. Message boxes take their replies from the queue
// in boxes, and Messages() hands over what was shown and empties the record.
class SharedBoxPages : public PropertiesTest {
 protected:
  // Types into the Position page and presses Apply: the messages shown.
  std::vector<std::string> ApplyPosition(CDesBoxPropertiesDlg& dlg, std::vector<std::pair<int, QString>> typed,
                                         bool refused = true) {
    CDesBoxLayoutPage& position = dlg.PropertiesSheet().PositionPage();
    Turn(dlg, position);
    for (const auto& [id, text] : typed) platform::Type(position, id, text);
    // The reply has to be queued before Apply, because the message opens while the button press is
    // still running. Callers that expect no message pass false, so that no unused reply is left
    // for a later one.
    if (refused) boxes.answer(IDOK);
    platform::Press(dlg, 3101);
    return Messages();
  }
};

TEST_F(SharedBoxPages, ThePositionPageRefusesWhatDoesNotFitTheForm) {
  FORMDEF def = Books();
  // Lengths are stored in hundredths of an inch, so 150 is the 1.50 inches named in the
  // indentation message. A typed width of 1.5 only equals it and is refused; the width must be
  // larger.
  def.recordBoxes[0].m_indent = 150;
  def.recordBoxes[2].m_anchorMode = ANCHOR_FLOAT;  // Year floats, right of Title
  def.recordBoxes[2].anchors.clear();
  // The rows also fix which check speaks. A left of 20 plus a width of 5 makes 25, over 24, and is
  // blamed on the left position; with left at 1 and X at 20 the same sum is blamed on the X
  // coordinate. A width of 0.2 is below the indentation too, yet the message is the one about the
  // 0.40 minimum.
  const struct {
    uint16_t field;
    std::vector<std::pair<int, QString>> typed;
    const char* message;
  } cases[] = {
      {1, {{3514, "-0.1"}}, "Box position offsets cannot be less than zero."},
      {1, {{3516, "5"}, {3517, "3"}}, "The minimum number of lines is greater than the maximum number of lines."},
      {1, {{3515, "20"}, {3518, "5"}}, "The current left position and box width settings exceed the maximum form width of 24.00 inches."},
      {1, {{3507, "20"}, {3515, "1"}, {3518, "5"}}, "The current X coordinate and box width settings exceed the maximum form width of 24.00 inches."},
      {1, {{3518, "1.5"}}, "The box width must be larger than the indentation (1.50 inches)."},
      {1, {{3518, "0.2"}}, "The box width cannot be less than 0.40 inches."},
      {1, {{3517, "0"}}, "The maximum number of lines must be greater than zero."},
      {1, {{3516, "256"}}, "The minimum number of lines cannot exceed 255."},
      {1, {{3508, "301"}}, "The Y coordinate setting must be less than 300.00 inches."},
      {1, {{3514, "25"}}, "The top position offset cannot exceed 24.00 inches."},
  };
  for (const auto& c : cases) {
    // A new surface for every case keeps the refused input of one row out of the next.
    auto s = OpenSurface(def);
    CBox* box = Field(*s, c.field);
    const int16_t width = box->m_width;
    CDesBoxPropertiesDlg& dlg = Open(*s, {box});
    // Comparing the whole list demands exactly one message, so a second complaint about the same
    // input would fail as well.
    EXPECT_EQ(ApplyPosition(dlg, c.typed), std::vector<std::string>{c.message}) << c.message;
    EXPECT_EQ(box->m_width, width) << "nothing of the page is sent: " << c.message;
    // A refusal leaves the typed values pending in the dialog. That is why destroying it below
    // asks whether to apply them, and why a No is queued first.
    EXPECT_TRUE(s->HasPendingProperties()) << c.message;
    boxes.answer(IDNO);  // apply them now? no
    s->DestroyPropertiesDialogs();
    // Empties the record of the closing question, which would otherwise be counted among the next
    // case's messages.
    Messages();
  }
}

TEST_F(SharedBoxPages, AnchoringToABoxNeedsTheBox) {
  FORMDEF def = Books();
  // Year starts floating and with an empty anchor list, so that turning on anchoring to a box
  // begins with no box chosen.
  def.recordBoxes[2].m_anchorMode = ANCHOR_FLOAT;
  def.recordBoxes[2].anchors.clear();
  auto s = OpenSurface(def);
  CBox* year = Field(*s, 3);
  CDesBoxPropertiesDlg& dlg = Open(*s, {year});
  CDesBoxLayoutPage& position = dlg.PropertiesSheet().PositionPage();
  Turn(dlg, position);
  ASSERT_TRUE(Enabled(position, 3511)) << "Title lies to the left";
  // Only the radio button is pressed and the list of boxes is left alone, which is the state Apply
  // has to refuse.
  platform::Press(position, 3511);
  boxes.answer(IDOK);
  platform::Press(dlg, 3101);
  EXPECT_EQ(Messages(), std::vector<std::string>{"You must choose which box this box is anchored to."});

  // The dialog survived the refusal with its input, so choosing the first row of the list is
  // enough for a second Apply to succeed.
  platform::Choose(position, 3513, 0);
  platform::Press(dlg, 3101);
  // The earlier message was already taken by Messages(), so an empty list here speaks for the
  // second Apply alone.
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(year->m_anchorMode, ANCHOR_BOXES);
  ASSERT_FALSE(year->Anchors().empty());
  // The stored anchor is the live Title box itself, compared by pointer and not by field number.
  EXPECT_EQ(year->Anchors().front(), Field(*s, 1));
}

TEST_F(SharedBoxPages, OpeningTheAnchorListChoosesAnchorToBox) {
  FORMDEF def = Books();
  def.recordBoxes[2].m_anchorMode = ANCHOR_FLOAT;
  def.recordBoxes[2].anchors.clear();
  auto s = OpenSurface(def);
  CBox* year = Field(*s, 3);
  CDesBoxPropertiesDlg& dlg = Open(*s, {year});
  CDesBoxLayoutPage& position = dlg.PropertiesSheet().PositionPage();
  Turn(dlg, position);
  auto* toBox = position.GetDlgItemWidget<QRadioButton>(3511);
  auto* combo = position.GetDlgItemWidget<QComboBox>(3513);
  ASSERT_TRUE(toBox && combo);
  ASSERT_TRUE(combo->isEnabled()) << "Title lies to the left";
  // These two checks fix the starting state: without them a button already set, or a dialog
  // already pending, would let the later checks pass for nothing.
  EXPECT_FALSE(toBox->isChecked());
  EXPECT_FALSE(dlg.IsPending());
  // The list is opened without choosing a row, so any change that follows comes from the opening
  // itself and not from a new selection.
  combo->showPopup();
  Pump();
  EXPECT_TRUE(toBox->isChecked());
  EXPECT_TRUE(dlg.IsPending());
  combo->hidePopup();
  // Still no box chosen: the list's opening alone anchors to nothing.
  boxes.answer(IDOK);
  platform::Press(dlg, 3101);
  EXPECT_EQ(Messages(), std::vector<std::string>{"You must choose which box this box is anchored to."});
  platform::Choose(position, 3513, 0);
  platform::Press(dlg, 3101);
  EXPECT_EQ(year->m_anchorMode, ANCHOR_BOXES);
}

TEST_F(SharedBoxPages, TheLinesSpinCountsOnFromWhatTheEditShows) {
  FORMDEF def = Books();
  // A minimum of 4 lines gives the spin a loaded value that differs from both its limit and zero.
  def.recordBoxes[0].m_minLines = 4;
  auto s = OpenSurface(def);
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  CDesBoxLayoutPage& position = dlg.PropertiesSheet().PositionPage();
  Turn(dlg, position);
  auto* spin = position.GetDlgItemWidget<QSpinBox>(1050);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->maximum(), 255);
  spin->stepUp();  // from the loaded 4
  EXPECT_EQ(position.GetDlgItemText(3516), "5");
  EXPECT_TRUE(dlg.IsPending());
  // Typing must move the spin's own count as well. Had it still counted from the 5 it reached
  // before, the next step would show 6 and not 255.
  platform::Type(position, 3516, "254");
  spin->stepUp();
  EXPECT_EQ(position.GetDlgItemText(3516), "255");
  spin->stepUp();
  EXPECT_EQ(position.GetDlgItemText(3516), "255") << "the spin stops at 255";
  // One step down from the limit gives 254, the value Apply must send. A spin that had silently
  // counted past 255 would still show 255 here.
  spin->stepDown();
  platform::Press(dlg, 3101);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(title->m_minLines, 254);
}

TEST_F(SharedBoxPages, LineLimitsAndSizesAreSent) {
  auto s = OpenSurface(Books());
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  // The word is typed in capitals and accepted, and stands for a stored maximum of 0, although a
  // typed 0 is refused by the same field. The sizes become hundredths: 2.5 is stored as 250 and
  // 1.25 as 125.
  EXPECT_TRUE(ApplyPosition(dlg, {{3517, "UNLIMITED"}, {3516, "2"}, {3518, "2.5"}, {3515, "1.25"}}, false).empty());
  EXPECT_EQ(title->m_maxLines, 0);
  EXPECT_EQ(title->m_minLines, 2);
  EXPECT_EQ(title->m_width, 250);
  EXPECT_EQ(title->m_left, 125);
  CDesBoxLayoutPage& position = dlg.PropertiesSheet().PositionPage();
  EXPECT_EQ(position.GetDlgItemText(3517), "unlimited") << "shown again after Apply";
  EXPECT_EQ(position.GetDlgItemText(3543), "") << "a box without a height shows none";
}

TEST_F(SharedBoxPages, ALeftLabelKeepsItsWidthOnlyWhileJustified) {
  FORMDEF def = Books();
  BOXDEF& t = def.recordBoxes[0];
  t.m_flags |= BOXF_SHOW_LABEL;
  t.m_label = "Title";
  t.m_labelFlags = 0x08 | 0x40;  // left, right-justified
  t.m_labelWidth = 100;
  auto s = OpenSurface(def);
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  CDesBoxFramingPage& labels = dlg.PropertiesSheet().LabelsPage();
  Turn(dlg, labels);
  EXPECT_EQ(labels.GetDlgItemText(3585), "1.00");
  // An empty width counts as zero, which a justified left label may not have. After the refusal
  // the field shows that zero as .00.
  platform::Type(labels, 3585, "");
  boxes.answer(IDOK);
  platform::Press(dlg, 3101);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The label width must be greater than zero."});
  EXPECT_EQ(labels.GetDlgItemText(3585), ".00");

  platform::Type(labels, 3585, "1.5");
  // The new justification replaces 0x40 by 0x20 and leaves the left bit 0x08 alone. The typed text
  // stays exactly 1.5, not yet rewritten as 1.50, since nothing has been applied.
  platform::Choose(labels, 3526, 1);  // Right to Left keeps the typed width
  EXPECT_EQ(labels.GetDlgItemText(3585), "1.5");
  platform::Press(dlg, 3101);
  EXPECT_EQ(title->m_labelFlags, 0x08 | 0x20);
  EXPECT_EQ(title->m_labelWidth, 150);

  platform::Choose(labels, 3525, 0);  // Top left: no width any more
  platform::Press(dlg, 3101);
  // The whole flag word is compared, so the justification bit must be gone along with the left
  // position.
  EXPECT_EQ(title->m_labelFlags, 0x01);
  EXPECT_EQ(title->m_labelWidth, 0);

  // The label returns to the left without a justification, because the move to the top dropped it.
  // Only the step from automatic to justified then fills in a width.
  platform::Choose(labels, 3525, 3);
  platform::Choose(labels, 3526, 1);  // Automatic to Left takes the default width
  EXPECT_EQ(labels.GetDlgItemText(3585).toStdString(),
            QString::number(s->GetDefaultLabelWidth(3585) / 100.0, 'f', 2).toStdString());
}

TEST_F(SharedBoxPages, CheckingLabelNamesAnUnnamedBoxAfterItsField) {
  auto s = OpenSurface(Books());
  CBox* author = Field(*s, 2);
  CDesBoxPropertiesDlg& dlg = Open(*s, {author});
  CDesBoxFramingPage& labels = dlg.PropertiesSheet().LabelsPage();
  Turn(dlg, labels);
  // Author has no label yet, so its text field is disabled until the check box is pressed.
  EXPECT_FALSE(Enabled(labels, 3522));
  platform::Press(labels, 3553);
  EXPECT_EQ(labels.GetDlgItemText(3522), "Author");
  EXPECT_TRUE(Enabled(labels, 3522));
  platform::Press(labels, 3535);  // and a border
  platform::Press(dlg, 3101);
  EXPECT_TRUE(author->m_flags & BOXF_SHOW_LABEL);
  EXPECT_TRUE(author->m_flags & BOXF_BORDER);
  EXPECT_EQ(author->m_label, "Author");

  // The second press on the same check box turns the label off again.
  platform::Press(labels, 3553);
  platform::Press(dlg, 3101);
  EXPECT_FALSE(author->m_flags & BOXF_SHOW_LABEL);
  EXPECT_EQ(author->m_label, "") << "unchecking clears the text";
}

TEST_F(SharedBoxPages, ParagraphsSendBreaksJustificationIndentAndSpacing) {
  auto s = OpenSurface(Books());
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  CDesBoxFormatPage& paragraphs = dlg.PropertiesSheet().ParagraphsPage();
  Turn(dlg, paragraphs);
  EXPECT_TRUE(Enabled(paragraphs, 1113));
  // The flag is the reverse of the check box: unchecking it sets BOXF_NOSPACE.
  platform::Press(paragraphs, 1113);  // separate: checked to unchecked
  platform::Choose(paragraphs, 1053, 2);
  platform::Type(paragraphs, 3584, "-0.25");
  platform::Press(dlg, 3101);
  EXPECT_TRUE(title->m_flags & BOXF_NOSPACE);
  EXPECT_TRUE(title->m_flags & BOXF_RIGHT);
  // A negative indent is allowed, and -0.25 inches is stored as -25. The cast makes the comparison
  // signed whatever the type of the member.
  EXPECT_EQ(static_cast<int16_t>(title->m_indent), -25);

  platform::Choose(paragraphs, 1054, 1);
  EXPECT_FALSE(Enabled(paragraphs, 1113)) << "items that are paragraphs need no spaces";
  platform::Press(dlg, 3101);
  // The mask picks out the two bits 0x18 and leaves the rest of the break flags out of the
  // comparison.
  EXPECT_EQ(title->m_lineBreakFlags & 0x18, 0x08);
}

TEST_F(SharedBoxPages, TheFontColorPageSendsFontBorderBackgroundAndJustification) {
  // The installed function is asked for a dialog by kind of selection and answers only for literal
  // boxes. Its return type is spelled out so that the pointer to FontColorDialog converts to one
  // to the base class.
  desInstallBoxPropertiesDialogs([](const PROPERTYPAGES& pages) -> std::unique_ptr<CDesignerDlg> {
    return pages.kind == SELKIND_LITERAL ? std::make_unique<FontColorDialog>(pages) : nullptr;
  });
  FORMDEF def = Books();
  BOXDEF text = surfacetest::At(1, 100, 200);
  text.m_kind = BOXK_LITERAL;
  text.m_type = BOXT_LITERAL;
  text.m_items.front().type = ITEM_TEXT;
  text.m_items.front().text = "Note";
  def.recordBoxes.push_back(text);
  // One definition runs under both layouts. The tabular pass ends after checking that the
  // background controls are disabled; only the form layout goes on to change and apply anything.
  for (const uint8_t layout : {LAYOUT_FORM, LAYOUT_TABULAR}) {
    def.form.layoutKind = layout;
    auto s = OpenSurface(def);
    CBox* note = nullptr;
    for (CBox* box : Live(*s))
      if (box->m_type == BOXT_LITERAL) note = box;
    ASSERT_NE(note, nullptr);
    s->ClearSelection();
    s->AddToSelection(note);
    ASSERT_EQ(s->ShowPropertiesForSelection(), 1);
    Pump();
    // The cast proves that the dialog on screen came from the function installed above and not
    // from another source.
    auto* dlg = dynamic_cast<FontColorDialog*>(s->CurrentPropertiesDialog());
    ASSERT_NE(dlg, nullptr);
    CDesBoxTextAttrPage& page = dlg->Page();
    ASSERT_EQ(page.GetTemplateId(), 2680u);
    if (layout == LAYOUT_TABULAR) {
      EXPECT_FALSE(Enabled(page, 1084)) << "no background colour in a table";
      EXPECT_FALSE(Enabled(page, 1109));
      continue;
    }
    EXPECT_TRUE(Enabled(page, 1084));
    EXPECT_FALSE(Enabled(page, 1109)) << "Select Color waits for Background color";
    // The replies for the font and color choosers are queued before the buttons that open them.
    // Each one fills in the chooser as a user would and closes it with OK.
    platform::CommonDialogResponder choosers;
    choosers.answer<CFontDialog>([](CFontDialog& chooser) {
      chooser.m_lf.lfFaceName = "Arial";
      chooser.m_lf.lfHeight = -16;
      chooser.m_lf.lfWeight = 700;
      chooser.m_cf.rgbColors = RGB(200, 0, 0);
      return IDOK;
    });
    choosers.answer<CColorDialog>([](CColorDialog& chooser) {
      chooser.SetCurrentColor(RGB(255, 255, 200));
      return IDOK;
    });
    platform::Press(page, 3531);
    EXPECT_EQ(page.GetDlgItemText(1107).left(5), "Arial");
    platform::Press(page, 1105);
    platform::Press(page, 1084);
    EXPECT_TRUE(Enabled(page, 1109));
    platform::Press(page, 1109);
    platform::Choose(page, 3580, 2);
    EXPECT_TRUE(dlg->IsPending());
    platform::Press(*dlg, 3101);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(dlg->IsPending());
    // The item holds a reference into the surface's font table, not the font itself, so the chosen
    // face and weight are checked in the table entry.
    const FORMFONT* entry = s->GetFontEntry(note->m_items[0].font);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->description.lfFaceName, "Arial");
    EXPECT_EQ(entry->description.lfWeight, 700);
    EXPECT_EQ(note->m_items[0].color, RGB(200, 0, 0));
    EXPECT_TRUE(note->m_flags & BOXF_BORDER);
    EXPECT_TRUE(note->m_flags & BOXF_RIGHT);
    EXPECT_TRUE(note->m_flags & BOXF_OWN_BACKGROUND);
    // Black is only a starting value that differs from the chosen color, so the check fails if
    // nothing is written to it.
    COLORREF background = 0;
    note->GetBackgroundColor(background, true);
    EXPECT_EQ(background, RGB(255, 255, 200));
    // No reply is left over, so both choosers really opened.
    EXPECT_EQ(choosers.pending(), 0u);
  }
}

TEST_F(SharedBoxPages, ATabularRecordAreaGetsItsOwnTemplates) {
  FORMDEF def = Books();
  def.form.layoutKind = LAYOUT_TABULAR;
  auto s = OpenSurface(def);
  // The surface is asked directly for the page templates of a field box; no dialog has to be
  // opened for that.
  const PROPERTYPAGES pages = s->PropertyPages(SELKIND_FIELD);
  EXPECT_EQ(pages.position, 2716);
  EXPECT_EQ(pages.labels, 2717);
}

}  // namespace
}  // namespace proptest
