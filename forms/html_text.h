// Text for web pages: HTML escaping and URL encoding of the values that
// boxes write into pages (a menu box's link, the output writers' markup).
#pragma once

#include <string>
#include <string_view>

// A copy with "&", "<", ">" and the double quote escaped ("&amp;", "&lt;",
// "&gt;", "&quot;") and line breaks (CR, LF, CR LF) turned into one blank.
std::string rptHtmlEscape(std::string_view text);
// A copy percent-encoded for a URL query value: every byte of the UTF-8
// text other than the letters, digits and "-_.~" as %XX (upper-case hex).
std::string rptUrlEncode(std::string_view text);
