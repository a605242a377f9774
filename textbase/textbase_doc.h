// CFvarTNGDoc: the textbase document. One instance holds one open textbase
// through its engine context and owns every window that shows it: each
// window kind is a document template on this class, and the document
// finds, makes, shows, activates and closes the window of a kind.
//
// The framework makes a document for every textbase opened through the main
// template; the document stays when its last window closes and goes only
// through OnFileClose or CloseOnRequest. Opening another textbase closes
// the current document only once the new textbase is open, so a failed
// open leaves the previous one current.
//
// The document also runs queries for its query windows (CQueryDocument,
// query/query_execution.h): the set found becomes its current set.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/script_stores.h"
#include "app/textbase_doc_base.h"
#include "engine/dbctx.h"
#include "forms/form_document.h"
#include "textbase/html_apps.h"
#include "textbase/query/query_document.h"
#include "textbase/records_changed.h"

class CBrowserTarget;
struct CCmdHandlerInfo;
struct IMPDESC;
class CBox;
class CChildFrame;
class CQueryBrowserDlg;
class CEditBrowserDlg;
class CRichTextEditDlg;
class CFValueList;
class CDocumentWindow;
class CQBEViewHelper;
class CFormWindowViewHelper;
class CPersistentViewHelper;
class CRecordEditWindow;
class CReportWindow;
class CRecSet;
class CTBRSet;
class CView;
struct COPYSPECIAL;
struct WRITEDESC;
class SENDMAILREPORT;
class CWriteToFileViewHelper;
struct SORTDESC;
struct POSITIONSTATUS;
struct STATEMENT;
struct FSELEDIT;
struct MenuLineEx;
struct tagTFILE;
class CDBHeader;
struct TBOBJINFO;

// The document's search-window commands: Query Screen, Command Query and
// Saved Queries (in that order), and Saved Queries without its notice.
enum : UINT {
  ID_QUERY_SCREEN = 32817,
  ID_COMMAND_QUERY = 32818,
  ID_SAVED_QUERIES = 32819,
  ID_SAVED_QUERIES_SILENT = 32840,
};

// How ActivateAppWindow brings a window forward.
enum : int {
  APPWIN_RESTORE = 1,
  APPWIN_MAXIMIZE = 3,
};

// Script menu functions' codes (CFunctionDescriptor::FunctionCode).
enum : uint16_t {
  FUNCTION_HTML_APPLICATION = 2,
  FUNCTION_WEB_SERVICE = 3,
  FUNCTION_CATALOG = 4,
};

// What an HTML application window is started with: the command that opened
// it (33072, 33076, 33083) or a script menu function; the HTML preview's
// page file; none of them for the rest.
struct APPWINDOWPARAM {
  UINT command = 0;
  CFunctionDescriptor* function = nullptr;
  std::string file;
};

class CFvarTNGDoc;

// A window of the HTML application list (scripting's hosted browser
// views): once made and registered in its entry, the document starts it
// on its page.
class CHTMLAppWindow {
 public:
  virtual ~CHTMLAppWindow() = default;
  virtual void OpenApplication(CFvarTNGDoc& document, HTMLAPPENTRY& entry, const APPWINDOWPARAM& source) = 0;
};

// The document's set commands and Sort Report.
enum : UINT {
  ID_SORT_REPORT = 32810,
  ID_LOAD_SET = 32826,
  ID_SAVE_SET = 32827,
  ID_SAVE_SET_AS = 32828,
  ID_REFRESH_SETS = 32829,
  ID_MANAGE_SETS = 33062,
};

// The document's record commands.
enum : UINT {
  ID_NEW_RECORD = 32799,
  ID_EDIT_RECORD = 32800,
  ID_DISPLAY_REPORT = 32809,
  ID_DISPLAY_RECORD = 32811,
  ID_FIND_ALL_RECORDS = 32822,
  ID_FIRST_RECORD = 59652,
  ID_LAST_RECORD = 59653,
  ID_NEXT_RECORD = 59654,
  ID_PREVIOUS_RECORD = 59655,
};

// The document's access commands.
enum : UINT {
  ID_CHANGE_INDEXING_MODE = 32775,
  ID_PRIMARY_PASSWORD = 32776,
  ID_SECONDARY_PASSWORD = 32777,
  ID_EXCLUSIVE_ACCESS = 33219,
};

// Edit modes of EditRecord besides the moves (MOVE_AT, MOVE_PREVIOUS,
// MOVE_NEXT, MOVE_FIRST, MOVE_LAST).
enum : int {
  EDIT_NEW = 2,        // a new record
  EDIT_AT_WINDOW = 8,  // the record now at the edit window's set position
  EDIT_SAME = 9,       // the edit window's own record (else as MOVE_AT)
};

// Answers of CheckRecordEditable.
enum : int {
  EDITABLE = 0,
  EDITABLE_NOT = -1,         // not editable, or the user declined
  EDITABLE_NO_ACCESS = -2,   // no write access
  EDITABLE_LOCKED = -10,     // someone else is editing it
};

// Answers of AskSaveEditedRecord.
enum : int {
  ASKSAVE_EDIT = 1,       // save the edit window
  ASKSAVE_NOTHING = 2,    // nothing to save, or No
  ASKSAVE_CANCEL = 3,
  ASKSAVE_SECONDARY = 4,  // save the secondary edit window
};

