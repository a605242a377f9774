// HTML output: the text functions every HTML writer writes through (the
// page frame, the boxes, the report writer, the designers' exports). They
// put text into an engine text file, escape it for HTML, encode it for URL
// query values, turn file paths into file:// addresses and write the four
// kinds of link that content items become. None keeps state; none reports:
// a failed write shows when the caller closes the file (tclose).
//
// Text is UTF-8; every rule below applies to characters (code points),
// never to bytes, so the no-break space U+00A0 is one character and the
// bytes of other characters pass untouched. Record values, labels and paths
// are escaped wherever they enter an attribute or element text; browsers
// decode the entities, so what a page shows or submits is the value itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CDBHeader;
struct tagTFILE;

// Flags of rptWriteHtmlLinks: the web-treatment bits of a content item.
enum : uint16_t {
  HTMLLINK_IMAGE = 0x0008,       // an image instead of links
  HTMLLINK_LINK = 0x0010,        // links (the default without HTMLLINK_IMAGE)
  HTMLLINK_FILE_URL = 0x0020,    // file:// addresses of the paths
  HTMLLINK_NEW_WINDOW = 0x2000,  // opens in a new window
};

// The longest path rptMakeFileUrl reads (a longer one is cut first).
constexpr size_t kMaxFileUrlPath = 520;

// Writing: the text as it is; answers 0.
int rptWriteString(tagTFILE* file, std::string_view text);
int rptWriteBuffer(tagTFILE* file, const char* bytes, size_t count);
int rptWriteChar(tagTFILE* file, char c);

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
// Writes the value of an input or text area: BS and 0x1F as blanks, CR and
// LF as blanks unless `keepLineBreaks`, the four entities; U+00A0 stays.
int rptWriteHtmlText(tagTFILE* file, std::string_view text, bool keepLineBreaks);
// Percent-encoding for a query value: BS, LF, CR and 0x1F become blanks;
// " # % & ' + / : ; < = > ? @ \ become %XX (upper-case hex); everything
// else is kept; then, with `plusForBlank`, every blank becomes '+'.
std::string rptUrlEncode(std::string_view text, bool plusForBlank);
// Percent-encoding of a menu box's link values: every byte of the UTF-8
// text other than the letters, digits and "-_.~" as %XX (upper-case hex).
std::string rptUrlEncode(std::string_view text);
// Each blank as "%20" and each double quote as "%22".
std::string rptEncodeUrlSpaces(std::string_view text);
// The file:// address of a path: "file:///E|/Docs/a.pdf" for a drive path,
// "file://///srv/share/a.pdf" for a network path ("\\srv\share\a.pdf"),
// "file:///a/b.pdf" for a POSIX path; a bare name (or a relative folder)
// lies in the folder of the open textbase when a header is given.
std::string rptMakeFileUrl(const CDBHeader* header, std::string_view path);
// <a href ="address">text</a>: the path's file:// address; the text, or
// the path without one. Answers 0.
int rptWriteFileLink(const CDBHeader* header, tagTFILE* file, std::string_view path, const std::string* text);
// <a href="mailto:address">text</a>; no second "mailto:" (any case).
int rptWriteMailLink(tagTFILE* file, std::string_view address, const std::string* text);
// <a href="address">text</a> with blanks as %20 in the address; "www." gets
// "http://" and "ftp." gets "ftp://" (any case); target="_blank" with
// `newWindow`. Without a text the address itself is shown.
int rptWriteWebLink(tagTFILE* file, std::string_view address, const std::string* text, bool newWindow);
// The content-type meta element: charset UTF-8 for a file written as UTF-8
// whatever the name, else the name, else none. No line break.
int rptWriteCharsetMeta(tagTFILE* file, std::string_view charsetName);
// The name of the character set a file is written in ("UTF-8",
// "windows-1252", ...), for rptWriteCharsetMeta.
std::string rptFileCharsetName(tagTFILE* file);
// One link per line of a value, or one image for its first line
// (HTMLLINK_*). Lines are cut at LF, empty ones skipped, formatting
// sequences removed, one leading double quote dropped and the line cut at
// the next one, trailing blanks removed. The address is the line when it
// holds a slash, else its file name alone (relative to the page); with
// HTMLLINK_FILE_URL its file:// address. An image gets width and height
// attributes when they are above 0. Answers 0.
int rptWriteHtmlLinks(const CDBHeader* header, tagTFILE* file, uint16_t flags, std::string_view value, int width = 0,
                      int height = 0);
