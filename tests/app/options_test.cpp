// The option records in the settings file: defaults and clamps on reading,
// what is written and what never is, the form defaults with their built-in
// sets, and the web options.
#include <gtest/gtest.h>

#include <functional>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/profile_values.h"
#include "app/web_options.h"
#include "platform/profile/private_profile.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::writeFile;

// Each test works on a settings file in its own temporary directory. ReadFrom turns text into a
// record by the full reading sequence, Save writes a record back, and Key looks at the raw text in
// the file, so reading and writing can be checked apart from each other.
class Options : public ::testing::Test {
 protected:
  // The built-in form defaults follow the locale's measurement system, so it is fixed here and the
  // expected numbers do not depend on the machine.
  void SetUp() override {
    ctx.LoadLangDLL();
    ctx.SetLocale("en_US");
  }
  // A fresh record read from a file holding `text`.
  CTrlAppOptions ReadFrom(const std::string& text) {
    // The whole file is replaced, so nothing from an earlier call is left in it.
    writeFile(ini, text);
    CTrlAppOptions options(&ctx);
    options.Read(ini, kMainSection);
    // The built-in page setup goes in first and the file's form settings are read over it. In the
    // other order the built-in values would overwrite what was read. The null pointer means that
    // no printer page is taken into account.
    fwInitPageSetup(ctx, options.formDefaults, nullptr);
    options.ReadFormSettings(ini, kMainSection, nullptr);
    return options;
  }
  // Writes the record and its form settings as the end of a run does.
  void Save(const CTrlAppOptions& options) {
    fwprofile::Writer out(ini);
    options.Write(out);
    options.WriteFormSettings(out);
    // ASSERT returns from the enclosing function, which must therefore be void. A failed commit
    // ends Save but not the test that called it.
    ASSERT_TRUE(out.Commit());
  }
  // The marker text tells an absent key from one whose value is empty.
  std::string Key(const std::string& section, const std::string& key) {
    return GetPrivateProfileString(section, key, "<missing>", ini);
  }

  TempDir dir;
  // Built from dir, which therefore has to be declared before it.
  std::string ini = dir.file("trellic.ini");
  CAppContext ctx;
};

