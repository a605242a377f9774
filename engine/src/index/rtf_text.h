// Engine index (internal): the plain text of a rich-text (RTF) value, for
// indexing, matching and sorting. Paragraph and line ends and tabs become
// blanks; fonts, colours, styles, pictures and other destinations are left
// out. A value that is not RTF is given back as it is.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string rtfPlainText(std::string_view value);

}  // namespace engine
