// The import run with the program's windows on the offscreen platform:
// the status dialog with its counts and the worker's question, the result
// messages, the exception file opened, and a conversion error shown
// before anything is imported; an XML file converted under its own dialog.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/header.h"
#include "engine/import.h"
#include "exchange/convert_xml_status.h"
#include "exchange/import_run.h"
#include "platform/framework/dialog_responder.h"
#include "platform/profile/private_profile.h"
#include "textbase/work_status_dlg.h"
#include "tests/textbase/document_fixture.h"

namespace {

// Pumps until done, or a minute: a deadline for a loaded machine, never a
// measure of speed.
bool PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Writes `text` into the named pipe `path` once its reader has opened it
// (within a minute), and closes it: the reader then reads to its end.
bool FeedPipe(const std::string& path, const std::string& text) {
  QElapsedTimer clock;
  clock.start();
  int fd = -1;
  while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    if (errno != ENXIO || clock.elapsed() > 60000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ::fcntl(fd, F_SETFL, 0);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  ::close(fd);
  return done == text.size();
}

// The conversion's dialog as the user sees it: no Stop, and it goes by
// itself when the conversion ends.
void WaitForConversion(CConvertXMLStatusDlg& status) {
  EXPECT_EQ(status.GetWindowText(), "Converting XML file to Trellic Tagged Format");
  EXPECT_EQ(status.GetDlgItem(3088), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return !status.IsWindowVisible(); }));
}

class ImportRun : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    imxSetExceptionFileOpener([this](const std::string& path) {
      opened.push_back(path);
      return true;
    });
  }
  void TearDown() override {
    imxSetExceptionFileOpener({});
    DocumentTest::TearDown();
  }
  // Runs `desc` on the open catalog under its status dialog, which comes
  // up however few the records, and ends by itself once they are in.
  int Run(CFvarTNGDoc* doc, IMPDESC& desc) {
    dialogs.then<CImportStatus>([](CImportStatus& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
    const int result = imxImportWithStatus(doc, *doc->GetDBCtx(), desc);
    EXPECT_EQ(dialogs.pending(), 0u) << "the import showed no status dialog";
    return result;
  }

  platform::DialogResponder dialogs;
  std::vector<std::string> opened;
};

TEST_F(ImportRun, TheResultNamesTheCountsAndTheExceptionFileOpensWhenTheUserTakesTheOffer) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const std::string file = tb.folder() + "in.txt";
  WriteFile(file, "Title=Fourth\r\n$\r\nTitle=Fifth\r\nNowhere=1\r\n$\r\n");
  IMPDESC d;
  d.Init(*doc->GetDBCtx(), 0, 1);
  d.importFile = file;
  d.writeExceptions = 1;
  ASSERT_EQ(d.GetExceptionFileName(), 1);
  boxes.answer(IDYES);  // the offer to open it taken
  ASSERT_EQ(Run(doc, d), 1);
  const std::string text = Boxes().back();
  EXPECT_EQ(text.substr(0, text.find(" in ")), "Import of '" + file + "' complete.\n\n1 added, 1 rejected, 0 replaced");
  EXPECT_NE(text.find("\nSee your exception file '" + tb.folder() + "in.x00'"), std::string::npos) << text;
  EXPECT_EQ(opened, std::vector<std::string>{tb.folder() + "in.x00"});

  // The offer declined: nothing opened.
  d.Init(*doc->GetDBCtx(), 0, 1);
  d.importFile = file;
  d.exceptionFile = tb.folder() + "declined.x00";
  boxes.answer(IDNO);
  ASSERT_EQ(Run(doc, d), 1);
  EXPECT_NE(Boxes().back().find("Open the exception file now?"), std::string::npos);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(tb.folder() + "declined.x00")) << "written though not asked for";

  // No rejected record: 16592, nothing opened.
  WriteFile(file, "Title=Sixth\r\n$\r\n");
  d.Init(*doc->GetDBCtx(), 0, 1);
  d.importFile = file;
  boxes.answer(IDOK);
  ASSERT_EQ(Run(doc, d), 1);
  const std::string done = "Import of '" + file + "' complete.\n\n1 added, 0 rejected, 0 replaced in ";
  EXPECT_EQ(Boxes().back().substr(0, done.size()), done);
  EXPECT_EQ(Boxes().back().find("exception"), std::string::npos);
  EXPECT_EQ(opened.size(), 1u);

  // A record with nothing in it is named with the count it adds to.
  WriteFile(file, "Title=Seventh\r\n$\r\n$\r\n");
  d.Init(*doc->GetDBCtx(), 0, 1);
  d.importFile = file;
  boxes.answer(IDOK);
  ASSERT_EQ(Run(doc, d), 1);
  const std::string skipped = Boxes().back();
  EXPECT_EQ(skipped.substr(0, done.size()), done);
  EXPECT_NE(skipped.find("\n1 skipped, holding nothing to store:\n  line 3: no value for a field of this textbase"),
            std::string::npos)
      << skipped;
}

