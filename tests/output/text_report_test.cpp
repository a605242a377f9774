// Plain-text reports: the records of a report form written as lines of a
// fixed-width grid (fixed metrics: the 13-pixel fixed font is 6 pixels a
// column and 14 pixels a line) from the form's leftmost box, records parted
// by empty lines, the clipboard's text without the empty lines of a
// record's layout, and the clipboard's 64K limit.
#include <gtest/gtest.h>

#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <array>
#include <utility>
#include <vector>

#include "engine/header.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "platform/framework/message_box.h"
#include "tests/output/output_fixture.h"

namespace {

using formtest::EmptyForm;
using formtest::FieldBoxDef;

// A document's paragraphs: their formats, and their runs of text with the
// runs' formats.
struct Paragraphs {
  std::vector<QTextBlockFormat> blockFormats;
  std::vector<QTextCharFormat> blockCharFormats;
  std::vector<std::pair<QString, QTextCharFormat>> runs;
  bool operator==(const Paragraphs&) const = default;
};

Paragraphs ParagraphsOf(const QTextDocument& document) {
  Paragraphs parts;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    parts.blockFormats.push_back(block.blockFormat());
    parts.blockCharFormats.push_back(block.charFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) parts.runs.emplace_back(it.fragment().text(), it.fragment().charFormat());
  }
  return parts;
}

class PlainTextReport : public outtest::WriteTest {
 protected:
  uint16_t Field(const char* name) { return header().FldNameToFldNo(name); }
  // A box without a label at a place of its own (hundredths of an inch).
  BOXDEF PlacedBox(const char* field, int16_t left, int16_t top, int16_t width) {
    BOXDEF box = FieldBoxDef(Field(field), "", width);
    box.m_flags = 0;
    box.m_label.clear();
    box.m_anchorMode = ANCHOR_FORM;
    box.m_left = left;
    box.m_top = top;
    return box;
  }
  std::string Write(const FORMDEF& def) {
    SaveReportForm(def);
    auto writer = Writer();
    std::unique_ptr<WRITEDESC> job(NewJob(OUTKIND_TEXT));
    EXPECT_EQ(Run(*writer, *job), 0);
    return FileText();
  }
  // Writes the records with one Title box 150 pixels wide and hands back
  // the writer, its job not yet ended, with the box as the last record left it.
  std::unique_ptr<CWriteToFileViewHelper> WriteTitles(std::vector<int32_t> records) {
    doc.set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::move(records)), nullptr, nullptr);
    FORMDEF def = EmptyForm();
    BOXDEF placed = PlacedBox("Title", 0, 0, 150);
    placed.m_maxLines = 20;
    def.recordBoxes.push_back(placed);
    SaveReportForm(def);
    auto writer = Writer();
    std::unique_ptr<WRITEDESC> job(NewJob(OUTKIND_TEXT));
    EXPECT_EQ(Run(*writer, *job), 0);
    return writer;
  }
  platform::MessageBoxResponder boxes;
};

// The caller's job goes before its writer, which Qt deletes later with its
// window: the writer lets go of the job and never reaches it again (its
// own end would otherwise write into the deleted job).
TEST_F(PlainTextReport, AJobDeletedBeforeItsWriterIsLetGoByIt) {
  FORMDEF def = EmptyForm();
  def.recordBoxes.push_back(PlacedBox("Title", 0, 0, 200));
  SaveReportForm(def);
  auto writer = Writer();
  WRITEDESC* job = NewJob(OUTKIND_TEXT);
  ASSERT_EQ(writer->BindJob(3, 16, job), 0);
  ASSERT_EQ(writer->Job(), job);
  job->CloseOutput();
  delete job;
  EXPECT_EQ(writer->Job(), nullptr);
  EXPECT_FALSE(writer->HasJobInProgress());
}

TEST_F(PlainTextReport, BoxesSideBySideShareTheirLines) {
  FORMDEF def = EmptyForm();
  def.recordBoxes.push_back(PlacedBox("Title", 0, 0, 200));
  def.recordBoxes.push_back(PlacedBox("Author", 250, 0, 150));
  // 250 hundredths of an inch are 240 pixels: column 40. The second
  // entry of an author goes on the next line, after its mark.
  // Records are parted by an empty line; the first entry is marked as
  // the second is.
  EXPECT_EQ(Write(def),
            "Dune                                    Herbert\r\n"
            "\r\n"
            "Emma                                    Austen\r\n"
            "\r\n"
            "Ulysses                                 \u2022 Joyce\r\n"
            "                                        \u2022 Anon\r\n");
}

