// Context help (Shift+F1): the pointer becomes a question mark and the next
// click asks for help on what it hits instead of acting on it: a menu item
// or toolbar button for its command's topic, a dialog for its own topic,
// any other window for its frame's help. Menus still open, so that their
// items can be clicked. Escape leaves the mode without help.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;
class QPoint;

// The help request a click at `pos` of `widget` stands for: command help
// data (0x10000 plus the command id), a dialog's help topic, or a frame's
// resource help data (0x20000 plus its resource id); 0 for nothing.
uint32_t fwHelpDataAt(QWidget* widget, const QPoint& pos);

// Starts the mode; the click ends it and hands its help data (never 0) to
// `show`. Nothing when the mode is on already.
void fwStartContextHelp(std::function<void(uint32_t helpData)> show);
bool fwInContextHelp();
