// Defining a new textbase's structure: the source dialog, the copy options,
// and the document's part of File > New.
#include "admin/textbase_creation_dlg.h"

#include "admin/structure_edit_dlg.h"
#include "admin/textbase_creation.h"
#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/structure_edit.h"
#include "platform/framework/data_exchange.h"
#include "textbase/engine_callbacks.h"
#include "textbase/textbase_doc.h"

namespace {

// One DBEDIT request carries the whole job. DefineNewTextbase makes it, the two dialogs hold a
// reference to it and write the user's choices straight into it, and CreateTextbaseFiles later
// picks the maker by its sourceKind. Giving up shows in two ways: a null pointer when the source
// or file dialog is cancelled, or a request whose result is kGivenUp when the structure dialog,
// the copy source or the copy options end it. CreateTextbaseFiles does not look at that result, so
// its caller has to.
constexpr UINT kSourceHelp = 2010;
constexpr UINT kCopyOptionsHelp = 2032;
constexpr uint16_t FAMILY_COPY_STRUCTURE = 12289;  // "Copy Folivar Structure"
constexpr uint16_t FAMILY_DEFINITION = 12316;      // "Textbase Structure Definition File"
constexpr uint8_t kGivenUp = 2;                    // DBEDIT::result

// Indexed by the radio button's place in its group, not by control id: m_choice 2 gives
// NEWTB_DEFINITION, which is 6.
constexpr uint8_t kSources[] = {NEWTB_DEFINE, NEWTB_COPY, NEWTB_DEFINITION};

// Asks for the file of a source by its family; false when cancelled. The
// request gets its folder, name and extension.
bool AskSourceFile(DBEDIT& request, uint16_t family, CWnd* parent) {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(parent, family, OFN_FILEMUSTEXIST);
  if (!chosen) return false;
  fwSplitFileDialogPath(*chosen, &request.sourcePath, &request.sourceName, false);
  // The extension is kept because the makers tell the earlier formats by it: "tba" for a textbase,
  // "tbb" for a definition file.
  fwGetFileDialogExtension(*chosen, request.sourceExt);
  return true;
}

}  // namespace

// --- Create Textbase Structure -------------------------------------------------

AskDBStrucSourceDlg::AskDBStrucSourceDlg(DBEDIT& request, CWnd* parent) : CDialog(IDD, parent), m_request(request) {
  m_nIDHelp = kSourceHelp;
}

void AskDBStrucSourceDlg::DoDataExchange(CDataExchange* pDX) { DDX_Radio(pDX, IDC_DEFINE_NEW, m_choice); }

void AskDBStrucSourceDlg::OnOK() {
  if (!UpdateData(true)) return;
  // A choice outside 0 to 2, such as -1 for no button selected, counts as defining a new
  // structure.
  m_request.sourceKind = kSources[m_choice >= 0 && m_choice < 3 ? m_choice : 0];
  EndDialog(IDOK);
}

// --- Copy Textbase Structure Options ---------------------------------------------

AskTBCopyOptionsDlg::AskTBCopyOptionsDlg(DBEDIT& request, CWnd* parent) : CDialog(IDD, parent), m_request(request) {
  m_nIDHelp = kCopyOptionsHelp;
}

bool AskTBCopyOptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // These bytes hold what admLoadCopySource found. A zero leaves its box unticked and disabled, so
  // OK can only write zero back.
  const std::pair<int, uint8_t> offers[] = {{IDC_LISTS, m_request.copyLists},
                                            {IDC_ELEMENTS, m_request.copyPublicElements},
                                            {IDC_PASSWORDS, m_request.copyPasswords},
                                            {IDC_USER_FILE, m_request.copyUserFile}};
  for (const auto& [id, offered] : offers) {
    CheckDlgButton(id, offered ? 1 : 0);
    GetDlgItem(id)->EnableWindow(offered != 0);
  }
  // The class list of an Access Control field goes with the structure:
  // without it the record classes would mean nothing.
  if (m_request.sourceHeader && m_request.sourceHeader->acFieldNo) GetDlgItem(IDC_LISTS)->EnableWindow(false);
  return true;
}

