// CFormWindowViewHelper: the strategy object of every form window
// (display, edit, report, print and write windows, query and menu screens,
// record skeletons, the designers). It knows the window's form and boxes,
// the current record and set position, the current box and tab order, the
// form's fonts and calculations and its script, lays the boxes out from
// their anchors and fills them from the current record. A form window's
// view owns one and is its window; the helper works without a view too
// (output, tests), measuring on its output device.
//
// Virtual operations carry the root behaviour; the helpers of the window
// kinds override them. CPersistentViewHelper (persistent_view_helper.h)
// adds loading the window's form from the textbase.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/intl.h"
#include "engine/objinfo.h"
#include "engine/sortdesc.h"
#include "forms/form_definition.h"
#include "forms/form_device.h"
#include "forms/form_fonts.h"
#include "forms/form_obj_ctx.h"
#include "forms/window_kinds.h"

class CBox;
class CBoxList;
class CChildFrame;
class CDBCtx;
class CDBHeader;
class CFValueList;
class CFormDocument;
class CScrollView;
class CTBRSet;
class CTX;
class QObject;
class QPainter;
class QPen;
class QWidget;
struct FORMDEFAULTS;
struct tagTFILE;

// Asks the answer of one prompted-text item when a form starts in a window
// of `windowKind`: 1 with `answer` set, 0 when the user cancelled the
// report. Output installs the dialog (frmSetPromptAsker); without one the
// answers stay empty.
using FORMPROMPTASKER = std::function<int(uint32_t windowKind, const std::string& prompt, std::string& answer)>;
void frmSetPromptAsker(FORMPROMPTASKER asker);

// The program's form defaults; null before its options are read.
const FORMDEFAULTS* frmFormDefaults();
// The background the form defaults give a form or box without one of its
// own: false when they give none.
bool frmDefaultBackground(COLORREF& color);

// Sets up a box of a new form for a field (and the link field it is reached
// through, 0 for none) from the form defaults: label, place, size, lines
// and flags of the defaults' section of the form kind (report, query or
// record; the record section's with mode 0x4000, whole values), one field
// item, and the kind's own touches (the entry separator of edit forms, the
// line breaks of display and report forms, read-only fields locked, query
// boxes at most 5 lines, write-to-file boxes at 0,0). -1 for a field the
// textbase does not have.
int desInitBoxFromDefaults(CBox& box, CDBHeader& header, uint16_t field, uint16_t linkField, const std::string& label,
                           uint32_t windowKind, uint32_t formKind, uint32_t mode);

// Definition kinds of a helper (m_definitionKind): what its form is.
enum : uint8_t {
  DEFKIND_FORM = 1,
  DEFKIND_QUERY_SCREEN = 2,
  DEFKIND_MENU_SCREEN = 3,
};

// Output modes of a helper (m_outputMode): what it produces. The HTML
// modes give their boxes a box flag of their own (m_boxFlags):
// BOXV_WRITE_ONLY, BOXV_POSITIONED, BOXV_HTML_CLASSES.
enum : uint16_t {
  OUTMODE_REPORT = 16,            // the report window and its panes
  OUTMODE_PRINT = 32,             // printing (OUTMODE_PREVIEW added in print preview)
  OUTMODE_PREVIEW = 0x40,
  OUTMODE_TEXT = 256,             // text and RTF writers
  OUTMODE_HTML_FLOWING = 512,     // flowing HTML with <font> tags: box flag 0x20
  OUTMODE_HTML_POSITIONED = 1024, // positioned HTML with style classes: box flag 0x40
  OUTMODE_HTML_CLASSES = 2048,    // flowing HTML with style classes (web exports): box flag 0x80
};

// Helper flags (derived helpers use further bits of their own).
enum : uint16_t {
  HELPER_BUSY = 0x0001,             // a record is being loaded
  HELPER_OPEN_FAILED = 0x0002,
  HELPER_COMPUTED_PENDING = 0x0008, // computed values wait to be refilled
  HELPER_SEARCH_MOVING = 0x0020,    // a form search moves the focus (its session stays)
  HELPER_NO_SCROLL_UPDATE = 0x0040,
  HELPER_BUSY_MARK = 0x0080,        // SetBusyFlag
  HELPER_REPAIRED = 0x0100,         // the definition was repaired on reading
  HELPER_BOXES_DELETED = 0x0200,    // boxes were deleted on reading: the next Relayout rebuilds the anchors
};