TEST_F(Options, DefaultsAndClampsOnReading) {
  using Get = std::function<long(const CTrlAppOptions&)>;
  // Numbers are read up to the first other character, so 7x gives 7 and x7 gives 0. A value out of
  // range is replaced by the default, not by the nearest limit: UndoLevels keeps 0 and 50, while
  // -1 and 51 both give 4.
  const struct {
    const char* text;
    // Getters return long, so fields of different integer types fit one table.
    Get get;
    // Byte-sized fields keep the low eight bits: 258 becomes 2, and 149 becomes 149 - 256 = -107.
    // Colours have red in the lowest byte, so 10,20,30 is 0x1E140A; one with a part missing counts
    // as 0.
    long expected;
  } cases[] = {
      {"", [](auto& o) { return o.SilentP; }, 1},
      {"", [](auto& o) { return o.Display; }, 1},
      {"", [](auto& o) { return o.ReportFormatInterval; }, 200},
      {"", [](auto& o) { return o.StatusCheckInterval; }, 1000},
      {"", [](auto& o) { return o.ImpDocBuffSize; }, 64000},
      {"", [](auto& o) { return o.SQLRemoveTries; }, 5},
      {"", [](auto& o) { return o.MultiplePageImage; }, 1},
      {"[Trellic Archivon]\nLDate=7x\n", [](auto& o) { return o.LDate; }, 7},
      {"[Trellic Archivon]\nLDate=x7\n", [](auto& o) { return o.LDate; }, 0},
      {"[FormSettings]\nUndoLevels=-1\n", [](auto& o) { return o.formDefaults.UndoLevels; }, 4},
      {"[FormSettings]\nUndoLevels=51\n", [](auto& o) { return o.formDefaults.UndoLevels; }, 4},
      {"[FormSettings]\nUndoLevels=0\n", [](auto& o) { return o.formDefaults.UndoLevels; }, 0},
      {"[FormSettings]\nUndoLevels=50\n", [](auto& o) { return o.formDefaults.UndoLevels; }, 50},
      {"[Imaging]\nThumbNailRows=0\n", [](auto& o) { return o.ThumbNailRows; }, 2},
      {"[Imaging]\nThumbNailRows=51\n", [](auto& o) { return o.ThumbNailRows; }, 2},
      {"[Imaging]\nThumbNailColumns=50\n", [](auto& o) { return o.ThumbNailColumns; }, 50},
      {"[Imaging]\nThumbNailColumns=0\n", [](auto& o) { return o.ThumbNailColumns; }, 2},
      {"[Imaging]\nWinFitFlags=259\n", [](auto& o) { return o.WinFitFlags; }, 2},
      {"[Imaging]\nWinFitFlags=260\n", [](auto& o) { return o.WinFitFlags; }, 260},
      {"[Imaging]\nDespeckle=0\n", [](auto& o) { return o.Despeckle; }, 10},
      {"[Imaging]\nDespeckle=101\n", [](auto& o) { return o.Despeckle; }, 10},
      {"[Imaging]\nDespeckle=100\n", [](auto& o) { return o.Despeckle; }, 100},
      {"[Entry Mark Format]\nUnicodeSignifier=0\n", [](auto& o) { return o.UnicodeSignifier; }, -107},
      {"[Entry Mark Format]\nUnicodeSignifier=149\n", [](auto& o) { return o.UnicodeSignifier; }, -107},
      {"[Trellic Archivon]\nLastTBWarning=258\n", [](auto& o) { return o.LastTBWarning; }, 2},
      {"[Highlight]\nColor=10,20,30\n", [](auto& o) { return o.Color; }, 0x1E140A},
      {"[Highlight]\nColor=10,20\n", [](auto& o) { return o.Color; }, 0},
      {"[Highlight]\nColor=red\n", [](auto& o) { return o.Color; }, 0},
      {"[Trellic Archivon]\nCustomColor16=255,0,1\n", [](auto& o) { return o.CustomColor[15]; }, 0x0100FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.get(ReadFrom(c.text)), c.expected);
  }
  const CTrlAppOptions drives = ReadFrom("[Imaging]\nImageDrive=CDEFGHIJKLMNOP\n");
  // The drive list is cut at twelve letters: of C to P, the last two are dropped.
  EXPECT_EQ(drives.ImageDrive, "CDEFGHIJKLMN");
  const CTrlAppOptions mark = ReadFrom("");
  // Reading also builds the mark texts from the delimiter; the default -107 is byte 0x95, the
  // bullet.
  EXPECT_EQ(mark.entryMarkAlone, "\u2022");
  EXPECT_EQ(mark.entryMarkAfterNewLine, "\n\u2022");
  EXPECT_EQ(mark.entryMarkBeforeNewLine, "\u2022\n");
}

TEST_F(Options, WrittenThenReadBackTheSame) {
  CTrlAppOptions options = ReadFrom("");
  options.LDate = 1;
  options.SilentP = 3;
  options.Display = 2;
  options.Color = fwprofile::Rgb(1, 2, 3);
  options.ThumbNailRows = 9;
  options.WinFitFlags = 0x108;
  options.ImageDrive = "CDE";
  options.Despeckle = 55;
  options.CustomColor[4] = fwprofile::Rgb(200, 100, 50);
  options.UnicodeSignifier = 42;
  options.SMTPServerName = "mail.example.org";
  options.SMTPIPAddress = {10, 0, 0, 254};
  options.SMTPPassword = "s3cret";
  // With UseDefaults set, the box settings below would be neither written nor taken from the file.
  options.formDefaults.UseDefaults = 0;
  options.formDefaults.BoxWidth = -12;
  // All sixteen bits are set to show that the value is written unsigned, as 65535 and not -1.
  options.formDefaults.BoxRecFlags = 0xFFFF;
  options.formDefaults.FormBkgColor = fwprofile::Rgb(9, 8, 7);
  options.formDefaults.UndoLevels = 12;
  Save(options);

  // The reading steps are repeated by hand because ReadFrom would overwrite the file just saved.
  CTrlAppOptions back(&ctx);
  back.Read(ini, kMainSection);
  fwInitPageSetup(ctx, back.formDefaults, nullptr);
  back.ReadFormSettings(ini, kMainSection, nullptr);
  EXPECT_EQ(back.formDefaults, options.formDefaults);
  // The record read back writes the same file.
  const std::string first = testing_support::readFile(ini);
  // Comparing the two files also covers the written options that have no check of their own below.
  Save(back);
  EXPECT_EQ(testing_support::readFile(ini), first);
  EXPECT_EQ(back.SilentP, 3);
  EXPECT_EQ(back.Color, fwprofile::Rgb(1, 2, 3));
  EXPECT_EQ(back.CustomColor[4], fwprofile::Rgb(200, 100, 50));
  EXPECT_EQ(back.UnicodeSignifier, 42);
  EXPECT_EQ(back.SMTPIPAddress, options.SMTPIPAddress);
  EXPECT_EQ(back.SMTPPassword, "s3cret");
  EXPECT_EQ(Key("FormSettings", "BoxWidth"), "-12");
  EXPECT_EQ(Key("FormSettings", "BoxRecFlags"), "65535");
  EXPECT_EQ(Key("FormSettings", "FormBkgColor"), "9,8,7");
}