void AskTBCopyOptionsDlg::OnOK() {
  // A disabled box is still read: lists locked on by an Access Control field stay chosen.
  m_request.copyLists = IsDlgButtonChecked(IDC_LISTS) ? 1 : 0;
  m_request.copyPublicElements = IsDlgButtonChecked(IDC_ELEMENTS) ? 1 : 0;
  m_request.copyPasswords = IsDlgButtonChecked(IDC_PASSWORDS) ? 1 : 0;
  m_request.copyUserFile = IsDlgButtonChecked(IDC_USER_FILE) ? 1 : 0;
  EndDialog(IDOK);
}

// --- the document's part of File > New ----------------------------------------------

std::unique_ptr<DBEDIT> admindoc::DefineNewTextbase(CFvarTNGDoc& document, const std::string& server,
                                                    int32_t databaseId, bool definitionFile) {
  CDBCtx& dbctx = *document.GetDBCtx();
  std::unique_ptr<DBEDIT> request =
      admMakeCreationRequest(dbctx, document.NewTextbaseFolder(), document.NewTextbaseName(), server);
  if (!request) return nullptr;
  // The database the server made for the textbase (none on the embedded
  // instance): the textbase is made in it.
  request->header->sqlDatabaseId = request->header->sqlServer.empty() ? 0 : databaseId;
  // No dialog is shown on this path and the source folder, name and extension are still empty;
  // they must be filled in before CreateTextbaseFiles, which opens the file by them.
  if (definitionFile) {
    request->sourceKind = NEWTB_DEFINITION;
    request->mode = DBEDIT_DEFINITION;
    return request;
  }
  CWnd* parent = fwGetMainFrame();
  {
    AskDBStrucSourceDlg source(*request, parent);
    if (source.DoModal() != IDOK) return nullptr;
  }
  CFVDatabase& database = request->header->Database();
  if (database.OpenDBEdit() != ST_OK) {
    fwCheckDbError(&dbctx, 0, nullptr, 1);
    return nullptr;
  }
  switch (request->sourceKind) {
    case NEWTB_DEFINE: {
      request->mode = DBEDIT_NEW;
      database.InitializeRestore(1, 1);
      CEditTextbaseStructureDlg structure(parent);
      structure.AttachSession(&dbctx, request.get(), true);
      if (structure.DoModal() == IDOK) {
        database.TerminateRestore(0);
        // admCreateNewTextbase hands this and initMode to InitializeDB when the files are made.
        request->structureDefined = 1;
        request->initMode = 0;
      } else {
        database.TerminateRestore(1);
        request->result = kGivenUp;
      }
      break;
    }
    case NEWTB_COPY: {
      request->mode = DBEDIT_COPY;
      if (!AskSourceFile(*request, FAMILY_COPY_STRUCTURE, parent)) return nullptr;
      // Must come before the options dialog, which reads the four bytes and the source header set
      // here. A failure has already been reported there, or the master password was not given, so
      // nothing more is said.
      if (admLoadCopySource(*request) != 0) {
        request->result = kGivenUp;
        break;
      }
      // With nothing beyond the structure to take, the options are not asked.
      if (request->copyLists || request->copyPublicElements || request->copyPasswords || request->copyUserFile) {
        AskTBCopyOptionsDlg options(*request, parent);
        if (options.DoModal() != IDOK) request->result = kGivenUp;
      }
      // Without a source header admCreateTextbaseByCopy answers -1, so a given-up copy cannot be
      // made by mistake.
      if (request->result == kGivenUp) request->sourceHeader.reset();
      break;
    }
    default: {
      request->mode = DBEDIT_DEFINITION;
      // The file is only named here; it is opened and read when the textbase's files are made, so
      // a bad definition shows up then.
      if (!AskSourceFile(*request, FAMILY_DEFINITION, parent)) return nullptr;
      break;
    }
  }
  database.CloseDBEdit();
  return request;
}

int16_t admindoc::CreateTextbaseFiles(CFvarTNGDoc&, DBEDIT& request) {
  switch (request.sourceKind) {
    case NEWTB_DEFINE:
      return static_cast<int16_t>(admCreateNewTextbase(request));
    case NEWTB_COPY:
      // False keeps the server the request was made with instead of taking the source's.
      return static_cast<int16_t>(admCreateTextbaseByCopy(request, false));
    case NEWTB_DEFINITION:
      return static_cast<int16_t>(admCreateTextbaseFromDefinitionFile(request, docCheckTextbasePassword));
    default:
      return -1;
  }
}
