// Form output as text: what a box needs to write itself into a plain-text
// report (a grid of fixed-width characters) or an RTF report. The write
// jobs (output/) own the file; the boxes only put their lines and
// paragraph text through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The character grid of a plain-text report.
struct TEXTGRID {
  static constexpr size_t kLineChars = 4096;  // a longer line is clipped
  int charWidth = 8;       // pixels per column (the fixed font's average width)
  int lineHeight = 16;     // pixels per line (height and external leading)
  bool tabular = false;    // a tabular form: labels are column headings only
  // The column of a pixel position (0 at and left of the origin).
  int Column(int32_t x) const { return x <= 0 || charWidth <= 0 ? 0 : x / charWidth; }
};

// Copies text into a line at a column, the line growing with blanks as
// far as it needs; what lies past the most characters of a line is
// dropped.
void frmPutTextAt(std::u32string& line, int column, std::u32string_view text);

// Where a box writes its RTF: text as it is, and the font changes its
// formatting sequences ask for (the writer knows the font table).
class CRtfSink {
 public:
  virtual ~CRtfSink() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void WriteFontChange(uint16_t fontUse) = 0;
  int hitStyle = 3;        // the highlight mode of search hits (HILITE_*)
  int devicePpiX = 96;     // for twips
};

// Appends text to RTF as its characters: "\", "{" and "}" escaped, line
// ends as "\par ", the entry separator 0x1F as "\line ", NUL dropped, and
// every character past 7 bits as "\uN?" so that the file stays 7-bit
// whatever its encoding.
void frmAppendRtfText(std::string& rtf, std::string_view utf8);
