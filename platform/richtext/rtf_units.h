// Rich text: RTF's lengths (twips, 1/1440 inch) and QTextDocument's (pixels
// of the screen's logical resolution, which Qt scales to the paint device a
// document is laid out for). The reader, the writer and the box contents
// control convert with these, so a length read and written back is the same
// number of twips.
#pragma once

#include <QtGlobal>

namespace richtext {

// The logical dots per inch of a document's pixels: the primary screen's,
// or 96 without a screen.
qreal documentDpi();

qreal twipsToPixels(int twips);
int pixelsToTwips(qreal pixels);

}  // namespace richtext