// Display options.
enum : uint16_t {
  DISP_FILL = 0x0001,               // fill in update mode
  DISP_QUERY_BUTTONS = 0x0002,      // query boxes that are not locked show their connector buttons
  DISP_NO_FORM_EVENTS = 0x0008,     // also: boxes display only
  DISP_BOX_LOOK = 0x0020,
  DISP_BOX_EVENTS = 0x1FF0,         // any of these bits: no box events
  DISP_NO_ACTIVATE = 0x0800,        // do not activate the window on start
  DISP_FRAME_HIDDEN = 0x1000,       // likewise, and the frame is hidden
  DISP_FILL_MARK = 0x4000,          // fill in update mode and mark filled boxes
};

// The helper's object kind of a menu screen, which is kept in a file of
// its own, never as a stored object of a textbase (m_objectKind).
constexpr uint8_t FORMOBJ_MENU_SCREEN = 3;

// LoadRecord flags.
enum : int {
  LOADREC_AFTER_MOVE = 1,
  LOADREC_READ_VALUES = 2,  // read the record into the value list first
  LOADREC_KEEP_READ = 4,    // keep the engine's read state
};

// Record numbers that are not records.
enum : int32_t {
  RECNO_NEW = 0,       // a new record
  RECNO_BLANK = -2,    // a blank form
};

// Answers of LoadRecord and GetSetRecno besides 0 and -1.
constexpr int kRecordGone = -16;

// The output metrics that print and report helpers give their boxes
// (PrintSetup): the devices' resolutions, the page and the printed frames.
struct OUTPUTMETRICS {
  int32_t devicePpiX = 96;   // the output device's pixels per inch
  int32_t devicePpiY = 96;
  int32_t screenPpiX = 96;   // the screen's
  int32_t screenPpiY = 96;
  int32_t pageWidth = 0;     // the output page, in device pixels
  int32_t pageHeight = 0;
  int32_t frameOffsetX = 0;  // taken from a printed frame's left and bottom
  int32_t frameOffsetY = 0;
  bool frameOnly = false;    // a box printed as its frame alone is done after one page
};

class CFormWindowViewHelper {
  // Output's page writer reads the helper (output/html_page.h).
  friend class CHtmlPageWriter;

 public:
  explicit CFormWindowViewHelper(uint32_t windowKind);
  virtual ~CFormWindowViewHelper();
  CFormWindowViewHelper(const CFormWindowViewHelper&) = delete;
  CFormWindowViewHelper& operator=(const CFormWindowViewHelper&) = delete;

  // --- The window ----------------------------------------------------------

  // The document, its engine context and the program's context; with none,
  // the application's current document.
  void SetDocument(CFormDocument* document);
  CFormDocument* Document() const { return m_document; }
  CDBCtx* DbCtx() const { return m_dbctx; }
  // The view (the window boxes make their windows in) and its frame; both
  // may be null.
  void AttachView(CScrollView* view, CChildFrame* frame);
  CScrollView* View() const { return m_view; }
  CChildFrame* Frame() const { return m_frame; }
  uint32_t WindowKind() const { return m_windowKind; }
  // An object that lives exactly as long as the helper: what scripts hold
  // of the window keeps a QPointer to it and so knows when the helper went.
  QObject* LifeToken() const { return m_lifeToken.get(); }

  // The screen (by default the primary screen) and the cached output
  // device of printing and writing (null on the screen). Tests give the
  // screen fixed metrics. The devices must outlive the helper's use.
  void SetScreenDevice(std::unique_ptr<CFormDevice> device);
  CFormDevice& ScreenDevice() const { return *m_screen; }
  void SetOutputDC(CFormDevice* device) { m_outputDC = device; }
  // The device output goes to: the cached output device, else the screen.
  CFormDevice& GetOutputDC() const { return m_outputDC ? *m_outputDC : *m_screen; }

  // --- The form --------------------------------------------------------------

