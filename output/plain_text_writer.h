// The plain-text report writer: each record of a report form written as
// lines of a fixed-width character grid, every record-area box at its own
// columns (CBox::WriteText), trailing blanks removed, lines ended by CR LF
// in a file and by LF on the clipboard. The grid starts at the form's
// leftmost box, so that no line begins with the blanks of the form's own
// left edge, and records are parted by at least one empty line (a tabular
// form's rows are not). The empty lines above a record's first text and
// below its last are left out; text for the clipboard also leaves out
// those between its texts (the gaps between boxes): it goes into another
// program, not onto a page.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/report_output.h"

class CPersistentViewHelper;

class CPlainTextWriter {
 public:
  // Takes a line (with its CR LF); false stops the record.
  using LineSink = std::function<bool(std::string_view line)>;

  enum class Target { File, Clipboard };

  CPlainTextWriter(CPersistentViewHelper& helper, const TEXTGRID& grid, int32_t recordSpacing,
                   Target target = Target::File);

  // The record the helper has loaded: the empty lines of the record spacing
  // before every record but the first, a tabular form's heading line before
  // the first, then its lines. False when the sink stopped it.
  bool WriteRecord(bool first, const LineSink& sink);

 private:
  // Empties the line buffer (reused for every line; the boxes fill it).
  void ClearLine();
  // The buffer's text from the grid's left column, without trailing
  // blanks, with its line end (in a buffer kept for every line).
  const std::string& FinishLine();
  // The empty lines before every record but the first.
  int32_t SpacingLines() const;

  CPersistentViewHelper& m_helper;
  TEXTGRID m_grid;
  int32_t m_spacing;
  Target m_target;
  int m_leftColumn = -1;  // the leftmost box's column; -1 until the first record
  std::u32string m_line;
  std::string m_out;  // the line as written
  // The boxes of the record still to be asked, in the list's order: each
  // box's place in the list and the first line it is asked for again (its
  // top while it starts lower). A box with nothing left leaves it.
  struct Asked {
    size_t box;
    int from;
  };
  std::vector<Asked> m_asking;
};
