// The command ids of the record windows: the display window and the
// report window.
#pragma once

#include "platform/framework/types.h"

// The commands of the record windows (the display window's; the report
// window's share them and add its page and stop commands).
enum : UINT {
  ID_COPY_RECORD = 32787,
  ID_GO_TO_BOX = 32789,
  ID_FIND = 32792,
  ID_DUPLICATE_RECORD = 32803,
  ID_DELETE_RECORD = 32804,
  ID_SHOW_IMAGES = 32812,
  ID_NEXT_HIGHLIGHT = 32813,
  ID_PREVIOUS_HIGHLIGHT = 32814,
  ID_OMIT_RECORD = 32825,
  ID_REFRESH = 32857,
  ID_SELECT_WINDOW_FORM = 32919,
  ID_FIT_WINDOW = 32989,
  ID_PAGE_UP = 33045,
  ID_PAGE_DOWN = 33046,
  ID_PRINT = 57607,
  ID_PRINT_DIRECT = 57608,
  ID_PRINT_PREVIEW = 57609,
};
