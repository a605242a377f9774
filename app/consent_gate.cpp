// The consent gate: kept answers, questions, and who a hosted page is.
#include "app/consent_gate.h"

#include <filesystem>

#include "app/app_context.h"
#include "app/profile_values.h"
#include "engine/strings.h"
#include "platform/framework/message_box.h"
#include "platform/profile/private_profile.h"

namespace {

constexpr uint16_t IDS_ALLOW_PROGRAMS = 63086;   // "%s wants to start or open: ..."
constexpr uint16_t IDS_SCRIPT_OF = 63140;        // "A script of the textbase '%s'"
constexpr uint16_t IDS_PAGE_OF = 63141;          // "The page %s of the textbase '%s'"
constexpr uint16_t IDS_ALLOW_TEXTBASES = 63142;  // "%s wants to open the textbase ..."
constexpr uint16_t IDS_ALLOW_PAGES = 63143;      // "%s wants to open a page on %s: ..."
constexpr uint16_t IDS_THIS_COMPUTER = 63144;    // "this computer"
constexpr uint16_t IDS_ALLOW_FILES = 63153;      // "%s wants to read or write the file: ..."
constexpr uint16_t IDS_ALLOW_MAIL = 63154;       // "%s wants to send records as e-mail to: ..."

// Each act's kept answers, by the textbase's path: 1 allowed, 0 refused.
// "ScriptPrograms" is where the answers for starting programs have always
// been kept.
struct ActRow {
  ConsentAct act;
  const char* section;
  uint16_t question;
};
constexpr ActRow kActs[] = {
    {ConsentAct::StartProgram, "ScriptPrograms", IDS_ALLOW_PROGRAMS},
    {ConsentAct::OpenTextbase, "ScriptTextbases", IDS_ALLOW_TEXTBASES},
    {ConsentAct::OpenPage, "ScriptPages", IDS_ALLOW_PAGES},
    {ConsentAct::UseFile, "ScriptFiles", IDS_ALLOW_FILES},
    {ConsentAct::SendMail, "ScriptMail", IDS_ALLOW_MAIL},
};

const ActRow& RowOf(ConsentAct act) {
  for (const ActRow& row : kActs)
    if (row.act == act) return row;
  return kActs[0];
}

std::string Text(uint16_t id) {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, id);
  return text;
}

std::string NameOf(const std::string& textbase) { return std::filesystem::path(textbase).filename().string(); }

// The asker as the question names it.
std::string Who(const CConsentAsker& asker) {
  std::string who;
  if (asker.page.isEmpty())
    wuLoadString(*g_engineCtx, who, IDS_SCRIPT_OF, NameOf(asker.textbase));
  else
    wuLoadString(*g_engineCtx, who, IDS_PAGE_OF, asker.page.toStdString(), NameOf(asker.textbase));
  return who;
}

// Where a page comes from, as the question names it: the address's host
// (and port), or this computer for a file.
std::string PlaceOf(const std::string& address) {
  const QUrl url = QUrl::fromUserInput(QString::fromStdString(address), QString(), QUrl::AssumeLocalFile);
  if (url.isLocalFile() || url.host().isEmpty()) return Text(IDS_THIS_COMPUTER);
  const QString host = url.port() >= 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
  return url.scheme().toStdString() + "://" + host.toStdString();
}

std::string Normal(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::weakly_canonical(std::filesystem::path(path), ignored).lexically_normal().string();
}

}  // namespace

CConsentAsker CConsentAsker::Script(const std::string& folder, const std::string& name) {
  CConsentAsker asker;
  asker.kind = Kind::Textbase;
  asker.textbase = (std::filesystem::path(folder) / name).lexically_normal().string();
  return asker;
}

