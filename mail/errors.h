// The one table of English texts for the mail stack's codes (0 success).
#pragma once

class CUT_ERR {
 public:
  // The text of a code from 0 to 151; any other code gives the
  // out-of-bounds text.
  static const char* GetErrorString(int code);
};