// Operations of SaveEditedRecord.
enum : int {
  SAVE_WRITE = 1,
  SAVE_DISCARD = 2,
};

class CFvarTNGDoc : public CTextbaseDocBase, public CQueryDocument, public CFormDocument {
 public:
  CFvarTNGDoc();
  ~CFvarTNGDoc() override;

  // --- opening and closing ---
  bool OnOpenDocument(const QString& path) override;
  // The engine open and the registration as the current document.
  bool OpenTextbase(const QString& path);
  // Only textbases opened by File > Open (1) or made by File > New (2) go
  // into the recent-file list.
  void SetPathName(const QString& path, bool addToMRU = true) override;
  // The framework's close after the last frame: the textbase stays open.
  void OnCloseDocument() override;
  // File > Close, and the close of every other caller: closes the windows
  // and the textbase, and the document goes.
  void OnFileClose() override;
  // The engine side of the close.
  void CloseTextbase();
  // A document whose open failed (private message 0x539).
  void CloseOnRequest() override;
  bool CanCloseAll() override;
  // Applies the textbase access again (after an open or a password change);
  // with `reopen` the windows are made afresh.
  void RefreshAccess(bool reopen);

  // --- state ---
  CDBCtx* GetDBCtx() override { return &m_db; }
  uint32_t TestState(uint32_t code) const { return m_db.TestState(code); }
  void SetState(uint32_t code, bool on) { m_db.SetState(code, on); }
  uint8_t GetOpenMode() const { return m_nOpenMode; }
  uint8_t GetDocOpenFlags() const { return m_nDocOpenFlags; }
  bool IsMenuScreenDocument() const override;
  bool UsesStandardMenuBar() const;
  // Our textbases' user files have one format: there is nothing to upgrade.
  bool UserFilesNeedUpgrade() const override { return false; }
  // The secondary textbase whose record the secondary edit window (142)
  // edits; its placement and bar state are kept per secondary textbase.
  void SetSecondaryTextbase(std::string folder, std::string name);

  // --- titles ---
  // The textbase's name in the main frame's title; unless plain, with its
  // access ("<Exclusive>", "<Shared>", "<Read-Only>").
  void UpdateMainTitle(bool plain = false);
  void SetTemporaryTitle(const QString& text);
  void RestoreTitle();

  // --- windows of a kind (a kind is its template's id) ---
  bool IsViewOfKind(const CView* view, UINT kind) const;
  CView* FindViewOfKind(UINT kind) const;
  CView* FindViewOfKindId(UINT kind, UINT subId) const;
  CView* CreateViewOfKind(UINT kind);
  // Finds the window, or makes it; restores and activates it when it is
  // minimised. While the windows are being synchronised it only finds.
  CView* ShowWindowOfKind(UINT kind);
  CView* ShowWindowOfKindId(UINT kind, UINT subId);
  // Restores the frame when minimised and brings it to the top; the focus
  // operation's answer, 0 when there is no such window.
  int ActivateWindowOfKind(UINT kind, UINT subId = 0);
  // Makes the window the active child; 1 when found.
  int ActivateView(UINT kind, UINT subId = 0) override;
  void CloseWindowOfKind(UINT kind) override;
  void CloseAllWindows() override;
  // A window came or went: the secondary record is edited only while the
  // secondary edit window is there.
  void OnChangedViewList() override;
  void MinimizeWindowOfKind(UINT kind);
  bool IsWindowOfKindIconic(UINT kind) const;
  static bool IsViewIconic(const CView* view);
  // The sub-id a window of a kind is being made with; 0 otherwise.
  UINT GetWindowSubId() const override { return m_nWindowSubId; }
  // The first window after an open (flags IWF_*, initial_window.h).
  void OpenInitialWindow(int flags) override;
  int GetInitialWindowChoice(int flags);

  // The active child frame when it shows this document, its view, and that
  // view when it is a record window (130 to 134, 142).
  CChildFrame* GetActiveFrame() const;
  CView* GetActiveView() const;
  CView* GetActiveRecordView() const;
  bool IsActiveFrameMaximized() const;
  void RefreshActiveView() override;
  bool QueryActiveViewIndicator() override;
  // The window kind a view shows (its frame's), 0 for none.
  static UINT WindowKindOf(const CView* view);

  // --- placements and bar states ---
  bool LoadWindowPlacement(WINDOWPLACEMENT& placement, UINT kind) override;
  void SaveWindowPlacement(const WINDOWPLACEMENT& placement, UINT kind) override;
  bool GetBarStateKey(QString& key, UINT kind) override;
  void RememberWindowPlacements() override;

  // --- search windows and open actions ---
  // Query screen (32817), command query (32818), saved queries (32819, or
  // 32840 that says nothing when there are none); 1 when the window shows.
  int OpenSearchWindow(UINT command);
  void RunOpenActions() override;
  // The query window searches use (query screen, command query, saved
  // queries); null when there is none.
  CView* GetQueryView();

