// Whether every paragraph fits on one line, told without a layout, against
// Qt's layout of the same document: a document set up as a write job's box
// sets up its own (no margin, breaking at blanks and anywhere in a word too
// long, fonts that prefer no shaping). Whenever the answer is yes, Qt's
// layout must give each paragraph one line holding all of it; the answer
// must be no for what it cannot vouch for, and yes for the short values
// reports are made of. Paragraphs of plain words too long for one line are
// broken without a layout too: every line found so must be Qt's line.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>
#include <random>
#include <vector>

#include "forms/boxes/one_line_fit.h"

namespace {

struct Face {
  const char* family;
  bool bold;
  bool italic;
  double points;
};

const Face kFaces[] = {
    {"Times New Roman", false, false, 10}, {"Arial", true, false, 10}, {"Arial", false, true, 9},
    {"Courier New", false, false, 12},     {"Times New Roman", true, true, 14},
};

QTextCharFormat FormatOf(const Face& face) {
  QTextCharFormat format;
  format.setFontFamilies(QStringList{QString::fromLatin1(face.family)});
  format.setFontWeight(face.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(face.italic);
  format.setFontPointSize(face.points);
  format.setFontStyleStrategy(QFont::PreferNoShaping);
  return format;
}

// A document as a write job's box holds its text: paragraphs at line feeds,
// all of it in the face's format (a second format from `hitFrom` on, when
// given: a search hit).
std::unique_ptr<QTextDocument> Make(const Face& face, const QString& text, int hitFrom = -1) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setDocumentMargin(0);
  doc->setUndoRedoEnabled(false);
  QTextOption option = doc->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc->setDefaultTextOption(option);
  const QTextCharFormat format = FormatOf(face);
  QFont font = doc->defaultFont();
  font.setFamilies(format.fontFamilies().toStringList());
  font.setPointSizeF(format.fontPointSize());
  font.setWeight(static_cast<QFont::Weight>(format.fontWeight()));
  font.setItalic(format.fontItalic());
  font.setStyleStrategy(QFont::PreferNoShaping);
  doc->setDefaultFont(font);
  QTextCursor cursor(doc.get());
  QString body = text;
  body.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
  if (hitFrom < 0) {
    cursor.insertText(body, format);
  } else {
    cursor.insertText(body.left(hitFrom), format);
    QTextCharFormat hit = format;
    hit.setFontWeight(QFont::Bold);
    cursor.insertText(body.mid(hitFrom), hit);
  }
  return doc;
}

// Qt's answer: every paragraph laid out in one line that holds all of it.
bool QtGivesOneLineEach(QTextDocument& doc, int width) {
  doc.setTextWidth(width);
  doc.documentLayout()->documentSize();
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() != 1 || layout->lineAt(0).textLength() != block.length() - 1) return false;
  }
  return true;
}

// The width Qt's one line of a paragraph takes.
double NaturalWidth(const Face& face, const QString& text) {
  auto doc = Make(face, text);
  doc->setTextWidth(100000);
  doc->documentLayout()->documentSize();
  return doc->begin().layout()->lineAt(0).naturalTextWidth();
}

TEST(OneLineFit, TheAnswerFromAdvancesAgreesWithQtsLayout) {
  const Face& face = kFaces[0];
  const QString title = QStringLiteral("The natural poems voyage account poems");
  const double natural = NaturalWidth(face, title);
  const int roomy = static_cast<int>(natural * 1.1) + 4;
  const struct {
    const char* name;
    QString text;
    int width;
    int hitFrom;
    bool expected;  // what the answer without a layout must be
  } cases[] = {
      {"a title with room", title, roomy, -1, true},
      {"entries, each a paragraph", QStringLiteral("\u010Capek, Karel\nAusten, Jane\nO'Hagan, Bridget"), 200, -1, true},
      {"Latin-1 and Latin Extended-A", QStringLiteral("Bront\u00EB, Emily & Sons \u0141\u00F3d\u017A"), 300, -1, true},
      {"numbers and a date", QStringLiteral("1625\n3/03/1961\n2026-12-13"), 100, -1, true},
      {"trailing blanks", title + QStringLiteral("    "), roomy + 20, -1, true},
      {"an empty paragraph between", QStringLiteral("London\n\nParis"), 100, -1, true},
      {"just too long", title, static_cast<int>(natural) - 1, -1, false},
      {"far too long", title + title + title, roomy, -1, false},
      {"a long word", QString(200, QLatin1Char('x')), 300, -1, false},
      {"a tab", QStringLiteral("Shelf\tMark"), 300, -1, false},
      {"a soft hyphen", QStringLiteral("Shelf\u00ADMark"), 300, -1, false},
      {"a line separator", QStringLiteral("Shelf\u2028Mark"), 300, -1, false},
      {"Greek", QStringLiteral("\u0391\u03B8\u03AE\u03BD\u03B1"), 300, -1, false},
      {"right to left", QStringLiteral("\u05E9\u05DC\u05D5\u05DD"), 300, -1, false},
      {"a hit", title, roomy * 2, 4, false},
  };
  for (const auto& c : cases) {
    auto doc = Make(face, c.text, c.hitFrom);
    const bool fast = frmEveryBlockFitsOneLine(*doc, c.width);
    EXPECT_EQ(fast, c.expected) << c.name;
    const bool qt = QtGivesOneLineEach(*doc, c.width);
    if (fast) {
      EXPECT_TRUE(qt) << c.name;
    }
    if (c.expected) {
      EXPECT_TRUE(qt) << c.name << ": the case must fit in Qt's layout too";
    }
  }
}

