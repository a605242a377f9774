// Form boxes: the contents control: its widgets, formats, selection, text,
// RTF, clipboard, lines, finding and the events it hands to its box.
#include "forms/boxes/box_contents.h"

#include <limits>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/dialogs/text_wrap.h"
#include "app/window_kind_ids.h"
#include "engine/values.h"
#include "forms/box.h"
#include "forms/boxes/contents_widgets.h"
#include "forms/boxes/one_line_fit.h"
#include "forms/form_fonts.h"
#include "forms/form_view_helper.h"
#include "platform/framework/clipboard.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

namespace {

constexpr int kHangingTwips = 120;   // continuation lines of an editable box
constexpr int kCaretLinesBelowTop = 5;

QColor ColorOf(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool HasBorder(uint32_t style) { return (style & (CS_BORDER | CS_CLIENT_EDGE)) != 0; }

// An editor for boxes that take typed text or scroll; the light view for
// the rest.
bool WantsEditor(uint32_t style) { return !(style & CS_READ_ONLY) || (style & CS_VSCROLL); }

}  // namespace

CBoxContents::CBoxContents(CFormWindowViewHelper* helper, CBox* box) : helper_(helper), box_(box) {}

QTextDocument& CBoxContents::Doc() const {
  if (doc_) {
    if (light_) PutLightTextIn();
    return *doc_;
  }
  // Made at first use: a form's boxes are often built only to be read or
  // written (exports, imports, the designer's saves), and making a document
  // costs more than the rest of a box.
  doc_ = std::make_unique<QTextDocument>();
  doc_->setDocumentMargin(0);
  doc_->setUndoRedoEnabled(false);
  QTextOption option = doc_->defaultTextOption();
  // Lines break at blanks and after hyphens, and inside a word too long for
  // a line of its own.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc_->setDefaultTextOption(option);
  cursor_ = QTextCursor(doc_.get());
  QObject::connect(doc_.get(), &QTextDocument::contentsChange, doc_.get(),
                   [this](int, int, int) {
                     loadNoted_ = false;
                     rawTextKept_ = false;
                     caretKept_ = false;
                     // A held layout is done as soon as the text no longer
                     // fits, as the change would have laid it out.
                     if (layoutHeld_ && !MayHoldLayout(heldPageSize_.width())) {
                       layoutHeld_ = false;
                       doc_->setPageSize(heldPageSize_);
                     }
                   });
  return *doc_;
}

CBoxContents::~CBoxContents() { DestroyContents(); }

// --- The control -------------------------------------------------------------------

int CBoxContents::CreateContents(uint32_t style, const RECT& rect, QWidget* parent, int id) {
  DestroyContents();
  caretKept_ = false;
  style_ = style;
  rect_ = rect;
  Doc().setUndoRedoEnabled(!(style & CS_READ_ONLY));
  if (parent) {
    if (WantsEditor(style)) {
      auto* editor = new forms::ContentsEditor(this, parent);
      editor->setDocument(&Doc());
      editor->setTextCursor(cursor_);
      widget_ = editor;
    } else {
      widget_ = new forms::ContentsView(this, parent);
    }
    widget_->setProperty("controlId", id);
    ApplyStyle(style);
    MoveTo(rect);
    widget_->setVisible((style & CS_VISIBLE) != 0);
  } else {
    SetTextWidth(LayoutWidth());
  }
  created_ = true;
  // The document asks for room as its text grows (request-resize).
  QObject::disconnect(sizeChanged_);
  sizeChanged_ = QObject::connect(Doc().documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                                  &Doc(), [this]() {
                                    if (box_ && created_ && !realizing_) box_->AutoSize();
                                  });
  ApplyParagraphFormat();
  COLORREF color = RGB(255, 255, 255);
  if (box_ && !box_->HasForcedValue() && box_->GetBackgroundColor(color, false)) SetBackground(color);
  return 1;
}

void CBoxContents::DestroyContents() {
  Realize();
  loadNoted_ = false;
  if (widget_) {
    if (auto* editor = Editor()) {
      cursor_ = editor->textCursor();
      // The document is the control's: the editor must not take it along.
      editor->setDocument(new QTextDocument(editor));
    }
    widget_->hide();
    widget_->deleteLater();
    widget_ = nullptr;
  }
  QObject::disconnect(sizeChanged_);
  created_ = false;
}

QWidget* CBoxContents::Widget() const { return widget_.data(); }

forms::ContentsEditor* CBoxContents::Editor() const { return dynamic_cast<forms::ContentsEditor*>(widget_.data()); }

bool CBoxContents::IsEditor() const { return Editor() != nullptr; }

void CBoxContents::ApplyStyle(uint32_t style) {
  style_ = style;
  if (auto* editor = Editor()) {
    editor->setReadOnly((style & CS_READ_ONLY) != 0);
    editor->setTextInteractionFlags(editor->isReadOnly()
                                        ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                        : Qt::TextEditorInteraction);
    editor->setVerticalScrollBarPolicy((style & CS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (HasBorder(style)) {
      editor->setFrameShape(QFrame::Box);
      editor->setFrameShadow(QFrame::Plain);
      editor->setLineWidth(1);
      QPalette palette = editor->palette();
      palette.setColor(QPalette::WindowText, Qt::black);
      editor->setPalette(palette);
    } else {
      editor->setFrameShape(QFrame::NoFrame);
    }
    editor->setLineWrapMode(QTextEdit::FixedPixelWidth);
    editor->setLineWrapColumnOrWidth(LayoutWidth());
  } else if (widget_) {
    widget_->update();
  }
  SetTextWidth(LayoutWidth());
}

void CBoxContents::MoveTo(const RECT& rect) {
  rect_ = rect;
  const int width = LayoutWidth();
  if (auto* editor = Editor())
    editor->setLineWrapColumnOrWidth(width);
  else if (PageSize().width() != width || PageSize().height() >= 0)
    SetTextWidth(width);  // the document lays itself out again even at the same width
  if (widget_) widget_->setGeometry(rect.left, rect.top, std::max<int32_t>(0, rect.Width()),
                                    std::max<int32_t>(0, rect.Height()));
}

int CBoxContents::LayoutWidth() const {
  int width = rect_.Width() - (HasBorder(style_) ? 2 : 0);
  if ((style_ & CS_VSCROLL) && widget_) width -= widget_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return std::max(1, width);
}

void CBoxContents::SetTargetDevice(QPaintDevice* device, double ratio) {
  target_ = device;
  ratio_ = ratio > 0 ? ratio : 1.0;
  Doc().documentLayout()->setPaintDevice(device);
  SetTextWidth(LayoutWidth());
}

QSizeF CBoxContents::PageSize() const { return layoutHeld_ ? heldPageSize_ : Doc().pageSize(); }

void CBoxContents::SetTextWidth(int width) {
  if (!layoutHeld_) {
    Doc().setTextWidth(width);
    return;
  }
  heldPageSize_ = QSizeF(width, -1);
  if (!MayHoldLayout(width)) Realize();
}

bool CBoxContents::MayHoldLayout(double width) const {
  // Only a write job's text: it is never drawn, only its lines count.
  if (widget_ || !created_ || ShapesText() || realizing_ || (box_ && box_->HasForcedValue())) return false;
  return frmLinesWithoutLayout(Doc(), width, heldStarts_);
}

void CBoxContents::Realize() const {
  if (!layoutHeld_) return;
  layoutHeld_ = false;
  realizing_ = true;
  Doc().setPageSize(heldPageSize_);
  realizing_ = false;
}

bool CBoxContents::TakeLoadedText(const QString& text) {
  if (widget_ || !created_ || !doc_ || ShapesText() || realizing_ || layoutSuspended_ > 0 ||
      (box_ && box_->HasForcedValue()) || text.contains(u'\r'))
    return false;
  const QSizeF size = PageSize();
  if (size.height() >= 0) return false;
  QString raw = text;
  raw.replace(u'\n', QChar::ParagraphSeparator);
  // Found into the room of the lines before last (no allocation a load):
  // the held lines stay as they are until the text is taken.
  std::vector<int>& starts = spareStarts_;
  if (!frmLinesOfText(raw, format_, *doc_, size.width(), starts)) return false;
  if (!layoutHeld_) {
    // As a load would: the document lays nothing out while it is held.
    heldPageSize_ = size;
    layoutHeld_ = true;
    doc_->setPageSize(QSizeF(0, 0));
  }
  heldStarts_.swap(starts);
  lightText_ = std::move(raw);
  lightFormat_ = format_;
  lightCaretFormat_.reset();
  light_ = true;
  loadNoted_ = false;
  rawTextKept_ = false;
  return true;
}

void CBoxContents::PutLightTextIn() const {
  light_ = false;
  QTextDocument& doc = *doc_;
  // What the load would have left: the text in its one format, replacing
  // the old, as one edit; the caret at the start in the own format; nothing
  // to undo and nothing modified. The lines found stay held.
  const bool noted = loadNoted_;
  const bool held = layoutHeld_;
  const bool realizing = realizing_;
  std::vector<int> starts = std::move(heldStarts_);
  layoutHeld_ = false;
  realizing_ = true;
  const bool undo = doc.isUndoRedoEnabled();
  doc.setUndoRedoEnabled(false);
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(lightText_, lightFormat_);
  cursor.endEditBlock();
  doc.setUndoRedoEnabled(undo);
  const_cast<CBoxContents*>(this)->FitWrapModeToText();
  doc.clearUndoRedoStacks();
  doc.setModified(false);
  cursor_ = QTextCursor(&doc);
  caretKept_ = false;
  if (lightCaretFormat_) cursor_.setCharFormat(*lightCaretFormat_);
  lightText_.clear();
  heldStarts_ = std::move(starts);
  layoutHeld_ = held;
  loadNoted_ = noted;
  realizing_ = realizing;
}

void CBoxContents::DropTakenText() {
  if (!light_ || !doc_) return;
  // Block separators as QTextCursor::insertText makes them; a frame or
  // table could keep parts through a removal.
  for (const QChar c : lightText_) {
    const char16_t code = c.unicode();
    if (code == QChar::ParagraphSeparator || code == 0xFDD0 || code == 0xFDD1) return;
  }
  if (!doc_->rootFrame()->childFrames().isEmpty()) return;
  // Nothing has asked the document since the text was taken (that would
  // have put it in), so no suspended layout or edit is open. What putting
  // it in leaves besides the text the replacing load makes again: its
  // wrap mode, caret and selection, modified mark and undo stacks.
  light_ = false;
  lightText_.clear();
  lightCaretFormat_.reset();
  rawTextKept_ = false;
  doc_->clearUndoRedoStacks();
  doc_->setModified(false);
}

QPoint CBoxContents::TextOrigin() const { return HasBorder(style_) ? QPoint(1, 1) : QPoint(0, 0); }

int CBoxContents::ScrollOffset() const {
  const auto* editor = Editor();
  return editor ? editor->verticalScrollBar()->value() : 0;
}

void CBoxContents::Paint(QPainter& painter, const QRect& area, bool selection) const {
  Realize();
  painter.save();
  painter.fillRect(area, ColorOf(background_));
  if (HasBorder(style_)) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  const QPoint origin = area.topLeft() + TextOrigin();
  painter.translate(origin);
  const QRect inner(0, 0, area.width() - 2 * TextOrigin().x(), area.height() - 2 * TextOrigin().y());
  painter.setClipRect(inner, Qt::IntersectClip);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = inner;
  context.palette.setColor(QPalette::Text, Qt::black);
  const QTextCursor cursor = Cursor();
  if (selection && cursor.hasSelection()) {
    QAbstractTextDocumentLayout::Selection selected;
    selected.cursor = cursor;
    selected.format.setBackground(QApplication::palette().color(QPalette::Highlight));
    selected.format.setForeground(QApplication::palette().color(QPalette::HighlightedText));
    context.selections.append(selected);
  }
  Doc().documentLayout()->draw(&painter, context);
  painter.restore();
}

// --- Formats -------------------------------------------------------------------------

bool CBoxContents::ShapesText() const {
  // A write job's text (plain text, RTF, HTML) is never drawn: only its
  // lines count, and text that needs no shaping (Latin) breaks into the
  // same lines without it, at a fraction of the cost.
  return !helper_ || (helper_->WindowKind() != KIND_WRITE_TO_FILE && helper_->WindowKind() != KIND_WRITE_TO_HTML);
}

bool CBoxContents::BuildCharFormat(uint16_t fontUse, QTextCharFormat& format) const {
  const QTextCharFormat* built = BuiltCharFormat(fontUse);
  if (built) format = *built;
  return built != nullptr;
}

const QTextCharFormat* CBoxContents::BuiltCharFormat(uint16_t fontUse) const {
  const FONTUSE* use = helper_ ? helper_->GetFontUse(fontUse) : nullptr;
  if (!use || !use->font) return nullptr;
  const bool forced = box_ && box_->HasForcedValue();
  const double ratio = box_ && (box_->m_state & BOXS_OUTPUT_SCALED) ? ratio_ : 1.0;
  for (const BuiltFormat& built : builtFormats_) {
    if (built.fontUse == fontUse && built.textColor == use->textColor && built.background == use->background &&
        built.forced == forced && built.ratio == ratio && built.font == *use->font)
      return &built.format;
  }
  QTextCharFormat format;
  if (!forced) {
    format.setForeground(ColorOf(use->textColor));
    // The window colour as background lets the contents' own background
    // (the box's, when it has one) show through.
    if (use->background != kWindowColor) format.setBackground(ColorOf(use->background));
  }
  const QFont& font = *use->font;
  format.setFontFamilies(QStringList{font.family()});
  format.setFontWeight(font.weight() >= QFont::Bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(font.italic());
  format.setFontUnderline(font.underline());
  format.setFontStrikeOut(font.strikeOut());
  format.setFontFixedPitch(font.fixedPitch());
  format.setFontStyleHint(font.styleHint());
  if (!ShapesText()) format.setFontStyleStrategy(QFont::PreferNoShaping);
  double points = font.pointSizeF();
  if (points <= 0) points = 10;
  format.setFontPointSize(points * ratio);
  constexpr size_t kKept = 8;
  ++builtGeneration_;  // the kept formats move
  if (builtFormats_.size() >= kKept) builtFormats_.erase(builtFormats_.begin());
  builtFormats_.push_back({fontUse, font, use->textColor, use->background, forced, ratio, format});
  return &builtFormats_.back().format;
}

int CBoxContents::ApplyCharFormat(uint16_t fontUse, bool wholeText) {
  const QTextCharFormat* built = BuiltCharFormat(fontUse);
  if (!built) return -1;
  TakeOwnFormat(built);
  const QTextCharFormat& format = format_;
  // The default font made from the same format as last time (a box shows
  // record after record in its one format) is the one it has.
  if (!(format == defaultFontFormat_)) {
    QFont font = Doc().defaultFont();
    font.setFamilies(format.fontFamilies().toStringList());
    font.setPointSizeF(format.fontPointSize());
    font.setWeight(static_cast<QFont::Weight>(format.fontWeight()));
    font.setItalic(format.fontItalic());
    if (!ShapesText()) font.setStyleStrategy(QFont::PreferNoShaping);
    // A new default font lays the whole text out again: only when it changes.
    if (font != Doc().defaultFont()) {
      Doc().setDefaultFont(font);
      if (layoutHeld_ && !MayHoldLayout(heldPageSize_.width())) Realize();
    }
    defaultFontFormat_ = format;
  }
  if (wholeText) {
    QTextCursor all(&Doc());
    all.select(QTextCursor::Document);
    all.setCharFormat(format_);
  }
  SetCaretFormat();
  return 0;
}

void CBoxContents::SetCaretFormat() {
  if (auto* editor = Editor()) {
    QTextCursor cursor = editor->textCursor();
    cursor.setCharFormat(format_);
    editor->setTextCursor(cursor);
    editor->setCurrentCharFormat(format_);
    return;
  }
  if (light_) {
    lightCaretFormat_ = format_;
    return;
  }
  // The control's own cursor, changed where it is: a copy would be a new
  // cursor of the document, made and dropped for every box of every record.
  Doc();
  if (CaretKeptAtStart()) return;
  cursor_.setCharFormat(format_);
  if (caretKept_) caretFormat_ = format_;  // still at the start, now in this format
  if (widget_) widget_->update();
}

bool CBoxContents::CaretKeptAtStart() const {
  return caretKept_ && !widget_ && !light_ && format_ == caretFormat_;
}

int CBoxContents::ApplyCharFormatIfWindow(uint16_t fontUse, bool wholeText) {
  return created_ ? ApplyCharFormat(fontUse, wholeText) : 0;
}

bool CBoxContents::SetInsertionFormat(uint16_t fontUse) {
  const QTextCharFormat* built = BuiltCharFormat(fontUse);
  if (built) TakeOwnFormat(built);
  return built != nullptr;
}

void CBoxContents::TakeOwnFormat(const QTextCharFormat* built) {
  // A load switches between the same few kept formats, often to the one
  // the own format is a copy of already.
  if (built == formatSource_ && builtGeneration_ == formatGeneration_) return;
  format_ = *built;
  formatSource_ = built;
  formatGeneration_ = builtGeneration_;
}

void CBoxContents::ApplySelectionFormat() {
  if (box_ && box_->HasForcedValue()) return;
  QTextCursor cursor = Cursor();
  if (cursor.hasSelection()) cursor.setCharFormat(format_);
}

int CBoxContents::TwipsToPixels(int twips) const {
  const int dpi = helper_ ? helper_->GetOutputDC().PixelsPerInchX() : 96;
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

void CBoxContents::ApplyParagraphFormat() {
  if (!box_ || box_->HasForcedValue()) return;
  QTextBlockFormat format;
  if (box_->IsEditableNow()) {
    const int hang = TwipsToPixels(kHangingTwips);
    format.setLeftMargin(hang);
    format.setTextIndent(-hang);
    format.setAlignment(Qt::AlignLeft);
  } else {
    Qt::Alignment alignment = Qt::AlignLeft;
    if (box_->m_flags & BOXF_RIGHT)
      alignment = Qt::AlignRight;
    else if (box_->m_flags & BOXF_CENTRED)
      alignment = Qt::AlignHCenter;
    format.setAlignment(alignment | Qt::AlignAbsolute);
    const int16_t indent = static_cast<int16_t>(box_->m_indent);
    int32_t pixels = std::abs(static_cast<int32_t>(indent));
    if (helper_) helper_->UnitsToPixelsX(pixels);
    if (box_->m_state & BOXS_OUTPUT_SCALED) pixels = static_cast<int32_t>(std::lround(pixels * ratio_));
    format.setLeftMargin(indent < 0 ? pixels : 0);
    format.setTextIndent(indent > 0 ? pixels : (indent < 0 ? -pixels : 0));
  }
  QTextCursor all(&Doc());
  all.select(QTextCursor::Document);
  all.setBlockFormat(format);
}

void CBoxContents::ApplyBackground(int mask) {
  if ((mask & 0xFF) < 32 || !box_ || box_->HasForcedValue()) return;
  COLORREF color = RGB(255, 255, 255);
  if (!box_->GetBackgroundColor(color, false)) color = RGB(255, 255, 255);
  SetBackground(color);
}

void CBoxContents::SetBackground(COLORREF color) {
  if (box_ && box_->HasForcedValue()) return;
  background_ = color;
  if (auto* editor = Editor()) {
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, ColorOf(color));
    editor->setPalette(palette);
  } else if (widget_) {
    widget_->update();
  }
}

// --- Selection and text ----------------------------------------------------------------

QTextCursor CBoxContents::Cursor() const {
  if (const auto* editor = Editor()) return editor->textCursor();
  Doc();
  return cursor_;
}

void CBoxContents::SetCursor(const QTextCursor& cursor) {
  if (auto* editor = Editor()) {
    editor->setTextCursor(cursor);
    return;
  }
  cursor_ = cursor;
  caretKept_ = false;
  if (widget_) widget_->update();
}

int CBoxContents::GetTextLength() const {
  if (light_) return static_cast<int>(lightText_.size());
  return std::max(0, Doc().characterCount() - 1);
}

void CBoxContents::SetSelection(int start, int end) {
  // A text kept out of the document has its caret at the start.
  if (light_ && start == 0 && end == 0) return;
  const int length = GetTextLength();
  if (end < 0 || end > length) end = length;
  start = std::clamp(start, 0, length);
  QTextCursor cursor(&Doc());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  SetCursor(cursor);
}

void CBoxContents::GetSelection(int& start, int& end) const {
  const QTextCursor cursor = Cursor();
  start = cursor.selectionStart();
  end = cursor.selectionEnd();
}

void CBoxContents::SelectAndScroll(int start, int end, int mode) {
  if (light_ && start == 0 && end == 0) {
    // The caret's format goes on once the text is in the document.
    if (!(box_ && box_->HasForcedValue())) lightCaretFormat_ = format_;
    return;
  }
  // A write job's caret where this would put it, with nothing changed
  // since, stays: a caret made anew measures its column from the layout.
  const bool forced = box_ && box_->HasForcedValue();
  if (start == 0 && end == 0 && !forced && CaretKeptAtStart()) return;
  SetSelection(start, end);
  ScrollToCaretLine(mode);
  if (start == end && !forced) {
    // What is typed at the caret takes the control's own format (rich
    // text keeps the format of the run at the caret).
    SetCaretFormat();
    // A write job's box places its caret so record after record. Not while
    // our edit block is open: a change in it is signalled only at its end.
    caretKept_ = start == 0 && !widget_ && created_ && !ShapesText() && layoutSuspended_ == 0 &&
                 !cursor_.hasSelection() && cursor_.position() == 0;
    if (caretKept_) caretFormat_ = format_;
  }
}

void CBoxContents::ReplaceSelection(const QString& text, bool undoable) {
  QTextCursor cursor = Cursor();
  if (!cursor.hasSelection() && text.isEmpty()) return;
  const bool undo = Doc().isUndoRedoEnabled();
  if (!undoable) Doc().setUndoRedoEnabled(false);
  cursor.beginEditBlock();
  cursor.insertText(text, format_);
  cursor.endEditBlock();
  if (!undoable) Doc().setUndoRedoEnabled(undo);
  SetCursor(cursor);
}

QString CBoxContents::GetSelectedText() const {
  QString text = Cursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

QString frmPlainText(const QTextDocument& document) {
  constexpr char16_t kBeginningOfFrame = 0xFDD0;
  constexpr char16_t kEndOfFrame = 0xFDD1;
  QString text = document.toRawText();
  for (QChar& c : text) {
    const char16_t code = c.unicode();
    if (code == QChar::ParagraphSeparator || code == QChar::LineSeparator || code == kBeginningOfFrame ||
        code == kEndOfFrame)
      c = u'\n';
  }
  return text;
}

QString CBoxContents::Text() const { return frmPlainText(Doc()); }

const QString& CBoxContents::RawText() const {
  if (light_) return lightText_;
  if (!rawTextKept_) {
    rawText_ = Doc().toRawText();
    rawTextKept_ = true;
  }
  return rawText_;
}

QByteArray CBoxContents::GetRtfText() const { return richtext::writeRtf(Doc()); }

bool CBoxContents::StreamInRtf(const QByteArray& rtf) {
  const bool undo = Doc().isUndoRedoEnabled();
  Doc().setUndoRedoEnabled(false);
  Doc().clear();
  QTextCursor cursor(&Doc());
  const richtext::RtfReadResult result = richtext::readRtf(rtf, cursor);
  skipped_ = result.skipped;
  Doc().setUndoRedoEnabled(undo);
  QTextCursor start(&Doc());
  SetCursor(start);
  Doc().setModified(true);
  return result.ok;
}

void CBoxContents::StoreTextInValue(CFormattedValue& value) {
  value.freeRaw();  // marks the value changed, even when the control is empty
  if (!HasText()) return;
  if (box_ && box_->HasForcedValue()) {
    const QByteArray rtf = GetRtfText();
    value.appendData(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())));
    return;
  }
  value.appendData(Text().toStdString());
}

bool CBoxContents::HasSelection() const {
  if (!HasText()) return false;
  return Cursor().hasSelection();
}

bool CBoxContents::IsModified() const { return !light_ && Doc().isModified(); }

void CBoxContents::SetModified(bool modified) {
  if (light_ && !modified) return;
  Doc().setModified(modified);
}

bool CBoxContents::CanUndo() const { return Doc().isUndoAvailable(); }

void CBoxContents::Undo() {
  QTextCursor cursor = Cursor();
  Doc().undo(&cursor);
  SetCursor(cursor);
}

bool CBoxContents::CanRedo() const { return Doc().isRedoAvailable(); }

void CBoxContents::Redo() {
  QTextCursor cursor = Cursor();
  Doc().redo(&cursor);
  SetCursor(cursor);
}

bool CBoxContents::CanPaste() const {
  if (style_ & CS_READ_ONLY) return false;
  return platform::clipboard::hasText() || (box_ && box_->HasForcedValue() && platform::clipboard::hasRtf());
}

void CBoxContents::CopyToClipboard() const {
  const QTextCursor cursor = Cursor();
  if (!cursor.hasSelection()) return;
  platform::ClipboardContent content;
  content.text = GetSelectedText();
  content.rtf = richtext::writeRtf(cursor);
  platform::clipboard::set(content);
}

int CBoxContents::RoomLeft() const {
  if (limit_ <= 0) return std::numeric_limits<int>::max();
  const QTextCursor cursor = Cursor();
  return std::max(0, limit_ - (GetTextLength() - (cursor.selectionEnd() - cursor.selectionStart())));
}

void CBoxContents::PasteAsText() {
  QString text = platform::clipboard::text();
  if (text.size() > RoomLeft()) {
    text.truncate(RoomLeft());
    QApplication::beep();
  }
  QTextCursor cursor = Cursor();
  const int start = cursor.selectionStart();
  cursor.insertText(text, format_);
  const int end = cursor.position();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.setCharFormat(format_);
  cursor.setPosition(end);
  SetCursor(cursor);
}

void CBoxContents::SuspendLayout(bool on) {
  // A document without a page size lays nothing out as it changes. The
  // changes also go in as one edit: outside one, every caret placed while
  // the text goes in measures its line, and with nothing laid out that
  // costs a fresh analysis of the whole paragraph each time.
  if (on && layoutSuspended_++ == 0) {
    suspendedPageSize_ = PageSize();
    // A held layout is held no longer: the new text decides.
    layoutHeld_ = false;
    Doc().setPageSize(QSizeF(0, 0));
    suspendedRevision_ = Doc().revision();
    suspendedModified_ = Doc().isModified();
    QTextCursor(&Doc()).beginEditBlock();
  } else if (!on && layoutSuspended_ > 0 && --layoutSuspended_ == 0) {
    QTextCursor(&Doc()).endEditBlock();
    // An edit that changed nothing leaves the modified mark as it was.
    if (Doc().revision() == suspendedRevision_) Doc().setModified(suspendedModified_);
    FitWrapModeToText();
    // Text whose every paragraph fits on one line is not laid out unless
    // something needs more than its lines.
    if (suspendedPageSize_.height() < 0 && MayHoldLayout(suspendedPageSize_.width())) {
      heldPageSize_ = suspendedPageSize_;
      layoutHeld_ = true;
    } else {
      Doc().setPageSize(suspendedPageSize_);
    }
  }
}

bool CBoxContents::HoldsLoad(std::string_view text) const {
  return loadNoted_ && !widget_ && doc_ && text == loadedText_ && format_ == loadedFormat_;
}

void CBoxContents::NoteLoad(std::string_view text, const QTextCharFormat& format) {
  loadedText_.assign(text);
  loadedFormat_ = format;
  loadNoted_ = !widget_;
}

void CBoxContents::FitWrapModeToText() {
  // A run too long for any line breaks anywhere (app/dialogs/text_wrap.h
  // says why).
  bool longWord = false;
  // A text no longer than the longest word cannot hold one longer: its
  // paragraphs are not copied out to be looked through.
  const bool shortText = GetTextLength() <= kLongestWord;
  for (QTextBlock block = Doc().begin(); !shortText && block.isValid() && !longWord; block = block.next())
    longWord = fwHasUnbrokenRun(block.text());
  const QTextOption::WrapMode mode =
      longWord ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
  QTextOption option = Doc().defaultTextOption();
  if (option.wrapMode() == mode) return;
  option.setWrapMode(mode);
  Doc().setDefaultTextOption(option);
  if (auto* editor = Editor()) editor->setWordWrapMode(mode);
}

void CBoxContents::LockRedraw(bool on) {
  redrawLocked_ = on;
  if (!on && !light_) {
    Doc().clearUndoRedoStacks();
    Doc().setModified(false);
  }
  if (widget_) widget_->setUpdatesEnabled(!on);
}

// --- Caret, lines and scrolling -----------------------------------------------------------

void CBoxContents::LayOut() const {
  Realize();
  // The document lays itself out lazily; asking its size finishes it.
  Doc().documentLayout()->documentSize();
}

int CBoxContents::GetCaretIndex() const { return Cursor().position(); }

bool CBoxContents::GetCaretPoint(QPoint& point) const { return GetCharPoint(GetCaretIndex(), point); }

bool CBoxContents::GetCharPoint(int index, QPoint& point) const {
  if (!created_) return false;
  LayOut();
  const QTextBlock block = Doc().findBlock(std::clamp(index, 0, GetTextLength()));
  const QTextLayout* layout = block.layout();
  if (!block.isValid() || !layout) return false;
  const int inBlock = std::clamp(index, 0, GetTextLength()) - block.position();
  const QTextLine line = layout->lineForTextPosition(inBlock);
  if (!line.isValid()) return false;
  const QPointF blockTop = Doc().documentLayout()->blockBoundingRect(block).topLeft();
  const QPointF at = blockTop + QPointF(line.cursorToX(inBlock), line.y());
  point = (at + QPointF(TextOrigin()) - QPointF(0, ScrollOffset())).toPoint();
  return true;
}

int CBoxContents::GetLineCount() const {
  if (!created_) return 0;
  if (layoutHeld_) return static_cast<int>(heldStarts_.size());
  LayOut();
  int lines = 0;
  for (QTextBlock block = Doc().begin(); block.isValid(); block = block.next())
    lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
  return lines;
}

int CBoxContents::LineIndex(int line) const {
  if (!created_ || line < 0) return 0;
  if (layoutHeld_) return static_cast<size_t>(line) < heldStarts_.size() ? heldStarts_[line] : GetTextLength();
  LayOut();
  int seen = 0;
  for (QTextBlock block = Doc().begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    const int count = layout ? std::max(1, layout->lineCount()) : 1;
    if (line < seen + count) {
      const int n = line - seen;
      return block.position() + (layout && layout->lineCount() > n ? layout->lineAt(n).textStart() : 0);
    }
    seen += count;
  }
  return GetTextLength();
}

bool CBoxContents::LineSpan(int line, int& start, int& end) const {
  if (!created_ || line < 0) return false;
  if (layoutHeld_) {
    const auto n = static_cast<size_t>(line);
    if (n >= heldStarts_.size()) return false;
    start = heldStarts_[n];
    end = n + 1 < heldStarts_.size() ? heldStarts_[n + 1] : GetTextLength();
    return true;
  }
  LayOut();
  int seen = 0;
  for (QTextBlock block = Doc().begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    const int lines = layout ? layout->lineCount() : 0;
    const int count = std::max(1, lines);
    if (line < seen + count) {
      const int n = line - seen;
      start = block.position() + (lines > n ? layout->lineAt(n).textStart() : 0);
      if (n + 1 < count) {
        end = block.position() + (lines > n + 1 ? layout->lineAt(n + 1).textStart() : 0);
      } else {
        const QTextBlock next = block.next();
        const QTextLayout* after = next.isValid() ? next.layout() : nullptr;
        end = !next.isValid() ? GetTextLength()
                              : next.position() + (after && after->lineCount() > 0 ? after->lineAt(0).textStart() : 0);
      }
      return true;
    }
    seen += count;
  }
  return false;
}

int CBoxContents::LineFromChar(int index) const {
  if (!created_) return 0;
  if (layoutHeld_) {
    // The last line starting at or before the character.
    const auto after = std::upper_bound(heldStarts_.begin(), heldStarts_.end(), std::clamp(index, 0, GetTextLength()));
    return std::max(0, static_cast<int>(after - heldStarts_.begin()) - 1);
  }
  LayOut();
  const QTextBlock target = Doc().findBlock(std::clamp(index, 0, GetTextLength()));
  int line = 0;
  for (QTextBlock block = Doc().begin(); block.isValid() && block != target; block = block.next())
    line += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
  if (const QTextLayout* layout = target.layout()) {
    const QTextLine at = layout->lineForTextPosition(index - target.position());
    if (at.isValid()) line += at.lineNumber();
  }
  return line;
}

int CBoxContents::DocumentHeight() const {
  Realize();
  return static_cast<int>(std::ceil(Doc().documentLayout()->documentSize().height()));
}

int CBoxContents::LinesHeight(int lines) const {
  if (!created_ || lines <= 0) return 0;
  LayOut();
  int seen = 0;
  for (QTextBlock block = Doc().begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    const int count = layout ? layout->lineCount() : 0;
    if (layout && lines <= seen + count) {
      const QTextLine line = layout->lineAt(lines - seen - 1);
      const qreal top = Doc().documentLayout()->blockBoundingRect(block).top();
      return static_cast<int>(std::ceil(top + line.y() + line.height()));
    }
    seen += std::max(1, count);
  }
  return DocumentHeight();
}

void CBoxContents::ScrollToCaretLine(int mode) {
  auto* editor = Editor();
  if (mode != 1 || !editor) return;
  if (box_ && (box_->m_flags & BOXF_VSCROLL)) {
    // The caret line five lines below the top, so that what leads to it
    // shows too.
    const int line = std::max(0, LineFromChar(GetCaretIndex()) - kCaretLinesBelowTop);
    QPoint top;
    if (GetCharPoint(LineIndex(line), top)) {
      QScrollBar* bar = editor->verticalScrollBar();
      bar->setValue(bar->value() + top.y() - TextOrigin().y());
    }
    return;
  }
  editor->ensureCursorVisible();
}

// --- Finding ----------------------------------------------------------------------------------

int CBoxContents::FindText(int start, int flags, const QString& text) {
  if (!created_ || text.isEmpty()) return -1;
  const int length = GetTextLength();
  int end = length;
  if (box_ && (box_->m_viewFlags & 0xFF) && box_->m_maxLines > 0 && box_->m_maxLines < GetLineCount())
    end = LineIndex(box_->m_maxLines);
  QTextDocument::FindFlags find;
  if (flags & FIND_WHOLE_WORD) find |= QTextDocument::FindWholeWords;
  if (flags & FIND_MATCH_CASE) find |= QTextDocument::FindCaseSensitively;
  const bool down = (flags & FIND_DOWN) != 0;
  int from = down ? std::max(0, start) : (start < 0 ? end : std::min(start, end));
  QTextCursor match;
  if (down) {
    match = Doc().find(text, from, find);
    if (!match.isNull() && match.selectionEnd() > end) match = QTextCursor();
  } else {
    // Upwards the match must end at the start at the latest.
    find |= QTextDocument::FindBackward;
    int before = from;
    for (;;) {
      match = Doc().find(text, before, find);
      if (match.isNull() || match.selectionEnd() <= from) break;
      before = match.selectionStart();
    }
  }
  if (match.isNull()) return -1;
  if (!(flags & FIND_REPEATED)) {
    int selStart = 0;
    int selEnd = 0;
    GetSelection(selStart, selEnd);
    const bool atStart = down ? match.selectionStart() == from : match.selectionEnd() == from;
    // The match is what is selected already: look once more past it. (The
    // selection must be the match itself, not just as long as the text: a
    // selection elsewhere must not hide a match at the start.)
    if (atStart && selStart == match.selectionStart() && selEnd == match.selectionEnd()) {
      if (down) return FindText(from + static_cast<int>(text.size()), flags | FIND_REPEATED, text);
      if (from == 0) return -1;
      return FindText(from - 1, flags | FIND_REPEATED, text);
    }
  }
  const int position = match.selectionStart();
  if (box_)
    box_->SetSel(position, match.selectionEnd(), (flags & FIND_SHOW) != 0);
  else
    SetSelection(position, match.selectionEnd());
  if ((flags & FIND_SHOW) && widget_) {
    if (auto* editor = Editor()) editor->ensureCursorVisible();
    widget_->update();
  }
  return position;
}

// --- Focus, links and events ----------------------------------------------------------------------

int CBoxContents::FocusGuarded() {
  if (!widget_) return 0;
  if (focusing_) return 1;
  focusing_ = true;
  widget_->setFocus(Qt::OtherFocusReason);
  focusing_ = false;
  return 1;
}

void CBoxContents::HideSelection() {
  hideSelection_ = true;
  if (auto* editor = Editor()) {
    // An editor without the focus draws its selection as plain text.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Text));
    editor->setPalette(palette);
  } else if (widget_) {
    widget_->update();
  }
}

void CBoxContents::DetectUrls() {
  static const QRegularExpression address(
      QStringLiteral(R"((?:https?://|ftp://|file://|mailto:|www\.)[^\s<>"]+[^\s<>".,;:!?)\]])"),
      QRegularExpression::CaseInsensitiveOption);
  const QString text = Doc().toRawText();
  const bool undo = Doc().isUndoRedoEnabled();
  Doc().setUndoRedoEnabled(false);
  for (auto it = address.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString target = m.captured();
    if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) target.prepend(QLatin1String("http://"));
    QTextCursor cursor(&Doc());
    cursor.setPosition(static_cast<int>(m.capturedStart()));
    cursor.setPosition(static_cast<int>(m.capturedEnd()), QTextCursor::KeepAnchor);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(target);
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    cursor.mergeCharFormat(link);
  }
  Doc().setUndoRedoEnabled(undo);
}

bool CBoxContents::LinkAt(int position, QString& target, int& start, int& end) const {
  if (position < 0 || position >= GetTextLength()) return false;
  const QTextBlock block = Doc().findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.contains(position)) continue;
    const QTextCharFormat format = fragment.charFormat();
    if (!format.isAnchor() || format.anchorHref().isEmpty()) return false;
    target = format.anchorHref();
    start = fragment.position();
    end = fragment.position() + fragment.length();
    // A link can run over several fragments (a change of format inside it).
    for (auto next = it; !(++next).atEnd();) {
      const QTextFragment more = next.fragment();
      if (more.charFormat().anchorHref() != target) break;
      end = more.position() + more.length();
    }
    return true;
  }
  return false;
}