// An exception file that cannot be made (its folder does not exist) or
// written (a full device): the import stops at the first rejected record it
// cannot keep, says why and that it stopped, with what it stored and how
// many rejected records were not kept; it never points to the file.
using ImportExceptionFile = ImportRun;

TEST_F(ImportExceptionFile, ARejectedRecordThatCannotBeKeptStopsTheImportAndIsCounted) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const std::string file = tb.folder() + "in.txt";
  WriteFile(file, "Title=Fourth\r\n$\r\nTitle=Fifth\r\nNowhere=1\r\n$\r\nTitle=Sixth\r\n$\r\n");
  struct Case {
    const char* what;
    std::string exceptions;
  };
  const Case cases[] = {{"a folder that does not exist", tb.folder() + "missing/in.x00"}, {"a full device", "/dev/full"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFVDatabase& data = doc->GetDBCtx()->engPrimaryDBh()->Database();
    const int32_t before = data.getHighestRecordID();
    IMPDESC d;
    d.Init(*doc->GetDBCtx(), 0, 1);
    d.importFile = file;
    d.writeExceptions = 1;
    d.exceptionFile = c.exceptions;
    const size_t boxesBefore = Boxes().size();
    boxes.answer(IDOK);
    boxes.answer(IDOK);
    ASSERT_EQ(Run(doc, d), 1);
    ASSERT_EQ(Boxes().size(), boxesBefore + 2) << testing::PrintToString(Boxes());
    const std::string error = Boxes()[boxesBefore], text = Boxes().back();
    EXPECT_NE(error.find(c.exceptions), std::string::npos) << error;
    EXPECT_EQ(text.substr(0, text.find(" in ")),
              "Import of '" + file + "' stopped after an error.\n\n1 added, 1 rejected, 0 replaced");
    EXPECT_NE(text.find("1 rejected record could not be kept in the exception file."), std::string::npos) << text;
    EXPECT_EQ(text.find("See your exception file"), std::string::npos) << text;
    EXPECT_EQ(d.rejectedNotKept.load(), 1u);
    // Fourth is stored; Sixth, after the record that could not be kept, is not.
    EXPECT_EQ(data.getHighestRecordID(), before + 1);
    EXPECT_TRUE(opened.empty());
  }
}

TEST_F(ImportRun, TheStatusDialogAsksTheWorkersQuestion) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const std::string file = tb.folder() + "in.csv";
  WriteFile(file, "Title,Shelf Mark,Year\r\nSeventh,X1,1990\r\n");
  IMPDESC d;
  d.Init(*doc->GetDBCtx(), 0, 1);
  d.importFile = file;
  d.format = IMPFMT_DELIMITED;
  d.fieldOrder = IMPORDER_FIRST_ROW;
  boxes.answer(IDYES).answer(IDOK);
  ASSERT_EQ(Run(doc, d), 1);
  const auto shown = Boxes();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2], "Column 2 of the first row is not a field of this textbase. Import the other columns?");
  EXPECT_NE(shown.back().find("1 added, 0 rejected"), std::string::npos) << shown.back();
}

TEST_F(ImportRun, AConversionErrorIsShownAndNothingIsImportedOrDeleted) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const std::string file = tb.folder() + "bad.xml";
  WriteFile(file, "<a>\n<b>\n");
  WriteFile(tb.folder() + "bad.x00", "the user's own");
  IMPDESC d;
  d.Init(*doc->GetDBCtx(), 0, 1);
  d.importFile = file;
  d.format = IMPFMT_XML;
  d.writeExceptions = 1;
  d.exceptionFile = tb.folder() + "bad.x00";
  const int32_t before = doc->GetDBCtx()->engPrimaryDBh()->Database().getHighestRecordID();
  // A conversion this small may fail before its dialog is needed.
  dialogs.maybe<CConvertXMLStatusDlg>(WaitForConversion);
  boxes.answer(IDOK);
  EXPECT_EQ(imxImportWithStatus(doc, *doc->GetDBCtx(), d), 0);
  dialogs.clear();
  EXPECT_NE(Boxes().back().find("Error reading XML file '" + file + "'"), std::string::npos) << Boxes().back();
  EXPECT_EQ(doc->GetDBCtx()->engPrimaryDBh()->Database().getHighestRecordID(), before);
  EXPECT_TRUE(std::filesystem::exists(tb.folder() + "bad.x00"));
}

