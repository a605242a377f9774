// Test support for the write jobs: the books textbase of the form-window
// tests (records "Dune", "Emma", "Ulysses"), a stored report form, and a
// write helper without a window that measures with fixed metrics at 96
// pixels per inch, writing into a file of the test's folder.
#pragma once

#include <memory>
#include <string>

#include "output/write_desc.h"
#include "output/rtf_writer.h"
#include "output/write_to_file_helper.h"
#include "output/write_to_html_helper.h"
#include "tests/forms/window_fixture.h"

namespace outtest {

class WriteTest : public formtest::WindowTest {
 protected:
  // Saves the definition as the public report form "Report", the current
  // report form.
  void SaveReportForm(const FORMDEF& def);
  // A writer of kind 156 on the document, and one of kind 159 (HTML).
  std::unique_ptr<CWriteToFileViewHelper> Writer();
  std::unique_ptr<CWriteToHTMLViewHelper> HtmlWriter();
  // The number of the books textbase's field.
  uint16_t Field(const char* name) { return header().FldNameToFldNo(name); }
  // A job of the output kind into a new file of the test's folder (none
  // for the clipboard), the file prepared as Write Report to File does.
  WRITEDESC* NewJob(uint8_t outputKind, const std::string& name = "out");
  // Binds, begins and writes the whole job, then closes its output; the
  // bind's or begin's failure, else 0. The job stays the caller's.
  int Run(CWriteToFileViewHelper& writer, WRITEDESC& job);
  // The file's bytes ("" when it is not there).
  std::string FileText(const std::string& name = "out") const;
  std::string FilePath(const std::string& name = "out") const { return tb.dir().file(name); }

};

}  // namespace outtest
