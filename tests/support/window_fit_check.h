// What of a window does not fit a 1,024 x 768 screen or shows its text cut,
// told in words for a test's message: empty when everything fits.
#pragma once

#include <string>

class QWidget;

namespace testing_support {

// Lays the top-level window out by Qt at its minimum size (it stays so)
// and names what does not fit: a minimum larger than 1,024 x 768, or a
// title, label, check box, radio button, group or list column whose text
// is cut.
std::string WhatDoesNotFit(QWidget* window);
// Names where the window's frame (its title bar included) lies outside the
// available area of its screen, when it would fit there.
std::string WhereOffTheScreen(const QWidget* window);
// Names where the window's frame, title bar included, lies outside the
// available area of its screen, whatever its size: a window larger than
// the screen is named too.
std::string WhereNotWhollyOnTheScreen(const QWidget* window);

}  // namespace testing_support
