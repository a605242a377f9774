// Form boxes: CBoxContents, the contents control in which a box shows its
// text. At its heart is a QTextDocument; a box whose text can be typed in
// or scrolled shows it in a QTextEdit, a display-only box in a light widget
// of ours that paints the document itself (a report has hundreds of boxes),
// and a box made for output has the document alone. The interface hides
// which: every operation works on the document and its selection.
//
// The control turns the box's font-use entry into the document's character
// format, the box's alignment and indent into its paragraph format, and
// offers the box the selection, replace, RTF, clipboard, find, caret and
// line operations the box kinds build on. Every key and mouse event it
// receives goes to its box first; the wheel goes to the form when the
// control cannot scroll further.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSizeF>
#include <QPointer>
#include <QStringList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QFont>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"

class CBox;
class CFormWindowViewHelper;
class CFormattedValue;
class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintDevice;
class QPainter;
class QRect;
class QWheelEvent;
class QWidget;
namespace forms {
class ContentsEditor;
}

// A document's text with its paragraphs ended by line feeds, as
// QTextDocument::toPlainText gives it, except that a no-break space stays
// one: it is part of an entry (the words of an exact term kept together),
// not a blank.
QString frmPlainText(const QTextDocument& document);

// The contents style: the window style a box works out for its control
// (CDisplayBox::CreateWindows), kept as our own flags.
enum : uint32_t {
  CS_CENTRE = 0x00000001,          // text centred (from the box's stored flags)
  CS_RIGHT = 0x00000002,           // text right-aligned
  CS_MULTILINE = 0x44000004,       // child, clip siblings, multi-line: every control
  CS_AUTO_VSCROLL = 0x00000040,    // scrolls as the caret moves down
  CS_CLIENT_EDGE = 0x00000200,     // sunken edge (GetContentsStyle), drawn as the border
  CS_READ_ONLY = 0x00000800,
  CS_VSCROLL = 0x00200000,         // vertical scroll bar
  CS_BORDER = 0x00800000,          // one-pixel black border
  CS_VISIBLE = 0x10000000,
};

// FindText flags.
enum : int {
  FIND_DOWN = 0x1,
  FIND_WHOLE_WORD = 0x2,
  FIND_MATCH_CASE = 0x4,
  FIND_REPLACE = 0x10,
  FIND_REPLACE_ALL = 0x20,
  FIND_SHOW = 0x1000000,          // show the match selected
  FIND_REPEATED = 0x4000000,      // the search is the repeat of one that met the selection
};

// Control ids of a box's windows.
enum : int {
  IDC_BOX_WINDOW = 1018,
  IDC_BOX_CONTENTS = 1019,
};

class CBoxContents {
 public:
  CBoxContents(CFormWindowViewHelper* helper, CBox* box);
  ~CBoxContents();
  CBoxContents(const CBoxContents&) = delete;
  CBoxContents& operator=(const CBoxContents&) = delete;

  CBox* Box() const { return box_; }
  CFormWindowViewHelper* Helper() const { return helper_; }

  // --- The control ---------------------------------------------------------

  // Makes the control with the style at the rectangle (in the parent's
  // coordinates): with a parent, a QTextEdit when the style lets the user
  // type or gives a scroll bar, else the light view; without one the
  // document alone. The undo stack is kept only for a control that is not
  // read-only. 1 when made.
  int CreateContents(uint32_t style, const RECT& rect, QWidget* parent, int id);
  void DestroyContents();
  // Whether the control was made (with or without a window).
  bool Exists() const { return created_; }
  // The control's widget; null without a window.
  QWidget* Widget() const;
  // Whether the widget is the editor (typing or scrolling) rather than the
  // light view.
  bool IsEditor() const;
  // The document laid out (a layout held back is done first).
  QTextDocument& Document() {
    Realize();
    return Doc();
  }
  const QTextDocument& Document() const {
    Realize();
    return Doc();
  }
  uint32_t Style() const { return style_; }
  // Takes a new style: border, scroll bar and read-only switch at once.
  void ApplyStyle(uint32_t style);
  // The contents rectangle, in the box window's coordinates.
  void MoveTo(const RECT& rect);
  // The width the text is laid out in: the rectangle less the border and a
  // scroll bar.
  int LayoutWidth() const;
  // The text is laid out for the device's resolution (null: the screen),
  // so that lines break alike on the screen, in previews and on paper;
  // `ratio` scales font sizes (output device over screen) in print mode.
  void SetTargetDevice(QPaintDevice* device, double ratio);
  // Paints the control into `area` (its whole rectangle on the painter):
  // background, border and text; the selection only with `selection`.
  void Paint(QPainter& painter, const QRect& area, bool selection) const;

