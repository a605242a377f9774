// How long lines of plain text break in the program's text windows.
//
// Breaking at word boundaries, a line holding a word too long for it costs
// Qt's layout a walk to the word's end before it breaks the word anywhere:
// a megabyte without a blank would take that walk for each of its
// thousands of lines, and hold the window for minutes. A text holding such
// a run (longer than kLongestWord characters) breaks anywhere from the
// start, which costs what the same length of words costs; its lines are
// full either way.
#pragma once

#include <QString>
#include <QStringView>
#include <QTextOption>

inline constexpr int kLongestWord = 2000;

// Whether the text holds a run of more than `longest` characters without a
// blank, a hyphen, a soft hyphen or a zero-width space.
bool fwHasUnbrokenRun(QStringView text, int longest = kLongestWord);

// The wrap mode a text window gives the text: anywhere for a text with an
// unbroken run, else at word boundaries (or anywhere inside a long word).
QTextOption::WrapMode fwWrapModeFor(QStringView text);