TEST_F(PlainTextReport, LinesStartAtTheFormsLeftmostBoxAndTheClipboardHasNoEmptyLinesInARecord) {
  // Boxes 28 pixels from the form's edge (4 columns), the author 70
  // pixels below the title: empty lines between them in the file, none
  // on the clipboard, whose lines end as a Linux program expects.
  FORMDEF def = EmptyForm();
  def.recordBoxes.push_back(PlacedBox("Title", 30, 20, 200));
  def.recordBoxes.push_back(PlacedBox("Author", 30, 70, 150));
  EXPECT_EQ(Write(def),
            "Dune\r\n"
            "\r\n"
            "\r\n"
            "Herbert\r\n"
            "\r\n"
            "Emma\r\n"
            "\r\n"
            "\r\n"
            "Austen\r\n"
            "\r\n"
            "Ulysses\r\n"
            "\r\n"
            "\r\n"
            "\u2022 Joyce\r\n"
            "\u2022 Anon\r\n");
  auto writer = Writer();
  std::unique_ptr<WRITEDESC> job(NewJob(OUTKIND_CLIPBOARD));
  ASSERT_EQ(Run(*writer, *job), 0);
  ASSERT_TRUE(job->clipboardText);
  EXPECT_EQ(*job->clipboardText, "Dune\nHerbert\n\nEmma\nAusten\n\nUlysses\n\u2022 Joyce\n\u2022 Anon\n");
}

TEST_F(PlainTextReport, RecordSpacingGivesEmptyLines) {
  FORMDEF def = EmptyForm();
  def.form.recordSpacing = 30;  // 29 pixels: two lines of 14
  def.recordBoxes.push_back(PlacedBox("Title", 0, 0, 200));
  EXPECT_EQ(Write(def), "Dune\r\n\r\n\r\nEmma\r\n\r\n\r\nUlysses\r\n");
}

TEST_F(PlainTextReport, TabularFormsHaveAHeadingLine) {
  FORMDEF def = EmptyForm();
  def.form.layoutKind = LAYOUT_TABULAR;
  BOXDEF title = FieldBoxDef(Field("Title"), "Title", 200);
  title.m_anchorMode = ANCHOR_FORM;
  BOXDEF author = FieldBoxDef(Field("Author"), "Author", 150);
  author.m_anchorMode = ANCHOR_FORM;
  author.m_left = 250;
  def.recordBoxes = {title, author};
  const std::string text = Write(def);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "Title                                   Author");
  EXPECT_NE(text.find("Dune                                    Herbert\r\n"), std::string::npos) << text;
  // The heading comes once, before the first record.
  EXPECT_EQ(text.find("Title", 1), std::string::npos);
}

TEST_F(PlainTextReport, AHangingIndentMovesTheLinesAfterTheFirst) {
  testing_support::TextbaseFixture::Write(
      db, {{"Title", "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu"}});
  doc.set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{4}), nullptr, nullptr);
  FORMDEF def = EmptyForm();
  BOXDEF box = PlacedBox("Title", 0, 0, 150);
  box.m_indent = static_cast<uint16_t>(-30);  // 28 pixels: 4 columns
  box.m_maxLines = 20;
  def.recordBoxes.push_back(box);
  const std::string text = Write(def);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 3u) << text;
  EXPECT_EQ(lines[0].substr(0, 6), "alpha ");
  std::string words = lines[0];
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, 4), "    ") << lines[i];
    EXPECT_NE(lines[i][4], ' ') << lines[i];
    words += " " + lines[i].substr(4);
  }
  EXPECT_NE(words.find("lambda mu"), std::string::npos) << text;
}