  // --- Formats ---------------------------------------------------------------

  // The character format of a font-use entry: colours (unless the box
  // shows a value as it is), bold from weight 700, italic, underline,
  // strike-out, face and size. False when the entry cannot be had.
  bool BuildCharFormat(uint16_t fontUse, QTextCharFormat& format) const;
  // The same, kept with the control while the entry stays as it was (null
  // when the entry cannot be had): good until the next call.
  const QTextCharFormat* BuiltCharFormat(uint16_t fontUse) const;
  // Whether the text is shaped as it is laid out (all but the write jobs').
  bool ShapesText() const;
  // The entry's format on the whole text (unless `wholeText` is false: a
  // text about to be replaced is left alone) and for typed and loaded text;
  // 0, or -1 when the entry cannot be had. ...IfWindow only once the
  // control exists.
  int ApplyCharFormat(uint16_t fontUse, bool wholeText = true);
  int ApplyCharFormatIfWindow(uint16_t fontUse, bool wholeText = true);
  // The format new text takes from here on (the formatting sequences of
  // loaded text switch it); false when the entry cannot be had.
  bool SetInsertionFormat(uint16_t fontUse);
  const QTextCharFormat& OwnFormat() const { return format_; }
  // The control's own format on the selection (not for a box that shows a
  // value as it is).
  void ApplySelectionFormat();
  // Editable boxes: continuation lines hang 120 twips to the right. Others:
  // the box's alignment, and its indent (positive: the first line,
  // negative: the lines after it).
  void ApplyParagraphFormat();
  // The box's background when the change mask's low byte is 32 or more.
  void ApplyBackground(int mask);
  void SetBackground(COLORREF color);
  COLORREF Background() const { return background_; }

  // --- Selection and text ------------------------------------------------------

  // -1 as the end means the end of the text.
  void SetSelection(int start, int end);
  void GetSelection(int& start, int& end) const;
  void SelectAndScroll(int start, int end, int mode);
  // Replaces the selection (nothing when both are empty); the own format
  // first goes to the selection.
  void ReplaceSelection(const QString& text, bool undoable);
  QString GetSelectedText() const;
  // The whole text, paragraphs ended by line feeds (frmPlainText).
  QString Text() const;
  // The document's text as QTextDocument::toRawText gives it (a position
  // in it is the document's position), kept until the text changes: a
  // write job takes a box's lines out of it one by one.
  const QString& RawText() const;
  QByteArray GetRtfText() const;
  // Replaces the whole contents by the RTF text and marks the control
  // modified; false when the reader found no RTF.
  bool StreamInRtf(const QByteArray& rtf);
  // What the RTF reader passed over on the last StreamInRtf.
  const QStringList& SkippedByRtf() const { return skipped_; }
  // The control's text into the value (RTF for a box that shows a value as
  // it is); the value is emptied and marked modified first.
  void StoreTextInValue(CFormattedValue& value);
  int GetTextLength() const;
  bool HasText() const { return GetTextLength() > 0; }
  // A selection from 0 to -1 counts as one.
  bool HasSelection() const;
  bool IsModified() const;
  void SetModified(bool modified);
  bool CanUndo() const;
  void Undo();
  bool CanRedo() const;
  void Redo();
  bool CanPaste() const;
  void CopyToClipboard() const;
  // Pastes the clipboard's text, selected and in the own format, the caret
  // at its end; cut to what the text limit leaves room for.
  void PasteAsText();
  // The most characters the user may bring into the text by typing or
  // pasting (0: no limit); a key that would go past it beeps.
  void SetTextLimit(int limit) { limit_ = limit; }
  int TextLimit() const { return limit_; }
  // The characters that may still come in when the selection is replaced;
  // INT_MAX without a limit.
  int RoomLeft() const;
  // On: no drawing until off. Off: the undo stack is emptied, drawing
  // resumes and the control counts as not modified.
  void LockRedraw(bool on);
  bool IsRedrawLocked() const { return redrawLocked_; }
  // While text goes in piece by piece the document is not laid out; the
  // last resume lays it out once (calls nest), with the way of breaking
  // lines that suits the text (FitWrapModeToText).
  void SuspendLayout(bool on);
  // A box of an output without a window shows record after record, and
  // often the same text (a place, a format, an empty field): loading it
  // again would leave the document as it is, and lay it out once more.
  // Whether the document holds what the last noted load of `text` left,
  // in the own format it was loaded in, with nothing changed since; never
  // for a control with a window.
  bool HoldsLoad(std::string_view text) const;
  // Notes that the document now holds the load of `text` in the own format
  // the load started with (`format`).
  void NoteLoad(std::string_view text, const QTextCharFormat& format);
  // A write job's box loads record after record, and most of its texts
  // are only asked for their characters and lines. A loaded text with no
  // formatting in it (one run in the own format, as a load puts it in:
  // line feeds end paragraphs) whose every line is known without a layout
  // (frmLinesOfText) is taken as it is: the document gets it only when
  // something asks more than its text, its length and its lines, exactly
  // as the load would have put it in (PutLightTextIn). A caret placed at
  // the start and the modified mark cleared keep it out. False (nothing
  // done) when the text is not of that kind or the control is not a write
  // job's; the load then puts it in.
  bool TakeLoadedText(const QString& text);
  // For a load about to replace the whole document: a taken text of one
  // paragraph is dropped instead of being put in only to be replaced.
  // Replacing everything leaves the one block the document had before it
  // took the text, in the same formats whether that text went in or not;
  // several paragraphs would each take formats of their own, so such a
  // text still goes in first.
  void DropTakenText();
  // Whether a write job's caret is at the start in the own format, where
  // SelectAndScroll placed it, with neither it nor the text changed since:
  // placing it there again in that format would leave the same caret, so
  // the loads of the records after do not (a caret made anew would measure
  // its column for moves up and down from the layout).
  bool CaretKeptAtStart() const;
  // Insert (1, the default) or overwrite (0); the Insert key toggles it.
  bool IsInsertMode() const { return insertMode_; }

