/*
 * Stores a report form, runs a write job through it and hands back the bytes written. A test saves
 * its form first, then passes a writer and a job to Run, and reads the file only afterwards, since
 * Run closes the output at its end.
 */
#include "tests/output/output_fixture.h"

#include <fstream>
#include <sstream>

#include "engine/files.h"
#include "engine/objects.h"
#include "engine/textfile.h"
#include "forms/form_device.h"

namespace outtest {

void WriteTest::SaveReportForm(const FORMDEF& def) {
  // The same 96 as the writers' device below, so definition and measuring agree.
  SaveForm("Report", frmWriteDefinition(def, 96));
  TBOBJINFO info = formtest::PublicForm("Report");
  ASSERT_EQ(tbfUpdateCurrent(header(), CUR_REPORT, info, CURRENT_BY_DEFAULT), 0);
}

std::unique_ptr<CWriteToFileViewHelper> WriteTest::Writer() {
  auto writer = std::make_unique<CWriteToFileViewHelper>();
  writer->SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  writer->SetDocument(&doc);
  return writer;
}

std::unique_ptr<CWriteToHTMLViewHelper> WriteTest::HtmlWriter() {
  auto writer = std::make_unique<CWriteToHTMLViewHelper>();
  writer->SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  writer->SetDocument(&doc);
  return writer;
}

WRITEDESC* WriteTest::NewJob(uint8_t outputKind, const std::string& name) {
  auto* job = new WRITEDESC;
  job->writerOwnsJob = 0;
  job->SetJob(outputKind == OUTKIND_CLIPBOARD ? JOBCMD_COPY_REPORT : JOBCMD_WRITE_TO_FILE, 156, outputKind);
  if (outputKind != OUTKIND_CLIPBOARD) {
    job->outputFile = tFileOpen(app, FilePath(name), TFO_CREATE);
    // EXPECT, as ASSERT cannot return from a function with a result; a failed open still yields a
    // job, its outputFile null.
    EXPECT_NE(job->outputFile, nullptr);
    // RTF goes out as ANSI, the other file kinds as UTF-8, with no byte order mark ahead of the
    // text.
    if (job->outputFile)
      txtfInitOutput(job->outputFile, outputKind == OUTKIND_RTF ? TextFileEncodingOption::eANSI
                                                                : TextFileEncodingOption::eUTF8,
                     TXTBOM_NONE);
  }
  return job;
}

int WriteTest::Run(CWriteToFileViewHelper& writer, WRITEDESC& job) {
  if (const int bound = writer.BindJob(3, 16, &job); bound != 0) return bound;
  if (const int begun = writer.BeginOutput(1); begun != 0) return begun;
  writer.WriteReport();
  job.CloseOutput();
  return 0;
}

std::string WriteTest::FileText(const std::string& name) const {
  // Binary, so that line ends reach the comparison untranslated.
  std::ifstream in(FilePath(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace outtest
