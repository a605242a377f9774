// The common dialogs as services: what each asks, the choice its responder
// gives back, and what the dialog makes of it (filters, default extension,
// the file buffer's limit, fonts in pixels and points, kept colours and
// printers).
#include <gtest/gtest.h>

#include <QPrinter>

#include "platform/framework/color_dialog.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/folder_dialog.h"
#include "platform/framework/font_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/win_app.h"

namespace {

using framework::FileFilter;
using platform::CommonDialogResponder;

// The expected lists fix the parsing rules. A bar anywhere makes the bar the separator, so the @
// in "Mail (a@b)|*.eml||" stays in the description. Semicolons split the patterns of one pair. The
// closing double separator may be absent, as in "Plain|*.txt", and a description with no patterns
// after it yields no filter, while complete pairs before it are kept.
TEST(FileFilter, PairsOfDescriptionAndPatternsWithEitherSeparator) {
  struct Case {
    const char* text;
    std::vector<FileFilter> filters;
  };
  const Case cases[] = {
      {"Textbases (*.cba)@*.cba@@", {{"Textbases (*.cba)", {"*.cba"}}}},
      {"Import Files (*.add;*.dmp)@*.add;*.dmp@All Files (*.*)@*.*@@",
       {{"Import Files (*.add;*.dmp)", {"*.add", "*.dmp"}}, {"All Files (*.*)", {"*.*"}}}},
      {"Backup File Sets (*.cba)|*.cba||", {{"Backup File Sets (*.cba)", {"*.cba"}}}},
      {"Mail (a@b)|*.eml||", {{"Mail (a@b)", {"*.eml"}}}},
      {"Plain|*.txt", {{"Plain", {"*.txt"}}}},
      {"", {}},
      {"Broken@@", {}},
      {"Text@*.txt@Dangling@@", {{"Text", {"*.txt"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(framework::ParseFileFilter(c.text), c.filters);
  }
  // The parenthesised part of the description is replaced by the pattern list joined with spaces,
  // which is the form Qt reads. The description here says *docx but the result says *.docx, so the
  // patterns come from the list and not from the description.
  EXPECT_EQ(framework::QtNameFilter({"Documents (*.doc;*docx)", {"*.doc", "*.docx"}}), "Documents (*.doc *.docx)");
  // *.* turns into a bare * so that names without a dot match too.
  EXPECT_EQ(framework::QtNameFilter({"All Files (*.*)", {"*.*"}}), "All Files (*)");
  EXPECT_EQ(framework::QtNameFilter({"Plain", {"*.txt"}}), "Plain (*.txt)");
}

TEST(FileDialog, AnswersThroughItsResponderWithTheFilterParsed) {
  // The dialog is never handed this object. It has to exist, with its answer registered, before
  // DoModal runs.
  CommonDialogResponder answers;
  // This body runs inside DoModal, so it sees the title and folder that are set on m_ofn after
  // construction further down.
  answers.answer<CFileDialog>([](CFileDialog& dlg) {
    EXPECT_TRUE(dlg.IsOpenDialog());
    EXPECT_EQ(dlg.m_ofn.title, "Select Import File");
    EXPECT_EQ(dlg.m_ofn.initialDir, "/data/in");
    EXPECT_EQ(dlg.GetFilters(), (std::vector<FileFilter>{{"Import Files (*.add;*.dmp)", {"*.add", "*.dmp"}},
                                                         {"XML Files (*.xml)", {"*.xml"}}}));
    dlg.SetChosenFiles({"/data/in/books.dmp"});
    dlg.m_ofn.nFilterIndex = 1;
    return IDOK;
  });
  CFileDialog dlg(true, "add", {}, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  "Import Files (*.add;*.dmp)@*.add;*.dmp@XML Files (*.xml)@*.xml@@");
  dlg.m_ofn.title = "Select Import File";
  dlg.m_ofn.initialDir = "/data/in";
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPathName(), "/data/in/books.dmp");
  EXPECT_EQ(dlg.GetFileName(), "books.dmp");
  EXPECT_EQ(dlg.GetFileExt(), "dmp");
  EXPECT_EQ(dlg.GetFileTitle(), "books");
  EXPECT_EQ(dlg.GetFolderPath(), "/data/in");
  EXPECT_EQ(answers.shown(), std::vector<QString>{"file dialog"});

  // The same dialog object is run a second time, now with a cancel in place of the scripted
  // choice.
  answers.cancel();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(FileDialog, SaveNamesTakeTheDefaultExtensionOnlyWhenTheyHaveNone) {
  struct Case {
    const char* defExt;
    const char* chosen;
    const char* path;
  };
  // The extension is added when the chosen name has none: export becomes export.dmp, while
  // export.csv stays as it is and does not become export.csv.dmp. A wildcard or empty default adds
  // nothing.
  const Case cases[] = {
      {"dmp", "/out/export", "/out/export.dmp"},
      {"dmp", "/out/export.csv", "/out/export.csv"},
      {"*.*", "/out/files", "/out/files"},
      {"", "/out/plain", "/out/plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    // A new responder in each pass means no answer can carry over from the case before.
    CommonDialogResponder answers;
    answers.answer<CFileDialog>([&c](CFileDialog& dlg) {
      EXPECT_FALSE(dlg.IsOpenDialog());
      dlg.SetChosenFiles({c.chosen});
      return IDOK;
    });
    CFileDialog dlg(false, c.defExt, {}, OFN_OVERWRITEPROMPT, "Dump Files (*.dmp)@*.dmp@@");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), c.path);
  }
}

TEST(FileDialog, SeveralFilesThatDoNotFitTheBufferAreNoChoice) {
  const QStringList chosen = {"/docs/first.txt", "/docs/second.txt", "/docs/third.txt"};
  // "/docs" and its end, each name and its end, the last end: 6 + 31 + 1.
  for (int limit : {38, 37}) {
    SCOPED_TRACE(limit);
    CommonDialogResponder answers;
    answers.answer<CFileDialog>([&](CFileDialog& dlg) {
      dlg.SetChosenFiles(chosen);
      return IDOK;
    });
    CFileDialog dlg(true, "txt", {}, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, "Text@*.txt@@");
    // The limit must be set between construction and DoModal. 38 is an exact fit and 37 is one
    // character short, so the pair pins the boundary.
    dlg.m_ofn.nMaxFile = limit;
    if (limit == 38) {
      EXPECT_EQ(dlg.DoModal(), IDOK);
      EXPECT_EQ(dlg.GetPathNames(), chosen);
      EXPECT_EQ(dlg.GetError(), 0u);
    } else {
      // The responder returned IDOK, yet the caller gets IDCANCEL. GetError is what tells this
      // apart from a user's cancel, and the path list is empty, not cut short.
      EXPECT_EQ(dlg.DoModal(), IDCANCEL);
      EXPECT_EQ(dlg.GetError(), FNERR_BUFFERTOOSMALL);
      EXPECT_TRUE(dlg.GetPathNames().isEmpty());
    }
  }
}

TEST(LogFont, PixelsAndPointsAtTheDevicesResolution) {
  struct Case {
    int height;
    int pixelsPerInch;
    double points;
  };
  // Points are the height without its sign times 72 over the resolution: 13 * 72 / 96 = 9.75 and
  // 50 * 72 / 300 = 12. The last case shows that a positive height gives the same size as a
  // negative one.
  const Case cases[] = {{-16, 96, 12.0}, {-13, 96, 9.75}, {-50, 300, 12.0}, {16, 96, 12.0}};
  for (const Case& c : cases) {
    LogFont lf;
    lf.lfHeight = c.height;
    lf.lfFaceName = "DejaVu Sans";
    EXPECT_DOUBLE_EQ(ToQFont(lf, c.pixelsPerInch).pointSizeF(), c.points) << c.height << " at " << c.pixelsPerInch;
  }
  LogFont lf;
  lf.lfHeight = -16;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  lf.lfUnderline = 1;
  lf.lfCharSet = 2;  // not Qt's: kept from the base
  lf.lfFaceName = "DejaVu Serif";
  // The third argument supplies the fields a QFont cannot carry. Without it the character set
  // would have no way to survive the trip.
  EXPECT_EQ(FromQFont(ToQFont(lf, 96), 96, lf), lf);
  QFont longName("A face name far longer than thirty-one characters");
  // The name is cut one short of LF_FACESIZE, the room a terminating zero takes in the fixed-size
  // Windows field.
  EXPECT_EQ(FromQFont(longName).lfFaceName.size(), LF_FACESIZE - 1);
}

TEST(FontAndColourDialogs, TheChoiceComesBackAndCustomColoursStayWithTheCaller) {
  CommonDialogResponder answers;
  answers.answer<CFontDialog>([](CFontDialog& dlg) {
    // The constructor below is given just CF_EFFECTS and CF_SCREENFONTS. This flag is added by the
    // dialog because it received a starting font.
    EXPECT_TRUE(dlg.m_cf.Flags & CF_INITTOLOGFONTSTRUCT);
    EXPECT_EQ(dlg.m_lf.lfFaceName, "DejaVu Sans");
    dlg.m_lf.lfHeight = -13;
    dlg.m_lf.lfWeight = FW_BOLD;
    dlg.m_cf.rgbColors = RGB(128, 0, 0);
    return IDOK;
  });
  // The caller owns this array and the dialog reaches it through lpCustColors, so it must outlive
  // the dialog.
  COLORREF custom[16] = {};
  custom[0] = RGB(1, 2, 3);
  answers.answer<CColorDialog>([](CColorDialog& dlg) {
    EXPECT_EQ(dlg.GetColor(), RGB(0, 0, 255));
    EXPECT_EQ(dlg.CustomColors()[0], RGB(1, 2, 3));
    dlg.CustomColors()[1] = RGB(10, 20, 30);  // the user defines a colour
    dlg.SetCurrentColor(RGB(10, 20, 30));
    return IDOK;
  });

  LogFont start;
  start.lfHeight = -16;
  start.lfFaceName = "DejaVu Sans";
  CFontDialog font(&start, CF_EFFECTS | CF_SCREENFONTS);
  ASSERT_EQ(font.DoModal(), IDOK);
  // GetSize counts tenths of a point: the chosen height of -13 gives 97.5 tenths, which rounds up
  // to 98.
  EXPECT_EQ(font.GetSize(), 98);  // 9.75 points at 96 pixels per inch
  EXPECT_TRUE(font.IsBold());
  // A COLORREF keeps red in its lowest byte, so RGB(128, 0, 0) reads as 0x000080.
  EXPECT_EQ(font.GetColor(), 0x000080u);

  CColorDialog colour(RGB(0, 0, 255), CC_RGBINIT);
  colour.m_cc.lpCustColors = custom;
  ASSERT_EQ(colour.DoModal(), IDOK);
  EXPECT_EQ(colour.GetColor(), RGB(10, 20, 30));
  // The colour defined inside the responder went straight into the caller's array, where a later
  // dialog given the same array would find it.
  EXPECT_EQ(custom[1], RGB(10, 20, 30));
}

TEST(FolderDialog, ChosenFolderOrNothing) {
  CommonDialogResponder answers;
  answers.answer<CFolderDialog>([](CFolderDialog& dlg) {
    EXPECT_EQ(dlg.GetTitle(), "User File Path");
    dlg.SetFolderPath("/home/user/trellic");
    return IDOK;
  });
  // Answers for the same dialog type are used in the order they were registered, so this one goes
  // to the second dialog, whose OK without a folder comes back as IDCANCEL.
  answers.answer<CFolderDialog>([](CFolderDialog&) { return IDOK; });  // OK with nothing chosen
  CFolderDialog dlg("User File Path", "/home/user");
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetFolderPath(), "/home/user/trellic");
  CFolderDialog empty("User File Path");
  EXPECT_EQ(empty.DoModal(), IDCANCEL);
}

TEST(PrintDialog, DefaultPrinterNamesAndTheApplicationsKeptChoice) {
  // The application object holds the printer choice between dialogs, which is why the dialogs
  // below go through DoPrintDialog and not DoModal.
  CWinApp app;
  CommonDialogResponder answers;
  // This check has to come before setDefaultPrinter, while there is still no printer to find.
  CPrintDialog none(false);
  EXPECT_FALSE(none.GetDefaults());  // no printer on this machine
  EXPECT_FALSE(none.HasPrinter());

  // A PDF path stands as the default printer: the path is reported as the port name, and both
  // device and driver are called PDF.
  answers.setDefaultPrinter("/tmp/default-printer.pdf");
  CPrintDialog setup(true, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION);
  EXPECT_TRUE(setup.IsSetupOnly());
  answers.answer<CPrintDialog>([](CPrintDialog& dlg) {
    EXPECT_TRUE(dlg.HasPrinter());  // the default printer, chosen for the dialog
    EXPECT_EQ(dlg.GetPortName(), "/tmp/default-printer.pdf");
    // Landscape is the mark that lets the next dialog prove it started from this choice.
    dlg.GetPrinter()->setPageOrientation(QPageLayout::Landscape);
    return IDOK;
  });
  ASSERT_EQ(app.DoPrintDialog(&setup), IDOK);
  EXPECT_EQ(setup.GetDeviceName(), "PDF");
  EXPECT_EQ(setup.GetDriverName(), "PDF");

  // The next print dialog starts from the kept choice; a print to a file
  // is not kept.
  CPrintDialog print(false, PD_NOSELECTION);
  answers.answer<CPrintDialog>([](CPrintDialog& dlg) {
    EXPECT_EQ(dlg.GetPrinter()->pageLayout().orientation(), QPageLayout::Landscape);
    dlg.m_pd.Flags |= PD_PRINTTOFILE | PD_PAGENUMS;
    dlg.m_pd.nFromPage = 2;
    dlg.m_pd.nToPage = 3;
    // This differs from the kept printer's path on purpose. If the print to a file were kept, the
    // last dialog would report to-file.pdf as its port.
    dlg.GetPrinter()->setOutputFileName("/tmp/to-file.pdf");
    return IDOK;
  });
  ASSERT_EQ(app.DoPrintDialog(&print), IDOK);
  EXPECT_TRUE(print.PrintToFile());
  EXPECT_EQ(print.GetFromPage(), 2);
  EXPECT_EQ(print.GetToPage(), 3);
  CPrintDialog again(false);
  answers.answer<CPrintDialog>([](CPrintDialog& dlg) {
    EXPECT_EQ(dlg.GetPortName(), "/tmp/default-printer.pdf");
    return IDCANCEL;
  });
  EXPECT_EQ(app.DoPrintDialog(&again), IDCANCEL);
}

}  // namespace