  // --- Caret, lines and scrolling ---------------------------------------------

  // The selection's end at which the caret is drawn.
  int GetCaretIndex() const;
  // The client point of the caret, and of the character at `index`.
  bool GetCaretPoint(QPoint& point) const;
  bool GetCharPoint(int index, QPoint& point) const;
  // Mode 1 only: a box with a scroll bar scrolls the caret line to 5 lines
  // below the top; others just bring the caret into view.
  void ScrollToCaretLine(int mode);
  // Visual lines, as laid out in the control's width.
  int GetLineCount() const;
  // The first character of visual line n (the text length past the end).
  int LineIndex(int line) const;
  // Visual line n's first character and the next line's (the text length
  // after the last line), as LineIndex(n) and LineIndex(n + 1) give them,
  // found in one walk; false past the last line.
  bool LineSpan(int line, int& start, int& end) const;
  int LineFromChar(int index) const;
  // The height the laid-out text takes, in pixels.
  int DocumentHeight() const;
  // The height its first `lines` visual lines take (the whole text's when
  // it has fewer), in pixels.
  int LinesHeight(int lines) const;

  // --- Finding ----------------------------------------------------------------

  // Searches from `start` down (FIND_DOWN) to the text end, or up to 0; a
  // match that is the current selection is passed over once. The match is
  // selected through the box; answers its position or -1.
  int FindText(int start, int flags, const QString& text);

  // --- Focus, links and events --------------------------------------------------

  // Gives the control the focus unless it is doing so already; 0 without
  // a window.
  int FocusGuarded();
  // The selection is not drawn while the control has no focus.
  void HideSelection();
  bool SelectionHidden() const { return hideSelection_; }
  // Marks addresses in the text as links (boxes with view flag 0x400).
  void DetectUrls();
  // The link at a character position: its target and range; false when
  // the character is not part of one.
  bool LinkAt(int position, QString& target, int& start, int& end) const;
  // Character position at a point of the widget; -1 outside the text.
  int HitTest(const QPoint& point) const;

  // What the widgets pass on: true when the box took the event.
  bool RouteKeyDown(QKeyEvent* event);
  bool RouteKeyUp(QKeyEvent* event);
  bool RouteMouseDown(QMouseEvent* event);
  bool RouteContextMenu(QContextMenuEvent* event);
  bool RouteMouseUp(QMouseEvent* event);
  bool RouteWheel(QWheelEvent* event);
  // After the widget's own handling of a button going up at a character
  // position (-1 outside the text): a click (no drag) of the left button on
  // a link goes to the box as a link click; then the box asks to be
  // activated.
  void AfterMouseUp(QMouseEvent* event, int position, bool click);