TEST_F(Options, AWriterKeepsWhatWasWrittenMeanwhileAndAReaderReadsTheFileOnce) {
  writeFile(ini, "[Trellic Archivon]\nLDate=1\nGone=x\n");
  // The writer gathers its changes and applies them to the file as it stands at Commit. A copy
  // taken here and written back later would lose the key added in between.
  fwprofile::Writer out(ini);
  out.Int(kMainSection, "LDate", 2);
  out.Colour("Highlight", "Color", fwprofile::Rgb(4, 5, 6));
  // A deletion waits for Commit like the other changes.
  out.Delete(kMainSection, "Gone");
  // Another writer's key, written between the first's start and its commit.
  ASSERT_TRUE(fwprofile::WriteText(ini, kMainSection, "Meanwhile", "kept"));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(Key(kMainSection, "LDate"), "2");
  EXPECT_EQ(Key(kMainSection, "Meanwhile"), "kept");
  EXPECT_EQ(Key(kMainSection, "Gone"), "<missing>");

  const fwprofile::Reader in(ini);
  // Emptying the file after the reader was made shows that its lookups use the text it already
  // took in.
  writeFile(ini, "");
  EXPECT_EQ(in.Int(kMainSection, "LDate", 0), 2) << "what the file held when the reader read it";
  // The last argument limits the length, so two characters of the value are left.
  EXPECT_EQ(in.Text(kMainSection, "Meanwhile", "", 2), "ke");
  uint32_t colour = 0;
  in.Colour("Highlight", "Color", colour);
  EXPECT_EQ(colour, fwprofile::Rgb(4, 5, 6));
  EXPECT_EQ(in.Int(kMainSection, "Missing", 7), 7);
}

TEST_F(Options, WhatIsNeverWrittenAndWhatIsWrittenAsItIs) {
  // These settings are honoured when a user puts them in the file by hand, but several are not
  // written back by the program.
  CTrlAppOptions options =
      ReadFrom("[Trellic Archivon]\nHtmlHelp=1\nStatusCheckInterval=250\nV4Repair=1\n[Imaging]\nFastPrint=1\n"
               "[Entry Mark Format]\nUnicodeSignifier=149\n[Highlight]\nDisplay=1\nColor=1,2,3\n");
  EXPECT_EQ(options.HtmlHelp, 1);
  EXPECT_EQ(options.StatusCheckInterval, 250);
  EXPECT_EQ(options.V4Repair, 1);
  // A writer leaves keys it does not touch, so the file is emptied first; any key found afterwards
  // was written by Save.
  writeFile(ini, "");
  Save(options);
  // Two keys are absent because of the record's state: the highlight colour because Display is 1,
  // and BoxWidth because UseDefaults is set.
  for (const auto& [section, key] : std::vector<std::pair<std::string, std::string>>{
           {kMainSection, "HtmlHelp"}, {kMainSection, "RptBorderWidth"}, {kMainSection, "LastTBWarning"},
           {kMainSection, "ReportFormatInterval"}, {kMainSection, "WriteToFileFormatInterval"},
           {kMainSection, "StatusCheckInterval"}, {kMainSection, "V4Repair"}, {kMainSection, "ImpDocBuffSize"},
           {kMainSection, "SQLRemoveTries"}, {"Imaging", "FastPrint"}, {"Imaging", "PrintNoScale"},
           {"Highlight", "Color"}, {"FormSettings", "BoxWidth"}}) {
    EXPECT_EQ(Key(section, key), "<missing>") << key;
  }
  // The 149 in the file was read into a signed byte and is written in that form.
  EXPECT_EQ(Key("Entry Mark Format", "UnicodeSignifier"), "-107");
  EXPECT_EQ(Key(kMainSection, "CustomColor16"), "0,0,0");
  // UseDefaults and the undo settings are written even while the built-in form defaults apply.
  EXPECT_EQ(Key("FormSettings", "UseDefaults"), "1");
  EXPECT_EQ(Key("FormSettings", "UndoLevels"), "4");
  EXPECT_EQ(Key("FormSettings", "UndoBufferInitSize"), "4096");

  // A colour chosen for highlighting is kept only while highlighting by colour.
  options.Display = 2;
  Save(options);
  EXPECT_EQ(Key("Highlight", "Color"), "1,2,3");
  options.Display = 3;
  // The key is in the file from the save before, so Save has to delete it; leaving it out would
  // keep the old colour.
  Save(options);
  EXPECT_EQ(Key("Highlight", "Color"), "<missing>");
}

