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
};
