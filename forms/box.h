// Form boxes: CBox, the base of every box of a form, query screen, menu
// screen or record skeleton. A box is a child window of its form window
// (its widget a plain child of the form view's viewport, painted by the
// kinds). It carries its stored definition (BOXFIELDS: codes, geometry,
// label, colours, content items, menu line), its anchors, its run-time state
// and the operations the form windows, the layout surface, output and
// editing call on any box. The base versions below are the defaults that
// the kinds (display box and the classes derived from it) override.
//
// A box belongs to one box list (box_list.h), which owns it. A deleted box
// (BOXS_DELETED) stays in its list until the form is rebuilt or saved and
// counts nowhere: not written, not shown, not found.
//
// Operations that belong wholly to other subsystems (the box clipboard,
// report and HTML output) are added there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/values.h"
#include "forms/box_fields.h"
#include "platform/framework/wnd.h"

class CBoxContents;
class CBoxList;
class CDBCtx;
class CDBHeader;
class CFormWindowViewHelper;
class CRtfSink;
class CTagWriter;
class QPainter;
struct TEXTGRID;
struct BOXCLIPRECORD;
struct FRMDISPCTX;
struct SERIESDESC;
struct tagTFILE;

// Modes of AdjustSelection: what the selection is fitted for.
enum : int {
  ADJUST_DELETE = 1,      // entries are deleted
  ADJUST_TYPE = 2,        // text is typed or replaces it
  ADJUST_COPY = 3,        // it is copied
  ADJUST_SELECT_ALL = 4,  // everything is selected
};

// Options of CBox::GetLinkFieldNames.
enum : int {
  FNAMES_ALL = 1,
  FNAMES_BAR = 2,
  FNAMES_SPACED = 4,
  FNAMES_OWN_ONLY = 8,
};

class CBox : public CWnd, public BOXFIELDS {
 public:
  CBox();
  ~CBox() override;

  // --- Stored definition -------------------------------------------------

  // Writes the box record: its common items, the kind part m_kindPart
  // names, its end. The anchors are written as positions in `list` (the
  // box's own list). A box made here has no kind part (a picture box); the
  // kinds set their own, and a box built from a definition keeps the one
  // that was read.
  void WriteDefinition(CTagWriter& w, const class CBoxList& list) const;

  // Copies every stored and run-time field of `other` and duplicates what it
  // owns (items, label, name, menu line; the anchors name the same boxes).
  // Context, helper, value and contents control stay this box's own.
  virtual void CopyFrom(const CBox* other);

  // --- Content items -----------------------------------------------------

  // Appends a new item. The reference stays valid until items are added or
  // removed. A box's first item takes its font and colour from a neighbour
  // box: the helper's selection, else the next box in tab order.
  FBOXITEM& AddContentItem();
  // Removes the item (by address); -1 when it is not one of this box's.
  int RemoveContentItem(const FBOXITEM* item);
  // Swaps the item with the next one (later) or the previous one; -1 when
  // there is none or the item is not this box's.
  virtual int MoveContentItem(const FBOXITEM* item, bool later);
  // The box's one editable field item: a field of the window's textbase
  // (link field 0; in a linked-record edit window the secondary's) that the
  // user may read, when there is exactly one.
  const FBOXITEM* GetEditField() const;
  int GetEditFieldNumber() const;  // -1 when none
  // 1 when the box has a sets item or a field item the user may read.
  int HasAccessibleField() const;

  // The names of the box's fields: the first only, or with option
  // FNAMES_ALL all of them joined by a blank, " | " (FNAMES_BAR with
  // FNAMES_SPACED) or "|" (FNAMES_BAR); FNAMES_OWN_ONLY leaves out fields of
  // linked textbases. A field of a linked textbase is named
  // "Field@LinkField"; with `xml` each name is in its XML form
  // (lnkGetLinkFieldNameXML). None without a field item.
  std::optional<std::string> GetLinkFieldNames(int options, bool xml = false) const;

  // The text of a literal text box: its first item's text; a text item is
  // made when the box has none.
  const std::string& GetLiteralText();
  void SetLiteralText(std::string text);

