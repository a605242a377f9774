// File dialogs by family: the family's texts, the dialog run with its help
// topic, and the parts of the chosen path.
#include "app/dialogs/file_dialogs.h"

#include <QtGlobal>
#include <filesystem>

#include "app/dialogs/dlg_item_helpers.h"
#include "app/application.h"
#include "app/messages.h"
#include "platform/framework/message_box.h"

// Shows Open and Save As dialogs whose title, filter and default extension come from the string
// table by family number. fwFileDialog gathers them in an OPENFILENAME, copies that into a
// CFileDialog and runs it, then writes the choice back into the same record, which the caller
// owns. The path functions read only lpstrFile of that record. The help topic of the running
// dialog is kept in this global, where fwShowDialogHelp finds it.
uint16_t g_helpContextId = 0;

namespace {

constexpr uint16_t IDS_TOO_MANY_FILES = 16630;
constexpr char kAllFilesFilter[] = "All Files (*.*)@*.*@@";
constexpr DWORD kSingleFileChars = 520;
constexpr DWORD kDefaultDocumentBufferChars = 64000;

// The family's offsets in the string table.
enum : uint16_t { kSaveTitle = 64, kFilter = 128, kExtension = 192 };

std::function<std::string()>& AnnotationFileNameProc() {
  static std::function<std::string()> proc;
  return proc;
}


// Characters a choice of several documents may take.
DWORD DocumentBufferChars() {
  // Without a context or options, or with a size of 0, the default of 64000 applies.
  if (g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->ImpDocBuffSize)
    return g_engineCtx->appOptions->ImpDocBuffSize;
  return kDefaultDocumentBufferChars;
}

uint16_t OpenHelpTopic(uint16_t family) {
  if (family == FAMILY_CONVERT_TEXTBASES) return HELP_CONVERT_TEXTBASES;
  if (family == FAMILY_CONVERT_MENU_SCREENS) return HELP_CONVERT_MENU_SCREENS;
  return HELP_FILE_OPEN;
}

// The name part of a path and where its extension starts (npos: none).
std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
// The last dot counts: "a.tar.gz" gives 5, so the extension is "gz".
size_t ExtensionDot(const std::string& name) { return name.rfind('.'); }

}  // namespace

FileDialogFamily fwLoadFileDialogFamily(uint16_t family) {
  // Family 12318 reads entries 12318, 12382, 12446 and 12510.
  return {fwStringText(family), fwStringText(family + kSaveTitle), fwStringText(family + kFilter), fwStringText(family + kExtension)};
}

void fwSetDefaultAnnotationFileName(std::function<std::string()> proc) {
  AnnotationFileNameProc() = std::move(proc);
}

