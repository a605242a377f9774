// Form fonts: the font chain, font uses and their growth, the highlight
// variants, fonts rescaled for an output device, the new form's fonts and
// margin box, and the default rich-text prologue.
#include <gtest/gtest.h>

#include "app/app_context.h"
#include "forms/box_list.h"
#include "forms/boxes/display_box.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"
#include "forms/persistent_view_helper.h"

namespace {

// A COLORREF has red in its lowest byte, so black is 0 and white is 0xFFFFFF. The small numbers
// used as colours further down, such as 1 to 8, are merely distinct dark reds.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A negative height asks for the character height in pixels, without the internal leading, as
// Windows defines it. Fields not set here keep the defaults of LOGFONT.
LOGFONT Font(int32_t height, int32_t weight = 400, const char* face = "Serif") {
  LOGFONT font;
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfFaceName = face;
  return font;
}

// The program's context for the length of a test, with option records.
class AppOptions {
 public:
  // The previous context is saved before the global pointer is changed, and the pointer is set
  // last, when options and fonts are ready. The face names Box and Title let a test see which of
  // the two fonts was taken.
  AppOptions() : saved_(g_engineCtx) {
    ctx_.appOptions = std::make_unique<CTrlAppOptions>(&ctx_);
    ctx_.boxLogFont.lfHeight = -16;
    ctx_.boxLogFont.lfFaceName = "Box";
    ctx_.titleLogFont.lfHeight = -16;
    ctx_.titleLogFont.lfWeight = 700;
    ctx_.titleLogFont.lfFaceName = "Title";
    g_engineCtx = &ctx_;
  }
  // The body runs before ctx_ is destroyed, so the global pointer does not outlive the context it
  // points to. Declare this object before the helpers in a test, so that they are destroyed first.
  ~AppOptions() { g_engineCtx = saved_; }
  CTrlAppOptions& options() { return *ctx_.appOptions; }

