// Form boxes: whether every paragraph of a document provably fits on one
// line of a width, without laying it out. A write job's boxes mostly hold
// short values (a title, a place, a date, a number): their layout by Qt,
// which is most of the cost of writing a report, is known beforehand to be
// one line a paragraph, each holding the whole paragraph.
//
// The answer is conservative: true only when the text's width, summed from
// the advances of its characters in its font (kept per font), fits with a
// margin to spare; false (lay it out) whenever in doubt: a character outside
// the Latin ranges whose advances are kept (a tab, a soft hyphen, a line
// separator, right-to-left or shaped scripts), more than one character
// format, frames or tables, or a paragraph format the sum does not account
// for.
//
// frmLinesWithoutLayout goes further: a paragraph too long for one line
// whose text is words of Latin letters and digits with blanks between (a
// note, an abstract) is broken where Qt's layout breaks it, as many words
// on a line as fit, each decision made only when the width from the sum
// is clear of the line's width by more than the last glyph's overhang.
#pragma once

#include <QStringView>
#include <vector>

class QTextCharFormat;
class QTextDocument;

// Whether Qt's layout of `doc` in `width` pixels, with the document's own
// layout and paint device, gives every paragraph exactly one line.
bool frmEveryBlockFitsOneLine(const QTextDocument& doc, double width);

// The first position of each visual line of Qt's layout of `doc` in
// `width` pixels, in order, found without laying it out: paragraphs that
// fit on one line as above, longer ones of plain words broken at blanks.
// False when any line is in doubt (`starts` is then of no use).
bool frmLinesWithoutLayout(const QTextDocument& doc, double width, std::vector<int>& starts);

// The same for a text not yet in `doc`: what the document would hold with
// `text` (paragraphs apart by U+2029) in the one character `format`, in the
// paragraph format of its first paragraph; positions count from the text's
// start.
bool frmLinesOfText(QStringView text, const QTextCharFormat& format, const QTextDocument& doc, double width,
                    std::vector<int>& starts);