  // --- the query windows (textbase_doc_query.cpp) ---
  // The helper of the query window of a kind (133, 135, 143); null when it
  // is not open.
  CQBEViewHelper* QueryHelperOfKind(UINT kind) const;
  // The focus into the query window of a kind: the query screen's first
  // box, the command query's text, the saved queries' list.
  void FocusQueryWindow(UINT kind);
  // New Query (32820): the edit window's record left, then a new query.
  bool CanStartNewQuery() const;
  void OnNewQuery();
  // Closes the windows of the old query's records, forgets the query and
  // empties the query windows; with `reopen` the query screen opens (when
  // no query window is open) and takes the focus.
  void ResetForNewQuery(bool reopen);
  std::string GetCurrentQuery() override;
  void ShowConnectorStatus(int connector, bool on) override;
  int ShowIndexBrowser(CFormWindowViewHelper* owner, CBrowserTarget* target) override;
  void RetargetIndexBrowser(CFormWindowViewHelper* owner, CBrowserTarget* target) override;
  void CloseIndexBrowser(CFormWindowViewHelper* owner) override;
  // The index browser (textbase_doc_browsers.cpp); null until first shown.
  CQueryBrowserDlg* GetIndexBrowser() const { return m_pIndexBrowser.get(); }

  // --- the edit windows' modeless dialogs (textbase_doc_browsers.cpp) ---
  // The choices browser for an edit box's entry (CHOICES_*, mode 3 runs it
  // modally); 1 when shown, 0 when it cannot be.
  int ShowChoicesBrowser(CFormWindowViewHelper* owner, int mode, CBrowserTarget* entry) override;
  // Closes it when it serves `owner` (any owner for none); the modal
  // browser ends only through its own Close.
  void CloseChoicesBrowser(CFormWindowViewHelper* owner) override;
  // Hands the open browser another entry (0 when none is open), or has it
  // find its entry again.
  int UpdateChoicesBrowser(CBrowserTarget* entry) override;
  void ResetChoicesBrowser() override;
  // The Rich Text Editor on a rich-text box; 1 when shown.
  int ShowRichTextEditor(CFormWindowViewHelper* owner, CBox* box) override;
  // Nothing unless it is open for `owner` (any owner for none): with
  // `close` it closes through its own Close command (asking 18055 about
  // unsaved changes unless `saveWithoutAsking`), otherwise its window goes
  // at once without saving.
  void CloseRichTextEditor(CFormWindowViewHelper* owner, bool close, bool saveWithoutAsking) override;
  // Gives the open editor another box (0 when none is open); writes its
  // changed text into `box` when that is the box it edits (the box's
  // commit); whether its text was changed (false when none is open).
  int SetRichTextEditorText(CBox* box) override;
  void ApplyRichTextEditor(CBox* box) override;
  bool IsRichTextEditorModified() const override;
  // The dialogs themselves; null until first shown.
  CEditBrowserDlg* GetChoicesBrowser() const { return m_pChoicesBrowser.get(); }
  CRichTextEditDlg* GetRichTextEditor() const { return m_pRichTextEditor.get(); }
  // The three dialogs go (the textbase closes).
  void CloseModelessDialogs();
  // The thesaurus windows (166 to 168) close: a browser or a file dialog
  // takes their place.
  void CloseThesaurusWindows();
  // Browse Thesaurus: the thesaurus browse window of an edit box (kind
  // 166) or a query box (167) opened, or brought forward, on the box. The
  // window, or null.
  CView* OpenThesaurusBrowser(UINT kind, CBox* box);
  // A box became current: the browse windows of other boxes close.
  void CloseThesaurusBrowsers(const CBox* current) override;

  // --- queries (query/query_execution.h) ---
  void ExecuteQueryOfView(CQueryWindow* window);
  int16_t RunQuery(std::string_view text, const TBOBJINFO* info, bool noWindow);
  std::unique_ptr<CRecSet> EvaluateQuery(std::string_view text, std::unique_ptr<STATEMENT>& statement);
  int ShowQueryResult(std::unique_ptr<CTBRSet> set, bool noWindow);
  int16_t RunSavedQuery(std::string_view name);
  int16_t RefreshSavedSet(TBOBJINFO& info, uint16_t flags);

  // CQueryDocument
  CTBRSet* GetCurrentSet() override { return m_pCurrentSet.get(); }
  void SetCurrentSet(std::unique_ptr<CTBRSet> set) override;
  void ShowSetStatus() override;
  bool HasWindowOfKind(UINT kind) override { return FindViewOfKind(kind) != nullptr; }
  void ClearQueryTitleSuffix() override;
  // Stops running output without asking.
  void StopReportOutput() override { StopReportOutput(false); }
  // Stops running output (a write job first, asking 17263, else the report
  // window's formatting), with `confirm` asking first: 0 when the user
  // declined.
  int StopReportOutput(bool confirm);
  // Display > Display Report.
  void DisplayReport() override { OnDisplayDisplayReport(); }
  // The edit window on the record of the move, locking it, with
  // confirmation: EditRecord(move, true, true).
  int EditRecord(int move) override;
  bool ShowDisplayWindow() override;
  void RelayoutDisplayWindow() override;
  void MoveDisplayWindow(int move) override;
  void BringWindowToFront(UINT kind) override { ActivateWindowOfKind(kind); }

