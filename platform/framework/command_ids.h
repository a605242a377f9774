// Ids of the framework's standard commands, with the values menus,
// accelerators and stored toolbar layouts rely on.
#pragma once

#include "platform/framework/types.h"

enum : UINT {
  ID_APP_EXIT = 57665,  // File > Exit
};
