// Engine queries: a user's text written as one term of a query.
#pragma once

#include <string>
#include <string_view>

// The text in double quotes, where nothing is an operator, with its double
// quotes, asterisks and backslashes escaped (a closing asterisk does not
// truncate). Apostrophes stay, as the term index files them: a term that
// holds one is found only with it.
std::string quQuotedTerm(std::string_view text);