  CFormObjCtx& Context() const { return *m_context; }
  CBoxList* GetBoxList(uint8_t code) const { return m_context->List(code); }
  // Takes the form-level fields of a definition read for this window (its
  // fonts, records and script go into the form context).
  void ApplyFormFields(const FORMFIELDS& form);
  // The form-level fields as a definition stores them.
  FORMFIELDS CollectFormFields() const;
  // A menu screen's title: the name of its stored reference (item 113),
  // empty when it has none. Setting it changes only the bytes of the name,
  // so the rest of a reference read from an older file is written back as
  // it came.
  std::string MenuScreenTitle() const;
  void SetMenuScreenTitle(const std::string& title);
  // Replaces the form script; an empty text leaves none.
  void SetScriptText(const std::string& text);
  // Closes the form: ResetForm, then the form context is retired (its
  // script still runs a procedure) or cleared in place.
  void CloseForm();
  void RetireFormContext(bool destroy);
  // Contexts kept alive while their scripts stop.
  size_t RetiredCount() const;
  // Destroys every box of list 15 or 16 and empties it.
  void FreeBoxList(uint8_t code);
  // Every box of both lists bound to the record layout again, then the tab
  // order rebuilt.
  void DetachAllValues();
  // Every box of both lists takes a change of the form (ApplyFormChange),
  // then the form is laid out again.
  void NotifyAllBoxes(int code);
  // Sets an item's font and colour; a box that used the item's old font use
  // takes the new one.
  void SetItemFont(CBox& box, FBOXITEM& item, uint16_t font, COLORREF color);

  // Form-level fields.
  uint8_t m_layoutKind = LAYOUT_FORM;
  uint8_t m_horizontalUnits = 0;
  uint8_t m_verticalUnits = 0;
  uint16_t m_formOptions = 0;           // FORMO_*
  uint16_t m_recordSpacing = 0;
  uint16_t m_horizontalGrid = 0;
  uint16_t m_verticalGrid = 0;
  TBOBJINFO m_reference;                // the stored object the form came from (OBJF_NONE: the basic form)
  SORTDESC m_sort;
  COLORREF m_backgroundColor;
  std::array<uint8_t, FORMFIELDS::kReferenceSize> m_menuReference{};

  // Window settings.
  uint32_t m_defaultsKind;              // the kind whose form defaults new boxes take
  uint32_t m_contextMenuId = 0;
  uint8_t m_objectKind = OBJ_FORM;
  uint8_t m_formType = 1;               // 2: query screen
  uint32_t m_boxFlags = 0;              // every box of this helper gets these view flags
  uint16_t m_helperFlags = 0;           // HELPER_*
  uint16_t m_displayOptions = 0;        // DISP_*
  uint16_t m_outputMode = 0;            // OUTMODE_*; 0 for interactive windows
  uint16_t m_outputMask = 0;            // 1 report window, 2 printing (4 added in preview), 16, 32, 64 HTML
  bool m_htmlPlaceholders = false;      // HTML pages show applets as placeholders (a designer's preview)

  // What the helper's form is (DEFKIND_*).
  uint8_t m_definitionKind = DEFKIND_FORM;

  // Output state that report and print helpers keep for content assembly.
  VDATE m_date;                         // when the form (or its output) started: DATE, TODAY
  VTIME m_time;                         // and the time: TIME
  uint32_t m_pageNumber = 1;            // the page being output: PAGE NUMBER
  uint16_t m_bandsNow = 0;              // report areas (BOXA_*) being output now
  // For the record shown in a sorted report: one key text per sort level,
  // then per level "field[,entry[,link]]" naming where the key came from.
  // Empty: no keys (a SORT KEY shows nothing).
  std::vector<std::string> m_sortBreakStrings;

  // --- Virtual operations: the root behaviour -----------------------------

