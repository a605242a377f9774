// CWriteToHTMLViewHelper: the writer of HTML jobs (flowing HTML, output
// kind 3, and positioned HTML, kind 5): Write Report to File, mail bodies
// and the designers' HTML preview. It writes the current set (or one
// record) through the job's form as one page: the page head, then one
// table with a row per record (tabular forms) or one block of boxes per
// record between record separators, then the trailing logo and the foot.
// The text writer's machinery binds the job, walks the records and slices
// the work at idle time; this adds the page.
#pragma once

#include <cstdint>

#include "output/write_to_file_helper.h"
#include "output/write_to_file_view.h"

class CWriteToHTMLViewHelper : public CWriteToFileViewHelper {
 public:
  CWriteToHTMLViewHelper();

  // Output mode 512 (box flag 0x20) for flowing HTML, 1024 (0x40) for
  // positioned HTML; then the job's form as the text writer binds it.
  int BindJob(int formClass, int lookup, WRITEDESC* job) override;
  // The first record as the text writer finds it, then the page head and,
  // for positioned records, the relatively positioned block.
  int BeginOutput(int flag) override;
  void SetOutputFile(tagTFILE* file) override;

  // One table row: the table and its heading row first; rows are odd and
  // even in turn over the whole table.
  void WriteHtmlTableRow(bool odd);
  // One record block: a separator before every record but the first.
  void WriteHtmlRecord(bool first);
  // The rule between records, when the form asks for one; positioned at
  // `offset` (which grows by the rule's height) when given.
  void WriteHtmlSeparator(int32_t* offset);

  int MayDetachImages() const override;
  int32_t GetPageTopOffset() const override { return m_pageTop; }
  // How far the records written so far reach below the page top.
  int32_t PositionedOffset() const { return m_offset; }

 protected:
  bool WriteRecord() override;
  void FinishOutput() override;

 private:
  bool Tabular() const { return m_layoutKind == LAYOUT_TABULAR; }
  bool Positioned() const { return m_outputMode == OUTMODE_HTML_POSITIONED; }
  // The record-area boxes the output writes, in list order.
  std::vector<CBox*> OutputBoxes() const;

  tagTFILE* m_file = nullptr;
  bool m_tableStarted = false;
  bool m_oddRow = true;       // the next row's class
  int32_t m_offset = 0;       // positioned: the records' reach below the page top
  int32_t m_pageTop = 0;      // positioned: where this job's output starts
  bool m_pageEnded = false;
};

// The hidden window of kind 159 that carries an HTML job for the document.
class CWriteToHTMLView : public CWriteToFileView {
 public:
  CWriteToHTMLView();
};
