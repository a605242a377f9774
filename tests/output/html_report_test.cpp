// HTML reports: the current set written through a stored report form as
// one page, tabular (a table with a row per record) or flowing and
// positioned (a block per record); every page parsed back and checked by
// tidy. The boxes' own HTML: box_html_test.cpp.
#include <gtest/gtest.h>

#include "engine/records.h"
#include "engine/recset.h"
#include "forms/boxes/display_box.h"
#include "forms/boxes/picture_box.h"
#include "forms/format_sequences.h"
#include "output/html_page.h"
#include "output/write_to_html_helper.h"
#include "tests/output/html_check.h"
#include "tests/output/output_fixture.h"

namespace {

using formtest::EmptyForm;
using formtest::FieldBoxDef;
using htmltest::ExpectSoundPage;
using htmltest::ParsedPage;

class HtmlReport : public outtest::WriteTest {
 protected:
  // Writes the set through the form as the job asks: at once, or one
  // record per run as a job with its progress shown. The page.
  std::string Write(const FORMDEF& def, uint8_t kind, uint32_t command = JOBCMD_WRITE_TO_FILE, int32_t recno = 0,
                    bool oneRecordPerRun = false) {
    SaveReportForm(def);
    std::unique_ptr<WRITEDESC> job(NewJob(kind, "out.htm"));
    job->command = command;
    job->recno = recno;
    job->progressShown = oneRecordPerRun ? 1 : 0;
    auto writer = HtmlWriter();
    EXPECT_EQ(writer->BindJob(3, 16, job.get()), 0);
    writer->SetOutputFile(job->outputFile);
    EXPECT_EQ(writer->BeginOutput(1), 0);
    for (int runs = 0; !job->done && runs < 100; ++runs) {
      writer->WriteReport();
      if (oneRecordPerRun) ++this->runs;
    }
    EXPECT_TRUE(job->done);
    job->progressShown = 0;  // closed without the report of the file
    job->CloseOutput();
    return FileText("out.htm");
  }
  FORMDEF Tabular() {
    FORMDEF def = EmptyForm();
    def.form.layoutKind = LAYOUT_TABULAR;
    BOXDEF title = FieldBoxDef(Field("Title"), "Title", 200);
    title.m_anchorMode = ANCHOR_FORM;
    BOXDEF author = FieldBoxDef(Field("Author"), "Author", 150);
    author.m_anchorMode = ANCHOR_FORM;
    author.m_left = 250;
    author.m_labelFlags = LBL_ABOVE_RIGHT;
    BOXDEF year = FieldBoxDef(Field("Year"), "", 80);
    year.m_anchorMode = ANCHOR_FORM;
    year.m_left = 420;
    year.m_flags = BOXF_CENTRED;
    def.recordBoxes = {title, author, year};
    return def;
  }
  FORMDEF Flowing() {
    FORMDEF def = EmptyForm();
    def.form.htmlOptions.bytes[13] = 1;  // a rule between records
    def.form.htmlOptions.bytes[14] = 1;  // at the left
    def.form.htmlOptions.bytes[9] = 3;   // 3 high
    def.form.htmlOptions.bytes[11] = 50; // 50 wide
    def.form.recordSpacing = 10;
    BOXDEF title = FieldBoxDef(Field("Title"), "Title", 200);
    BOXDEF author = FieldBoxDef(Field("Author"), "Author", 200);
    author.m_anchorMode = ANCHOR_FORM;
    author.m_top = 60;
    def.recordBoxes = {title, author};
    def.form.htmlOptions.trailLogo = "trail.gif";
    return def;
  }
  int runs = 0;
};

TEST_F(HtmlReport, TabularReportHasOneTableWithAlternatingRows) {
  for (const bool perRun : {false, true}) {
    SCOPED_TRACE(perRun ? "one record per run" : "at once");
    runs = 0;
    const std::string page = Write(Tabular(), OUTKIND_HTML, JOBCMD_WRITE_TO_FILE, 0, perRun);
    if (perRun) { EXPECT_GE(runs, 3); }
    ExpectSoundPage(page);
    const ParsedPage parsed(page);
    EXPECT_EQ(parsed.Count("//table"), 1u);
    EXPECT_EQ(parsed.Texts("//table/@border"), std::vector<std::string>{"0"});
    // The heading row once: labels, their alignment, a blank for the box
    // without a label.
    EXPECT_EQ(parsed.Texts("//th"), (std::vector<std::string>{"Title", "Author", " \u00A0 "}));
    EXPECT_EQ(parsed.Texts("//th/@align"), (std::vector<std::string>{"left", "right"}));
    EXPECT_EQ(parsed.Texts("//tr/@class"), (std::vector<std::string>{"odd", "even", "odd"}));
    EXPECT_EQ(parsed.Texts("//tr[@class='odd'][1]/td/@class"), (std::vector<std::string>{"odd", "even", "odd"}));
    EXPECT_EQ(parsed.Texts("//tr[@class][3]/td[1]"), std::vector<std::string>{"Ulysses"});
    EXPECT_NE(parsed.Texts("//tr[@class][3]/td[2]")[0].find("Anon"), std::string::npos);
    EXPECT_EQ(parsed.Texts("//tr[@class][1]/td[3]/@align"), std::vector<std::string>{"center"});
    // A flowing page: no style element.
    EXPECT_EQ(parsed.Count("//style"), 0u);
  }
}

TEST_F(HtmlReport, TabularFormWithoutLabelsHasAnEmptyHeadingRow) {
  FORMDEF def = Tabular();
  for (BOXDEF& box : def.recordBoxes) box.m_flags &= ~BOXF_SHOW_LABEL;
  const std::string page = Write(def, OUTKIND_HTML);
  EXPECT_NE(page.find("<table border=\"0\">\r\n<tr></tr>\r\n"), std::string::npos) << page;
  ExpectSoundPage(page);
}

TEST_F(HtmlReport, FlowingRecordsAreSeparatedByRules) {
  const std::string page = Write(Flowing(), OUTKIND_HTML);
  ExpectSoundPage(page);
  const ParsedPage parsed(page);
  EXPECT_EQ(parsed.Count("//style"), 0u);
  // Rules between records only, with their attributes.
  EXPECT_EQ(parsed.Count("//hr"), 2u);
  EXPECT_NE(page.find("\r\n<hr align=\"left\" size=\"3\" width=\"50\" /><br />"), std::string::npos) << page;
  const size_t firstRule = page.find("<hr");
  EXPECT_LT(page.find("Dune"), firstRule);
  // Labels and values in font tags; the first box without a break.
  EXPECT_NE(page.find("<font size=\"3\" color=\"#000000\"><b>Title</b></font><br />"), std::string::npos) << page;
  EXPECT_NE(page.find("</div>\r\n\r\n<font size"), std::string::npos) << page;
  EXPECT_EQ(parsed.Count("//div[contains(@style,'position')]"), 0u);
  EXPECT_NE(page.find("<p /><img src=\"trail.gif\" alt=\"\" />\r\n\r\n</body>"), std::string::npos);
}

TEST_F(HtmlReport, PositionedRecordsStackBelowEachOther) {
  const std::string page = Write(Flowing(), OUTKIND_POSITIONED_HTML);
  ExpectSoundPage(page);
  const ParsedPage parsed(page);
  EXPECT_EQ(parsed.Count("//style"), 1u);
  EXPECT_NE(page.find("   .FC1 {"), std::string::npos);
  // The relative block after the head holds everything.
  EXPECT_EQ(parsed.Texts("/html/body/div[2]/@style"), std::vector<std::string>{"position:relative"});
  // Values: absolutely placed, each record lower than the one before.
  const std::vector<std::string> styles = parsed.Texts("//div[starts-with(@style,'position:absolute; left:')]/@style");
  std::vector<int> tops;
  for (const std::string& style : styles) tops.push_back(std::stoi(style.substr(style.find("top:") + 4)));
  ASSERT_EQ(tops.size(), 12u) << page;  // two labels and two values a record
  for (size_t i = 4; i < tops.size(); i += 4) EXPECT_GT(tops[i], tops[i - 1]) << i;
  // The height of a value is a bare number.
  EXPECT_NE(styles[1].find("; height:"), std::string::npos);
  EXPECT_EQ(styles[1].substr(styles[1].size() - 2) == "px", false) << styles[1];
  // The trailing logo in a block 20 pixels below the last record; both
  // blocks closed.
  const std::vector<std::string> blocks = parsed.Texts("//div[starts-with(@style,'position:absolute; top:')]/@style");
  ASSERT_FALSE(blocks.empty());
  const int logoTop = std::stoi(blocks.back().substr(blocks.back().find("top:") + 4));
  EXPECT_GE(logoTop, tops.back() + 20);
  EXPECT_EQ(parsed.Texts("//div[@style='position:absolute; top:" + std::to_string(logoTop) + "px']/img/@src"),
            std::vector<std::string>{"trail.gif"});
}

TEST_F(HtmlReport, OneRecordJobsAndDeletedRecords) {
  const std::string one = Write(Flowing(), OUTKIND_HTML, JOBCMD_WRITE_TO_FILE, 2);
  ExpectSoundPage(one);
  EXPECT_NE(one.find("Emma"), std::string::npos);
  EXPECT_EQ(one.find("Dune"), std::string::npos);
  EXPECT_EQ(one.find("<hr"), std::string::npos);
  EXPECT_NE(one.find("</body>\r\n</html>\r\n"), std::string::npos);

  {
    // A second session deletes the second record after the search.
    std::unique_ptr<CTX> other = tb.NewUser(tb.dir().file("other-user"));
    CDBCtx second;
    ASSERT_EQ(tb.Open(second, 0, "books", {}, other.get()), ST_OK);
    CFVDatabase& data = second.engPrimaryDBh()->Database();
    ASSERT_EQ(data.setUpdateSetting(UPD_SHARED), ST_OK);
    ASSERT_EQ(data.DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
    dbCloseTextbase(second);
  }
  const std::string page = Write(Tabular(), OUTKIND_HTML);
  ExpectSoundPage(page);
  const ParsedPage parsed(page);
  EXPECT_EQ(parsed.Texts("//tr[@class]/td[1]"), (std::vector<std::string>{"Dune", "Ulysses"}));
  EXPECT_EQ(parsed.Texts("//tr/@class"), (std::vector<std::string>{"odd", "even"}));
}

TEST_F(HtmlReport, MailBodiesHaveNoImagesAndNoCount) {
  testing_support::TextbaseFixture::Write(db, {{"Title", "Cover"}, {"Notes", "www.x.org/a.png"}}, 1);
  FORMDEF def = Flowing();
  BOXDEF notes = FieldBoxDef(Field("Notes"), "Notes", 200);
  notes.m_items.front().webFlags = TREAT_IMAGE;
  def.recordBoxes.push_back(notes);
  const std::string report = Write(def, OUTKIND_HTML);
  EXPECT_NE(report.find("<img src=\"www.x.org/a.png\" alt=\"\" />"), std::string::npos) << report;
  EXPECT_NE(report.find("Report - 3 records</title>"), std::string::npos);
  const std::string mail = Write(def, OUTKIND_HTML, JOBCMD_MAIL);
  ExpectSoundPage(mail);
  EXPECT_EQ(mail.find("a.png"), std::string::npos) << mail;
  EXPECT_NE(mail.find("<title>books Report</title>"), std::string::npos);
}

}  // namespace