  // --- Labels and names --------------------------------------------------

  // The label, or null when it is empty.
  const std::string* GetLabelText() const { return m_label.empty() ? nullptr : &m_label; }
  // Sets the label; BOXF_EMPTY_LABEL tells whether it is empty. Answers its
  // length in characters.
  size_t SetLabelText(std::string text);
  void SetScriptName(std::string name) { m_name = std::move(name); }

  // --- Anchors -----------------------------------------------------------
  // The boxes this box is anchored to, first anchor first. They belong to
  // the same list; removing a box from its list drops the anchors naming it.

  const std::vector<CBox*>& Anchors() const { return m_anchors; }
  void SetAnchorMode(uint8_t mode) { m_anchorMode = mode; }
  void SetAnchorList(std::vector<CBox*> anchors) { m_anchors = std::move(anchors); }
  void ClearAnchors() { m_anchors.clear(); }
  void RemoveAnchorNode(size_t index);
  // Puts `box` first; modes ANCHOR_FLOAT and ANCHOR_BOXES also become the
  // box's anchor mode, any other leaves it.
  void AddAnchorBox(CBox* box, uint8_t mode);
  // Whether this box hangs below `box`, directly or through its anchors
  // (not through them with mode 3). With mode 2 this box must be anchored
  // to boxes, with any other it must float.
  bool IsAnchoredTo(const CBox* box, int mode) const;
  // Makes `box` an anchor of this one in place of the anchors below which
  // it floats. Refused (0) when `box` already floats below this box, which
  // would close a circle, unless `unchecked`.
  int ReplaceAnchor(CBox* box, bool unchecked = false);

  // --- Types -------------------------------------------------------------

  // Whether the box holds content of `type`: its own type, its partner (1
  // and 256, 2 and 32, 4 and 128), and, unless exact, the looser matches of
  // literal, field, rich-text and link-field boxes. A deleted box matches
  // nothing.
  bool IsOfType(uint16_t type, bool exact) const;
  bool IsDeleted() const { return (m_state & BOXS_DELETED) != 0; }
  bool IsHidden() const { return (m_state & (BOXS_HIDDEN | BOXS_NOT_FOCUSABLE)) != 0; }

  // --- Context -----------------------------------------------------------

  // Binds the box to its textbase and its form window's helper and makes
  // the box's value and, for a box with contents (m_hasContents), its
  // contents control (its window comes with CreateWindows).
  virtual void AttachToView(CDBCtx* dbctx, CFormWindowViewHelper* helper, CWnd* view);
  CDBCtx* DbCtx() const { return m_dbctx; }
  CFormWindowViewHelper* Helper() const { return m_helper; }
  // The contents control; null for a box without contents or not attached.
  CBoxContents* Contents() const { return m_contents.get(); }

  // --- The value the box shows ---------------------------------------------
  // Made by AttachToView; bound to the box's one editable field by
  // DetachValue. Null before the box is attached.

  CFormattedValue* Value() const { return m_value.get(); }
  void FreeValueData();
  // Appends text to the value: -1 without a value or when the text is not
  // UTF-8. The textbase's display context notes the value's last character.
  int AppendValueText(std::string_view text);

  // Unless the box is display only, asks its window to activate it: at once
  // (send) or once the messages already queued are handled.
  void PostActivate(WPARAM wParam, bool send);
  // Makes the box current when its helper allows (CanBoxBecomeCurrent with
  // a plain click) and gives it the focus; 0 when refused.
  int Activate();

  // Sets the stored width or height (form units) and its pixel copy.
  void SetWidth(int16_t width);
  void SetHeight(int16_t height);

  // --- The box clipboard (box_clipboard_record.cpp) -------------------------

  // The record the box clipboard carries for this box: its rectangle,
  // lines and pixel size, and its stored definition with its anchors as
  // positions in `list` (its own list). Its size is GetClipboardSize.
  BOXCLIPRECORD GetClipboardRecord(const CBoxList& list) const;
  uint32_t GetClipboardSize(const CBoxList& list) const;
  // Takes a record read from the clipboard: rectangle, lines, pixel sizes
  // and the stored definition (the anchors are left to the paste).
  virtual int ReadClipboardRecord(const BOXCLIPRECORD& record);

