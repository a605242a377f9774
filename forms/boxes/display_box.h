// Form boxes: CDisplayBox, the box that shows a value as text, and the base
// of the other kinds. Its box window (a child of the form view's content,
// control id 1018; none in output) draws the label, the background and the
// design outlines; inside it the contents control (CBoxContents, id 1019)
// shows the text. The box works out its rectangles from its label and its
// lines, places itself by its anchors, grows with its text, takes focus and
// keys, and keeps the hit, entry-mark and sequence-offset arrays that
// loading its text fills. A box made as one writes the display box's kind
// part (its label, line and web settings) after the common items.
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "forms/box.h"
#include "forms/format_range.h"
#include "forms/format_sequences.h"

class QEvent;

// Where an entry mark stands in the contents (the line feed before it;
// position 0 for the first entry).
struct BOXENTRYMARK {
  int32_t position = 0;
  uint16_t reserved = 0;  // always 0
};

// Where an embedded formatting sequence of the value text takes effect in
// the contents.
struct ESOFFSET {
  int32_t textOffset = 0;       // offset of the sequence in the value text
  int32_t controlPosition = 0;  // character position in the contents
};

// Progress of a box through one output run (GetOutputState).
enum : int {
  OUTPUT_NEW = 0,
  OUTPUT_PENDING = 1,   // the run started: not output yet
  OUTPUT_PARTLY = 2,    // a page slice was rendered and text remains
  OUTPUT_DONE = 3,
};

class CDisplayBox : public CBox {
  // Output's HTML writer reads the box (output/box_html.h).
  friend class CDisplayBoxHtml;

 public:
  CDisplayBox();
  ~CDisplayBox() override;

  // --- Loading the text (display_box_loading.cpp) ---------------------------
  // The value's assembled text goes into the contents control: its
  // formatting sequences switch the format of the text that follows and
  // are recorded as sequence offsets, hit starts and entry marks are
  // recorded; positions in the control count its UTF-16 units.

  // 1 when text went into the control, 0 when there was none or no control.
  // In print mode ReloadWithoutMarks.
  int LoadControlText() override;
  // The text with its sequences only (no hits, no entry marks): print mode
  // and the output writers. 0 for an empty value.
  virtual int ReloadWithoutMarks();
  void ClearContents() override { ClearContents(false); }
  void ClearContents(bool modified);
  // The format a sequence switches to, and its offset recorded.
  void ApplySequenceAt(const FRMSEQUENCE& seq, int32_t textOffset, int32_t controlPosition);

  // --- Entries, hits and snapshots (display_box_entries.cpp) -----------------

  int EntryIndexAt(int position) const override;
  int EntryEndAt(int position) const override;
  void GetEntryRange(int index, int& start, int& end) const override;
  int GetEntryText(int position, std::string& text) const override;
  // At most `maximum` characters of the entry that holds the position.
  int GetEntryText(int position, std::string& text, int maximum) const;
  void SelectCurrentEntry() override;
  int AdjustSelection(int mode) override;
  int GoToNextHit(int direction) override { return GoToNextHit(GetCaretIndex(), direction > 0); }
  // The next hit's position after (forward) or before the position; from a
  // negative position the first or the last; -1 when there is none.
  int GoToNextHit(int position, bool forward) const;
  uint32_t GetSnapshotSize() const override;
  int SaveSnapshot(std::span<uint8_t> record) const override;
  int RestoreSnapshot(std::span<const uint8_t> record) override;

  // --- Printing (display_box_print.cpp) ---------------------------------------

  int GetPrintParticipation(int pageTop, int pageBottom) const override;
  int IsPrintDone() const override;
  // One page slice: pass 1 renders, pass 3 measures and leaves the box as it
  // was. The free height below the slice's text, 0 when the box is done.
  int RenderPage(QPainter& painter, int dx, int dy, int pageTop, int pageBottom, int pass) override;
  void DrawPrintFrame(QPainter& painter, const RECT& slice, bool continued, int pageTop, int pageBottom, int pass);
  // The render rectangle scaled from the screen to the output device (or
  // back): only for a box whose sizes are scaled (BOXS_OUTPUT_SCALED).
  void ScaleFormatRange(FORMATRANGE& range, bool toDevice) const;
  // AutoSize in print mode: the contents take the height their text needs
  // on the output device, and half a line more for every page they span.
  void AutoSizeForOutput();
  const FORMATRANGE& FormatRange() const { return m_formatRange; }

