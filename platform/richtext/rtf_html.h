// Rich text as HTML: what the HTML writers (the boxes' HTML, the export's
// HTML fields) write a rich-text value as. It reads the value with the RTF
// reader of this folder, so it lives here and not in the engine.
#pragma once

#include <string>
#include <string_view>

namespace richtext {

// A rich-text value as HTML for a page: paragraphs, their alignment,
// character formats as inline styles and links; every text escaped. With
// `fragment` only the paragraphs, else a whole <html> document. A `limit`
// of 0 or more writes the text before that position only (positions of
// the value read into a document: characters, each paragraph end one).
// A value that is not RTF is written as its text.
std::string RTFToHTML(std::string_view rtf, int fragment, int limit);

}  // namespace richtext