  // --- Geometry at run time ----------------------------------------------

  // 0 for a hidden box, else the height of the box rectangle.
  int32_t GetVisibleHeight() const { return IsHidden() ? 0 : m_boxRect.Height(); }
  void GetPixelGeometry(int32_t& left, int32_t& top, int32_t& width, int32_t& height) const;

  // --- Layout snapshots (report pages) -------------------------------------
  // The record of one box: 0 length (written by the caller), 4 box
  // rectangle, 20 contents rectangle, 36 current lines, 40 hidden byte,
  // 41 vertical scroll bar byte, 42 hit count, 46 text length n, 50 text and
  // a zero, 51 + n the hits. The base part is offsets 4 to 41.
  static constexpr size_t kSnapshotBase = 42;
  // The size of a box's record: 51 for a hidden box, else 52 + n + 4 h (the
  // last byte stays zero).
  static uint32_t SnapshotSize(bool hidden, size_t textBytes, size_t hits) {
    return hidden ? 51 : static_cast<uint32_t>(52 + textBytes + 4 * hits);
  }

  // --- Content from the record (box_assembly.cpp, content_assembly.h) -------
  // The form-window helper fills a box with these when a record is shown:
  // LoadBlankContent on a blank form, else IsSuppressed and, when that
  // answers 0, LoadContent (0: nothing to show, the box is hidden). The
  // text goes into the box's value with its formatting sequences
  // (format_sequences.h); the fill flag is the helper's fill mode.

  // Non-zero when the box shows nothing in this window: margin boxes
  // outside printing, report bands outside report output or while they are
  // not being output, sort bands beyond the sort's levels; then the
  // helper's IsAreaPrinted.
  virtual int IsSuppressed(bool fill);
  // Assembles the text (for each linked record of the first linked field).
  virtual int LoadContent(bool fill);
  // The placeholder text of a blank form: the items' names. 1.
  virtual int LoadBlankContent();
  // Appends the placeholder of the box's area ("<Report Header box>"). 1.
  virtual int AppendItemContent(FRMDISPCTX& context);
  // The text for the record, or appended for its `linkEntry`-th linked
  // record (from 1). A record-area box without items keeps its value. 1.
  int AssembleBoxContent(bool fill, int linkEntry);
  // The entries of the field value read into the display context: each with
  // its hits, separators and treatment. -1 when the value refused a flush.
  int AppendEntries(FRMDISPCTX& context);
  // A link or HTML treatment around an item's entries (output only).
  void OpenTreatment(FRMDISPCTX& context, const FBOXITEM& item);
  void CloseTreatment(FRMDISPCTX& context);
  // A box outside the record area forgets its value (a report run starts).
  void ClearIfNotRecordBox();
  // The value counts as unchanged.
  void ResetValue();

  // --- Virtual operations with their base behaviour ------------------------

