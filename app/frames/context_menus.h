// Context menus of the textbase windows: menu resources 189-191, 198-204
// and 231, whose first popup is tracked at the mouse. The views keep the id
// of theirs and show it through their frame.
#pragma once

#include <QPoint>

#include "platform/framework/types.h"

class CWnd;
class QMenu;

// A new copy of the first popup of context menu `id`, owned by the caller;
// null when there is no such menu.
QMenu* fwLoadContextMenu(UINT id);
// Shows context menu `id` at `screenPos` for `owner`: its items are updated
// through owner's command route first, a chosen item posts its command to
// owner. True when an item was chosen; false when the menu was dismissed or
// does not exist.
bool fwTrackContextMenu(CWnd* owner, const QPoint& screenPos, UINT id);