TEST(OneLineFit, NeverSaysOneLineWhereQtBreaksAtAnyWidth) {
  // Generated values of the report's kind in every face, at every width
  // from a few pixels to wider than all of them: each yes must be Qt's yes,
  // and the answer must be yes well before the text's own width is reached.
  const QStringList words = {QStringLiteral("river"),  QStringLiteral("Bront\u00EB"), QStringLiteral("WWW"),
                             QStringLiteral("ill"),    QStringLiteral("\u010Capek,"), QStringLiteral("1961"),
                             QStringLiteral("O'Hagan"), QStringLiteral("--"),          QStringLiteral("f."),
                             QStringLiteral("\u00C6sop")};
  std::mt19937 random(46);
  int yes = 0, checked = 0;
  for (const Face& face : kFaces) {
    for (int n = 0; n < 12; ++n) {
      QString text;
      const int count = 1 + static_cast<int>(random() % 7);
      for (int w = 0; w < count; ++w) {
        if (w) text += (random() % 5 == 0) ? QStringLiteral("\n") : QStringLiteral(" ");
        text += words[static_cast<int>(random() % words.size())];
      }
      auto doc = Make(face, text);
      for (int width = 4; width < 420; width += 3) {
        const bool fast = frmEveryBlockFitsOneLine(*doc, width);
        ++checked;
        if (!fast) continue;
        ++yes;
        ASSERT_TRUE(QtGivesOneLineEach(*doc, width)) << text.toStdString() << " at " << width;
      }
    }
  }
  EXPECT_GT(yes, checked / 3);
}

// Qt's lines: the first position of each, paragraph after paragraph.
std::vector<int> QtLineStarts(QTextDocument& doc, int width) {
  doc.setTextWidth(width);
  doc.documentLayout()->documentSize();
  std::vector<int> starts;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    const int count = layout ? layout->lineCount() : 0;
    if (count == 0) starts.push_back(block.position());
    for (int i = 0; i < count; ++i) starts.push_back(block.position() + layout->lineAt(i).textStart());
  }
  return starts;
}

TEST(OneLineFit, LinesFoundWithoutLayoutAreQtsLines) {
  // Notes of generated words (with what must be laid out now and then: a
  // hyphen, a slash, a bracket, a no-break space, double blanks) in every
  // face at every width: each answer must be Qt's lines exactly, and plain
  // notes at a report's widths must be answered.
  const QStringList words = {QStringLiteral("river"),   QStringLiteral("Bront\u00EB"), QStringLiteral("WWW"),
                             QStringLiteral("ill"),     QStringLiteral("\u010Capek,"), QStringLiteral("1961."),
                             QStringLiteral("O'Hagan"), QStringLiteral("f"),           QStringLiteral("natural"),
                             QStringLiteral("\u00C6sop;"), QStringLiteral("history"),  QStringLiteral("\"voyage\""),
                             QStringLiteral("mmmmmmmmmm"), QStringLiteral("a"),        QStringLiteral("Jy:")};
  const QStringList rare = {QStringLiteral("self-made"), QStringLiteral("and/or"), QStringLiteral("(sic)"),
                            QStringLiteral("p.\u00A012"), QStringLiteral(" ")};
  std::mt19937 random(4646);
  int plainAnswered = 0, plainWide = 0;
  for (const Face& face : kFaces) {
    for (int n = 0; n < 14; ++n) {
      QString text;
      bool plain = true;
      const int count = 3 + static_cast<int>(random() % 40);
      for (int w = 0; w < count; ++w) {
        if (w) text += (random() % 25 == 0) ? QStringLiteral("\n") : QStringLiteral(" ");
        if (random() % 30 == 0) {
          text += rare[static_cast<int>(random() % rare.size())];
          plain = false;
        } else {
          text += words[static_cast<int>(random() % words.size())];
        }
      }
      if (n % 7 == 0) text = QStringLiteral("  ") + text + QStringLiteral("  ");
      auto doc = Make(face, text);
      std::vector<int> starts;
      for (int width = 4; width < 420; ++width) {
        if (!frmLinesWithoutLayout(*doc, width, starts)) continue;
        ASSERT_EQ(starts, QtLineStarts(*doc, width)) << text.toStdString() << " at " << width;
      }
      for (int width = 150; width < 420; width += 10) {
        if (!plain) continue;
        ++plainWide;
        plainAnswered += frmLinesWithoutLayout(*doc, width, starts);
      }
    }
  }
  // Each line's decision is given up only within a pixel or so of the
  // line's width: most plain notes are answered.
  EXPECT_GT(plainAnswered, plainWide / 2);
}

}  // namespace