  virtual uint16_t ApplyEditLock();
  virtual void UpdateConnectorCommands();
  virtual int DetachImage() { return 0; }
  virtual int HasLinkedFieldItem() const;
  virtual int HasContentDefinition() const;
  // The box to use in a window of another kind; the base stays as it is.
  virtual CBox* AdaptToViewKind(uint32_t windowKind) { return this; }
  virtual int IsOverwriteMode() const { return 0; }
  virtual uint32_t GetHitCount() const { return 0; }
  virtual uint32_t GetSnapshotSize() const { return 0; }
  virtual int SaveSnapshot(std::span<uint8_t> record) const;
  virtual int RestoreSnapshot(std::span<const uint8_t> record);
  virtual void ApplyFormChange(int code) {}
  virtual int CanResize() const { return 1; }
  virtual void SetPictureFlags(uint16_t flags) {}
  virtual void ClearPictureFlags(uint16_t flags) {}
  virtual int TestPictureFlags(uint16_t flags) const { return 0; }
  virtual void SetPictureFlags2(uint16_t flags) {}
  virtual void ClearPictureFlags2(uint16_t flags) {}
  virtual int TestPictureFlags2(uint16_t flags) const { return 0; }
  virtual void InitTypeFromContent() {}
  virtual void FitWidthToCaption() {}
  virtual void ApplyParagraphFormat() {}
  // The background to paint, and 1 when it differs from the window colour.
  virtual int GetBackgroundColor(COLORREF& color, bool noArea) const;
  // Appends a short description of the first content item ("<field=...>").
  virtual void GetDescription(std::string& text) const;
  // The label when shown and not empty, else the description.
  virtual void GetDisplayName(std::string& text) const;
  virtual void CopyFormatFrom(const CBox* templ, const CBox* other, int options);
  virtual void ApplyFormDefaults(int options);
  virtual void ApplyPrinterOffset();
  virtual uint16_t GetKindNameId() const { return 0; }
  // The string id naming the box's area; bands with levels answer the
  // level too.
  virtual uint16_t GetAreaNameId(int* level) const { return 0; }
  // Bytes of the kind part the box writes after its common items.
  virtual uint32_t GetKindPartSize() const { return 0; }
  virtual int ShouldBecomeLiteral() const { return 0; }
  virtual int InitAsLiteralFrom(const CBox* other) { return 0; }
  virtual void ReadFieldFlags() {}
  virtual int ReplaceSelectionIfMatch(const std::string& find, const std::string& replace, int flags) { return 0; }
  // Inserts the series an Insert Series dialog filled in (edit boxes).
  virtual int InsertSeries(const CDBHeader& header, const SERIESDESC& series) { return -1; }
  virtual int FindText(int start, int flags, const std::string& text) { return -1; }
  virtual int GoToNextHit(int direction) { return -1; }
  virtual void SnapToGrid() {}
  virtual uint32_t GetContentsStyle() const { return 0; }

  virtual void Undo() {}
  virtual void Redo() {}
  virtual int CanUndo() const { return 0; }
  virtual int CanRedo() const { return 0; }
  // Pastes the clipboard's text; `checked`: as a new entry after checking
  // the current one (edit boxes).
  virtual void Paste(int checked) {}
  virtual void Cut() {}
  virtual void Copy() {}
  virtual void SelectAll() {}
  // Inserts the current date (`date` 1) or time (0).
  virtual void InsertDateTime(int date) {}
  virtual int CanPaste() const { return 0; }
  virtual int CanCut() const { return 0; }
  virtual int CanModify() const { return 0; }
  virtual int HasSelection() const { return 0; }
  virtual int HasText() const { return 0; }
  // Whether a new entry may be added: `force` skips the one-entry rule;
  // with `report` a refusal leaves its message pending.
  virtual int CanAddEntry(int force, int report) { return 0; }
  virtual void MarkModified() {}
  virtual void MarkNotModified() {}
  virtual int IsModified(int quick) const { return 0; }
  int IsModifiedQuick() const { return IsModified(0); }
  virtual int AutoSize() { return 1; }
  // A left click on a link of the contents, by its character range.
  virtual int OnContentsMouseUp(int start, int end) { return 0; }
  virtual void ClearContents() {}
  virtual int GetTextLength() const { return 0; }
  virtual int GetLineCount() const { return 0; }
  virtual int LineIndex(int line) const { return 0; }
  virtual void SetValueText(const std::string& text);
  // A key typed in the box: the helper sees it first; Tab moves the focus.
  virtual int OnKey(uint32_t key, uint32_t flags, UINT message);
  virtual int OnKeyQuery(uint32_t key, uint32_t flags) { return 0; }
  // A left press on the contents (contents coordinates, KEYF_* keys): 1
  // when a layout surface took it.
  virtual int OnDesignMouseDown(int x, int y, uint32_t keys) { return 0; }
  // A double click, and a right click at a screen point, on the box: 1 when
  // a layout surface took it (the box's properties, the designer's menu).
  virtual int OnDesignDoubleClick() { return 0; }
  virtual int OnDesignContextMenu(int x, int y) { return 0; }
  virtual int OnMouseUp(int x, int y) { return 0; }
  virtual int OnSetCursor() { return 0; }
  virtual void ClearViewStates();