TEST_F(PlainTextReport, ABoxsLinesWithoutALayoutAreItsDocumentsLaidOutLines) {
  // A write job's box takes a text of plain words without putting it into
  // its document, and breaks it into lines without a layout. Asked for its
  // document afterwards, it holds the text as a load puts it in (one run
  // in the box's format, nothing modified) and Qt's layout of it gives the
  // very lines the box answered before.
  const std::string note = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron";
  testing_support::TextbaseFixture::Write(db, {{"Title", note}});
  auto writer = WriteTitles({4});
  CBoxContents* contents = writer->GetBoxList(BOXLIST_RECORD)->Boxes().front()->Contents();
  ASSERT_NE(contents, nullptr);
  const auto lines = [&] {
    std::vector<std::pair<int, int>> spans;
    for (int start = 0, end = 0; contents->LineSpan(static_cast<int>(spans.size()), start, end);)
      spans.emplace_back(start, end);
    return spans;
  };
  const auto answered = lines();
  EXPECT_GE(answered.size(), 3u);
  EXPECT_EQ(static_cast<int>(answered.size()), contents->GetLineCount());
  EXPECT_EQ(contents->RawText(), QString::fromStdString(note));
  const QTextCharFormat own = contents->OwnFormat();
  const QTextDocument& document = contents->Document();  // the text goes in, and is laid out
  EXPECT_EQ(document.toRawText(), QString::fromStdString(note));
  EXPECT_FALSE(document.isModified());
  EXPECT_FALSE(document.isUndoAvailable());
  for (auto it = document.begin().begin(); !it.atEnd(); ++it) EXPECT_TRUE(it.fragment().charFormat() == own);
  EXPECT_EQ(lines(), answered);
  EXPECT_EQ(contents->GetLineCount(), static_cast<int>(answered.size()));
  writer->EndJob();
}

TEST_F(PlainTextReport, ABoxThatKeptATextWithoutItsDocumentLoadsTheNextAsAFreshBoxWould) {
  // A box keeps a text of plain words without its document; when the
  // next record's text must go into the document, the kept text is not
  // put in first. The document then holds what a box loading that text
  // alone holds: the same text, paragraphs and formats, wrap mode, caret,
  // modified mark and lines. Before the kept text, the document may hold one
  // paragraph or several.
  struct Snapshot {
    QString text;
    Paragraphs paragraphs;
    QTextOption::WrapMode wrap = QTextOption::NoWrap;
    int caret = -1, anchor = -1;
    bool modified = true, undo = true;
    std::vector<std::pair<int, int>> lines;
    bool operator==(const Snapshot&) const = default;
  };
  const auto written = [&](const std::vector<std::string>& titles) {
    std::vector<int32_t> records;
    for (const std::string& title : titles) records.push_back(testing_support::TextbaseFixture::Write(db, {{"Title", title}}));
    auto writer = WriteTitles(records);
    CBoxContents* contents = writer->GetBoxList(BOXLIST_RECORD)->Boxes().front()->Contents();
    Snapshot shot;
    for (int start = 0, end = 0; contents->LineSpan(static_cast<int>(shot.lines.size()), start, end);)
      shot.lines.emplace_back(start, end);
    const QTextDocument& document = contents->Document();
    shot.text = document.toRawText();
    shot.paragraphs = ParagraphsOf(document);
    shot.wrap = document.defaultTextOption().wrapMode();
    int start = 0, end = 0;
    contents->GetSelection(start, end);
    shot.caret = start;
    shot.anchor = end;
    shot.modified = document.isModified();
    shot.undo = document.isUndoAvailable() || document.isRedoAvailable();
    writer->EndJob();
    return shot;
  };
  // A kept text of several paragraphs still goes in before it is replaced.
  const std::vector<std::string> keptTexts = {"plain words kept without the document",
                                              "plain words\r\nkept in two paragraphs"};
  const std::vector<std::string> before = {"", "one paragraph before\tit", "two\r\nparagraphs\tbefore it"};
  const std::vector<std::string> next = {"a tab\tgoes into the document",
                                         "a first paragraph\r\nand a second one that runs over several lines\tof the box",
                                         "", "one paragraph of plain words after"};
  for (const std::string& text : next) {
    const Snapshot fresh = written({text});
    for (const std::string& kept : keptTexts) {
      for (const std::string& first : before) {
        std::vector<std::string> titles;
        if (!first.empty()) titles.push_back(first);
        titles.push_back(kept);
        titles.push_back(text);
        const Snapshot loaded = written(titles);
        EXPECT_TRUE(loaded == fresh) << "'" << first << "', '" << kept << "', then '" << text << "'";
        EXPECT_EQ(loaded.text, fresh.text);
        EXPECT_EQ(loaded.lines, fresh.lines);
      }
    }
  }
}