int CBoxContents::HitTest(const QPoint& point) const {
  LayOut();
  const QPointF inDocument = QPointF(point - TextOrigin()) + QPointF(0, ScrollOffset());
  return Doc().documentLayout()->hitTest(inDocument, Qt::FuzzyHit);
}

bool CBoxContents::RouteKeyDown(QKeyEvent* event) {
  if (!box_) return false;
  const uint32_t flags = frmKeyFlags(event->modifiers());
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
    const uint32_t shift = event->key() == Qt::Key_Backtab ? uint32_t{KEYF_SHIFT} : 0u;
    return box_->OnKey(VK_TAB, flags | shift, WM_CHAR) != 0;
  }
  const uint32_t key = frmVirtualKey(event->key());
  if (key == VK_RETURN && box_->OnKeyQuery(key, flags)) return true;
  if (key != 0 && box_->OnKey(key, flags, WM_KEYDOWN)) return true;
  const QString text = event->text();
  if (!text.isEmpty() && text.at(0).isPrint()) return box_->OnKey(text.at(0).unicode(), flags, WM_CHAR) != 0;
  return false;
}

bool CBoxContents::RouteKeyUp(QKeyEvent* event) {
  if (box_ && box_->OnKey(frmVirtualKey(event->key()), frmKeyFlags(event->modifiers()), WM_KEYUP)) return true;
  if (event->key() == Qt::Key_Insert && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
    insertMode_ = !insertMode_;
    if (auto* editor = Editor()) editor->setOverwriteMode(!insertMode_);
  }
  return false;
}

