// Text for web pages: HTML escaping and URL encoding of the values that
// boxes write into pages (a menu box's link, the output writers' markup).
// Text is UTF-8 and the rules apply to characters, never to bytes.
#pragma once

#include <string>
#include <string_view>

// The replacement of one character, appended to `out`: 1 when it is
// replaced, 0 (nothing appended) when it is written as it is.
//   BS                     one blank
//   LF, CR, 0x1F           one blank, or "<br />\r\n" with `lineBreaks`
//   " & < >                &quot; &amp; &lt; &gt;
//   U+00A0                 &nbsp;
// Callers that walk a text with `lineBreaks` take CR LF as one break.
int rptHtmlCharEntity(char32_t c, std::string& out, bool lineBreaks);
// The text with every character through rptHtmlCharEntity, line breaks off.
std::string rptHtmlEscape(std::string_view text);
// A copy percent-encoded for a URL address of a menu link: every byte of
// the UTF-8 text other than the letters, digits and "-_.~" as %XX
// (upper-case hex).
std::string rptUrlEncode(std::string_view text);
// Percent-encoding for a query value: BS, LF, CR and 0x1F become blanks;
// " # % & ' + / : ; < = > ? @ \ become %XX (upper-case hex); everything
// else is kept; then, with `plusForBlank`, every blank becomes '+'.
std::string rptUrlEncode(std::string_view text, bool plusForBlank);
// Each blank as "%20" and each double quote as "%22".
std::string rptEncodeUrlSpaces(std::string_view text);