TEST_F(PlainTextReport, ABoxThatKeepsItsCaretAnswersAsOneWhoseCaretIsSetAgain) {
  // A write job's box loaded again with the text its document holds, its
  // caret still at the start in the same format, keeps that caret where a
  // load used to set it again. Boxes doing so, record after record, answer
  // every question a writer asks as boxes whose caret is set again at each
  // load (set by hand before each record here, which makes the load set it
  // anew): text, lines, size, selection, document, modified mark, and the
  // written file. The records repeat texts of plain words (kept without the
  // document), texts with a tab (laid out by Qt), two paragraphs, a
  // paragraph longer than a step of Qt's layout, a word too long for its
  // box, and nothing, in boxes aligned left, right and centred, indented
  // and narrow.
  std::string longText;
  while (longText.size() < 1400) longText += "words\tand more words, ";
  const std::string plain = "plain words kept without the document";
  const std::string tab = "a tab\tgoes into the document";
  const std::string two = "a first paragraph\r\nand a second one that runs over several lines\tof the box";
  const std::string word = "a-hyphenated-word-longer-than-any-line-of-the-box\tand more";
  const std::vector<std::string> titles = {plain, plain, plain, tab, tab, tab, "", "", two, two, two,
                                           longText, longText, longText, word, word, plain, tab, tab};
  std::vector<int32_t> records;
  for (const std::string& title : titles) records.push_back(testing_support::TextbaseFixture::Write(db, {{"Title", title}}));
  FORMDEF def = EmptyForm();
  BOXDEF left = PlacedBox("Title", 0, 0, 150);
  BOXDEF right = PlacedBox("Title", 0, 300, 150);
  right.m_flags |= BOXF_RIGHT;
  BOXDEF centred = PlacedBox("Title", 0, 600, 150);
  centred.m_flags |= BOXF_CENTRED;
  centred.m_indent = 20;
  BOXDEF narrow = PlacedBox("Title", 0, 900, 40);
  narrow.m_indent = static_cast<uint16_t>(-10);
  for (BOXDEF* box : {&left, &right, &centred, &narrow}) {
    box->m_maxLines = 20;
    def.recordBoxes.push_back(*box);
  }
  SaveReportForm(def);

  struct BoxState {
    QString raw;
    int length = 0, lineCount = 0;
    std::vector<std::pair<int, int>> lines, laidOutLines;
    std::array<int32_t, 4> rect{};
    bool modified = false, undo = false;
    int caret = -1, anchor = -1;
    QString text;
    Paragraphs paragraphs;
    QTextOption::WrapMode wrap = QTextOption::NoWrap;
    bool operator==(const BoxState&) const = default;
  };
  const auto lines = [](const CBoxContents& contents) {
    std::vector<std::pair<int, int>> spans;
    for (int start = 0, end = 0; contents.LineSpan(static_cast<int>(spans.size()), start, end);)
      spans.emplace_back(start, end);
    return spans;
  };
  // Writes the first `count` records, one a call; the boxes' states after
  // the last, the file, and how many boxes had their caret kept before a
  // record's load.
  int kept = 0;
  const auto written = [&](size_t count, bool setAgain) {
    kept = 0;
    doc.set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>(records.begin(), records.begin() + count)),
                        nullptr, nullptr);
    const std::string name = setAgain ? "again" : "kept";
    auto writer = Writer();
    std::unique_ptr<WRITEDESC> job(NewJob(OUTKIND_TEXT, name));
    EXPECT_EQ(writer->BindJob(3, 16, job.get()), 0);
    EXPECT_EQ(writer->BeginOutput(1), 0);
    job->progressShown = 1;
    const auto& boxes = writer->GetBoxList(BOXLIST_RECORD)->Boxes();
    while (!job->done) {
      for (const auto& box : boxes) {
        CBoxContents* contents = box->Contents();
        if (!contents || !contents->Exists()) continue;
        if (contents->CaretKeptAtStart()) ++kept;
        if (setAgain) contents->SetSelection(0, 0);
      }
      writer->WriteReport();
    }
    job->progressShown = 0;
    job->CloseOutput();
    std::vector<BoxState> states;
    for (const auto& box : boxes) {
      CBoxContents& contents = *box->Contents();
      BoxState state;
      // What a writer asks first leaves a text kept without its document
      // so; the caret and the document then put it in.
      state.raw = contents.RawText();
      state.length = contents.GetTextLength();
      state.lines = lines(contents);
      state.lineCount = contents.GetLineCount();
      state.modified = contents.IsModified();
      state.rect = {box->m_boxRect.left, box->m_boxRect.top, box->m_boxRect.right, box->m_boxRect.bottom};
      contents.GetSelection(state.caret, state.anchor);
      const QTextDocument& document = contents.Document();
      state.text = document.toRawText();
      state.paragraphs = ParagraphsOf(document);
      state.wrap = document.defaultTextOption().wrapMode();
      state.undo = document.isUndoAvailable() || document.isRedoAvailable();
      state.laidOutLines = lines(contents);
      states.push_back(std::move(state));
    }
    writer->EndJob();
    return std::make_pair(states, FileText(name));
  };
  for (size_t count = 1; count <= titles.size(); ++count) {
    const auto again = written(count, true);
    const auto keeping = written(count, false);
    // In every box, each text the document holds that is loaded twice
    // leaves the caret for the load after: eight times a box here.
    if (count == titles.size()) {
      EXPECT_GE(kept, 4 * 8);
    }
    EXPECT_EQ(keeping.second, again.second) << count << " records";
    ASSERT_EQ(keeping.first.size(), again.first.size());
    for (size_t i = 0; i < again.first.size(); ++i) {
      EXPECT_TRUE(keeping.first[i] == again.first[i]) << count << " records, box " << i;
      EXPECT_EQ(keeping.first[i].lines, again.first[i].lines) << count << " records, box " << i;
    }
  }
}