bool CConsentGate::Allow(const CConsentAsker& asker, ConsentAct act, const std::string& what) {
  switch (asker.kind) {
    case CConsentAsker::Kind::Program:
      return true;
    case CConsentAsker::Kind::Nobody:
      qWarning("Refused for an asker without a name: %s", what.c_str());
      return false;
    case CConsentAsker::Kind::Textbase:
      break;
  }
  if (!g_engineCtx || asker.textbase.empty()) return false;
  const ActRow& row = RowOf(act);
  std::string settings;
  g_engineCtx->GetSettingsFilePath(0, settings);
  const int kept = fwprofile::ReadInt(settings, row.section, asker.textbase, -1);
  if (kept == 0 || kept == 1) return kept == 1;

  std::string question;
  const std::string who = Who(asker);
  const std::string name = NameOf(asker.textbase);
  if (act == ConsentAct::OpenPage)
    wuLoadString(*g_engineCtx, question, row.question, who, PlaceOf(what), what, name);
  else
    wuLoadString(*g_engineCtx, question, row.question, who, what, name);
  // The user's time is not the script's.
  if (asker.whileAsking) asker.whileAsking(true);
  const int answer = ::MessageBox(nullptr, QString::fromStdString(question), QString::fromStdString(g_engineCtx->appTitle),
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (asker.whileAsking) asker.whileAsking(false);
  const bool allowed = answer == IDYES;
  g_engineCtx->GetSettingsFilePath(1, settings);
  fwprofile::WriteInt(settings, row.section, asker.textbase, allowed ? 1 : 0);
  return allowed;
}

bool CConsentGate::InFolder(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  const std::filesystem::path file(Normal(path));
  const std::filesystem::path base(Normal(folder));
  const std::filesystem::path relative = file.lexically_relative(base);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

namespace {

std::string FolderOf(const CConsentAsker& asker) {
  return std::filesystem::path(asker.textbase).parent_path().string();
}

}  // namespace

bool CConsentGate::AllowPage(const CConsentAsker& asker, const std::string& page, const std::string& resolved) {
  if (asker.kind == CConsentAsker::Kind::Textbase) {
    const QUrl url(QString::fromStdString(resolved));
    std::string path = resolved;
    bool address = false;
    if (url.isLocalFile())
      path = url.toLocalFile().toStdString();
    else
      address = url.scheme().size() > 1;  // an address, not a drive letter
    if (!address && InFolder(path, FolderOf(asker))) return true;
  }
  return Allow(asker, ConsentAct::OpenPage, page);
}

bool CConsentGate::AllowFile(const CConsentAsker& asker, const std::string& path) {
  if (asker.kind == CConsentAsker::Kind::Textbase && InFolder(path, FolderOf(asker))) return true;
  return Allow(asker, ConsentAct::UseFile, path);
}

CConsentAsker CConsentGate::PageAsker(const QUrl& url, const std::string& folder, const std::string& name) {
  if (url.scheme() == QLatin1String("qrc")) return CConsentAsker::Program();
  if (!url.isLocalFile() || !url.host().isEmpty() || name.empty()) return {};
  const std::string path = url.toLocalFile().toStdString();
  if (!InFolder(path, folder)) return {};
  CConsentAsker asker = CConsentAsker::Script(folder, name);
  asker.page = QString::fromStdString(path);
  return asker;
}

std::vector<CConsentGate::Kept> CConsentGate::KeptAnswers() {
  std::vector<Kept> kept;
  if (!g_engineCtx) return kept;
  std::string settings;
  g_engineCtx->GetSettingsFilePath(0, settings);
  // The file by the name the profile functions resolve (a bare name lies in
  // the configuration folder), read once.
  const platform::ProfileFile profile = LoadPrivateProfile(settings);
  for (const ActRow& row : kActs)
    for (const std::string& textbase : profile.keyNames(row.section)) {
      const int answer = profile.readInt(row.section, textbase, -1);
      if (answer == 0 || answer == 1) kept.push_back({row.act, textbase, answer == 1});
    }
  return kept;
}

bool CConsentGate::Forget(ConsentAct act, const std::string& textbase) {
  if (!g_engineCtx) return false;
  std::string settings;
  g_engineCtx->GetSettingsFilePath(1, settings);
  return fwprofile::DeleteKey(settings, RowOf(act).section, textbase);
}
