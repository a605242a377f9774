// Private to the framework: the arrangements of an MDI client area's
// windows that Qt does not offer itself (the window commands of
// CMDIFrameWnd).
#pragma once

class QMdiArea;

namespace framework {

// The visible windows that are neither minimised nor maximised, one above
// the other each the full width (stacked), or side by side each the full
// height; maximised ones are restored first. The minimised windows keep a
// row at the bottom.
void TileSubWindows(QMdiArea* area, bool stacked);
// The minimised windows in rows from the bottom left, left to right.
void ArrangeMinimizedSubWindows(QMdiArea* area);

}  // namespace framework