  virtual int HasEntries() const { return 0; }
  // The widget the boxes make their windows in: the view's content; none
  // for a helper that lays records out without showing them.
  virtual QWidget* BoxWindowParent() const;
  // A form opened through the object dialogs: the display, edit, report
  // and print windows make it their current form through the document
  // (CFormDocument::ApplySelectedForm); other windows take no form so.
  virtual void OnObjectOpened(const TBOBJINFO& reference);
  virtual void ResetExtent();
  virtual void SetBusyFlag(bool busy);
  virtual int CanBoxBecomeCurrent(CBox* box, int force) { return 1; }
  // Whether the user may move to `box` as far as other windows' records
  // are concerned (an edit window asks to leave its secondary record).
  virtual bool CanLeaveForBox(CBox* box) { return true; }
  virtual void OnRecordChanged(uint16_t field, uint16_t linkField) {}
  virtual void ShowView(bool show);
  virtual int OnKeyMessage(uint32_t key, uint32_t flags, unsigned message) { return 0; }
  // Non-zero when boxes of the type code show nothing in this window now.
  virtual int IsAreaPrinted(uint16_t type) const { return 0; }
  // The form's background (see Algorithms of the form colour): 1 when it
  // differs from the window colour or `options` has 0x02.
  virtual int GetBackgroundColor(COLORREF& color, int options) const;
  virtual int GetAreaBackground(COLORREF& color, uint16_t area) const { return 0; }
  virtual int PaintBackground(QPainter& painter, const RECT& clip) { return 0; }
  virtual void PaintRowSeparators(QPainter& painter) {}
  // The helper's context menu (m_contextMenuId) at a screen point.
  virtual void ShowContextMenu(int x, int y);
  virtual int GetDesignHitInfo(uint16_t area, int32_t& dx, int32_t& dy) const { return 0; }
  // How far a form designer moves a box down the page: a margin box below
  // the page body moves by the room the record area takes beyond the page.
  virtual int32_t GetPageShift(const CBox& box) const { return 0; }
  virtual void ClearDesignHitFlags() {}
  virtual int IsPlainTextOutput() const { return 0; }
  // Sizes the frame to the form (FitToContent): the form's width (at least
  // 100 pixels, a designer's at least the default box width) and margins;
  // record windows and designers keep their height.
  virtual void ComputeFormExtent();
  // Whether ComputeFormExtent would change the frame: Fit Window to Form is
  // enabled only then (a frame that already fits, or is maximised, stays).
  bool CanFitFrameToForm() const;
  virtual void OnRecordActivated();
  virtual void EnsureBoxVisible(CBox* box) {}
  // A wheel turn a box passes on (its text cannot scroll further): the
  // form scrolls. 1 when the view scrolled.
  virtual int OnMouseWheel(int delta);
  virtual int GetBoxScrollTarget(CBox* box, int extraHeight, QPoint& position) const { return 0; }
  // The box that became current offers itself to the browsers (none: no
  // box offers itself); the root closes the index browser.
  virtual void PublishBrowseTarget(CBox* box);
  virtual void PublishEditTarget(CBox* box);
  virtual void Invalidate(bool updateNow);
  virtual void UpdateScrollSizes(int width, int height);
  virtual void OnScrollShiftChanged(int shift) {}
  virtual QPoint GetScrollPosition() const;
  virtual void ScrollToPosition(QPoint position);
  virtual int ReloadNamedObject(const std::string& name) { return -1; }
  // Executes the window's query: only a run-time query screen has one.
  // 1 when it ran.
  virtual int ExecuteQuery() { return 0; }
  virtual int GetObjectKind() const { return OBJ_FORM; }
  virtual const SORTDESC* GetActiveSortSpec() const { return nullptr; }
  virtual uint8_t GetBoxListCode() const { return BOXLIST_RECORD; }
  virtual CBox* GetFirstBox() const;
  virtual CBox* GetFirstRecordBox() const;
  virtual int32_t GetAreaOriginX(uint16_t area) const { return 0; }
  virtual int32_t GetAreaOriginY(uint16_t area) const { return 0; }
  virtual int32_t GetRecno() const { return m_recno; }
  virtual void SetRecno(int32_t recno) { m_recno = recno; }
  virtual int32_t GetSetPosition() const { return m_setPosition; }
  virtual void SetSetPosition(int32_t position) { m_setPosition = position; }
  virtual int HasValueList() const { return 0; }
  // The value an automatic field of a new record will get (`code` 0);
  // none here: the editing helpers know it.
  virtual std::optional<std::string> ComputedFieldValue(int code, uint16_t field) { return std::nullopt; }
  // Checks an entry an edit box holds for its field (the editing helpers
  // run the entry validation): 0 accepted, -6 accepted by the user's
  // override, -1 refused (the user was told). `result` gets the entry to
  // keep instead (a correction, or the override's trimmed entry), or stays
  // empty. Windows without editing accept everything.
  virtual int ValidateEntry(CBox& box, uint16_t field, const std::string& entry, std::string& result) { return 0; }
  // The output metrics of printing; none outside print and report output.
  virtual const OUTPUTMETRICS* PrintSetup() { return nullptr; }
  // Whether its boxes' pictures are asked for while it goes on (a window),
  // or taken before it goes on: printed pages and written files lay out
  // once and have no window whose events could run meanwhile.
  virtual bool LoadsPicturesAway() const { return m_outputMode == 0; }
  // A picture one of its boxes asked for has come, shown or told why not.
  virtual void PictureArrived() {}
  // Draws a printed box's frame with the pen: side mode 1 all four sides,
  // 0 a tabular row's; open at the top or bottom where the box goes on
  // from or to another page. The base draws nothing.
  virtual void PrintBox(QPainter& painter, const QPen& pen, const RECT& rect, int sideMode, bool openTop,
                        bool openBottom) {}
  virtual void OnValueListReset() {}
  virtual uint16_t GetRecordSpacing() const { return m_recordSpacing; }
  virtual int GetOutputKind() const { return 0; }
  // 1 when the form-close event lets the form close.
  virtual int QueryCloseForm();
  virtual int IsInteractive() const { return 0; }
  virtual int IsDesignSurface() const { return 0; }
  virtual void OnActivate(bool activating);
  virtual CFValueList* GetValueList() const { return nullptr; }
  virtual int QuerySaveChanges() { return 0; }
  virtual int HasModifiedBoxes() const { return 0; }
  virtual void DiscardRecordChanges() {}
  virtual int CheckBoxesBeforeSave() { return 0; }
  virtual void RecalcComputedFields() {}
  virtual CBox* FindFieldBox(uint16_t field) const { return nullptr; }
  virtual int IsInDesign() const { return 0; }
  virtual void SetDesignMode(int mode) {}
  virtual void OnDesignRefresh(int what) {}
  virtual void NotifyFormChange() {}
  virtual int OnIdle();
  virtual void UpdateRecordCaption();
  virtual void GetRecordVersionText(std::string& text) const;
  virtual int SetCurrentBox(CBox* box);
  virtual int FocusCurrentBox();
  virtual void BuildTabOrder();
  virtual CBox* GetFirstTabBox(bool includeSkipped) const;
  virtual CBox* GetLastTabBox(bool includeSkipped) const;
  virtual CBox* GetNextTabBox(CBox* box, bool forward, bool includeSkipped) const;
  // The first and last box of the layout surface's selection; a window
  // without a layout surface selects nothing.
  virtual CBox* GetSelectionFirst() const { return nullptr; }
  virtual CBox* GetSelectionLast() const { return nullptr; }
  virtual int LoadRecord(int flags);
  virtual int CheckRecordBeforeLeave() { return -1; }
  virtual int Relayout(int what);
  virtual int OnRecordRemoved(int32_t recno) { return 0; }
  virtual void RepositionAfterRemoval(int32_t recno);
  virtual void ClearReadBuffers();
  virtual int MoveAndLoad(int move);
  virtual const CDBHeader* GetHeader() const;
  virtual int AskPromptedText();
  virtual int LoadRecordValues(bool checkFirst);
  virtual int GoToSetPosition(int32_t position);
  // Whether GoToSetPosition loads the record it moves to (the display
  // window's does): the window opening on it does not load it again.
  virtual bool LoadsAtSetPosition() const { return false; }
  virtual int MeasureForm();
  virtual std::unique_ptr<CBox> CreateBoxOfKind(uint16_t kind);
  virtual std::unique_ptr<CBox> CreateBox(uint16_t kind);
  virtual uint16_t QueryBoxLeave(CBox* box);
  virtual int AreFormEventsEnabled(uint16_t mask) const;
  virtual int RunFormScript(const std::string& procedure);
  virtual int FireFormOpen();
  virtual int FireFormClose();
  virtual int FireReportInitialize() { return 0; }
  virtual int FireRecordOpen();
  // A new form (the basic form of a window, or a designer's new form): the
  // reference generated (OBJF_NONE), the defaults' options, units, grids,
  // record spacing and background, the default boxes (none with
  // `options`), the defaults' page for forms, and the tab order. -1 when a
  // box cannot be made (the form is closed).
  virtual int NewForm(int options);
  // One box per selectable field in field order, each floating under the
  // one before and set up by desInitBoxFromDefaults: query screens leave
  // out unindexed fields, record skeletons the fields the engine fills;
  // Rich Text fields get rich-text boxes. Nothing with `options`.
  virtual int CreateDefaultBoxes(int options);
  // A report form's margin boxes: its page number (and, for the report
  // window, a title box "<Report Title Goes Here>" in front of it), placed
  // for a portrait or a landscape page.
  int CreateDefaultMarginBoxes();

