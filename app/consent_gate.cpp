// The consent gate: kept answers, questions, and who a hosted page is.
#include "app/consent_gate.h"

#include <QDir>
#include <QFileInfo>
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
constexpr uint16_t IDS_ALLOW_LOCAL_PAGE = 63166; // "%s wants to open a page on this computer: ..."
constexpr uint16_t IDS_ALLOW_PAGE_ONCE = 63167;  // "%s wants to open the page: ... asked again each time"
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

// The scheme's own port, which an origin leaves out; -1 for another scheme.
int DefaultPort(const QString& scheme) {
  if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) return 80;
  if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) return 443;
  if (scheme == QLatin1String("ftp")) return 21;
  return -1;
}

// A textbase asker names its textbase: a path that ends in no name (a
// folder) or is blank is nobody's.
bool NamesItsTextbase(const CConsentAsker& asker) {
  if (asker.textbase.find_first_not_of(" \t") == std::string::npos) return false;
  return !std::filesystem::path(asker.textbase).filename().empty();
}

// The settings key of a kept answer: the textbase's path; for a page, the
// origin, a blank, then the path (an origin holds no blank, a path may).
// Empty when the answer is not to be kept.
std::string KeyOf(ConsentAct act, const std::string& textbase, const std::string& origin) {
  if (act != ConsentAct::OpenPage) return textbase;
  return origin.empty() ? std::string() : origin + ' ' + textbase;
}

// The textbase and the origin of a kept answer's key. A page's key from
// before answers were kept by origin is the textbase alone.
void SplitKey(ConsentAct act, const std::string& key, std::string& textbase, std::string& origin) {
  textbase = key;
  origin.clear();
  if (act != ConsentAct::OpenPage) return;
  const size_t blank = key.find(' ');
  if (blank == std::string::npos || key.substr(0, blank).find("://") == std::string::npos) return;
  origin = key.substr(0, blank);
  textbase = key.substr(blank + 1);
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
  if (!NamesItsTextbase(asker)) {
    qWarning("Refused for a textbase asker without a textbase: %s", what.c_str());
    return false;
  }
  if (!g_engineCtx) return false;
  const ActRow& row = RowOf(act);
  const std::string origin = act == ConsentAct::OpenPage ? OriginOf(what) : std::string();
  const std::string key = KeyOf(act, asker.textbase, origin);
  std::string settings;
  g_engineCtx->GetSettingsFilePath(0, settings);
  if (!key.empty()) {
    const int kept = fwprofile::ReadInt(settings, row.section, key, -1);
    if (kept == 0 || kept == 1) return kept == 1;
  }

  std::string question;
  const std::string who = Who(asker);
  const std::string name = NameOf(asker.textbase);
  if (act != ConsentAct::OpenPage)
    wuLoadString(*g_engineCtx, question, row.question, who, what, name);
  else if (origin.empty())
    wuLoadString(*g_engineCtx, question, IDS_ALLOW_PAGE_ONCE, who, what, name);
  else if (origin.starts_with("file:"))
    wuLoadString(*g_engineCtx, question, IDS_ALLOW_LOCAL_PAGE, who, what, name);
  else
    wuLoadString(*g_engineCtx, question, row.question, who, origin, what, name, origin);
  // The user's time is not the script's.
  const int answer = asker.WhileUserAnswers([&] {
    return ::MessageBox(nullptr, QString::fromStdString(question), QString::fromStdString(g_engineCtx->appTitle),
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  });
  const bool allowed = answer == IDYES;
  if (!key.empty()) {
    g_engineCtx->GetSettingsFilePath(1, settings);
    fwprofile::WriteInt(settings, row.section, key, allowed ? 1 : 0);
  }
  return allowed;
}

std::string CConsentGate::OriginOf(const std::string& address) {
  // Read as the window opens it: an address when it has a scheme (a drive
  // letter is none), else a file by its path.
  const QString text = QString::fromStdString(address);
  QUrl url(text);
  if (!url.isValid() || url.scheme().size() < 2) url = QUrl::fromLocalFile(text);
  if (url.isLocalFile()) {
    // A file of this computer by its whole path: each is an origin of its
    // own, as a browser holds them.
    const QString path = url.toLocalFile();
    if (!url.host().isEmpty() || !QFileInfo(path).isAbsolute()) return std::string();
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded).toStdString();
  }
  if (url.host().isEmpty()) return std::string();
  const QString scheme = url.scheme().toLower();
  QString origin = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower();
  const int port = url.port();
  if (port >= 0 && port != DefaultPort(scheme)) origin += u':' + QString::number(port);
  return origin.toStdString();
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
  if (asker.kind == CConsentAsker::Kind::Textbase && NamesItsTextbase(asker)) {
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
  if (asker.kind == CConsentAsker::Kind::Textbase && NamesItsTextbase(asker) && InFolder(path, FolderOf(asker)))
    return true;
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
    for (const std::string& key : profile.keyNames(row.section)) {
      const int answer = profile.readInt(row.section, key, -1);
      if (answer != 0 && answer != 1) continue;
      Kept one{row.act, std::string(), answer == 1, std::string()};
      SplitKey(row.act, key, one.textbase, one.origin);
      kept.push_back(std::move(one));
    }
  return kept;
}

bool CConsentGate::Forget(ConsentAct act, const std::string& textbase, const std::string& origin) {
  if (!g_engineCtx) return false;
  std::string settings;
  g_engineCtx->GetSettingsFilePath(1, settings);
  return fwprofile::DeleteKey(settings, RowOf(act).section, origin.empty() ? textbase : KeyOf(act, textbase, origin));
}
