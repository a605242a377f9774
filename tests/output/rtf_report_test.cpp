// RTF reports: the document head byte for byte, and files that a word
// processor (LibreOffice, headless, with a private profile) reads back to
// the records' values, page orientation and size (also of a form that sets
// no page).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "engine/header.h"
#include "tests/output/output_fixture.h"
#include "tests/support/pdf_tools.h"

namespace {

using formtest::EmptyForm;
using formtest::FieldBoxDef;

class RtfReport : public outtest::WriteTest {
 protected:
  FORMDEF TwoFontForm(uint8_t pageFlags = 0) {
    FORMDEF def = EmptyForm();
    def.form.fonts[0].lfFaceName = "Arial";
    def.form.fonts[0].lfPitchAndFamily = 0x22;
    def.form.fonts[1].lfFaceName = "Courier New";
    def.form.fonts[1].lfPitchAndFamily = 0x31;
    PAGESETUP& page = def.form.pageSetup;
    page.flags = pageFlags;
    page.pageWidth = 850;
    page.pageHeight = 1100;
    page.topMargin = page.leftMargin = page.bottomMargin = page.rightMargin = 100;
    BOXDEF title = FieldBoxDef(header().FldNameToFldNo("Title"), "Title:", 600);
    def.recordBoxes.push_back(title);
    return def;
  }
  std::string WriteRtf(const FORMDEF& def, int32_t recno = 0) {
    SaveReportForm(def);
    auto writer = Writer();
    std::unique_ptr<WRITEDESC> job(NewJob(OUTKIND_RTF, "out.rtf"));
    job->recno = recno;
    EXPECT_EQ(Run(*writer, *job), 0);
    return FileText("out.rtf");
  }
  // LibreOffice converts the file: its text, or its PDF's report.
  QString Convert(const QString& filter, const QString& extension) {
    const QString dir = QString::fromStdString(tb.dir().file("converted"));
    QDir().mkpath(dir);
    QProcess soffice;
    soffice.start("soffice", {"-env:UserInstallation=file://" + QString::fromStdString(tb.dir().file("lo-profile")),
                              "--headless", "--convert-to", filter, "--outdir", dir,
                              QString::fromStdString(FilePath("out.rtf"))});
    if (!soffice.waitForFinished(180000)) return "<soffice did not finish>";
    const QString out = dir + "/out." + extension;
    if (extension == "pdf") return testing_support::PdfInfo(out);
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : "<no " + out + ">";
  }
};

TEST_F(RtfReport, HeadOfATwoFontForm) {
  const std::string rtf = WriteRtf(TwoFontForm(), 1);
  const std::string head =
      "{\\rtf1\\ansi\\defflang1033\r\n{\\fonttbl \r\n{\\f1\\fswiss Arial;} \r\n{\\f2\\fmodern Courier New;} }"
      "\r\n{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue0;}"
      "\r\n\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440";
  EXPECT_EQ(rtf.substr(0, head.size()), head);
  EXPECT_NE(rtf.find("Dune"), std::string::npos);
  EXPECT_EQ(rtf.find("Emma"), std::string::npos);  // one record
  EXPECT_EQ(rtf.back(), '}');
  // A landscape form says so.
  const std::string landscape = WriteRtf(TwoFontForm(PAGE_LANDSCAPE), 1);
  EXPECT_NE(landscape.find("\\margb1440\\landscape"), std::string::npos);
}

TEST_F(RtfReport, PagesFromAFirstNumberAndTables) {
  // A form whose pages start at 3, its two boxes side by side: a row of
  // two cells, each box's text in its cell.
  FORMDEF def = TwoFontForm();
  def.form.pageSetup.firstPage = 3;
  BOXDEF& title = def.recordBoxes[0];
  title.m_flags = 0;
  title.m_width = 200;
  title.m_anchorMode = ANCHOR_FORM;
  BOXDEF author = FieldBoxDef(header().FldNameToFldNo("Author"), "", 200);
  author.m_flags = BOXF_BORDER;
  author.m_anchorMode = ANCHOR_FORM;
  author.m_left = 300;
  def.recordBoxes.push_back(author);
  std::string rtf = WriteRtf(def, 1);
  EXPECT_NE(rtf.find("\\margb1440\\pgnstart3"), std::string::npos) << rtf;
  const size_t row = rtf.find("\\trowd\\trleft0\\cellx");
  ASSERT_NE(row, std::string::npos) << rtf;
  // The framed box's cell has its borders; both cells, then the row's end.
  EXPECT_NE(rtf.find("\\clbrdrb\\brdrs\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrr\\brdrs \\cellx", row),
            std::string::npos);
  const size_t dune = rtf.find("Dune", row);
  const size_t herbert = rtf.find("Herbert", row);
  ASSERT_NE(dune, std::string::npos);
  ASSERT_NE(herbert, std::string::npos);
  EXPECT_LT(dune, herbert);
  EXPECT_NE(rtf.find("\\cell ", dune), std::string::npos);
  EXPECT_NE(rtf.find("\\cell \\row ", herbert), std::string::npos);

  // A tabular form: a heading row of the labels, then a row per record.
  def.form.layoutKind = LAYOUT_TABULAR;
  def.recordBoxes[0].m_flags = BOXF_SHOW_LABEL;
  rtf = WriteRtf(def);
  const size_t heading = rtf.find("Title:");
  ASSERT_NE(heading, std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\row ", heading), std::string::npos);
  size_t rows = 0;
  for (size_t at = rtf.find("\\pard\\intbl "); at != std::string::npos; at = rtf.find("\\pard\\intbl ", at + 1))
    ++rows;
  EXPECT_EQ(rows, 3u * 2u);  // three records of two cells
}

TEST_F(RtfReport, FamilyWords) {
  EXPECT_STREQ(CRtfReportWriter::FamilyWord(0x12), "roman ");
  EXPECT_STREQ(CRtfReportWriter::FamilyWord(0x22), "swiss ");
  EXPECT_STREQ(CRtfReportWriter::FamilyWord(0x31), "modern ");
  EXPECT_STREQ(CRtfReportWriter::FamilyWord(0x40), "script ");
  EXPECT_STREQ(CRtfReportWriter::FamilyWord(0x50), "decor ");
  EXPECT_STREQ(CRtfReportWriter::FamilyWord(0x00), "nil ");
}

TEST_F(RtfReport, TextIsEscapedAndStaysSevenBit) {
  std::string rtf;
  frmAppendRtfText(rtf, "a\\b{c}\r\nd\x1F" "e\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80");
  EXPECT_EQ(rtf, "a\\\\b\\{c\\}\\par d\\line e\\u233?\\u8212?\\u-10179?\\u-8704?");
}

TEST_F(RtfReport, AWordProcessorReadsTheRecordsBack) {
  testing_support::TextbaseFixture::Write(db, {{"Title", "Caf\xC3\xA9 {M\xC3\xBCller} \\ na\xC3\xAFve"}});
  doc.set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{1, 2, 3, 4}), nullptr, nullptr);
  WriteRtf(TwoFontForm());
  const QString text = Convert("txt:Text (encoded):UTF8", "txt");
  for (const char* title : {"Dune", "Emma", "Ulysses", "Caf\xC3\xA9 {M\xC3\xBCller} \\ na\xC3\xAFve"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title << "\n" << text.toStdString();
  EXPECT_TRUE(text.contains("Title:"));
}

TEST_F(RtfReport, ALandscapeFormGivesLandscapePages) {
  FORMDEF def = TwoFontForm(PAGE_LANDSCAPE);
  std::swap(def.form.pageSetup.pageWidth, def.form.pageSetup.pageHeight);
  WriteRtf(def);
  const QRegularExpressionMatch m =
      QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(Convert("pdf", "pdf"));
  ASSERT_TRUE(m.hasMatch());
  EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());
}

TEST_F(RtfReport, AFormWithoutAPageTakesTheDefaultPageAndAWordProcessorReadsIt) {
  // A form that sets no page (the basic report form): the printer's sheet
  // or the form defaults' page and margins, never a page of no size, which
  // a word processor refuses to lay out.
  FORMDEF def = TwoFontForm();
  def.form.pageSetup = PAGESETUP();
  const std::string rtf = WriteRtf(def);
  const QRegularExpressionMatch page =
      QRegularExpression("\\\\paperw(\\d+)\\\\paperh(\\d+)\\\\margl(\\d+)\\\\margr(\\d+)\\\\margt(\\d+)\\\\margb(\\d+)")
          .match(QString::fromStdString(rtf));
  ASSERT_TRUE(page.hasMatch()) << rtf.substr(0, 300);
  const int width = page.captured(1).toInt();
  const int height = page.captured(2).toInt();
  EXPECT_GT(width, 10000) << "twips: wider than 7 inches";
  EXPECT_GT(height, width);
  for (int i = 3; i <= 6; ++i) EXPECT_GT(page.captured(i).toInt(), 0) << i;
  const QString text = Convert("txt:Text (encoded):UTF8", "txt");
  for (const char* title : {"Dune", "Emma", "Ulysses"}) EXPECT_TRUE(text.contains(title)) << title << "\n" << text.toStdString();
  // Its pages are the size the file says (points are 20 twips).
  const QRegularExpressionMatch size =
      QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(Convert("pdf", "pdf"));
  ASSERT_TRUE(size.hasMatch());
  EXPECT_NEAR(size.captured(1).toDouble(), width / 20.0, 2.0);
  EXPECT_NEAR(size.captured(2).toDouble(), height / 20.0, 2.0);
}

}  // namespace
