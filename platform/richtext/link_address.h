// Rich text: which link addresses a written page may keep as links. The
// HTML writers (rich text here, the reports' link writers in output/) write
// any other address as text.
#pragma once

#include <string_view>

namespace richtext {

// Whether a page may hand `href` to a browser as a link: its scheme is
// http, https, mailto, ftp or file, or it has none (a relative address).
// What a browser passes over in a scheme (blanks, tabs, line breaks, other
// control characters) is passed over here too, so "java\tscript:" is no way
// round.
bool isSafeLinkAddress(std::string_view href);

}  // namespace richtext