  // --- What the layout surface overrides ---------------------------------------

  // Forgets what the window keeps of the form before it closes (CloseForm):
  // record changes and the current box; the layout surface also its
  // selection.
  virtual void ResetForm();
  // A box's left-button press (or double click) on a design surface, in
  // box coordinates, asked before the box's own handling; 0 lets the box
  // handle it.
  virtual int OnBoxClick(uint32_t keys, int x, int y, CBox* box) { return 0; }
  // A double click on a box of a design surface, and a right click at a
  // screen point: 1 when taken (its properties, the designer's menu).
  virtual int OnBoxDoubleClick(CBox* box) { return 0; }
  virtual int OnBoxContextMenu(CBox* box, int x, int y) { return 0; }
  // A left-button press on a box of a window that is no design surface,
  // asked before the box's own handling: 1 swallows it (a report's record
  // pane makes its record current first).
  virtual int OnRecordBoxPress(CBox* box) { return 0; }
  // Arrow keys and Delete typed in a box on a design surface.
  virtual void OnDesignKey(uint32_t key, uint32_t flags) {}
  // 17 (Ctrl released) and 27 (Escape) while a keyboard drag is on.
  virtual void OnDesignNotify(int code) {}
  virtual int IsKeyboardDragging() const { return 0; }
  // Boxes were added, removed or changed on a design surface; 0 here.
  virtual int OnBoxesChanged() { return 0; }
  // Puts a box at the top of its area; -1 (nothing) off a layout surface.
  virtual int AlignBoxToAreaTop(CBox& box) { return -1; }