  // --- Text and RTF reports (display_box_write.cpp) ----------------------------

  int WriteText(const TEXTGRID& grid, int y, std::u32string& line) override;
  int WriteRtf(CRtfSink& sink) override;
  // HTML: output's writer of display boxes (output/box_html.h).

  // --- Names and the stored part ---------------------------------------------

  uint16_t GetKindNameId() const override;
  // By the box's area; header and footer bands answer their level (1 to 5).
  uint16_t GetAreaNameId(int* level) const override;
  // 41 bytes, or 44 and the label's bytes with a label text.
  uint32_t GetKindPartSize() const override;
  void CopyFormatFrom(const CBox* templ, const CBox* other, int options) override;
  void ApplyFormDefaults(int options) override;
  void ResolveFontUse() override;
  // The font-use entry of the first item's font and colour (once), applied
  // to the whole control; only to the text loaded from now on when
  // `wholeText` is false (the text is about to be replaced).
  void ResolveBoxFont(bool wholeText = true);

  // --- Windows (display_box.cpp) ---------------------------------------------

  // The contents style, the rectangles, the box window and the contents
  // control; -1 (internal error 17247, code 0x7600) when the rectangles
  // cannot be worked out.
  int CreateWindows() override;
  void DestroyWindows() override;
  // The document is laid out for the output device.
  void SetTargetDevice() override;
  uint32_t GetContentsStyle() const override;
  void ApplyBorderStyle() override;
  void ApplyScrollBar() override;
  void ApplyFormChange(int mask) override;
  void ApplyParagraphFormat() override;
  void SetBackgroundColor(COLORREF color) override;
  void SetRedraw(bool redraw) override;
  // Loads the text; an empty read-only box without minimum lines hides.
  void Refresh() override;
  void Repaint() override { Refresh(); }
  void PositionLabel() override;
  void InvalidateLabel() override;
  void DrawLabel(QPainter& painter, int x, int y) override;
  void DrawLinkOutline(QPainter& painter) override;
  void DrawFrame(QPainter& painter, int dx, int top, int height) override;
  void Enable(bool enable) override;
  void SetHidden(bool hidden) override;
  void BringToFront() override;
  void Relayout() override;
  int MoveToViewCoords() override;
  // Paints the box window: background, label, outline (box coordinates).
  virtual void PaintBox(QPainter& painter);
  // The label when shown, else the description; the kinds that show no
  // value of a field are named by their description alone.
  void GetDisplayName(std::string& text) const override;

  // --- Focus and keys ---------------------------------------------------------

  int OnGotFocus() override;
  int OnLostFocus() override;
  int SetFocus() override;
  int OnKey(uint32_t key, uint32_t flags, UINT message) override;
  int OnDesignMouseDown(int x, int y, uint32_t keys) override;
  int OnDesignDoubleClick() override;
  int OnDesignContextMenu(int x, int y) override;
  int OnSetCursor() override;
  // Opens the link's text as an address.
  int OnContentsMouseUp(int start, int end) override;
  void EnsureVisible() override;
  int RefreshCommandState() override;
  // Whether the current box (`box`, or the one with the focus) may be left
  // for this one: its value is checked, and one refused is reported and
  // keeps the focus (the check's answer).
  int CanLoseCurrent(CBox* box) override;

  // --- Geometry (display_box_geometry.cpp) -------------------------------------

  int ComputeRects(bool keep, int32_t* extra) override;
  int PositionByAnchor() override;
  void SnapToGrid() override;
  int SetHeightLines(int lines, int width) override;
  int FitHeightToText() override;
  int SetContentsHeight(int height) override;
  void ComputeGrowth(const RECT& contents, int32_t& contentsDelta, int32_t& boxDelta) override;
  int AutoSize() override;
  int ApplyWidth() override;
  int ResizeWidth(int delta) override;
  virtual void ComputeOutputRects();
  int GetContentsOutputRect(RECT& rect) const override;
  int GetBoxOutputRect(RECT& rect) const override;
  // The automatic-lines limit (0: none).
  uint32_t AutomaticLines() const { return m_autoLines; }
  // The label text as it is drawn: the stored label, shortened when output
  // narrowed the box.
  const std::string& ShownLabel() const;