 private:
  CAppContext ctx_;
  CAppContext* saved_;
};

TEST(FormFonts, TheChainFindsAnEqualFontOrAppendsOne) {
  CFormFontChain chain;
  // A look-up that finds nothing appends the font and answers its new number. Of the five look-ups
  // here one finds an earlier font, which leaves four entries, numbered 0 to 3.
  EXPECT_EQ(chain.FindFont(Font(-16)), 0);
  EXPECT_EQ(chain.FindFont(Font(-16, 700)), 1);
  LOGFONT other = Font(-16);
  other.lfCharSet = 2;  // character set and width are not compared
  other.lfWidth = 9;
  EXPECT_EQ(chain.FindFont(other), 0);
  EXPECT_EQ(chain.FindFont(Font(-16, 400, "serif")), 2);  // the face compares exactly
  LOGFONT italic = Font(-16);
  italic.lfItalic = 1;
  EXPECT_EQ(chain.FindFont(italic), 3);
  EXPECT_EQ(chain.Count(), 4);
  // Entries stay where they are as the chain grows.
  const FORMFONT* first = chain.Entry(0);
  for (int i = 0; i < 50; ++i) chain.Append(Font(-10 - i));
  EXPECT_EQ(chain.Entry(0), first);
  // The count is one past the last index, and asking for it must answer null instead of reading
  // beyond the chain.
  EXPECT_EQ(chain.Entry(chain.Count()), nullptr);
}

// The display setting decides for a display window, where 0 counts like 1, and the print setting
// for printing and writing to file. HTML follows the print setting too, except when a job writes
// object kind 1: then the display setting decides, so display 1 with print 4 gives bold, not
// underline. With object kind 2 the print setting is back in force, and print 2 gives italic.
TEST(FormFonts, HighlightModesByWindowAndOptions) {
  struct Case {
    uint32_t kind;
    bool job;
    uint8_t objectKind, display, print;
    int mode;
  } const cases[] = {
      {KIND_DISPLAY, false, 1, 1, 1, HILITE_REVERSE}, {KIND_DISPLAY, false, 1, 2, 1, HILITE_COLOR},
      {KIND_DISPLAY, false, 1, 3, 1, HILITE_NONE},    {KIND_DISPLAY, false, 1, 0, 5, HILITE_REVERSE},
      {KIND_PRINTING, false, 1, 2, 1, HILITE_BOLD},      {KIND_PRINTING, false, 1, 1, 2, HILITE_ITALIC},
      {KIND_WRITE_TO_FILE, false, 1, 1, 3, HILITE_BOLD_ITALIC}, {KIND_PRINTING, false, 1, 1, 4, HILITE_UNDERLINE},
      {KIND_PRINTING, false, 1, 1, 5, HILITE_NONE},      {KIND_WRITE_TO_HTML, false, 1, 1, 4, HILITE_UNDERLINE},
      {KIND_WRITE_TO_HTML, true, 1, 1, 4, HILITE_BOLD},  // a form written by a job: reverse video is bold
      {KIND_WRITE_TO_HTML, true, 1, 2, 4, HILITE_COLOR}, {KIND_WRITE_TO_HTML, true, 2, 1, 2, HILITE_ITALIC},
  };
  // The settings are uint8_t, which a stream would print as characters, hence the int conversions
  // in the message.
  for (const Case& c : cases)
    EXPECT_EQ(frmHighlightMode(c.kind, c.job, c.objectKind, c.display, c.print), c.mode)
        << c.kind << " job " << c.job << " display " << int(c.display) << " print " << int(c.print);
}

TEST(FormFonts, FontUsesGrowByTenAndKeepTheirIndexes) {
  CFormWindowViewHelper helper(KIND_DISPLAY);
  helper.SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  helper.Context().fonts.Append(Font(-16));
  helper.Context().fonts.Append(Font(-16, 700));
  // Both fonts are in the chain before the reset, as use 1 is expected to name font 1.
  helper.ResetFontUses();
  // A form without boxes still has its two fixed uses.
  ASSERT_EQ(helper.Context().fontUses.Count(), 2);
  EXPECT_EQ(helper.GetFontUse(1)->fontNumber, 1);
  // The fixed uses hold 0 and 1, so colours 1 to 8 get the numbers 2 to 9. That makes ten uses,
  // which exactly fill the first block; the next new one has to enlarge it.
  for (COLORREF c = 1; c <= 8; ++c) EXPECT_EQ(helper.AddFontUse(0, c, kWhite), c + 1);
  EXPECT_EQ(helper.Context().fontUses.Capacity(), 10);
  EXPECT_EQ(helper.AddFontUse(0, 3, kWhite), 4);   // found again
  EXPECT_EQ(helper.AddFontUse(1, 42, kWhite), 10);  // the eleventh
  EXPECT_EQ(helper.Context().fontUses.Capacity(), 20);
  // Uses added before the growth must still be found under their old numbers, since boxes store a
  // use as a number: use 2 has colour 1, use 9 has colour 8.
  for (uint16_t i = 2; i < 10; ++i) EXPECT_EQ(helper.GetFontUse(i)->textColor, COLORREF(i - 1));
  EXPECT_EQ(helper.FindFontUse(1, 42, kWhite), 10);
  // Finding, unlike adding, leaves the table alone: the unknown colour 43 gets the no-use value,
  // and number 11 is still free at the end.
  EXPECT_EQ(helper.FindFontUse(1, 43, kWhite), kNoFontUseIndex);
  EXPECT_EQ(helper.FindFontUseByFont(helper.GetFontUse(10)->font, 42, kWhite), 10);
  EXPECT_EQ(helper.GetFontUse(11), nullptr);
}

TEST(FormFonts, ABoxFollowsItsItemsNewFontOnlyWhenItUsedTheOldOne) {
  CFormWindowViewHelper helper(KIND_DISPLAY);
  helper.Context().fonts.Append(Font(-16));
  helper.Context().fonts.Append(Font(-16, 700));
  helper.ResetFontUses();
  std::unique_ptr<CBox> box = helper.CreateBox(BOXK_FIELD);
  FBOXITEM& item = box->m_items.emplace_back();
  item.color = RGB(9, 9, 9);
  // The box starts on the same use as its item, with font 0 and the item's colour. That match is
  // what makes SetItemFont move the box along with the item.
  box->m_fontUse = helper.AddFontUse(0, item.color, kWhite);
  helper.SetItemFont(*box, item, 1, kBlack);
  EXPECT_EQ(item.font, 1);
  EXPECT_EQ(item.color, kBlack);
  EXPECT_EQ(box->m_fontUse, helper.FindFontUse(1, kBlack, kWhite));
  box->m_fontUse = 0;  // a use of its own choosing stays
  helper.SetItemFont(*box, item, 0, kBlack);
  EXPECT_EQ(box->m_fontUse, 0);
}

TEST(FormFonts, HighlightVariantsOfAFontUse) {
  AppOptions app;
  // Display 1 means reverse video and Printing 1 means bold, as in the table of modes above.
  app.options().Display = 1;
  app.options().Printing = 1;
  CFormWindowViewHelper display(KIND_DISPLAY);
  display.Context().fonts.Append(Font(-16));
  display.Context().fonts.Append(Font(-16, 700));
  const uint16_t plain = display.AddFontUse(0, kBlack, kWhite);
  // Reverse video keeps the font and swaps text and background colour, so it needs a new use but
  // no new font.
  const uint16_t reverse = display.GetHighlightFontUse(plain);
  EXPECT_NE(reverse, plain);
  EXPECT_EQ(display.GetFontUse(reverse)->fontNumber, 0);
  EXPECT_EQ(display.GetFontUse(reverse)->textColor, kWhite);
  EXPECT_EQ(display.GetFontUse(reverse)->background, kBlack);
  // Asking again must find the variant made before; otherwise each highlighted word could add
  // another use.
  EXPECT_EQ(display.GetHighlightFontUse(plain), reverse);

  // Printing in bold: a use whose font is bold already is its own variant.
  CFormWindowViewHelper print(KIND_PRINTING);
  print.Context().fonts.Append(Font(-16));
  print.Context().fonts.Append(Font(-16, 700));
  const uint16_t bold = print.AddFontUse(1, kBlack, kWhite);
  EXPECT_EQ(print.GetHighlightFontUse(bold), bold);
  // The bold variant of a bold use adds nothing to the chain.
  EXPECT_EQ(print.Context().fonts.Count(), 2);
  const uint16_t regular = print.AddFontUse(0, kBlack, kWhite);
  EXPECT_EQ(print.GetFontUse(print.GetHighlightFontUse(regular))->fontNumber, 1);  // the bold font found
  // The option changes while the helper exists, and the next request must follow it, so an answer
  // given for bold may not be reused for italic.
  app.options().Printing = 2;
  const uint16_t italic = print.GetHighlightFontUse(regular);
  // No italic version of font 0 is in the chain, so one is appended after fonts 0 and 1.
  EXPECT_EQ(print.GetFontUse(italic)->fontNumber, 2);  // a new font
  EXPECT_EQ(print.GetFontEntry(2)->description.lfItalic, 1);
  app.options().Printing = 5;
  // Mode 5 means no highlighting, and the use is then its own variant.
  EXPECT_EQ(print.GetHighlightFontUse(regular), regular);
}

TEST(FormFonts, FontsAreRescaledForTheOutputDeviceThroughPoints) {
  CFormWindowViewHelper helper(KIND_PRINTING);
  helper.SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  helper.Context().fonts.Append(Font(-16));
  // Without an output device the metrics come from the 96 dpi screen.
  EXPECT_EQ(helper.FontMetrics(0).height, 16);
  CFixedMetricsDC printer(300, 300);
  helper.SetOutputDC(&printer);
  // Measuring comes after the output device is set, because the checks below expect fonts and
  // metrics made for that device.
  helper.MeasureForm();
  // 16 screen pixels are 12 points, 50 printer pixels.
  EXPECT_EQ(helper.FontMetrics(0).height, 50);
  EXPECT_EQ(helper.GetFontEntry(0)->metrics.height, 50);  // measured again when the font was made again
  // Line height is the font height plus an eighth of it, in whole numbers: 50 / 8 is 6, which
  // gives 56.
  EXPECT_EQ(helper.LineHeight(), 50 + 50 / 8);
  EXPECT_EQ(helper.PixelsPerInchY(), 300);
  // The stored description keeps its height in screen pixels; just the font made from it is
  // scaled. A scaled value written back here would be scaled once more at the next measuring.
  EXPECT_EQ(helper.GetFontEntry(0)->description.lfHeight, -16);
  // A number past the chain gives the application's box font, never none.
  EXPECT_EQ(&helper.GetFont(9, false), &helper.GetFont(12, false));
}

// Both cases leave half an inch below the top of the box: 1100 - 1050 is 50 hundredths of an inch,
// and 2794 - 2667 is 127 tenths of a millimetre, or 12.7 mm. The distance must therefore be
// converted to the form's vertical unit and not be one fixed number.
TEST(FormFonts, ANewFormTakesTheApplicationsFontsAndPutsItsMarginBoxAboveThePageEnd) {
  AppOptions app;
  FORMDEFAULTS& defaults = app.options().formDefaults;
  const struct {
    uint8_t unit;
    int16_t pageLength;
    int16_t top;
  } cases[] = {{UNIT_INCH_100, 1100, 1050}, {UNIT_MM_10, 2794, 2667}};
  for (const auto& c : cases) {
    defaults.XUnits = c.unit;
    defaults.YUnits = c.unit;
    defaults.PageLength = c.pageLength;
    CPersistentViewHelper report(KIND_REPORT);
    report.SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
    CBoxList& margin = report.Context().marginBoxes;
    margin.Append(report.CreateBox(BOXK_FIELD));
    // The second margin box is the one whose position is checked. It has to exist before
    // CreateDefaultFonts, the call that is expected to place it.
    CBox* second = margin.Append(report.CreateBox(BOXK_FIELD));
    EXPECT_EQ(report.CreateDefaultFonts(0), 0);
    EXPECT_EQ(second->m_top, c.top) << int(c.unit);
    EXPECT_EQ(report.m_reference.flags, OBJF_NONE);
    EXPECT_EQ(report.m_horizontalUnits, c.unit);
    ASSERT_EQ(report.Context().fonts.Count(), 2);
    EXPECT_EQ(report.GetFontEntry(0)->description.lfFaceName, "Box");
    EXPECT_EQ(report.GetFontEntry(1)->description.lfFaceName, "Title");
    EXPECT_EQ(report.Context().htmlOptions.UseRecordSeparator(), 1);
    // The box font's 16 pixels plus an eighth, 2, make 18.
    EXPECT_EQ(report.LineHeight(), 18);
  }
}

// An own colour wins over the defaults. Without one, the default colour shows only if its flag is
// set and the apply option does not forbid it; otherwise the form answers 0 and gives white.
TEST(FormFonts, TheFormDefaultsBackgroundShowsWhereNoOwnColourIsSet) {
  constexpr COLORREF kDefault = RGB(1, 2, 3);
  constexpr COLORREF kOwn = RGB(7, 8, 9);
  const struct {
    uint16_t defaultsFlags;
    uint8_t apply;
    bool own;          // the form or box has its own background
    COLORREF expected; // for the form; a box without a colour answers 0
    int answer;
  } cases[] = {
      {FORMO_BACKGROUND, 0, false, kDefault, 1},
      {FORMO_BACKGROUND, 2, false, kWhite, 0},  // the defaults say not to apply it
      {0, 0, false, kWhite, 0},
      {FORMO_BACKGROUND, 0, true, kOwn, 1},
  };
  for (const auto& c : cases) {
    // Each case gets fresh options. The box below is not tied to a helper, so the global context
    // set here is its way to the defaults.
    AppOptions app;
    FORMDEFAULTS& defaults = app.options().formDefaults;
    defaults.FormFlags = c.defaultsFlags;
    defaults.ApplyBkgOpt = c.apply;
    defaults.FormBkgColor = kDefault;
    CFormWindowViewHelper helper(KIND_DISPLAY);
    helper.m_formOptions = c.own ? FORMO_BACKGROUND : 0;
    // The own colour is filled in for every case, also where its flag is off, so the flag and not
    // the colour must decide.
    helper.m_backgroundColor = kOwn;
    COLORREF color = 0;
    EXPECT_EQ(helper.GetBackgroundColor(color, 0), c.answer);
    EXPECT_EQ(color, c.expected);
    CDisplayBox box;
    box.m_flags = c.own ? BOXF_OWN_BACKGROUND : 0;
    box.m_backgroundColor = kOwn;
    EXPECT_EQ(box.GetBackgroundColor(color, false), c.answer);
    // The variable still holds the form's colour from the call above, white in the cases that
    // answer 0, so the box has to overwrite it with 0.
    EXPECT_EQ(color, c.answer ? c.expected : 0);
  }
}

TEST(FormFonts, TheDefaultRichTextPrologue) {
  LOGFONT font = Font(-16, 700, "Arial");
  font.lfItalic = 1;
  font.lfUnderline = 1;
  // RTF gives font sizes in half points: 16 pixels at 96 dpi are 12 points, hence fs24. The colour
  // table begins with an empty entry, so black is number 1 and white number 2, the numbers that cf
  // and highlight use.
  EXPECT_EQ(CFormWindowViewHelper::BuildDefaultRtfHeader(font, 96),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
            "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\\viewkind4\\uc1\\pard\\cf1"
            "\\highlight2\\f0\\fs24\\i\\ul\\b");
  // Weight 500 is not bold enough for the bold word, and 20 pixels are 15 points, hence fs30. The
  // font is built anew, so italic and underline are off again.
  font = Font(-20, 500, "Serif");
  font.lfStrikeOut = 1;
  // Comparing just the end, from the face name on, is enough to show that strike is the one style
  // word written.
  EXPECT_TRUE(CFormWindowViewHelper::BuildDefaultRtfHeader(font, 96).ends_with("Serif;}}{\\colortbl ;\\red0\\green0"
                                                                             "\\blue0;\\red255\\green255\\blue255;}"
                                                                             "\\viewkind4\\uc1\\pard\\cf1\\highlight2"
                                                                             "\\f0\\fs30\\strike"));
}

}  // namespace