TEST_F(Options, FormDefaultsStandWhileUseDefaultsIsSetAndResetOnUnknownUnits) {
  // UseDefaults makes the reader pass over BoxWidth=77 in favour of the built-in 400, but
  // UndoLevels is taken from the file all the same.
  CTrlAppOptions builtIn = ReadFrom("[FormSettings]\nUseDefaults=1\nBoxWidth=77\nUndoLevels=9\n");
  EXPECT_EQ(builtIn.formDefaults.BoxWidth, 400);
  EXPECT_EQ(builtIn.formDefaults.UndoLevels, 9);
  EXPECT_EQ(builtIn.formDefaults.BoxQBEMaxLines, 5);

  // With UseDefaults=0 a key absent from the file takes a default of its own, which can differ
  // from the built-in set: BoxQBEMaxLines is 0 here and 5 above.
  CTrlAppOptions own = ReadFrom("[FormSettings]\nUseDefaults=0\nBoxWidth=77\nRegFontColor=1,1,1\n");
  EXPECT_EQ(own.formDefaults.BoxWidth, 77);
  EXPECT_EQ(own.formDefaults.BoxRecFlags, 2053);
  EXPECT_EQ(own.formDefaults.BoxQBEMaxLines, 0) << "the INI default, not the built-in one";
  EXPECT_EQ(own.formDefaults.RegFontColor, fwprofile::Rgb(1, 1, 1));

  // One unknown unit discards the whole set, as the sizes mean nothing without it: BoxWidth
  // returns to 400 and UseDefaults to 1.
  for (const char* units : {"XUnits=4\n", "XUnits=0\n", "YUnits=5\n"}) {
    SCOPED_TRACE(units);
    CTrlAppOptions reset = ReadFrom(std::string("[FormSettings]\nUseDefaults=0\nBoxWidth=77\n") + units);
    EXPECT_EQ(reset.formDefaults.BoxWidth, 400);
    EXPECT_EQ(reset.formDefaults.UseDefaults, 1);
  }
  // The two axes have different limits: 4 is valid for YUnits though not for XUnits.
  EXPECT_EQ(ReadFrom("[FormSettings]\nUseDefaults=0\nYUnits=4\n").formDefaults.YUnits, 4);
}