  // --- records (textbase_doc_records.cpp) ---
  // Takes a record out of the current set: every form window lets go of it
  // (NotifyRecordRemoved) and finds its place again (RepositionViews).
  void RemoveRecordFromSet(int32_t recno) override;
  void NotifyRecordRemoved(int32_t recno);
  void RepositionViews(int32_t recno);
  // A write committed records that windows may show (no records: a bulk
  // change, any of them). The windows are told from the event loop, all
  // notices until then at once: each shows again what it shows of them
  // (UpdateAllViews with HINT_RECORDS_CHANGED, records_changed.h).
  void NotifyRecordsChanged(const std::vector<int32_t>& recnos);
  // The other record windows (display, report, edit, images, annotations,
  // thumbnails) follow the record a window showed, while Window >
  // Synchronize Windows is on; the one without arguments makes the active
  // form window their source.
  void SynchronizeWindows(CFormWindowViewHelper* source, int32_t recno, int32_t position) override;
  void SynchronizeWindows() override;
  // The view helper of the window of a kind when it is a form window; null
  // otherwise.
  CFormWindowViewHelper* FormHelperOfKind(UINT kind) const;
  // The helper of the window of a record or search kind (130 to 134, 140,
  // 142, 156, 159, 163; the designers 141, 147, 148 only when asked); null
  // for other kinds and when there is no such window. The Show form makes
  // the window first (kinds 130 to 134, 142, 155).
  CPersistentViewHelper* GetViewHelperOfKind(UINT kind, bool includeDesigners = false) const;
  CPersistentViewHelper* ShowViewHelperOfKind(UINT kind);
  // The set position of the active display, edit, report or form designer
  // window; -1 for another window or none.
  int32_t GetActiveRecordPosition() const;
  // Moves the active record window through the current set.
  void MoveRecord(int move);
  // Whether a move (MOVE_*) through the current set is offered now.
  bool CanMoveRecord(int move) const;
  // Find All Records: every record the user may see becomes the current set.
  void OnFindAllRecords();
  // Display Record: the display window shows the current record.
  void OnDisplayRecord();
  // Display > Display Report (32809) and the report window's Refresh: the
  // report window formats the current set again, or opens.
  void OnDisplayDisplayReport();
  // The report window (kind 132) as the document drives it; null when it
  // is not open.
  CReportWindow* ReportWindow() const;

  // --- sets and sorting (textbase_doc_sets.cpp) ---
  // Save Set (32827) and Save Set As (32828); Save Set on a set without a
  // name asks for one.
  void OnSaveSet(UINT id);
  void OnManageSets();
  void OnLoadSet();
  void OnRefreshSets();
  // Sort Report: the report sort, kept from one Sort Report to the next.
  void OnSortReport();
  // The report sort; null until a Sort Report ended with OK.
  const SORTDESC* GetReportSort() const { return m_pReportSort.get(); }
  // --- editing records (textbase_doc_edit.cpp) ---
  // The edit window (131 or 142) of the document, null when it is not open
  // or cannot edit.
  CRecordEditWindow* EditWindowOfKind(UINT kind) const;
  // Opens the edit window on a record: a move (MOVE_*), EDIT_NEW,
  // EDIT_AT_WINDOW or EDIT_SAME; with `lock` the record is locked while
  // the window shows it, with `confirm` the window's changes are asked
  // about first. 0 when the edit window shows the record, else -1.
  int EditRecord(int mode, bool lock, bool confirm);
  // Duplicate Record's part of the document: the record of the display
  // window (or the edit window's own) goes into the edit window, not
  // locked, for the edit window to show a copy of. 0 or -1.
  int EditRecordToDuplicate(UINT fromKind);
  // Whether the user may edit a record now (EDITABLE_*), locking it with
  // `lock`; refusals are told.
  int CheckRecordEditable(int32_t recno, bool lock);
  // Asks about the changes of the edit window (kind 131) or the secondary
  // edit window (142): ASKSAVE_*.
  int AskSaveEditedRecord(UINT kind);
  // Writes (SAVE_WRITE) or drops (SAVE_DISCARD) the changes of an edit
  // window; 0, or -1 when refused or failed (told).
  int SaveEditedRecord(CRecordEditWindow& window, int operation);
  // Asks about pending changes before an operation leaves the current record:
  // of every window (128), the edit window (131, which closes the secondary
  // edit window unless it is to be kept), the secondary edit window (142) or
  // the annotation editor (144). False stops the operation.
  bool ConfirmLeaveRecord(UINT kind) override;
  bool ConfirmLeaveRecord(UINT kind, bool keepSecondary);
  // Edit Secondary Record from the edit window: the record a link field of
  // the edited record names, in the secondary edit window. 0 or -1.
  int EditSecondaryRecord(CRecordEditWindow& editWindow, CBox* box);
  // The record skeleton window, the designers and the annotation editor
  // ask to save their changes: -1 (nonzero for the annotations) when the
  // user cancelled, else 0.
  int QuerySaveSkeleton();
  int QuerySaveDesign();
  int QuerySaveAnnotations();