bool CBoxContents::RouteMouseDown(QMouseEvent* event) {
  if (!box_ || event->button() != Qt::LeftButton) return false;
  if (event->type() == QEvent::MouseButtonDblClick && box_->OnDesignDoubleClick()) return true;
  const QPoint at = event->position().toPoint();
  return box_->OnDesignMouseDown(at.x(), at.y(), frmKeyFlags(event->modifiers())) != 0;
}

bool CBoxContents::RouteContextMenu(QContextMenuEvent* event) {
  return box_ && box_->OnDesignContextMenu(event->globalPos().x(), event->globalPos().y()) != 0;
}

bool CBoxContents::RouteMouseUp(QMouseEvent* event) {
  if (!box_) return false;
  const QPoint at = event->position().toPoint();
  return box_->OnMouseUp(at.x(), at.y()) != 0;
}

void CBoxContents::AfterMouseUp(QMouseEvent* event, int position, bool click) {
  if (!box_ || event->button() != Qt::LeftButton) return;
  QString target;
  int start = 0;
  int end = 0;
  if (click && LinkAt(position, target, start, end)) box_->OnContentsMouseUp(start, end);
  box_->PostActivate(1, false);
}

bool CBoxContents::RouteWheel(QWheelEvent* event) {
  if (!helper_) return false;
  const int delta = event->angleDelta().y();
  auto* editor = Editor();
  if (!editor || !(style_ & CS_VSCROLL)) return helper_->OnMouseWheel(delta) != 0;
  // The box scrolls its text while it can; at its top (turning up) or its
  // bottom (turning down) the form scrolls instead.
  const QScrollBar* bar = editor->verticalScrollBar();
  const bool atTop = bar->value() <= bar->minimum();
  const bool atBottom = bar->value() >= bar->maximum();
  if ((delta > 0 && atTop) || (delta < 0 && atBottom)) return helper_->OnMouseWheel(delta) != 0;
  return false;
}

// --- Keys ------------------------------------------------------------------------------------------

uint32_t frmVirtualKey(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint32_t>(qtKey);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<uint32_t>(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<uint32_t>(0x70 + (qtKey - Qt::Key_F1));
  switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

uint32_t frmKeyFlags(Qt::KeyboardModifiers modifiers) {
  uint32_t flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= KEYF_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= KEYF_CTRL;
  if (modifiers & Qt::AltModifier) flags |= KEYF_ALT;
  return flags;
}