  // --- Record and set --------------------------------------------------------

  // Moves in the current set (MOVE_*): the record and its position; -1 at
  // the ends (with the message for MOVE_PREVIOUS and MOVE_NEXT) or without
  // a set, kRecordGone (17225 pending) for a record deleted meanwhile.
  // MoveAndLoad moves the helper itself: after kRecordGone its record is
  // the one gone (not loaded), for the document to take out of the set.
  int GetSetRecno(int move, int32_t& position, int32_t& recno);
  void ShowRecordAt(int32_t recno);
  // Fills one box for the current record: its content, or its blank
  // description for a new record; hidden when it shows nothing.
  void FillBox(CBox* box);
  // Fills the record-area boxes `which` picks (each not deleted; all when
  // it is empty) and fits each to its text, their drawing held off; when
  // the boxes fill the textbase, its bulk-update mode is set once around
  // them. Answers whether any box was filled. `outputState` marks each box
  // as output.
  bool RefillBoxes(const std::function<bool(const CBox&)>& which, bool outputState);
  // The record-area boxes draw again.
  void ResumeBoxDrawing();
  void ShowBox(CBox* box);
  // The current set, or null.
  CTBRSet* CurrentSet() const;
  // Records of the current set in its order (the sorted set's count).
  int32_t CurrentSetCount() const;
  uint32_t TestState(uint32_t code) const;
  void SetState(uint32_t code, bool on);

  // --- Calculations ------------------------------------------------------------

  void EvaluateCalculations(uint8_t areaMask);
  void ClearCalculationFunctions();

  // --- Focus -------------------------------------------------------------------