  // --- deleting and omitting records (textbase_doc_delete.cpp) ---
  // Delete Record (`remove`) and Omit Record of the record window of
  // `helper`: 1 when the record left the set, 0 when refused or failed.
  int DeleteRecord(CFormWindowViewHelper* helper, int32_t recno, bool remove);

  // --- access (textbase_doc_access.cpp) ---
  // Changes the update mode (UPD_SHARED, UPD_EXCLUSIVE, UPD_DEFERRED; 0
  // asks with Change Indexing Mode): 1 when done or cancelled, 0 when the
  // exclusive lock could not be had.
  int ChangeAccessMode(uint8_t mode);
  // File > Use Different Password > Primary Textbase: 1 when the access
  // changed.
  int ChangePrimaryPassword(bool confirm);
  // Gives a command its text in every menu: `text`, or variant 0 ("_OFF")
  // or 1 ("_ON") of the two-state texts.
  void SetMenuItemText(UINT id, int variant, const QString* text = nullptr);
  // Whether a window of the document still counts (one not hidden).
  bool HasOpenWindows() const;
  // Deletes a stored object of the textbase (the object manager).
  int DeleteTextbaseObject(uint8_t kind, const TBOBJINFO& info);

  // --- form selection, designers (textbase_doc_forms.cpp) ---
  // Runs the Select Forms dialog of a code (SELDLG_*, form_selection.h)
  // over the current choices and applies what was chosen: with the
  // secondary edit window active, for the secondary textbase. 1 when
  // something was applied, 0 when cancelled or for another code.
  int SelectFormsOfKind(int code, int extra);
  // Makes a form the user's current form of a window kind (130, 131, 132,
  // 133, 155; 142 in the secondary textbase) and reloads that window.
  // ASKSAVE_CANCEL (3) when the user cancelled saving the edit window's
  // changes; else the reload's answer, 0 without a window.
  int ApplySelectedForm(UINT kind, const TBOBJINFO& form) override;
  // Every chosen entry of the five forms of a selection, in order: the last
  // one's answer. ApplySelection takes the secondary-edit entry instead for
  // a secondary selection.
  int ApplyDefaultForms(const FSELEDIT& selection);
  int ApplySelection(const FSELEDIT& selection, bool secondary);
  // Opens the form in a window again (the report window is made afresh);
  // unless `keep`, its first box takes the focus.
  int ReloadViewForm(CPersistentViewHelper& helper, const TBOBJINFO& form, bool keep);
  // After a designer saved or renamed a form: every window of that form
  // (name compared in the user's locale, case ignored; form type as given)
  // shows it anew, the edit window only with `includeEdit`; the session's
  // current forms of the same name and owner take it.
  void ReloadFormInViews(const TBOBJINFO& form, uint8_t formType, bool includeEdit);
  // After the access changed: every form window opens its form again.
  void ReloadAfterAccessChange();
  void ApplyFormOptions(uint32_t changes) override;
  void ApplyViewOptions(uint32_t changes) override;
  void RefreshRecordViews() override;
  // Form, query-screen or menu-screen designer (147, 148, 141): an open one
  // comes forward; a new one remembers the window it was started from. The
  // menu-screen designer takes the menu file of the caller. 0, or -1 when
  // cancelled or it could not open.
  int StartDesigner(UINT kind, const std::string* menuFolder = nullptr, const std::string* menuName = nullptr);
  // Edit Record Skeleton: the skeleton window, then its Open Skeleton.
  int EditRecordSkeleton();
  // Change Textbase Defaults with a chooser template (ELEMDLG_*): 1 when
  // stored, 0 when cancelled, -1 when refused.
  int ChangeTextbaseDefaults(int templateId);
  // The window kind the current form or query-screen designer was started
  // from (0: none), and that designer's helper.
  UINT GetDesignSourceKind() const;
  CFormWindowViewHelper* GetCurrentDesigner() const;
  // The view helper of a form or query window; null for other windows.
  static CPersistentViewHelper* ViewHelperOf(CView* view);
  // The windows with a view helper, with their kinds, in the order made:
  // one report window at most, the designers only when asked.
  std::vector<std::pair<UINT, CPersistentViewHelper*>> FormWindows(bool designers) const;

  // --- tool commands (textbase_doc_tools.cpp, tool_services.h) ---
  // Whether a tool command is offered by its rule.
  bool IsToolOffered(UINT id) const;
  // Whether the current set holds records (the batch runs need some).
  bool HasSetRecords() const;
  bool CanMaintainThesaurus() const;
  bool CanSetUpThesaurus() const;
  // View Log File: the external viewer on the log, else the log window
  // (read again when it was open already); 1 when shown, 0 (17221) when the
  // log is off or not open.
  int ViewLogFile();
  // The log file while logging is on and it is open; null otherwise.
  tagTFILE* OpenLogFile() const;
  // Delete Log File (16961): the log emptied, its output started again and
  // the log window closed. 1 when deleted, 0 when not (17221 when the log is
  // off), -1 when it failed (said).
  int DeleteLogFile();
  // The information window for the active window's textbase; the header it
  // shows.
  void ShowTextbaseInformation();
  CDBHeader* GetInformationHeader() const { return m_pInformationHeader; }
  // Images > Show Annotations and Scale to Gray: the preference flipped,
  // the menus following it.
  void ToggleShowAnnotations();
  void ToggleScaleToGray();
  // Show Record Images of a record window; Annotate Current Image of the
  // image window. 1 when the window shows.
  int ShowImages(CFormWindowViewHelper* source);
  int LoadAnnotations(CFormWindowViewHelper* imageHelper);
  // Spell Check Setup (CSpellCheckSetupDlg over the primary textbase's
  // settings): 1 when they were stored, 0 when cancelled, -1 when they
  // could not be written (said).
  int SetUpSpelling();
  // Maintain > Edit Lists > Substitution Lists (32834), Validation Lists
  // (32835): the list selector over the primary textbase.
  void EditLists(UINT id);
  // Browse Files (12291) of an edit box: every path chosen goes in at its
  // caret, an entry each. The number of paths.
  int BrowseFilesIntoBox(CBrowserTarget* target);

