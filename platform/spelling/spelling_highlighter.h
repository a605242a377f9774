// Checking as the user types: misspelt words of a document are underlined
// with a red wave while the highlighter is attached to it. The document's
// own formats are not changed (the underline is a display format only).
#pragma once

#include <QSyntaxHighlighter>

namespace spelling {

class CSpellingHighlighter : public QSyntaxHighlighter {
 public:
  explicit CSpellingHighlighter(QTextDocument* document);

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace spelling