  CBox* CurrentBox() const { return m_currentBox; }
  void ClearCurrentBox() { m_currentBox = nullptr; }
  int FindTabIndex(const CBox* box) const;
  // Edit > Go to Box: the Go to Box dialog (forms/surface/go_to_box_dlg.h)
  // over the window's boxes; the box chosen is activated. 1 when a box
  // was chosen, 0 when the dialog was cancelled or chose none.
  int RunGoToBoxDialog();
  // Tab numbers: every record-area box without one takes the number of the
  // box before it and has its skip flag decided afresh (text and picture
  // boxes skipped; script buttons and inputs not; field boxes outside the
  // record area skipped, and in it only with `editableFields` when their
  // first item is a field the engine fills); then the numbers are made 1..n
  // (RenumberTabOrder), and helpers that number margin boxes number those
  // 1..n in list order. The count.
  int AssignTabOrder(bool editableFields);
  // Deleted boxes get 0, the others 1..n in the order of their numbers
  // (list order among equal ones). The count.
  int RenumberTabOrder();
  // Whether the margin boxes take tab numbers too (the report helpers).
  virtual bool NumbersMarginBoxes() const { return false; }
  // Whether Tab passes a box without a tab number by (AssignTabOrder).
  bool SkipsByTab(const CBox& box, bool editableFields) const;

  // --- Script events (each the procedure's answer, 1 when events are off) ---

  int FireRecordSave();
  int FireRecordSaved();
  int FireRecordNew();
  int FireRecordDelete();
  int FireRecordOmit();
  int FireRecordDuplicate();
  int FireQueryExecute();
  int FireQueryExecuted();
  int FireFormClear();
  int FireBoxFocus(const CBox& box);
  int FireBoxBlur(const CBox& box);

  // --- Frame ---------------------------------------------------------------------

  void SetTitleSuffix(const QString& text);
  QString GetTitleSuffix() const { return m_titleSuffix; }
  int GetFrameContentHeight() const;
  void ActivateWindow(bool force);
  void RestoreFrame();
  bool IsFrameIconic() const;
  // Commands 33045 page up, 33046 page down, 33064 top, 33065 bottom.
  void ScrollByCommand(unsigned command);
  // Whether the form can scroll the command's way (it is not at that end
  // already): the rule that enables those commands.
  bool CanScrollByCommand(unsigned command) const;

  // --- Units and geometry (form_view_fonts.cpp) ----------------------------------

  int UnitsToPixelsX(int32_t& value) const;
  int PixelsToUnitsX(int32_t& value) const;
  // The text-line unit measures with the box's first item's font, else
  // font 0.
  int UnitsToPixelsY(int32_t& value, const CBox* box) const;
  int PixelsToUnitsY(int32_t& value, const CBox* box) const;
  int ShortUnitsToPixelsX(int16_t& value) const;
  int ShortUnitsToPixelsY(int16_t& value, const CBox* box) const;
  int ShortPixelsToUnitsX(int16_t& value) const;
  int ShortPixelsToUnitsY(int16_t& value, const CBox* box) const;
  // The box's pixel width and (fixed-height boxes) height from its stored
  // geometry unless `keepSize`, and its position (GetPixelPosition).
  void ConvertGeometryToPixels(CBox& box, bool keepSize);
  void GetPixelPosition(const CBox& box, int32_t& left, int32_t& top) const;
  // One stored value of the box from its pixels back to form units: 1 left,
  // 2 top, 3 width, 4 label width, 5 indent, 6 height; -1 for another code.
  int ConvertGeometryToUnits(CBox& box, int code);
  int CharWidth() const { return m_charWidth; }
  int LineHeight() const { return m_lineHeight; }
  int PixelsPerInchX() const { return m_pixelsPerInchX; }
  int PixelsPerInchY() const { return m_pixelsPerInchY; }
  const RECT& Extent() const { return m_extent; }

  // --- Fonts (form_view_fonts.cpp) ---------------------------------------------

  uint16_t FindFont(const LOGFONT& description);
  // The font of that number made for the output device (heights rescaled
  // from the screen through points when output goes elsewhere); the
  // application's box font for a number past the chain.
  const QFont& GetFont(uint16_t number, bool recreate);
  const QFont& GetDefaultFont();
  const LOGFONT* GetFontLogFont(const QFont* font) const;
  const FORMFONT* GetFontEntry(uint16_t number) const;
  const FONTUSE* GetFontUse(uint16_t index) const;
  uint16_t FindFontUse(uint16_t font, COLORREF text, COLORREF background) const;
  uint16_t FindFontUseByFont(const QFont* font, COLORREF text, COLORREF background) const;
  uint16_t AddFontUse(uint16_t font, COLORREF text, COLORREF background);
  void CopyFontUsesTo(CFormWindowViewHelper& other) const;
  int ResetFontUses();
  int GetHighlightMode() const;
  uint16_t GetHighlightFontUse(uint16_t index);
  // Starts a new form: NewForm, the box and title fonts, the HTML options,
  // MeasureForm.
  int CreateDefaultFonts(int options);
  // The form font metrics on the output device.
  FONTMETRICS FontMetrics(uint16_t number);

