// Engine rich text: what the program asks of a rich-text (RTF) value.
#pragma once

#include <string>
#include <string_view>

class CRichTextHelper {
 public:
  // The plain text of a rich-text value, as the indexes read it:
  // paragraph and line ends and tabs as blanks, fonts, colours, pictures
  // and other destinations left out. A value that is not RTF comes back as
  // it is.
  static std::string StripRTF(std::string_view rtf);
  // A rich-text value as HTML for a page: paragraphs, their alignment,
  // character formats as inline styles and links; every text escaped. With
  // `fragment` only the paragraphs, else a whole <html> document. A `limit`
  // of 0 or more writes the text before that position only (positions of
  // the value read into a document: characters, each paragraph end one).
  // A value that is not RTF is written as its text. This one reads the
  // value with the program's RTF reader, so it lives with it
  // (platform/richtext/rtf_html.cpp) and is linked with the rich-text
  // library, not with the engine alone.
  static std::string RTFToHTML(std::string_view rtf, int fragment, int limit);
};