 private:
  // Lines break at blanks and after hyphens, and inside a word too long for
  // a line of its own; a text holding a run of characters too long for any
  // line (kLongestWord) breaks anywhere instead (box_contents.cpp says why).
  void FitWrapModeToText();
  // A write job's document whose every line is provably known without a
  // layout (frmLinesWithoutLayout: paragraphs that fit on one line, and
  // paragraphs of plain words broken at blanks) is not laid out: its page
  // size is held back (heldPageSize_) and its lines are answered from the
  // lines found (heldStarts_), as Qt would lay them out. Anything else that
  // needs the layout lays it out first (Realize). Whether the document may
  // be held so at the page width (finding its lines):
  bool MayHoldLayout(double width) const;
  // Lays out a held document, as the end of its load would have (the box
  // was loading then: it is not sized by the layout's answer now).
  void Realize() const;
  // The document's width to lay out in, held back or not.
  QSizeF PageSize() const;
  // Sets the text width as QTextDocument::setTextWidth does; a held
  // document keeps it held while it still fits.
  void SetTextWidth(int width);
  // Puts a text taken by TakeLoadedText into the document.
  void PutLightTextIn() const;
  // The own format becomes a copy of a kept format (BuiltCharFormat).
  void TakeOwnFormat(const QTextCharFormat* built);
  // The own format on the caret (on the selection when there is one).
  void SetCaretFormat();
  QTextDocument& Doc() const;
  forms::ContentsEditor* Editor() const;
  QTextCursor Cursor() const;
  void SetCursor(const QTextCursor& cursor);
  void LayOut() const;
  QPoint TextOrigin() const;
  int ScrollOffset() const;
  int TwipsToPixels(int twips) const;

  CFormWindowViewHelper* helper_;
  CBox* box_;
  mutable std::unique_ptr<QTextDocument> doc_;  // made by Doc() at first use
  QPointer<QWidget> widget_;        // owned by its parent widget (the box window)
  mutable QTextCursor cursor_;      // the selection of a control without the editor
  QTextCharFormat format_;          // the own format: typed and loaded text
  QTextCharFormat defaultFontFormat_;  // the format the document's default font was last made from
  QStringList skipped_;
  QMetaObject::Connection sizeChanged_;
  RECT rect_{};
  uint32_t style_ = 0;
  COLORREF background_ = RGB(255, 255, 255);
  QPaintDevice* target_ = nullptr;
  double ratio_ = 1.0;
  // Formats built from font-use entries, kept while the entry stays as it
  // was: a report builds the same few formats for every record.
  struct BuiltFormat {
    uint16_t fontUse = 0;
    QFont font;
    COLORREF textColor = 0;
    COLORREF background = 0;
    bool forced = false;
    double ratio = 1.0;
    QTextCharFormat format;
  };
  mutable std::vector<BuiltFormat> builtFormats_;
  mutable uint64_t builtGeneration_ = 0;  // counts the changes of builtFormats_
  // The kept format the own format was last copied from, while the kept
  // formats are as they were then (TakeOwnFormat).
  const QTextCharFormat* formatSource_ = nullptr;
  uint64_t formatGeneration_ = 0;
  bool created_ = false;
  bool focusing_ = false;
  bool redrawLocked_ = false;
  int layoutSuspended_ = 0;
  QSizeF suspendedPageSize_;
  int suspendedRevision_ = 0;
  bool suspendedModified_ = false;
  // The last noted load (HoldsLoad): its text and starting format; any
  // change of the document's text or formats forgets it.
  std::string loadedText_;
  QTextCharFormat loadedFormat_;
  mutable bool loadNoted_ = false;
  mutable bool layoutHeld_ = false;  // Realize
  mutable bool realizing_ = false;
  QSizeF heldPageSize_;
  mutable std::vector<int> heldStarts_;  // the first position of each line, while held
  std::vector<int> spareStarts_;          // TakeLoadedText's room to find lines in
  // A text taken without the document (TakeLoadedText): the text as the
  // document's raw text, its format, and the caret's format once placed.
  mutable bool light_ = false;
  mutable QString lightText_;
  QTextCharFormat lightFormat_;
  std::optional<QTextCharFormat> lightCaretFormat_;
  // CaretKeptAtStart: the format SetCaretFormat put on the caret.
  mutable bool caretKept_ = false;
  QTextCharFormat caretFormat_;
  mutable QString rawText_;  // RawText, while rawTextKept_
  mutable bool rawTextKept_ = false;
  bool insertMode_ = true;
  bool hideSelection_ = false;
  int limit_ = 0;
};

// The virtual-key code of a Qt key, as boxes test keys (0 for one they do
// not know).
uint32_t frmVirtualKey(int qtKey);
// The OnKey flags of keyboard modifiers.
uint32_t frmKeyFlags(Qt::KeyboardModifiers modifiers);