TEST_F(PlainTextReport, TheFormsSortOrdersTheRecordsAndItsGroupHeadingsStartEachGroup) {
  testing_support::TextbaseFixture::Write(db, {{"Title", "Emma"}, {"Author", "Smith"}});
  doc.set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{1, 2, 3, 4}), nullptr, nullptr);
  FORMDEF def = EmptyForm();
  def.form.sort.keyCount = 1;
  def.form.sort.keys[0] = SORTFLDID{Field("Title"), 0, SORTF_REVERSE};
  // The title heads its group (a sort heading of level 1); the authors
  // follow under it.
  BOXDEF heading = PlacedBox("Title", 0, 0, 200);
  heading.m_area = BOXA_SORT_1;
  def.recordBoxes.push_back(heading);
  BOXDEF author = FieldBoxDef(Field("Author"), "", 150);
  author.m_flags = 0;
  author.m_label.clear();
  author.m_left = 50;
  author.anchors = {0};
  def.recordBoxes.push_back(author);
  const std::string text = Write(def);
  EXPECT_EQ(text,
            "Ulysses\r\n"
            "        \u2022 Joyce\r\n"
            "        \u2022 Anon\r\n"
            "\r\n"
            "Emma\r\n"
            "        Austen\r\n"
            "\r\n"
            "        Smith\r\n"
            "\r\n"
            "Dune\r\n"
            "        Herbert\r\n")
      << text;
  // The set's own order is back once the report is written.
  EXPECT_EQ(doc.set->getSortSet() ? doc.set->getSortSet()->Recnos() : doc.set->getRecSet()->Recnos(),
            (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(PlainTextReport, TheClipboardTakesAtMost64KCharacters) {
  // Records of 255 lines of 80 characters each: 20,910 characters a record
  // with the line ends.
  std::vector<int32_t> records;
  for (int r = 0; r < 4; ++r) {
    std::string notes;
    for (int i = 0; i < 255; ++i) notes += (i ? "\r\n" : "") + std::string(79, 'a' + r) + "\xC3\xA9";
    records.push_back(testing_support::TextbaseFixture::Write(db, {{"Notes", notes}}));
  }
  doc.set = rsNewRSet(db, "", std::make_unique<CRecSet>(records), nullptr, nullptr);
  FORMDEF def = EmptyForm();
  BOXDEF box = PlacedBox("Notes", 0, 0, 1000);
  box.m_maxLines = 255;
  def.recordBoxes.push_back(box);
  SaveReportForm(def);
  auto writer = Writer();
  std::unique_ptr<WRITEDESC> job(NewJob(OUTKIND_CLIPBOARD));
  boxes.answer(IDOK);
  ASSERT_EQ(Run(*writer, *job), 0);
  EXPECT_EQ(job->result, -1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.toStdString(), "Cannot cut/copy/paste more than 64K characters.");
  ASSERT_TRUE(job->clipboardText);
  EXPECT_EQ(QString::fromStdString(*job->clipboardText).toUcs4().size(), 65536);
  // Three records made 62,730 characters; the fourth crossed the limit and
  // its writing stopped there.
  EXPECT_NE(job->clipboardText->find(std::string(79, 'd')), std::string::npos);
}

}  // namespace