  virtual void SetRedraw(bool redraw) {}
  virtual void Refresh() {}
  virtual void PositionLabel() {}
  virtual void Repaint() {}
  virtual void InvalidateLabel() {}
  virtual void SetCaption(const std::string& caption) {}
  virtual void ApplyFont() {}
  // The label drawn from (x, y): its left, or its right for a right-aligned
  // label.
  virtual void DrawLabel(QPainter& painter, int x, int y) {}
  virtual void DrawLinkOutline(QPainter& painter) {}
  virtual void DrawFrame(QPainter& painter, int dx, int top, int height) {}
  virtual void Enable(bool enable) {}
  virtual void SetHidden(bool hidden) {}
  virtual void BringToFront() {}
  virtual void ApplyBorderStyle() {}
  virtual void ApplyScrollBar() {}
  virtual void Relayout() {}
  virtual int MoveToViewCoords() { return 0; }
  // Frame look FRAME_SELECTED or FRAME_NORMAL; the window is repainted.
  virtual void SetSelectedLook(bool selected);

  virtual int OnGotFocus() { return 0; }
  virtual int OnLostFocus() { return 0; }
  virtual int SetFocus() { return 0; }
  virtual void OnQueryFocus() {}
  // Moves the focus to the next box in tab order (or the previous one).
  virtual void FocusNext(bool forward);
  // The focus arrives by Tab (forward) or Shift+Tab.
  virtual int TakeFocus(bool forward) { return OnGotFocus(); }

  virtual int FitHeightToText() { return 2; }
  virtual int ApplyWidth() { return 2; }
  virtual int SetHeightLines(int lines, int width) { return 2; }
  virtual int SetContentsHeight(int height) { return 2; }
  // How much the contents and the box grow for new contents.
  virtual void ComputeGrowth(const RECT& contents, int32_t& contentsDelta, int32_t& boxDelta) {}
  // One page slice of the box printed (mode 1) or measured into the
  // painter, the page running from pageTop to pageBottom in view pixels.
  virtual int RenderPage(QPainter& painter, int dx, int dy, int pageTop, int pageBottom, int mode) { return 0; }
  // 0 when the box prints nothing on that page, 1 (or 2: its frame only)
  // when it does.
  virtual int GetPrintParticipation(int pageTop, int pageBottom) const { return 0; }
  virtual int IsPrintDone() const { return 1; }
  // The box's part of line `y` of a plain-text report (pixels from the
  // record's top; -1: the column headings), copied into `line` at its
  // columns: 1 nothing yet (the box starts lower), 2 written, 3 nothing
  // left. The base writes nothing.
  virtual int WriteText(const TEXTGRID& grid, int y, std::u32string& line) { return 3; }
  // The box's text as RTF (its paragraph is the writer's); 0 written, 3
  // nothing. The base writes nothing.
  virtual int WriteRtf(CRtfSink& sink) { return 3; }
  // Moves the control's text into the value (`rebuild`: and the entry marks
  // are worked out again).
  virtual int CommitEdit(int rebuild = 0) { return 0; }

  // HTML output is output's: its writers of each kind of box
  // (output/box_html.h) read the box.
  virtual int ValidateValue(int report, int focus) { return 0; }
  virtual int LoadControlText() { return -1; }
  virtual void EnsureVisible() {}
  virtual int CanLoseCurrent(CBox* box) { return 0; }

