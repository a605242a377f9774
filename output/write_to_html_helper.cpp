// CWriteToHTMLViewHelper: the HTML page of a write job.
#include "output/box_html.h"
#include "output/write_to_html_helper.h"

#include <algorithm>

#include "engine/files.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "output/html_page.h"
#include "forms/html_text.h"
#include "output/write_desc.h"

// Writes the records of a job as one HTML page: table rows, flowing blocks or absolutely
// positioned blocks. BindJob picks flowing or positioned mode, and SetOutputFile must supply the
// file before BeginOutput writes the page head to it. WriteRecord then adds one record at a time,
// and FinishOutput closes whatever is still open. Vertical places are m_pageTop plus m_offset; the
// sum is kept in the job's positionedOffset, from which BeginOutput takes its page top.
CWriteToHTMLViewHelper::CWriteToHTMLViewHelper() : CWriteToFileViewHelper(KIND_WRITE_TO_HTML) {
  m_outputMode = OUTMODE_HTML_FLOWING;
  m_boxFlags = BOXV_WRITE_ONLY;
  m_definitionKind = DEFKIND_FORM;
}

// The mode and box flags are set before the base class binds the form, so they are already in
// place while it runs.
int CWriteToHTMLViewHelper::BindJob(int formClass, int lookup, WRITEDESC* job) {
  const bool flowing = job->outputKind == OUTKIND_HTML;
  m_outputMode = flowing ? OUTMODE_HTML_FLOWING : OUTMODE_HTML_POSITIONED;
  m_boxFlags = flowing ? BOXV_WRITE_ONLY : BOXV_POSITIONED;
  m_definitionKind = DEFKIND_FORM;
  return CWriteToFileViewHelper::BindJob(formClass, lookup, job);
}

// A new file holds no table yet, so the next tabular row opens one with its heading row.
void CWriteToHTMLViewHelper::SetOutputFile(tagTFILE* file) {
  m_file = file;
  m_tableStarted = false;
}

int CWriteToHTMLViewHelper::MayDetachImages() const { return Job() && Job()->command == JOBCMD_MAIL ? 1 : 0; }

int CWriteToHTMLViewHelper::BeginOutput(int flag) {
  const int result = CWriteToFileViewHelper::BeginOutput(flag);
  // A non-zero result from the base class is passed on before any page text is written or page
  // state reset.
  if (result != 0) return result;
  WRITEDESC* job = Job();
  m_tableStarted = false;
  m_oddRow = true;
  m_pageEnded = false;
  // Positions go on from the offset stored in the job: with 300 there, a record at m_offset 40
  // lies at 340.
  m_pageTop = job->positionedOffset;
  CHtmlPageWriter(*this).WriteHtmlPageHead(m_file, job->command, nullptr);
  if (!Tabular()) {
    // The open flag lives in the job, so a block that is already open is not opened a second time.
    if (Positioned() && !job->positionedBlockOpen) {
      rptWriteString(m_file, "\r\n<div style=\"position:relative\">\r\n");
      job->positionedBlockOpen = 1;
    }
    m_offset = 0;
  }
  return 0;
}

// Hidden boxes stay in the list, and WriteHtmlRecord drops them itself. Table headings and cells
// both use this order, which keeps each heading over its column.
std::vector<CBox*> CWriteToHTMLViewHelper::OutputBoxes() const {
  std::vector<CBox*> boxes;
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && !IsAreaPrinted(box->m_type)) boxes.push_back(box.get());
  return boxes;
}

bool CWriteToHTMLViewHelper::WriteRecord() {
  WRITEDESC* job = Job();
  if (Tabular()) {
    WriteHtmlTableRow(m_oddRow);
    m_oddRow = !m_oddRow;
  } else {
    WriteHtmlRecord(job->atStart != 0);
  }
  // Stored after each record, so the job knows how far its output reaches; a table row leaves
  // m_offset as it was.
  job->positionedOffset = m_pageTop + m_offset;
  return !job->failed;
}

void CWriteToHTMLViewHelper::WriteHtmlTableRow(bool odd) {
  const std::vector<CBox*> boxes = OutputBoxes();
  const auto labelled = [](const CBox* box) { return (box->m_flags & BOXF_SHOW_LABEL) && !box->m_label.empty(); };
  if (!m_tableStarted) {
    rptWriteString(m_file, "<table border=\"" + std::to_string(Context().htmlOptions.BorderWidth()) + "\">\r\n<tr>");
    // One labelled box is enough to give every box a heading cell, blank where it has no label, so
    // later headings do not shift left. With no labels at all the heading row stays empty.
    if (std::any_of(boxes.begin(), boxes.end(), labelled)) {
      for (CBox* box : boxes) {
        if (!labelled(box)) {
          rptWriteString(m_file, "<th> &nbsp; </th>\r\n");
          continue;
        }
        const uint16_t position = box->m_labelFlags & LBL_POSITION_MASK;
        rptWriteString(m_file, std::string("<th align=\"") +
                                   (position == LBL_ABOVE_RIGHT    ? "right"
                                    : position == LBL_ABOVE_CENTRE ? "center"
                                                                   : "left") +
                                   "\">");
        boxhtml::WriteHtmlPositioned(*box, m_file, nullptr, 0, false);
        rptWriteString(m_file, "</th>\r\n");
      }
    }
    rptWriteString(m_file, "</tr>\r\n");
    m_tableStarted = true;
  }
  rptWriteString(m_file, odd ? "\r\n<tr class=\"odd\" valign=\"top\">" : "\r\n<tr class=\"even\" valign=\"top\">");
  uint16_t counter = 0;
  // Starts afresh in each row, so a column gets the same value in every row: false, true, false
  // and so on.
  bool even = false;
  for (CBox* box : boxes) {
    boxhtml::WriteHtmlTableCell(*box, m_file, even, counter);
    even = !even;
  }
  rptWriteString(m_file, "\r\n</tr>");
}