  // --- Layout (form_layout.cpp) ------------------------------------------------

  int MoveBoxTo(CBox& box, int32_t x, int32_t y);
  int StoreBoxPosition(CBox& box);
  // Moves the box, with the boxes right after it that hang on it, to
  // directly after the anchor box in the current list; its tab number
  // becomes 0 (numbered again by the design rules).
  int MoveAfterAnchor(CBox* anchor, CBox* box);
  int AnchorBoxToBox(CBox* box, CBox* anchor);
  int LayoutBox(CBox& box);
  int LayoutAllFloatingBoxes();
  int RebuildAnchors();
  // The scroll state.
  int ScrollShift() const { return m_scrollShift; }
  int32_t ScaledHeight() const { return m_scaledHeight; }
  bool ScrollSizesSet() const { return m_scrollSizesSet; }

  // --- HTML pages: output's page writer (output/html_page.h) reads the helper ---
  // Positioned pages: how far below the page top this output starts.
  virtual int32_t GetPageTopOffset() const { return 0; }
  // Whether a picture box may let go of its image (mail bodies).
  virtual int MayDetachImages() const { return 0; }
  // Whether the output writes style classes (positioned or class modes).
  bool IsHtmlCssMode() const { return m_outputMode == OUTMODE_HTML_POSITIONED || m_outputMode == OUTMODE_HTML_CLASSES; }
  // A form shown by a designer: an exported web edit form.
  bool IsWebEditForm() const { return m_definitionKind == DEFKIND_FORM && IsDesignSurface(); }

  // Text of the default rich-text prologue for a font (points at `dpiY`).
  static std::string BuildDefaultRtfHeader(const LOGFONT& font, int dpiY);

 protected:
  // The content size ComputeFormExtent fits the frame to (height <= 0: the
  // frame's own height is kept).
  QSize FormFrameContent() const;
  // The form's background colour, the window colour by default.
  COLORREF WindowColor() const;
  const FORMDEFAULTS* FormDefaults() const;
  // The list's index of a box of the current list and the list itself.
  CBoxList* CurrentList() const { return GetBoxList(GetBoxListCode()); }
  bool IsRecordWindow() const;
  void SetHelperFlag(uint16_t flag, bool on);
  // Runs a form event, or answers 1 when form events are off.
  int FireEvent(const char* procedure, uint16_t mask);
  void ResetFormContext();

  CFormDocument* m_document = nullptr;
  CDBCtx* m_dbctx = nullptr;
  CTX* m_ctx = nullptr;
  CScrollView* m_view = nullptr;
  CChildFrame* m_frame = nullptr;
  uint32_t m_windowKind;
  std::unique_ptr<CFormDevice> m_screen;
  CFormDevice* m_outputDC = nullptr;
  std::unique_ptr<CFormObjCtx> m_context;
  CFormObjCtx* m_retired = nullptr;     // owned chain
  std::unique_ptr<QObject> m_lifeToken; // see LifeToken
  CBox* m_currentBox = nullptr;
  int32_t m_setPosition = -1;
  int32_t m_recno = 0;
  int32_t m_headingHeight = 0;
  int m_pixelsPerInchX = 96;
  int m_pixelsPerInchY = 96;
  int m_charWidth = 8;
  int m_lineHeight = 16;
  RECT m_extent;
  bool m_scrollSizesSet = false;
  int32_t m_pageWidth = 0;
  int32_t m_pageHeight = 0;
  int32_t m_scaledHeight = 0;
  int m_scrollShift = 0;
  int32_t m_scrollWidth = 0;
  QString m_titleSuffix;
  QFont m_boxFont;                      // the application's box font, for fonts past the chain
};
