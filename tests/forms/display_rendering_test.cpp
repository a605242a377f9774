// What a form window draws, read back from its pixels: a form on a real
// temporary textbase (two authors, a long note that wraps, a rich-text
// summary with bold, italic, coloured and larger runs, labels above and
// left, a border, right-aligned and centred text, a text box, a script
// button and a picture) is shown with the screen's own fonts on the
// offscreen platform and grabbed. The grab is saved as
// display_rendering.png in the test's working folder. Each label, each
// line of text (placed by its document's layout, mapped to the view) and
// the button's caption must have ink within 2 pixels of where it belongs
// and none outside its box; no boxes overlap and no last line is cut off.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRegion>
#include <QTextBlock>
#include <QTextLayout>
#include <QWidget>
#include <filesystem>

#include "app/app_context.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/boxes/picture_box.h"
#include "forms/boxes/script_button_box.h"
#include "forms/form_units.h"
#include "platform/framework/message_box.h"
#include "platform/framework/scroll_view.h"
#include "tests/engine/textbase_fixture.h"
#include "tests/forms/window_fixture.h"

namespace formtest {
namespace {

constexpr int kTolerance = 2;

const char* const kDefinition = R"(# rendering
[textbase]
format=1
description=Rendering
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Author
type=1
index=0x31b
[field 3]
name=Notes
type=1
index=0x300
[field 4]
name=Summary
type=16
index=0x300
)";

const char* const kNote =
    "A long note that has to wrap: the catalogue keeps the history of this copy, from the bookseller who "
    "sold it to the binder who mended its spine, and every reader who left a mark in its margins.";

// Bold, italic, dark red and larger runs in one paragraph.
const char* const kSummary =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}{\\colortbl ;\\red200\\green0\\blue0;}"
    "\\f0\\fs24 Plain words then {\\b bold words here} and {\\i italic words}, {\\cf1 coloured words} "
    "and {\\fs36 larger} at the end.\\par}";

const QColor kRunColour(200, 0, 0);

bool IsInk(QRgb pixel, QRgb background) {
  return std::abs(qRed(pixel) - qRed(background)) > 60 || std::abs(qGreen(pixel) - qGreen(background)) > 60 ||
         std::abs(qBlue(pixel) - qBlue(background)) > 60;
}

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

class DisplayRendering : public ::testing::Test {
 protected:
  DisplayRendering() : saved_(g_engineCtx) {
    app_.userFilePath = tb_.dir().file("user-app") + "/";
    app_.computerUser = "test:app";
    std::filesystem::create_directories(app_.userFilePath);
    EXPECT_EQ(app_.LoadLangDLL(), ST_OK);
    app_.appOptions = std::make_unique<CTrlAppOptions>(&app_);
    app_.boxLogFont.lfHeight = -16;
    app_.titleLogFont.lfHeight = -16;
    app_.titleLogFont.lfWeight = 700;
    g_engineCtx = &app_;
    if (!tb_.Create("render", kDefinition)) return;
    EXPECT_EQ(tb_.Open(db_, 0, "render", {}, &app_), ST_OK);
    testing_support::TextbaseFixture::Write(db_, {{"Title", "The Annotated Copy"},
                                                  {"Author", "Firstname Author\x1FSecond Writer"},
                                                  {"Notes", kNote},
                                                  {"Summary", kSummary}});
    doc_.db = &db_;
    doc_.set = rsNewRSet(db_, "", std::make_unique<CRecSet>(std::vector<int32_t>{1}), nullptr, nullptr);
    view_ = new CScrollView;
    view_->Create(nullptr);
    view_->GetWidget()->resize(760, 700);
    view_->GetWidget()->show();
  }
  ~DisplayRendering() override {
    helper_.reset();
    view_->DestroyWindow();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    doc_.set.reset();
    dbCloseTextbase(db_);
    g_engineCtx = saved_;
  }

  BOXDEF Field(uint16_t field, const std::string& label, int16_t width) {
    BOXDEF box = FieldBoxDef(field, label, width);
    return box;
  }

