// Copy (32861), Rename (32772) and Delete (32773) Textbase and Clear
// Textbase Record Locks (33217): the dialogs that name the textbases, the
// runs on the textbase's whole file set (the textbase with its log and INI
// file, the user file, the settings and store files), older textbases'
// files, and the textbase list window (kind 174).
#pragma once

#include <string>
#include <vector>

#include "platform/framework/dialog.h"
#include "textbase/read_only_text_view.h"

class CDBCtx;
class CFvarTNGApp;
class CTrlSQLServer;
class CTX;
class CFvarTNGDoc;
struct TBCOPYRENAME;

// "Copy Textbase" / "Rename Textbase" (2583).
class CTBCopyRenameDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2583;
  enum : int { IDC_EXISTING = 1022, IDC_NEW = 1023, IDC_BROWSE_EXISTING = 3, IDC_BROWSE_NEW = 4 };
  explicit CTBCopyRenameDlg(CWnd* parent = nullptr);
  // The request the dialog fills; `copy` 1 copies, 0 renames.
  void SetRequest(TBCOPYRENAME& request, int copy);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnBrowseExisting();
  void OnBrowseNew();
  DECLARE_MESSAGE_MAP()

 private:
  // Shows the request's names again and puts the focus on `control`.
  void Refuse(int control, uint16_t stringId);
  void ShowRequest();
  TBCOPYRENAME* m_request = nullptr;
  int m_copy = 1;
};

// "Delete Textbase" (2584).
class CTBDeleteDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2584;
  enum : int { IDC_TEXTBASE = 1022, IDC_ALSO_USER_FILE = 1024, IDC_BROWSE = 3 };
  explicit CTBDeleteDlg(CWnd* parent = nullptr);
  void SetRequest(TBCOPYRENAME& request);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnBrowse();
  void OnAlsoUserFile();
  DECLARE_MESSAGE_MAP()

 private:
  TBCOPYRENAME* m_request = nullptr;
};

// The runs on the document's open textbase (CFvarTNGDoc::RenameTextbase,
// CopyTextbase, RemoveTextbase): the document's textbase is closed before
// its files move. Nonzero on success; a failure leaves both sides as they
// were and has told why.
int admRenameTextbase(CFvarTNGDoc& document, TBCOPYRENAME& request);
int admCopyTextbase(CFvarTNGDoc& document, TBCOPYRENAME& request);
int admRemoveTextbase(CFvarTNGDoc& document, TBCOPYRENAME& request);
// Copy Textbase between a local file and a server: the records dumped,
// a new textbase of the source's structure and elements made on the
// request's instance, the dump loaded into it, each under its status
// dialog with its progress and Stop; then the rest of the file set. A
// stopped or failed copy removes all it made. Nonzero on success.
int admCopyAcrossStores(CFvarTNGDoc& document, TBCOPYRENAME& request);
// The files of a copy's set beside the textbase itself (INI file, log,
// settings and store, the user file when the name changes), each copied
// aside (tCopyAsidePath) under the copy's name; `made` gets the names they
// are to take; the user file only with `userFile`. False with the error
// pending in `ctx` when one fails.
bool admCopyFileSetAside(CTX& ctx, const TBCOPYRENAME& request, std::vector<std::string>& made,
                         bool userFile = true);
// Renames them into place, over anything an earlier copy left there.
bool admPutAsidesInPlace(CTX& ctx, const std::vector<std::string>& made);
// Removes the asides of `made`, and, when `placed`, the files already put
// in place; names whatever could not go (18120).
void admRemoveCopies(CTX& ctx, const std::vector<std::string>& made, bool placed);
// CFvarTNGDoc::ClearRecordLocks: the locks cleared, 0 when there were
// none, -1 when nothing was cleared (refused, declined, or an error).
int admClearRecordLocks(CFvarTNGDoc& document);

// Older textbases (".tba"): whether a file of `kind` goes with the older
// textbase, given whether a textbase of the current format has the same
// name in the folder (it shares the INI file, the log and the engine's
// files) and whether the user file goes too.
bool admOldTextbaseFileGoes(int kind, bool newFormatExists, bool alsoUserFile);
// CFvarTNGApp::DeleteOldTextbaseFiles: asks, then deletes the older
// textbase's files by the rule above. -2 when the user declined, else 0.
int admDeleteOldTextbaseFiles(CFvarTNGApp& app, TBCOPYRENAME& request);

// The commands.
void admOnRenameTextbase(CFvarTNGApp& app);
void admOnCopyTextbase(CFvarTNGApp& app);
void admOnDeleteTextbase(CFvarTNGApp& app);
void admOnClearRecordLocks(CFvarTNGApp& app);
// List Textbases (33228): the textbases of a SQL server instance in the
// textbase list window.
void admOnListTextbases(CFvarTNGApp& app);
// The list's text: its heading, the date, the server's description and a
// line pair per textbase; false with the engine error pending.
bool admBuildTextbaseList(CTX& ctx, CTrlSQLServer& server, const std::vector<std::string>& textbases,
                          const std::vector<std::string>& databases, std::string& text);

// The textbase list (window kind 174 of the textbase document): a text
// shown read-only, with Find and printing (to a file: the text itself).
class CTBListView : public CReadOnlyTextView {
 public:
  CTBListView();
  // Stores and shows the text.
  void SetListText(const std::string& text);
  const std::string& GetListText() const { return m_text; }
  void Refresh() override;

 protected:
  void OnPrintList();
  // Print and Print Preview (the edit view's, as in the log window) are
  // offered once the list has text.
  void OnUpdatePrint(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_text;
};
