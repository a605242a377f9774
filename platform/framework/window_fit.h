// Top-level windows kept whole on the screen: wide enough for their title
// and moved (or, larger than the screen, shrunk) into the available area of
// their screen, their title bar included. Dialogs and property sheets are
// fitted as they show.
#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace framework {

// The width a window needs to show `title` whole in its title bar: the
// text in the title bar's font with room for the icon and the buttons.
int TitleWidth(const QWidget* window, const QString& title);
// The window's frame: its geometry with the window system's frame; where
// the window system has not told it (a window not yet mapped, and the
// offscreen platform), a title bar of the style's height above it.
QRect FrameOf(const QWidget* window);
// Widens a top-level window to show its title (never past its screen),
// and keeps it that wide at its minimum size,
// shrinks one larger than its screen's available area to it (never below
// its minimum size; a window whose laid-out contents need more than that
// area gets them in a scroll area first), and moves it so that its frame
// lies within that area.
void FitToScreen(QWidget* window);
// The size a window opens at when the program did not size it: what its
// layout asks (a property sheet's largest page included), within its
// screen's available area. Qt's own choice stops at two thirds of the
// screen, which squeezes a tall dialog on a small screen that has the
// room for it.
QSize AskedSize(const QWidget* window);

}  // namespace framework