  // Shows record 1 in the form with the screen's own metrics and answers
  // the grab of the view's content.
  QImage ShowAndGrab(FORMDEF def) {
    helper_ = std::make_unique<CPersistentViewHelper>(KIND_DISPLAY);
    helper_->SetDocument(&doc_);
    helper_->AttachView(view_, nullptr);
    TBOBJINFO info = PublicForm("Rendering");
    EXPECT_EQ(tbfSaveObject(*db_.engPrimaryDBh(), OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
    EXPECT_EQ(helper_->OpenForm(&info, 0), 0);
    EXPECT_EQ(helper_->ShowRecord(1, 0, false), 0);
    for (const auto& box : responder_.boxes()) ADD_FAILURE() << "asked: " << box.text.toStdString();
    QWidget* content = view_->GetContentWidget();
    COLORREF background = kWindowColor;
    helper_->GetBackgroundColor(background, 0);
    background_ = QColor(background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF).rgb();
    // The window's view paints the form's background; this bare one is told to.
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(background_));
    content->setPalette(palette);
    content->setAutoFillBackground(true);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return content->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // The bounding box of ink inside `area` of the image; empty when none.
  QRect InkIn(const QImage& image, const QRect& area) const {
    QRect ink;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
      for (int x = clipped.left(); x <= clipped.right(); ++x)
        if (IsInk(image.pixel(x, y), background_)) ink |= QRect(x, y, 1, 1);
    return ink;
  }
  int InkCount(const QImage& image, const QRect& area) const {
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
      for (int x = clipped.left(); x <= clipped.right(); ++x)
        if (IsInk(image.pixel(x, y), background_)) ++count;
    return count;
  }

  // Each visual line of a box's text, in view coordinates: the line's box
  // and where its glyphs run (its natural text rectangle).
  struct Line {
    QRect line;
    QRect text;
    int block = 0;
    QTextLine layoutLine;
    QPointF origin;  // of the line's block, in view coordinates
  };
  static std::vector<Line> LinesOf(const CBox& box) {
    std::vector<Line> lines;
    const CBoxContents* contents = box.Contents();
    const QTextDocument& doc = contents->Document();
    const QPoint origin(box.m_boxRect.left + box.m_contentsRect.left + ((contents->Style() & CS_BORDER) ? 1 : 0),
                        box.m_boxRect.top + box.m_contentsRect.top + ((contents->Style() & CS_BORDER) ? 1 : 0));
    int n = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next(), ++n) {
      const QPointF top = doc.documentLayout()->blockBoundingRect(block).topLeft() + QPointF(origin);
      const QTextLayout* layout = block.layout();
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        Line out;
        out.line = line.rect().translated(top).toAlignedRect();
        out.text = line.naturalTextRect().translated(top).toAlignedRect();
        out.block = n;
        out.layoutLine = line;
        out.origin = top;
        lines.push_back(out);
      }
    }
    return lines;
  }
  // Where the characters [start, end) of a line are drawn.
  static QRect RunRect(const Line& line, int start, int end) {
    const qreal from = line.layoutLine.cursorToX(start);
    const qreal to = line.layoutLine.cursorToX(end);
    return QRectF(line.origin.x() + from, line.line.top(), to - from, line.line.height()).toAlignedRect();
  }

  testing_support::TextbaseFixture tb_;
  CAppContext app_;
  CAppContext* saved_;
  CDBCtx db_;
  TestDocument doc_;
  CScrollView* view_ = nullptr;
  std::unique_ptr<CPersistentViewHelper> helper_;
  platform::MessageBoxResponder responder_;  // no question may wait on the test
  QRgb background_ = 0;
};

