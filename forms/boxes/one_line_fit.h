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
#pragma once

class QTextDocument;

// Whether Qt's layout of `doc` in `width` pixels, with the document's own
// layout and paint device, gives every paragraph exactly one line.
bool frmEveryBlockFitsOneLine(const QTextDocument& doc, double width);