  // --- HTML application windows (textbase_doc_apps.cpp, html_apps.h) ---
  // Reads the Applications of the textbase's INI file again and rebuilds
  // the Applications menu.
  void ReloadAppList();
  const CHTMLAppList& AppList() const { return m_appList; }
  CHTMLAppList& AppList() { return m_appList; }
  // The textbase's script store: loaded when the textbase opens, saved when
  // it closes (after the open modes that keep it); null while none is open.
  CScriptStore* GetScriptStore() const { return m_scriptStore.get(); }
  // Opens the window of an entry (a window kind or an Applications
  // command): an entry that allows one window and has it only brings it
  // forward; otherwise a new window, registered with the entry, which takes
  // the address when one is given. The view, or null.
  CView* OpenAppWindow(UINT kindOrCommand, const std::string* address, const APPWINDOWPARAM& parameter);
  // The first window of a kind's entry; null when it has none or, with
  // `skipSeveral`, allows several.
  CView* FindAppWindow(UINT kind, bool skipSeveral);
  // Brings the kind's window to the top: APPWIN_MAXIMIZE maximises it,
  // APPWIN_RESTORE restores it, another value leaves a normal frame as it
  // is (a minimised one is restored). 1 when there is one.
  int ActivateAppWindow(UINT kind, int how);
  // An HTML application window went.
  void UnregisterAppView(CView* view);
  // The window of a script menu function: 2 an HTML application, 3 a web
  // service, 4 catalog web pages; null for another.
  CView* OpenFunctionDescriptorWindow(CFunctionDescriptor& function);

  // --- run-time menu screens (textbase_doc_menus.cpp) ---
  // The menu screen a menu line names, in its window (163, one per menu
  // file: an open one only comes forward); a line without a folder looks in
  // the start-up menu screen's. The view, or null when the file could not
  // be shown (said; the window made for it goes).
  CView* OpenMenuScreenWindow(const MenuLineEx& line);
  // The run-time menu-screen windows showing the file read it again (the
  // menu-screen designer saved it).
  void ReloadMenuScreenWindows(const std::string& folder, const std::string& name);
  int ShowStartupMenuScreen() override;
  // Menu Screens > Select...: no personal menu screen (both keys deleted)
  // or a file (asked for, then kept in the keys); then the start-up menu
  // screen is found again and the menu screen is reset. 1 when changed.
  int SelectPersonalMenuScreen();

  // --- status texts (textbase_doc_status.cpp) ---
  void ShowValidationStatus(uint16_t field, int entry);
  void ShowMenuBoxStatus(const QString& text);
  // The image windows' status: the field and path of the image shown.
  void ShowImageStatus(const QString& text);
  void ShowDesignMinStatus(int32_t value);
  void ShowDesignMaxStatus(int32_t value);
  void ShowDesignBoxStatus(uint16_t kindTextId, uint16_t sectionId, int number);
  void ShowDesignXStatus(double value);
  void ShowDesignYStatus(double value);
  void ShowPrintFormStatus(const TBOBJINFO* form) override;

  // --- what scripts read of the document (the object model publishes it) ---
  std::string name() const { return m_db.TextbaseName(); }
  std::string path() const { return m_db.TextbaseFolder(); }
  // The records of the textbase, counted afresh; 0 without a textbase.
  int32_t recordCount();
  bool isThesaurus() const;

  // --- Copy Special (textbase_doc_copy_special.cpp) ---
  // 1 loads application 1's settings (at every access refresh), 2 copies
  // with them; 3 and 4 the same for application 2. 0, or -1 (an unknown
  // operation, settings incomplete, nothing to copy).
  int RunCopySpecial(int operation);
  // An application's settings (0 or 1); null while it is not set up.
  const COPYSPECIAL* GetCopySpecial(size_t application) const { return m_copySpecial.at(application).get(); }