TEST_F(ImportRun, RecordDelayPausesAfterAChunkAndAStopEndsThePause) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  // More records than one chunk takes, so the run pauses with some left.
  const std::string file = tb.folder() + "many.txt";
  std::string text;
  for (int i = 0; i < 6000; ++i) text += "Title=Delayed " + std::to_string(i) + "\r\n$\r\n";
  WriteFile(file, text);
  std::string settings, section;
  app.Context().GetSettingsFile(0, settings, section);
  ASSERT_TRUE(WritePrivateProfileString(section, "RecordDelay", "600000", settings));
  CFVDatabase& data = doc->GetDBCtx()->engPrimaryDBh()->Database();
  const int32_t before = data.getHighestRecordID();
  IMPDESC d;
  d.Init(*doc->GetDBCtx(), 0, 1);
  d.importFile = file;
  uint32_t seen = 0;
  dialogs.then<CImportStatus>([&](CImportStatus& status) {
    // The first chunk is in; the ten minutes' pause holds the rest.
    ASSERT_TRUE(PumpUntil([&] { return d.added.load() > 0; }));
    seen = d.added.load();
    boxes.answer(IDYES).answer(IDOK);  // stop processing; the result
    platform::Press(status, IDC_STATUS_STOP);
    EXPECT_TRUE(PumpUntil([&] { return !status.IsWindowVisible(); })) << "the stop ended the pause";
  });
  ASSERT_EQ(imxImportWithStatus(doc, *doc->GetDBCtx(), d), 1);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_GT(seen, 0u);
  EXPECT_LT(seen, 6000u);
  EXPECT_EQ(d.added.load(), seen) << "nothing was added during the pause";
  EXPECT_EQ(data.getHighestRecordID(), before + static_cast<int32_t>(seen));
  WritePrivateProfileString(section, "RecordDelay", nullptr, settings);
}

TEST(ImportResult, TheMessageFollowsTheRejectionsTheExceptionFileAndTheLog) {
  struct Case {
    uint32_t rejected;
    uint8_t exceptions;
    bool logs;
    uint16_t id;
  };
  const Case cases[] = {
      {0, 1, true, 16592}, {2, 1, true, 16593}, {2, 0, true, 16594}, {2, 0, false, 16592},
  };
  for (const Case& c : cases) {
    IMPDESC d;
    d.rejected = c.rejected;
    d.writeExceptions = c.exceptions;
    d.exceptionFile = "x.x00";
    EXPECT_EQ(imxImportResultId(d, c.logs), c.id) << c.rejected << " " << int(c.exceptions) << " " << c.logs;
  }
}

}  // namespace

namespace {
TEST_F(ImportRun, AnXmlFileIsConvertedUnderItsOwnDialogAndImported) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const std::string file = tb.folder() + "in.xml";
  const std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<trl:Results xmlns:trl=\"urn:quillon:records\"><trl:Recordset setCount=\"2\">\n"
            "<trl:Record setEntry=\"0\"><trl:Title>Eighth</trl:Title></trl:Record>\n"
            "<trl:Record setEntry=\"1\"><trl:Title>Ni\xC3\xB1th</trl:Title></trl:Record>\n"
            "</trl:Recordset></trl:Results>\n";
  IMPDESC d;
  d.Init(*doc->GetDBCtx(), 0, 1);
  d.importFile = file;
  d.format = IMPFMT_XML;
  // The file is a pipe that gets its text only once the dialog is up: the
  // conversion outlasts the half second after which a run shows its dialog,
  // however fast or busy the machine.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  dialogs.then<CConvertXMLStatusDlg>([&](CConvertXMLStatusDlg& status) {
    EXPECT_TRUE(FeedPipe(file, xml));
    WaitForConversion(status);
  });
  boxes.answer(IDOK);
  ASSERT_EQ(Run(doc, d), 1);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(d.added.load(), 2u);
  EXPECT_NE(Boxes().back().find("Import of '" + file + "' complete.\n\n2 added, 0 rejected"), std::string::npos)
      << Boxes().back();
}
}  // namespace
