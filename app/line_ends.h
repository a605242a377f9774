// Line ends as the Windows controls and files of the program want them:
// every line break a carriage return and a line feed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// `text` with every bare CR, bare LF and CR LF written as CR LF; nothing
// (use the text as it is) when it holds no bare CR or LF.
std::optional<std::string> fwNormalizeLineEnds(std::string_view text);