  // --- what the subsystems' document commands keep in the document ---
  // The output, mail, import and File > New commands are handlers of their
  // subsystems (textbase/doc_commands.h); this is the document's state
  // they work on.
  // The helper of the window the current preview started from; null when
  // there is none. Print Preview names that window.
  CPersistentViewHelper* GetPreviewSourceView() const;
  void SetPreviewSourceKind(UINT kind) { m_nPreviewSourceKind = kind; }
  // The sub-id windows are made with while a subsystem makes one for a
  // purpose (printing, preview); 0 again when done.
  void SetWindowSubId(UINT subId) { m_nWindowSubId = subId; }
  // Whether a display window made now is to open on no record: Display
  // Record from another window loads that window's record in it itself, so
  // that the form script's record display runs for that record only.
  bool DisplayOpensOnNoRecord() const { return m_bDisplayOpensOnNoRecord; }
  // The import running on the textbase (File > Import); null when none.
  const IMPDESC* RunningImport() const { return m_pRunningImport; }
  void SetRunningImport(const IMPDESC* import) { m_pRunningImport = import; }
  // Closes one of the document's windows.
  void CloseView(CView* view);

  // --- a new textbase (administration's, through docServices()) ---
  std::unique_ptr<DBEDIT> DefineNewTextbase(const std::string& server, int32_t databaseId,
                                            bool definitionFile) override;
  int16_t CreateTextbaseFiles(DBEDIT& request) override;
  // The folder and name File > New gave the document (open mode 2).
  const std::string& NewTextbaseFolder() const { return m_strNewFolder; }
  const std::string& NewTextbaseName() const { return m_strNewName; }