  // --- Text, selection and finding (display_box_text.cpp) ----------------------

  uint32_t GetHitCount() const override { return static_cast<uint32_t>(m_hits.size()); }
  int HasForcedValue() const override { return (m_viewFlags & BOXV_FORCED_VALUE) ? 1 : 0; }
  int HasText() const override;
  int HasSelection() const override;
  int GetTextLength() const override;
  int GetLineCount() const override;
  int LineIndex(int line) const override;
  int FindText(int start, int flags, const std::string& text) override;
  void Copy() override;
  void SelectAll() override;
  void SetSel(int start, int end, bool scroll) override;
  void GetSel(int& start, int& end) const override;
  int GetCaretIndex() const override;
  int GetSelEdge(bool start) const override;
  int GetCaretPoint(int& x, int& y) const override;
  void ScrollToCaret(int mode) override;

  // --- Output -------------------------------------------------------------------

  int GetOutputState() const override { return m_outputState; }
  void SetOutputState(int state) override { m_outputState = static_cast<uint8_t>(state); }
  int IsRenderingSlice() const override { return m_renderingSlice; }

  // --- What loading the text records ----------------------------------------------

  std::vector<int32_t> m_hits;                  // hit starts, ascending
  std::vector<BOXENTRYMARK> m_entryMarks;
  std::vector<ESOFFSET> m_sequenceOffsets;
  void AddEntryMark(int32_t position) { m_entryMarks.push_back({std::max<int32_t>(0, position), 0}); }
  void AddSequenceOffset(int32_t textOffset, int32_t controlPosition);
  void ClearSequenceOffsets() { m_sequenceOffsets.clear(); }
  size_t GetSequenceOffsetCount() const { return m_sequenceOffsets.size(); }
  // 0 when n is out of range.
  int GetSequenceOffset(size_t n, int32_t& textOffset, int32_t& controlPosition) const;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  bool OnWidgetEvent(QEvent* event) override;
  // WM_USER+319: the box takes the focus (wParam: the helper is busy
  // meanwhile). WM_USER+326: the deferred focus.
  LRESULT OnBoxActivate(WPARAM wParam, LPARAM lParam);
  LRESULT OnBoxFocused(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The parent of the box window: the view's content, or none (output).
  QWidget* ViewContent() const;
  // The label measured on one line at the origin; false without a helper.
  bool MeasureLabel(RECT& label);
  // The contents for `lines` lines in `width` pixels, measured with the
  // font-use entry's font; stores the lines as the current ones.
  bool MeasureContents(uint32_t lines, int32_t width, RECT& contents);
  // Places label and contents measured at the origin; the contents top
  // goes to `extra`.
  void AlignContentRect(RECT& contents, RECT& label, int32_t* extra);
  // The text into the control from its start: sequences applied and
  // recorded, and with `marks` hit starts and entry marks recorded too.
  // `insert` false: the text is in the control already (an unchanged
  // load); only the sequence offsets, hits and entry marks are recorded.
  // `replaceAll`: the control's whole text is selected, and goes as the
  // first of the new text goes in (or at the end, when none does).
  void WalkIntoContents(std::string_view text, bool marks, bool insert = true, bool replaceAll = false);
  // Moves both windows to the rectangles.
  void MoveWindows();
  void UpdateAutomaticLines();
  // Whether the box takes part in a layout surface (display only).
  bool OnDesignSurface() const;
  // A box that shows its own text (text and menu boxes) loads and fits it
  // when its control is still empty, before it is placed.
  void LoadOwnTextWhenEmpty();

  uint32_t m_autoLines = 0;
  int32_t m_contentsTop = 0;
  RECT m_contentsOutputRect{};
  RECT m_boxOutputRect{};
  FORMATRANGE m_formatRange;    // kept between the page slices of one printed box
  uint8_t m_outputState = OUTPUT_NEW;
  uint8_t m_renderingSlice = 0;
  bool m_namedByDescription = false;  // GetDisplayName gives the description
  std::string m_shownLabel;     // a shortened copy of the label; empty: the label itself
  bool m_labelShortened = false;
};
