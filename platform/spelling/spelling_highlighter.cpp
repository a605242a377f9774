// Misspelt words underlined as the user types.
#include "platform/spelling/spelling_highlighter.h"

#include <QTextCharFormat>

#include "platform/spelling/spelling_service.h"

namespace spelling {

// Splits the block Qt passes in into words, asks the shared spelling service about each and lays a
// red underline format over the ones it rejects.
CSpellingHighlighter::CSpellingHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void CSpellingHighlighter::highlightBlock(const QString& text) {
  CSpellingService& service = CSpellingService::Instance();
  // Without a dictionary the block is left with no underlines.
  if (!service.Available()) return;
  QTextCharFormat misspelt;
  misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
  misspelt.setUnderlineColor(Qt::red);
  for (const WORDSPAN& word : spWordsOf(text, 0, -1))
    if (!service.IsCorrect(text.mid(word.start, word.length))) setFormat(word.start, word.length, misspelt);
}

}  // namespace spelling
