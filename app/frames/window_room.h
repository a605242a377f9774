// Where windows go when the program puts them up: the main window's first
// rectangle on a screen, and a kept rectangle brought back into the room it
// must show in (the screen for the main window, the client area for a
// textbase window), since the screen or the main window may have shrunk or
// gone since the rectangle was kept.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// The main window's rectangle on its first start: four fifths of each side
// of the screen's available room, centred in it.
QRect fwFirstMainWindowRect(const QRect& available);

// `rect` moved the least distance that puts it wholly inside `room`, first
// shrunk to the room's size where it is larger. A rectangle already inside,
// an invalid one and any rectangle for an empty room stay as they are.
QRect fwRectInside(const QRect& rect, const QRect& room);

// Where the main window of the `later`-th instance running beside earlier
// ones goes (0: the first, which keeps `rect`): `later` steps of a title
// bar's height down and right of `rect`, so that each window's title shows
// below the one before. A step that would pass the room's right or bottom
// edge takes that much off the window's size rather than sliding it back
// over the others; when too little would be left, the windows step again
// from `rect`.
QRect fwRectBesideOthers(const QRect& rect, const QRect& room, int later);

// Where the next window of a cascade opens in `room` (a client area):
// `step` steps of a title bar's height down and right of the room's top
// left, its size bounded by the room's. When the window would pass the
// room's right or bottom edge there, the cascade begins again at the top
// left. `step` is then the step of the window after.
QRect fwNextCascadeRect(const QRect& room, const QSize& size, int& step);

// The available room of the screen that shows most of `rect` (the primary
// screen when none does); empty without a screen.
QRect fwScreenRoomFor(const QRect& rect);

// The size of a new window that keeps no placement: what its contents ask
// for (`hint`), but at least two thirds of the room each way and at least
// `minimum` and the size below which a window shows little but its title
// (fwUsableWindowSize), and never more than the room.
QSize fwNewWindowSize(const QSize& room, const QSize& hint, const QSize& minimum);
// The smallest size a child window opens at: a window any smaller is a
// title bar with next to nothing below it.
QSize fwUsableWindowSize();