  virtual void RebuildEntryMarks() {}
  // The value between its display form (entries after a line feed and the
  // entry mark) and its stored form (entries separated by 0x1F).
  virtual int ConvertEntryMarks(int toStored) { return 0; }
  // Raised (1) around the editing helper's engine writes and recalculations,
  // lowered (0) after: the value is in its stored form meanwhile.
  virtual void CheckEntries(int writing) {}
  // A value the box holds from elsewhere (a duplicated record) counts as
  // the user's (LockValue) until the record is written or dropped.
  virtual void LockValue() {}
  virtual void UnlockValue() {}
  virtual void SetSel(int start, int end, bool scroll) {}
  virtual void GetSel(int& start, int& end) const {}
  virtual int GetCaretIndex() const { return -1; }
  virtual int GetSelEdge(bool start) const { return -1; }
  virtual int GetCaretPoint(int& x, int& y) const;
  virtual void ScrollToCaret(int mode) {}
  // Fits the selection to entries before an operation (ADJUST_*): 1 left
  // as it was, 2 fitted.
  virtual int AdjustSelection(int mode) { return 1; }
  virtual int EntryIndexAt(int position) const { return -1; }
  virtual int EntryEndAt(int position) const { return -1; }
  virtual void GetEntryRange(int index, int& start, int& end) const {}
  virtual int GetEntryText(int position, std::string& text) const { return 0; }
  virtual int AddEntry() { return -1; }
  virtual int DeleteSelectedEntries() { return -1; }
  virtual void SelectCurrentEntry() {}
  virtual int RefreshCommandState() { return 0; }

  virtual uint8_t GetConnector() const { return 0; }
  virtual void ConnectorByFlags() {}
  virtual void SetConnector(uint8_t connector) {}
  virtual int GetThesaurus() const { return 0; }

  virtual int CreateWindows() { return -1; }
  virtual void SetTargetDevice() {}
  // The rectangles for the current lines (`keep`: the box keeps its
  // place) or the minimum ones; the contents top goes to `extra`.
  virtual int ComputeRects(bool keep, int32_t* extra) { return 0; }
  // The base marks the windows gone and the frame normal.
  virtual void DestroyWindows();
  virtual int PositionByAnchor() { return -1; }
  virtual void StoreEditedText() {}
  virtual int NormalizeSeparators() { return 0; }
  virtual void InsertTextAtCaret(const std::string& text) {}
  virtual void SkipEntryMark() {}
  virtual void DetachValue();
  // Destroys the windows and frees everything the box owns.
  virtual void DestroyBox();
  virtual void ResolveFontUse();
  virtual int ResizeWidth(int delta) { return -1; }

  virtual int IsReadOnly() const { return 1; }
  virtual int IsEditableNow() const { return 0; }
  virtual int HasForcedValue() const { return 0; }
  // The value's text and its length in characters.
  virtual size_t GetValueLength() const;
  virtual const std::string* GetValueData() const;
  virtual int GetContentsOutputRect(RECT& rect) const { return 0; }
  virtual int GetBoxOutputRect(RECT& rect) const { return 0; }
  virtual void SetBackgroundColor(COLORREF color) { m_backgroundColor = color; }
  virtual int GetOutputState() const { return 0; }
  virtual void SetOutputState(int state) {}
  virtual int IsRenderingSlice() const { return 0; }
  virtual void PublishBrowseTarget();
  virtual void PublishEditTarget();

  // --- Members reached by form scripts and pages ----------------------------
  // The automation's box object (CBoxObject, automation/external_object.h)
  // hands them to scripts.

  // The box's text, entries separated by 0x1F: the value's in windows that
  // keep formatted entries (reports), else the contents control's.
  std::string content() const;
  // A report window's box takes the text as its value; others show it in
  // their contents control, separators as entry marks (none without one).
  void setContent(const std::string& text);
  std::string name() const { return m_name; }
  // The thesaurus bound to the box's first field item of its own textbase:
  // its file name and its folder (the textbase's when the binding names
  // none); empty when there is none.
  std::string thesaurusTBName() const;
  std::string thesaurusTBPath() const;
  // A query box's connector; 0 for other boxes.
  uint16_t booleanValue() const { return GetConnector(); }
  void setBooleanValue(uint16_t value) { SetConnector(static_cast<uint8_t>(value)); }
  static constexpr uint16_t BooleanOR = 1;
  static constexpr uint16_t BooleanAND = 0;
  static constexpr uint16_t BooleanNOT = 2;
  // Takes the focus, then asks the window to activate the box when the
  // messages now queued have been handled.
  void setFocus();
  // Terms pasted from the choices browser (edit boxes) or the index
  // (query boxes); other boxes take none.
  virtual void termEditPaste(const std::string& term) {}
  virtual void termEditReplace(const std::string& term) {}
  virtual void termQueryPaste(const std::string& term) {}