TEST_F(DisplayRendering, EveryLabelLineAndCaptionIsInkedInItsPlace) {
  const std::string picturePath = tb_.dir().file("picture.png");
  QImage picture(60, 40, QImage::Format_RGB32);
  picture.fill(QColor(20, 120, 220));
  ASSERT_TRUE(picture.save(QString::fromStdString(picturePath)));

  FORMDEF def = EmptyForm();
  // 0: two authors, label above.
  BOXDEF authors = FieldBoxDef(2, "Authors", 260);
  authors.m_top = 10;
  authors.m_left = 10;
  // 1: the title, right-aligned, to the right of the authors.
  BOXDEF title = FieldBoxDef(1, "Title", 280);
  title.m_flags |= BOXF_RIGHT;
  title.m_anchorMode = ANCHOR_BOXES;
  title.anchors = {0};
  title.m_left = 20;
  title.m_top = 0;
  // 2: the note, label at the left, with a border, below the authors.
  BOXDEF notes = FieldBoxDef(3, "Notes", 380);
  notes.m_labelFlags = LBL_LEFT;
  notes.m_flags |= BOXF_BORDER;
  notes.m_left = 10;
  notes.m_top = 15;
  notes.anchors = {0};
  // 3: the picture, to the right of the note.
  BOXDEF image;
  image.m_kind = BOXK_PICTURE;
  image.m_type = BOXT_PICTURE;
  image.m_kindPart = KINDPART_NONE;
  image.m_area = BOXA_RECORD;
  image.m_anchorMode = ANCHOR_BOXES;
  image.anchors = {2};
  image.m_left = 20;
  image.m_width = 100;
  image.m_height = 100;
  image.m_fixedHeight = 1;
  FBOXITEM& source = image.m_items.emplace_back();
  source.type = ITEM_TEXT;
  source.text = picturePath;
  // 4: the rich-text summary, label above, below the note.
  BOXDEF summary = FieldBoxDef(4, "Summary", 420);
  summary.m_kind = BOXK_RICH_TEXT;
  summary.m_type = BOXT_RICH_TEXT;
  summary.m_fixedHeight = 1;
  summary.m_height = 100;
  summary.m_left = 10;
  summary.m_top = 15;
  summary.anchors = {2};
  // 5: a centred text box below the summary.
  BOXDEF literal = FieldBoxDef(0, "", 300);
  literal.m_kind = BOXK_LITERAL;
  literal.m_type = BOXT_LITERAL;
  literal.m_flags = BOXF_CENTRED;
  literal.m_items[0].type = ITEM_TEXT;
  literal.m_items[0].text = "Centred words of a text box";
  literal.m_left = 10;
  literal.m_top = 15;
  literal.anchors = {4};
  // 6: a script button to the right of the text box.
  BOXDEF button = FieldBoxDef(0, "Run Script", 150);
  button.m_kind = BOXK_BUTTON;
  button.m_type = BOXT_BUTTON;
  button.m_flags = 0;
  button.m_name = "Run";
  button.m_items.clear();
  button.m_anchorMode = ANCHOR_BOXES;
  button.anchors = {5};
  button.m_left = 30;
  button.m_top = 0;
  def.recordBoxes = {authors, title, notes, image, summary, literal, button};

  const QImage shot = ShowAndGrab(def);
  const QString file = QDir::current().filePath("display_rendering.png");
  ASSERT_TRUE(shot.save(file)) << file.toStdString();

  const CBoxList& boxes = helper_->Context().recordBoxes;
  ASSERT_EQ(boxes.Size(), 7u);
  std::vector<QRect> rects;
  for (size_t i = 0; i < boxes.Size(); ++i) {
    const CBox* box = boxes.At(i);
    SCOPED_TRACE(i);
    ASSERT_FALSE(box->IsHidden());
    rects.push_back(ToQRect(box->m_boxRect));
    EXPECT_EQ(box->GetWidget()->geometry(), rects.back()) << "the window stands where the box is";
    EXPECT_TRUE(shot.rect().contains(rects.back())) << "the box lies within the form";
  }
  // No boxes overlap.
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " and " << j;

  // Nothing is drawn outside the boxes.
  {
    QRegion outside(shot.rect());
    for (const QRect& r : rects) outside -= r;
    int stray = 0;
    for (const QRect& r : outside) stray += InkCount(shot, r);
    EXPECT_EQ(stray, 0);
  }

  // Labels: ink within 2 pixels of the label's rectangle, and from its
  // start.
  for (size_t i : {0u, 1u, 2u, 4u}) {
    const CBox* box = boxes.At(i);
    SCOPED_TRACE(box->m_label);
    ASSERT_TRUE(box->m_state & BOXS_LABEL_AREA);
    const QRect label = ToQRect(box->m_labelRect).translated(box->m_boxRect.left, box->m_boxRect.top);
    const QRect ink = InkIn(shot, label.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(std::abs(ink.left() - label.left()), kTolerance);
    EXPECT_LE(std::abs(ink.right() - label.right()), kTolerance + 1);
  }

  // Text lines: each line's ink runs where the layout put its glyphs, and
  // the last line of each box ends inside it.
  const struct {
    size_t box;
    size_t lines;  // at least
  } texts[] = {{0, 2}, {1, 1}, {2, 3}, {4, 2}, {5, 1}};
  for (const auto& t : texts) {
    const CBox* box = boxes.At(t.box);
    SCOPED_TRACE(t.box);
    const std::vector<Line> lines = LinesOf(*box);
    ASSERT_GE(lines.size(), t.lines);
    const QRect contents = ToQRect(box->m_contentsRect).translated(box->m_boxRect.left, box->m_boxRect.top);
    const int inner = (box->Contents()->Style() & CS_BORDER) ? 1 : 0;
    for (size_t n = 0; n < lines.size(); ++n) {
      SCOPED_TRACE(n);
      const Line& line = lines[n];
      const QRect ink = InkIn(shot, QRect(contents.left() + inner, line.line.top(), contents.width() - 2 * inner,
                                          line.line.height()));
      ASSERT_FALSE(ink.isEmpty());
      EXPECT_LE(std::abs(ink.left() - line.text.left()), kTolerance);
      EXPECT_LE(std::abs(ink.right() - line.text.right()), kTolerance + 1);
      EXPECT_TRUE(contents.adjusted(inner, inner, -inner, -inner).contains(line.line)) << "not cut off";
    }
  }
  // Right-aligned and centred text stands at its side and middle.
  {
    const CBox* right = boxes.At(1);
    const QRect contents = ToQRect(right->m_contentsRect).translated(right->m_boxRect.left, right->m_boxRect.top);
    EXPECT_LE(std::abs(LinesOf(*right)[0].text.right() - contents.right()), kTolerance + 1);
    const CBox* centred = boxes.At(5);
    const QRect middle = ToQRect(centred->m_contentsRect).translated(centred->m_boxRect.left, centred->m_boxRect.top);
    EXPECT_LE(std::abs(LinesOf(*centred)[0].text.center().x() - middle.center().x()), kTolerance);
  }

  // The bold run is heavier than plain words, the coloured run is in its
  // colour.
  {
    const CBox* summary = boxes.At(4);
    const QString text = summary->Contents()->Text();
    const std::vector<Line> lines = LinesOf(*summary);
    auto run = [&](const QString& words) {
      const int at = static_cast<int>(text.indexOf(words));
      EXPECT_GE(at, 0) << words.toStdString();
      for (const Line& line : lines)
        if (at >= line.layoutLine.textStart() && at + words.size() <= line.layoutLine.textStart() + line.layoutLine.textLength())
          return RunRect(line, at, at + static_cast<int>(words.size()));
      ADD_FAILURE() << words.toStdString() << " is not on one line";
      return QRect();
    };
    const QRect bold = run("bold words here");
    const QRect plain = run("Plain words then");
    ASSERT_FALSE(bold.isEmpty());
    ASSERT_FALSE(plain.isEmpty());
    const double boldInk = static_cast<double>(InkCount(shot, bold)) / bold.width();
    const double plainInk = static_cast<double>(InkCount(shot, plain)) / plain.width();
    EXPECT_GT(boldInk, plainInk * 1.2) << boldInk << " against " << plainInk;

    const QRect coloured = run("coloured words");
    int inColour = 0;
    int otherInk = 0;
    for (int y = coloured.top(); y <= coloured.bottom(); ++y)
      for (int x = coloured.left(); x <= coloured.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (!IsInk(c.rgb(), background_)) continue;
        // Antialiased edges blend the colour with white.
        if (c.red() > 150 && c.green() < c.red() / 2 && c.blue() < c.red() / 2)
          ++inColour;
        else if (c.red() < 100)
          ++otherInk;
      }
    EXPECT_GT(inColour, 20);
    EXPECT_EQ(otherInk, 0);
    const QRect plainRed = plain;
    int redInPlain = 0;
    for (int y = plainRed.top(); y <= plainRed.bottom(); ++y)
      for (int x = plainRed.left(); x <= plainRed.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (c.red() > 150 && c.green() < 80) ++redInPlain;
      }
    EXPECT_EQ(redInPlain, 0);
  }

  // The button's caption: dark ink centred on the button.
  {
    const auto* box = dynamic_cast<const CScriptButtonBox*>(boxes.At(6));
    ASSERT_NE(box, nullptr);
    const QRect face = box->Button()->geometry().translated(box->m_boxRect.left, box->m_boxRect.top);
    QRect caption;
    for (int y = face.top() + 3; y <= face.bottom() - 3; ++y)
      for (int x = face.left() + 3; x <= face.right() - 3; ++x)
        if (qGray(shot.pixel(x, y)) < 90) caption |= QRect(x, y, 1, 1);
    ASSERT_FALSE(caption.isEmpty());
    const QFontMetrics metrics(box->Button()->font());
    const int width = metrics.horizontalAdvance("Run Script");
    EXPECT_LE(std::abs(caption.center().x() - face.center().x()), kTolerance);
    EXPECT_LE(std::abs(caption.center().y() - face.center().y()), kTolerance + 1);
    EXPECT_LE(std::abs(caption.width() - width), 2 * kTolerance);
  }

  // The picture fills its contents with its colour.
  {
    const auto* box = dynamic_cast<const CPictureBox*>(boxes.At(3));
    ASSERT_TRUE(box->IsImageLoaded());
    const QRect contents = ToQRect(box->m_contentsRect).translated(box->m_boxRect.left, box->m_boxRect.top);
    EXPECT_EQ(contents.size(), QSize(96, 64)) << "the 3:2 image fitted into one inch";
    EXPECT_EQ(shot.pixelColor(contents.center()), QColor(20, 120, 220));
    EXPECT_EQ(shot.pixelColor(contents.topLeft() + QPoint(1, 1)), QColor(20, 120, 220));
    EXPECT_EQ(shot.pixelColor(contents.bottomRight() - QPoint(1, 1)), QColor(20, 120, 220));
  }
}

}  // namespace
}  // namespace formtest
