// Engine objects (internal): the current forms an open takes from the
// textbase's choices it has already read (objects.cpp).
#pragma once

#include "engine/src/store/object_store.h"

class CDBHeader;

namespace engine {

// As tbfRefreshPreferences, with the textbase's own choices as read
// (`shared`; null: read them here). The user file's are read here.
void refreshPreferences(CDBHeader& header, const store::CurrentForms* shared);

}  // namespace engine
