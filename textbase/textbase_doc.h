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

#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "app/textbase_doc_base.h"
#include "engine/dbctx.h"
#include "forms/form_document.h"
#include "textbase/query/query_document.h"

class CBrowserTarget;
class CChildFrame;
class CDocumentWindow;
class CQBEViewHelper;
class CFormWindowViewHelper;
class CRecSet;
class CTBRSet;
class CView;
struct STATEMENT;
struct TBOBJINFO;

// The document's search-window commands: Query Screen, Command Query and
// Saved Queries (in that order), and Saved Queries without its notice.
enum : UINT {
  ID_QUERY_SCREEN = 32817,
  ID_COMMAND_QUERY = 32818,
  ID_SAVED_QUERIES = 32819,
  ID_SAVED_QUERIES_SILENT = 32840,
};

// The document's record commands.
enum : UINT {
  ID_DISPLAY_RECORD = 32811,
  ID_FIND_ALL_RECORDS = 32822,
  ID_FIRST_RECORD = 59652,
  ID_LAST_RECORD = 59653,
  ID_NEXT_RECORD = 59654,
  ID_PREVIOUS_RECORD = 59655,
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
  int ActivateView(UINT kind, UINT subId = 0);
  void CloseWindowOfKind(UINT kind) override;
  void CloseAllWindows() override;
  void MinimizeWindowOfKind(UINT kind);
  bool IsWindowOfKindIconic(UINT kind) const;
  // The sub-id a window of a kind is being made with; 0 otherwise.
  UINT GetWindowSubId() const { return m_nWindowSubId; }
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
  bool ConfirmLeaveRecord(UINT kind) override;
  void ClearQueryTitleSuffix() override;
  void StopReportOutput() override;
  void DisplayReport() override;
  int EditRecord(int move) override;
  bool ShowDisplayWindow() override;
  void MoveRecord(int move) override;
  void RelayoutDisplayWindow() override;
  void MoveDisplayWindow(int move) override;

  // --- records (textbase_doc_records.cpp) ---
  // Takes a record out of the current set: every form window lets go of it
  // and finds its place again.
  void RemoveRecordFromSet(int32_t recno) override;
  // The view helper of the window of a kind when it is a form window; null
  // otherwise.
  CFormWindowViewHelper* FormHelperOfKind(UINT kind) const;
  // Whether a move (MOVE_*) through the current set is offered now.
  bool CanMoveRecord(int move) const;
  // Find All Records: every record the user may see becomes the current set.
  void OnFindAllRecords();
  // Display Record: the display window shows the current record.
  void OnDisplayRecord();

  // --- what the frames ask besides ---
  bool DoIdleWork() override;
  void CheckNetworkConnection() override;
  void SynchronizeWindows() override;

 protected:
  void OnUpdateSearchWindow(CCmdUI* pCmdUI);
  void OnSearchWindow(UINT id);
  void OnUpdateNewQuery(CCmdUI* pCmdUI);
  void OnUpdateFindAllRecords(CCmdUI* pCmdUI);
  void OnUpdateDisplayRecord(CCmdUI* pCmdUI);
  void OnMoveRecord(UINT id);
  void OnUpdateMoveRecord(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  static CDocumentWindow* WindowOf(CView* view);
  // Moves a form window's helper and loads its record; a record gone
  // meanwhile is reported and taken out of the set.
  void MoveFormWindow(CFormWindowViewHelper& helper, int move, bool fromQueryWindow);
  CView* ShowView(UINT kind, CView* view);
  void CloseView(CView* view);
  int SecondaryIndex() const;
  void RefreshAfterAccessChange();
  void ApplyOpenedTextbase();

  CDBCtx m_db;                              // the textbase's engine context
  std::unique_ptr<CTBRSet> m_pCurrentSet;   // null when there is none
  uint8_t m_nOpenMode = 0;                  // the pending open's mode
  uint16_t m_nOpenFlags = 0;                // the pending open's engine flags (OPENF_*)
  uint8_t m_nDocOpenFlags = 0;              // the pending after-open flags, 0x40 with LastTBWarning
  QString m_strSavedTitle;                  // kept by SetTemporaryTitle
  UINT m_nWindowSubId = 0;                  // while a window is made for a purpose
  uint8_t m_nStartupApplication = 0;        // the menu line's Applications item; 0 none
  std::string m_strSecondaryFolder;         // the secondary textbase of the 142 window
  std::string m_strSecondaryName;
  bool m_bQueryCleared = false;             // New Query forgot the current set's query
};