void CWriteToHTMLViewHelper::WriteHtmlRecord(bool first) {
  int32_t spacing = m_recordSpacing;
  UnitsToPixelsY(spacing, nullptr);
  if (!first) {
    if (Positioned()) {
      // The separator advances m_offset by its own height first, then the record spacing is added.
      // In flowing output the amount is lost: any positive spacing gives one line break.
      WriteHtmlSeparator(&m_offset);
      m_offset += spacing;
    } else {
      WriteHtmlSeparator(nullptr);
      if (spacing > 0) rptWriteString(m_file, "<br />");
    }
  }
  // Reading order: the smallest top, then the smallest left.
  std::vector<CBox*> boxes;
  for (CBox* box : OutputBoxes())
    if (!box->IsHidden()) boxes.push_back(box);
  // Boxes at top/left 10/50, 10/5 and 0/80 come out as 0/80, 10/5, 10/50. The stable sort keeps
  // list order for boxes at the same place.
  std::stable_sort(boxes.begin(), boxes.end(), [](const CBox* a, const CBox* b) {
    return a->m_boxRect.top != b->m_boxRect.top ? a->m_boxRect.top < b->m_boxRect.top
                                                : a->m_boxRect.left < b->m_boxRect.left;
  });
  const CBox* listFirst = GetFirstRecordBox();
  uint16_t counter = 0;
  int32_t largest = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    CBox* box = boxes[i];
    if (Positioned()) {
      int32_t bottom = 0;
      boxhtml::WriteHtmlBreaks(*box, m_file, counter, 0, m_offset, &bottom);
      // Each box is written against the same m_offset, which moves only after the loop, by the
      // lowest bottom: from 100, bottoms of 20 and 45 give 145.
      largest = std::max(largest, bottom);
    } else {
      // The tests run in order: the very first box written gets 1, the list's first record box 2
      // even if its m_top is set, and other boxes 3 or 2 by m_top.
      const int kind = first && i == 0 ? 1 : box == listFirst ? 2 : box->m_top != 0 ? 3 : 2;
      boxhtml::WriteHtmlBreaks(*box, m_file, counter, kind, 0, nullptr);
    }
  }
  if (Positioned()) m_offset += largest;
}

void CWriteToHTMLViewHelper::WriteHtmlSeparator(int32_t* offset) {
  const HTMLOPTIONS& html = Context().htmlOptions;
  // Without a separator nothing is written and the offset does not grow.
  if (!html.UseRecordSeparator()) return;
  std::string attributes;
  switch (html.RuleAlignment()) {
    case 0: attributes += " align=\"center\""; break;
    case 1: attributes += " align=\"left\""; break;
    case 2: attributes += " align=\"right\""; break;
    default: break;
  }
  const uint16_t size = html.BorderWidth();
  if (size != 0) attributes += " size=\"" + std::to_string(size) + "\"";
  if (html.RuleWidth() != 0) attributes += " width=\"" + std::to_string(html.RuleWidth()) + "\"";
  // The rule is placed at the old offset, and only then does the offset grow by half a line plus
  // the rule's size, with 2 standing in for size 0: a line height of 16 and size 3 add 11.
  if (offset) {
    rptWriteString(m_file, "\r\n<div style=\"position:absolute; top:" + std::to_string(m_pageTop + *offset) + "px\">");
    *offset += LineHeight() / 2 + (size != 0 ? size : 2);
  }
  rptWriteString(m_file, "\r\n<hr" + attributes + " />");
  if (offset) rptWriteString(m_file, "\r\n</div>\r\n");
}

void CWriteToHTMLViewHelper::FinishOutput() {
  WRITEDESC* job = Job();
  // m_pageEnded keeps a second call from ending the page again; the base class's finish runs in
  // either case.
  if (job && !job->done && !m_pageEnded) {
    m_pageEnded = true;
    // Only a table that was started is ended.
    if (Tabular() && m_tableStarted) rptWriteString(m_file, "</table>\r\n");
    const bool block = !Tabular() && Positioned();
    // Below the last record: the trailing logo in a block of its own.
    if (block)
      rptWriteString(m_file, "\r\n<div style=\"position:absolute; top:" + std::to_string(m_pageTop + m_offset + 20) +
                                 "px\">\r\n");
    job->positionedOffset = m_pageTop + m_offset;
    CHtmlPageWriter(*this).WriteHtmlPageHeader(m_file);
    // Both blocks end: the one below the records and the relative one
    // around them.
    if (block) rptWriteString(m_file, "\r\n</div>");
    // The foot is told whether the relative block is open, so the flag may be cleared only after
    // this call.
    CHtmlPageWriter(*this).WriteHtmlPageFoot(m_file, block && job->positionedBlockOpen, false);
    if (block) job->positionedBlockOpen = 0;
  }
  CWriteToFileViewHelper::FinishOutput();
}

// Handing the HTML helper to the base constructor makes the inherited OnInitialUpdate use its
// window kind.
CWriteToHTMLView::CWriteToHTMLView() : CWriteToFileView(std::make_unique<CWriteToHTMLViewHelper>()) {}