  // --- Run-time fields ---------------------------------------------------

  uint32_t m_state = 0;              // BOXS_*
  uint32_t m_viewFlags = 0;          // the helper's box flags and BOXV_*
  uint8_t m_interaction = 0;         // BOXI_*
  uint8_t m_frameLook = FRAME_NORMAL;
  uint8_t m_hasContents = 1;         // AttachToView makes a contents control
  uint16_t m_fontUse = kNoFontUse;   // index into the form's font-use table
  bool m_fontUseUnresolved = false;  // the index is to be found on first use
  uint32_t m_contentsStyle = 0;
  uint32_t m_currentLines = 0;
  uint16_t m_linkField = 0;          // the link field a linked-record edit window shows
  uint8_t m_bound = 0;               // the box's value is part of the editing helper's value list
  uint16_t m_linkedTextbase = 0;     // the one linked textbase all the box's linked fields come from (0 none)
  int16_t m_pixelWidth = 0;
  int16_t m_pixelHeight = 0;
  int32_t m_outputHeight = 0;        // labels layout output, worked out by the designer
  int32_t m_outputTop = 0;
  RECT m_boxRect;                    // view pixels
  RECT m_contentsRect;
  RECT m_labelRect;

 protected:
  // The header of the box's textbase.
  const CDBHeader* Header() const;
  // A text of the string table by its id, through the box's textbase
  // context (the program's without one).
  std::string LoadText(uint16_t id) const;
  // The header of the textbase a field item's field lies in: this box's
  // (`linkField` 0) or the one linked through `linkField`, opened when it
  // is not yet; null, with nothing left pending, when it is out of reach.
  const CDBHeader* FieldHeader(uint16_t linkField) const;
  // The name of `field` of this textbase (`linkField` 0) or of the textbase
  // linked through `linkField`.
  std::string FieldName(uint16_t field, uint16_t linkField) const;

 private:
  CDBCtx* m_dbctx = nullptr;
  CFormWindowViewHelper* m_helper = nullptr;
  CWnd* m_view = nullptr;
  std::vector<CBox*> m_anchors;
  mutable uint32_t m_visitedBy = 0;  // the last walk over anchors that met the box (IsAnchoredTo)
  std::unique_ptr<CFormattedValue> m_value;
  std::unique_ptr<CBoxContents> m_contents;
};

// The first box of `list`, not deleted, whose first anchor is `box`.
CBox* frmFindDependentBox(const class CBoxList& list, const CBox* box);
// Of the boxes named by anchors, the one that ends lowest (output top and
// height when the output height is positive, else pixel top and visible
// height); ties keep the earlier.
CBox* frmLatestBottomBox(std::span<CBox* const> anchors);
// The box text as scripts get it: every line end (CR LF, CR or LF) becomes
// the entry separator 0x1F, and the entries prefix is dropped where an entry
// starts (at the start and after each separator).
std::string frmContentForScript(std::string_view text, std::string_view entriesPrefix);
// A script's text as the box shows it: each 0x1F becomes the separator
// display string, and a text with more than one entry starts with the
// entries prefix.
std::string frmContentFromScript(std::string_view text, std::string_view separatorDisplay,
                                 std::string_view entriesPrefix);
// The entry marks as the application sets them: the prefix that starts an
// entry after the first (a line feed and the mark), and the mark alone.
std::string frmEntriesPrefix();
std::string frmEntryMark();
// The box that has the focus: the focus widget's own box, or none.
CBox* frmFindFocusedBox();
// Character classes for splitting entries into words: the no-break space is
// punctuation, never a space.
bool frmIsEntrySpace(char32_t c);
bool frmIsEntryPunct(char32_t c);