TEST_F(Options, BuiltInPageSetupFollowsTheMeasurementSystemAndThePrinter) {
  FORMDEFAULTS us;
  fwInitPageSetup(ctx, us, nullptr);
  EXPECT_EQ(us.XUnits, 1);
  // Lengths are in hundredths of an inch here, so 850 is 8.5 inches.
  EXPECT_EQ(us.PageWidth, 850);
  EXPECT_EQ(us.BoxRecLabelWidth, 100);

  // A second context with its own locale leaves the fixture's one on US units.
  CAppContext metricCtx;
  metricCtx.SetLocale("de_DE");
  FORMDEFAULTS metric;
  fwInitPageSetup(metricCtx, metric, nullptr);
  EXPECT_EQ(metric.XUnits, 2);
  // Metric lengths are in tenths of a millimetre: 11 inches are 2794, and the US box width of 400
  // becomes 1016.
  EXPECT_EQ(metric.PageLength, 2794);
  EXPECT_EQ(metric.BoxWidth, 1016);

  // A4 at 300 dpi; a page of 30 inches keeps the built-in length.
  const PrinterPage a4{2480, 3508, 300, 300};
  fwInitPageSetup(metricCtx, metric, &a4);
  // 2480 dots at 300 dpi are 2480 * 254 / 300 = 2099.7 tenths of a millimetre, and the fraction is
  // cut off, not rounded.
  EXPECT_EQ(metric.PageWidth, 2099);
  EXPECT_EQ(metric.PageLength, 2970);
  const PrinterPage banner{2550, 9000, 300, 300};
  fwInitPageSetup(ctx, us, &banner);
  // 2550 dots at 300 dpi are 8.5 inches, so the width is 850 either way; the length shows that the
  // 30 inches were not taken.
  EXPECT_EQ(us.PageWidth, 850);
  EXPECT_EQ(us.PageLength, 1100);
}

TEST_F(Options, WebOptions) {
  // VirtualRoot gets the slashes it lacks, so pub becomes /pub/. creditMode combines two keys:
  // WebLinkTRL alone gives 1, with WebHideTRL 2. For DisableBoxOnFocusEvents its own key wins over
  // ExportQBEtoHTMLOption in the main section.
  const struct {
    const char* text;
    std::function<std::string(const CTrlWebOptions&)> get;
    std::string expected;
  } cases[] = {
      {"", [](auto& w) { return w.VirtualRoot; }, "/arv-lvd/"},
      {"[ARVWeb]\nVirtualRoot=\n", [](auto& w) { return w.VirtualRoot; }, "/arv-lvd/"},
      {"[ARVWeb]\nVirtualRoot=pub\n", [](auto& w) { return w.VirtualRoot; }, "/pub/"},
      {"", [](auto& w) { return w.alternateEntryChar; }, "\u00B7"},
      {"[ARVWeb]\nUseAlternateEntryChar=0\n", [](auto& w) { return w.alternateEntryChar; }, "\u00B7"},
      {"[ARVWeb]\nUseAlternateEntryChar=\nBoxEntrySeparatorKey=;\n", [](auto& w) { return w.alternateEntryChar; },
       ";"},
      {"", [](auto& w) { return w.BrowseChoicesText; }, "Browse Choices"},
      {"[ARVWeb]\nBrowseChoicesText=Pick\n", [](auto& w) { return w.BrowseChoicesText; }, "Pick"},
      {"[ARVWeb]\nWebEditValidation=\n", [](auto& w) { return w.WebEditValidation; }, "none"},
      {"", [](auto& w) { return std::to_string(w.creditMode); }, "0"},
      {"[ARVWeb]\nWebLinkTRL=1\n", [](auto& w) { return std::to_string(w.creditMode); }, "1"},
      {"[ARVWeb]\nWebLinkTRL=1\nWebHideTRL=1\n", [](auto& w) { return std::to_string(w.creditMode); }, "2"},
      {"", [](auto& w) { return std::to_string(w.DisableBoxOnFocusEvents); }, "0"},
      {"[Trellic Archivon]\nExportQBEtoHTMLOption=1\n",
       [](auto& w) { return std::to_string(w.DisableBoxOnFocusEvents); }, "1"},
      {"[Trellic Archivon]\nExportQBEtoHTMLOption=1\n[ARVWeb]\nDisableBoxOnFocusEvents=0\n",
       [](auto& w) { return std::to_string(w.DisableBoxOnFocusEvents); }, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile(ini, c.text);
    // A new record for each case, so no value carries over from the one before.
    CTrlWebOptions web(&ctx);
    // The main section is passed as well because one fallback value is kept there and not under
    // ARVWeb.
    web.Read(ini, kMainSection);
    EXPECT_EQ(c.get(web), c.expected);
  }
}

}  // namespace