  // --- command routing: the registered commands of the subsystems first ---
  bool OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) override;

  // --- what the frames ask besides ---
  bool DoIdleWork() override;
  void CheckNetworkConnection() override;

 protected:
  void OnUpdateSearchWindow(CCmdUI* pCmdUI);
  void OnSearchWindow(UINT id);
  void OnUpdateNewQuery(CCmdUI* pCmdUI);
  void OnUpdateFindAllRecords(CCmdUI* pCmdUI);
  void OnUpdateDisplayRecord(CCmdUI* pCmdUI);
  void OnUpdateDisplayReport(CCmdUI* pCmdUI);
  void OnMoveRecord(UINT id);
  void OnUpdateMoveRecord(CCmdUI* pCmdUI);
  void OnUpdateSaveSet(CCmdUI* pCmdUI);
  void OnUpdateManageSets(CCmdUI* pCmdUI);
  void OnUpdateLoadSet(CCmdUI* pCmdUI);
  void OnUpdateSortReport(CCmdUI* pCmdUI);
  void OnEditRecord();
  void OnUpdateEditRecord(CCmdUI* pCmdUI);
  void OnNewRecord();
  void OnUpdateNewRecord(CCmdUI* pCmdUI);
  void OnExclusiveAccess();
  void OnUpdateExclusiveAccess(CCmdUI* pCmdUI);
  void OnChangeIndexingMode();
  void OnUpdateChangeIndexingMode(CCmdUI* pCmdUI);
  void OnPrimaryPassword();
  void OnUpdatePrimaryPassword(CCmdUI* pCmdUI);
  void OnSecondaryPassword();
  void OnUpdateSecondaryPassword(CCmdUI* pCmdUI);
  void OnCopySpecial(UINT id);
  void OnUpdateCopySpecial(CCmdUI* pCmdUI);
  void OnSelectForms(UINT id);
  void OnDesign(UINT id);
  void OnEditSkeleton();
  void OnChangeDefaults(UINT id);
  void OnUpdateSelectOrDesign(CCmdUI* pCmdUI);
  void OnUpdateSkeleton(CCmdUI* pCmdUI);
  void OnUpdateChangeDefaults(CCmdUI* pCmdUI);
  void OnUpdateAlways(CCmdUI* pCmdUI);
  void OnTool(UINT id);
  void OnUpdateTool(CCmdUI* pCmdUI);
  void OnApplication(UINT id);
  void OnWebService(UINT id);
  void OnUpdateWebService(CCmdUI* pCmdUI);
  void OnSelectPersonalMenuScreen();
  void OnScriptCommand(UINT id);
  void OnUpdateScriptCommand(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  static CDocumentWindow* WindowOf(CView* view);
  // Moves a form window's helper and loads its record; a record gone
  // meanwhile is reported and taken out of the set.
  void MoveFormWindow(CFormWindowViewHelper& helper, int move, bool fromQueryWindow);
  // What a move does once the record is loaded: the first box takes the
  // focus, the move is noted, and the windows that follow come along.
  void ArriveAtRecord(CFormWindowViewHelper& helper, bool fromQueryWindow);
  // Shows the display window: one opened now is on the set's first record,
  // loaded once and arrived at as a move from the query window (when
  // fromQueryWindow) would have; one open already stays where it is. Null
  // when it cannot be shown.
  CFormWindowViewHelper* OpenDisplayWindow(bool fromQueryWindow);
  // EditRecord's parts: a new record; a record and position found.
  int EditNewRecord();
  int EditFoundRecord(int mode, int32_t recno, int32_t position, bool lock);
  // The edit window after a record left the set.
  void RepositionEditWindow(CRecordEditWindow& edit, int32_t recno);
  // The 17225 "Record has been deleted." of a record the engine no longer
  // knows, told at once.
  void ReportRecordGone();
  // Whether New Record is allowed by the record-security field.
  bool RecordSecurityAllowsNew();
  // The edit window's changes saved when the user says so, else dropped
  // (its automatic numbers accounted for first).
  void LeaveEditChanges(UINT kind);
  // Shows parts (POSSTAT_*) of the designers' readouts.
  void ShowDesignStatus(const POSITIONSTATUS& status, std::initializer_list<int> parts);
  // The secondary record's part of a save (textbase_doc_secondary.cpp): the
  // secondary textbase's field the link field's keys name; the record's new
  // key when the window changed it (empty otherwise); the new key put into
  // the primary edit window's link box, or 18006 when it cannot be.
  uint16_t LinkedKeyField() const;
  std::string ChangedLinkKey(CRecordEditWindow& window, const CFValueList& values, uint16_t keyField);
  void HandBackLinkKey(CRecordEditWindow& secondaryWindow, const std::string& key);

  // Turns the context to the secondary record's textbase (or keeps it on
  // the primary one) for as long as it lives.
  class SecondaryAddressing {
   public:
    SecondaryAddressing(CDBCtx& db, bool secondary) : db_(db) { db_.SetSecondaryActive(secondary); }
    ~SecondaryAddressing() { db_.SetSecondaryActive(false); }
    SecondaryAddressing(const SecondaryAddressing&) = delete;
    SecondaryAddressing& operator=(const SecondaryAddressing&) = delete;

   private:
    CDBCtx& db_;
  };
  CView* ShowView(UINT kind, CView* view);
  int SecondaryIndex() const;
  void RefreshAfterAccessChange();
  void ApplyOpenedTextbase();
  // Saves the current set under the information's name and owner; false
  // when refused (a query naming that set, an engine failure: said).
  bool SaveCurrentSetAs(TBOBJINFO& info);

  // Tells the windows the records changed since the last telling.
  void TellWindowsOfChanges();

  CDBCtx m_db;                              // the textbase's engine context
  std::unique_ptr<CTBRSet> m_pCurrentSet;   // null when there is none
  std::unique_ptr<SORTDESC> m_pReportSort;  // Sort Report's; null until the first OK
  uint8_t m_nOpenMode = 0;                  // the pending open's mode
  std::string m_strNewFolder, m_strNewName; // open mode 2: the textbase to be made
  uint16_t m_nOpenFlags = 0;                // the pending open's engine flags (OPENF_*)
  uint8_t m_nDocOpenFlags = 0;              // the pending after-open flags, 0x40 with LastTBWarning
  QString m_strSavedTitle;                  // kept by SetTemporaryTitle
  UINT m_nWindowSubId = 0;                  // while a window is made for a purpose
  const IMPDESC* m_pRunningImport = nullptr;  // while RunImport runs
  uint8_t m_nStartupApplication = 0;        // the menu line's Applications item; 0 none
  std::string m_strSecondaryFolder;         // the secondary textbase of the 142 window
  std::string m_strSecondaryName;
  bool m_bQueryCleared = false;             // New Query forgot the current set's query
  bool m_bServerLostShown = false;          // the check told that the textbase's server went away
  uint64_t m_serverLossesSeen = 0;          // fwServerLossesTold of the server when it last answered the check
  std::unique_ptr<CQueryBrowserDlg> m_pIndexBrowser;  // made on first use; open while its window is
  std::unique_ptr<CEditBrowserDlg> m_pChoicesBrowser;  // likewise
  std::unique_ptr<CRichTextEditDlg> m_pRichTextEditor;  // likewise

  UINT m_nPreviewSourceKind = 0;  // the record window a preview started from; 0 none
  bool m_bDisplayOpensOnNoRecord = false;  // while Display Record makes the display window

  // Copy Special (textbase_doc_copy_special.cpp).
  int LoadCopySpecial(size_t application);
  int CopySpecialToClipboard(size_t application);
  std::array<std::unique_ptr<COPYSPECIAL>, 2> m_copySpecial;  // null while unconfigured
  CHTMLAppList m_appList;                   // the HTML applications and their windows
  std::unique_ptr<CScriptStore> m_scriptStore;  // the textbase's script store; null while none is loaded
  CDBHeader* m_pInformationHeader = nullptr;  // the textbase the information window shows
  UINT m_nDesignSourceKind = 0;             // the window the form or query-screen designer came from
  UINT m_nCurrentDesigner = 0;              // the kind of the designer opened last; 0 none
  // Records written and not yet told to the windows; null when none.
  std::unique_ptr<CRecordsChanged> m_pChangedRecords;
  // The owner of the queued telling: it goes with the document, and the
  // telling with it.
  std::unique_ptr<QObject> m_pChangeNotices;
  bool m_bTellingWindows = false;           // inside TellWindowsOfChanges
};

// Installs the Manage Sets dialog (the designers' object manager, template
// 2752) that command 33062 runs; until then the command is not offered.
void docSetManageSetsDialog(std::function<void(CFvarTNGDoc&)> dialog);
// The status bar's current-set slot takes a text as given (the
// application's statusMessage for scripts).
void docShowStatusSlot1(const std::string& text);

// The link key of the record an edit window shows: the first entry of the
// link field as the window holds it, else the key the engine derives from
// the stored record; empty when there is none.
std::string docGetLinkKey(CRecordEditWindow& window, uint16_t field, CDBCtx& dbctx);
