// The textbase's HTML applications.
#include "textbase/html_apps.h"

#include <algorithm>

#include "app/frames/menu_bars.h"
#include "app/profile_values.h"
#include "app/window_kind_ids.h"
#include "engine/files.h"

namespace {

constexpr char kSection[] = "FLVR_Apps";
constexpr int kMostKeys = 18;
constexpr size_t kValueChars = 520;

// The fixed entries from 9 on: their kinds, and whether they allow several
// windows (the HTML application window does, one for each page a script
// opens; the thesaurus, web-service and preview pages are one window each).
struct FixedEntry {
  UINT kind;
  bool several;
};
constexpr FixedEntry kFixed[] = {
    {KIND_HTML_APPLICATION, true},     {KIND_BROWSE_THESAURUS_EDIT, false}, {KIND_QUERY_THESAURUS, false},
    {KIND_THESAURUS_MAINTENANCE, false}, {KIND_HTML_169, false},           {KIND_WEB_SERVICE, false},
    {KIND_CATALOG_WEB_PAGES, false},   {KIND_WEB_SERVICE_SETUP, false},     {KIND_HTML_PREVIEW, false},
};
static_assert(std::size(kFixed) == CHTMLAppList::kEntries - CHTMLAppList::kUserEntries);

MENUFUNCTIONFINDER& Finder() {
  static MENUFUNCTIONFINDER finder;
  return finder;
}

}  // namespace

CHTMLAppList::CHTMLAppList() {
  for (size_t i = 0; i < std::size(kFixed); ++i) {
    m_entries[kUserEntries + i].kind = kFixed[i].kind;
    m_entries[kUserEntries + i].several = kFixed[i].several;
  }
}

void CHTMLAppList::Load(std::string_view folder, std::string_view name) {
  for (size_t i = 0; i < kUserEntries; ++i) m_entries[i] = HTMLAPPENTRY();
  m_userCount = 0;
  std::string file;
  if (tcatfname(name, folder, FK_INI, file) != ST_OK) return;
  const fwprofile::Reader in(file);
  const int count = std::min(in.Int(kSection, "AppCnt", 0), kMostKeys);
  // Only nine items: from entry 9 on the list holds the fixed windows.
  for (int i = 0; i < count && m_userCount < kUserEntries; ++i) {
    const std::string number = std::to_string(i);
    std::string appName = in.Text(kSection, "appName" + number, "", kValueChars);
    std::string address = in.Text(kSection, "appFSpec" + number, "", kValueChars);
    if (appName.empty() || address.empty()) continue;
    HTMLAPPENTRY& entry = m_entries[m_userCount++];
    entry.name = std::move(appName);
    entry.address = std::move(address);
    entry.kind = KIND_HTML_APPLICATION;
    entry.several = true;
  }
}

QStringList CHTMLAppList::Names() const {
  QStringList names;
  for (size_t i = 0; i < m_userCount; ++i) names.append(QString::fromStdString(m_entries[i].name));
  return names;
}

bool CHTMLAppList::Unregister(const CView* view) {
  for (HTMLAPPENTRY& entry : m_entries) {
    const auto it = std::find(entry.windows.begin(), entry.windows.end(), view);
    if (it == entry.windows.end()) continue;
    entry.windows.erase(it);
    return true;
  }
  return false;
}

void CHTMLAppList::KeepOnly(const std::vector<CView*>& live) {
  for (HTMLAPPENTRY& entry : m_entries)
    std::erase_if(entry.windows, [&](CView* view) { return std::find(live.begin(), live.end(), view) == live.end(); });
}

int docAppEntryOfKind(UINT kindOrCommand) {
  if (kindOrCommand >= ID_APPLICATION_FIRST && kindOrCommand <= ID_APPLICATION_LAST)
    return static_cast<int>(kindOrCommand - ID_APPLICATION_FIRST);
  for (size_t i = 0; i < std::size(kFixed); ++i)
    if (kFixed[i].kind == kindOrCommand) return static_cast<int>(CHTMLAppList::kUserEntries + i);
  return -1;
}

UINT docAppTemplateOfKind(UINT kind) {
  switch (kind) {
    case KIND_THESAURUS_MAINTENANCE: case KIND_WEB_SERVICE: case KIND_CATALOG_WEB_PAGES: case KIND_WEB_SERVICE_SETUP:
    case KIND_HTML_PREVIEW:
      return kind;
    default:
      return KIND_HTML_APPLICATION;
  }
}

void docSetMenuFunctionFinder(MENUFUNCTIONFINDER finder) { Finder() = std::move(finder); }

CFunctionDescriptor* docFindMenuFunction(UINT command) {
  // Unserved: the user store's menu array (CFvarTNGApp::FindMenuFunction)
  // comes with scripting, which installs the finder; until then the script
  // menu commands find no function and are not offered.
  return Finder() ? Finder()(command) : nullptr;
}