std::unique_ptr<OPENFILENAME> fwFileDialog(CWnd* owner, uint16_t family, int mode, DWORD flags) {
  // Another mode gives null without a dialog or message, which the caller cannot tell from a
  // cancel.
  if (mode != FILEDLG_OPEN && mode != FILEDLG_SAVE_AS) return nullptr;
  const FileDialogFamily texts = fwLoadFileDialogFamily(family);
  auto ofn = std::make_unique<OPENFILENAME>();
  ofn->hwndOwner = owner;
  // A family without a filter also goes without its default extension, since that belongs to the
  // filter's file type.
  if (texts.filter.isEmpty()) {
    ofn->lpstrFilter = kAllFilesFilter;
  } else {
    ofn->lpstrFilter = texts.filter.toStdString();
    ofn->lpstrDefExt = texts.defaultExtension.toStdString();
  }
  ofn->nMaxFile = (flags & OFN_ALLOWMULTISELECT) ? DocumentBufferChars() : kSingleFileChars;
  ofn->Flags = flags | OFN_EXPLORER | OFN_SHOWHELP;
  uint16_t topic = 0;
  if (mode == FILEDLG_OPEN) {
    topic = OpenHelpTopic(family);
    ofn->lpstrTitle = texts.openTitle.toStdString();
    // The mode's flags are added to the caller's. Open requires the file to exist, while Save As
    // below requires only its folder.
    ofn->Flags |= OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  } else {
    topic = HELP_FILE_SAVE_AS;
    ofn->lpstrTitle = texts.saveTitle.toStdString();
    ofn->Flags |= OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (family == FAMILY_ANNOTATIONS) {
      if (AnnotationFileNameProc()) {
        // The hook is asked on each run, so the name offered is the one that holds at that moment.
        ofn->lpstrFile = AnnotationFileNameProc()();
      } else {
        qWarning("File dialog %u: no annotation editor gives its file name yet", family);
      }
    }
  }

  CFileDialog dialog(mode == FILEDLG_OPEN, QString::fromStdString(ofn->lpstrDefExt),
                     QString::fromStdString(ofn->lpstrFile), ofn->Flags, QString::fromStdString(ofn->lpstrFilter),
                     owner);
  // The constructor takes neither the title nor the size limit, so both have to be set before
  // DoModal.
  dialog.m_ofn.title = QString::fromStdString(ofn->lpstrTitle);
  dialog.m_ofn.nMaxFile = static_cast<int>(ofn->nMaxFile);
  INT_PTR result = IDCANCEL;
  {
    // The inner block ends the scope as soon as DoModal returns, so the topic is 0 again before
    // the message below can appear.
    HelpContextScope help(topic);
    result = dialog.DoModal();
  }
  if (result != IDOK) {
    // Only a choice too large for the buffer is reported; other ways out give null silently.
    if (dialog.GetError() == FNERR_BUFFERTOOSMALL && g_engineCtx)
      fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_TOO_MANY_FILES);
    return nullptr;
  }
  for (const QString& path : dialog.GetPathNames()) ofn->files.push_back(path.toStdString());
  // The field that carried the proposed name in now carries the first chosen path out.
  ofn->lpstrFile = ofn->files.empty() ? std::string() : ofn->files.front();
  ofn->nFilterIndex = static_cast<DWORD>(dialog.m_ofn.nFilterIndex);
  return ofn;
}

std::unique_ptr<OPENFILENAME> fwOpenFileDialog(CWnd* owner, uint16_t family, DWORD flags) {
  return fwFileDialog(owner, family, FILEDLG_OPEN, flags);
}

std::unique_ptr<OPENFILENAME> fwSaveFileDialog(CWnd* owner, uint16_t family, DWORD flags) {
  return fwFileDialog(owner, family, FILEDLG_SAVE_AS, flags);
}

void fwFreeFileDialog(std::unique_ptr<OPENFILENAME>& result) { result.reset(); }

void fwSplitFileDialogPath(const OPENFILENAME& result, std::string* folder, std::string* name, bool keepExtension) {
  const std::filesystem::path path(result.lpstrFile);
  if (folder) {
    std::error_code error;
    // The error_code form does not throw for a failed lookup; the path is then used as given.
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) full = path;
    *folder = full.parent_path().string();
    // The root folder already ends in a separator and must not get a second one.
    if (folder->empty() || folder->back() != '/') *folder += '/';
  }
  if (name) {
    *name = NameOf(result.lpstrFile);
    const size_t dot = ExtensionDot(*name);
    // Only the last extension goes: "report.v2.txt" becomes "report.v2".
    if (!keepExtension && dot != std::string::npos) name->erase(dot);
  }
}

void fwGetFileDialogExtension(const OPENFILENAME& result, std::string& extension) {
  const std::string name = NameOf(result.lpstrFile);
  const size_t dot = ExtensionDot(name);
  // A name that ends in a dot also gives an empty extension.
  extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

void fwShowDialogHelp() {
  if (CFvarTNGApp* app = fwGetApp()) app->ShowHelp(g_helpContextId);
}
