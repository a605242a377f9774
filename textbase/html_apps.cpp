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
// opens, and so does kind 169; the thesaurus, web-service and preview pages
// are one window each).
// The thesaurus entries show the pages compiled into the program; the
// web-service entries (14-16) keep index 0, their windows find their pages
// themselves.
struct FixedEntry {
  UINT kind;
  bool several;
  uint8_t index;
  const char* address;
};
constexpr char kBrowsePage[] = "qrc:/pages/thesaurus/browse.htm";
constexpr char kMaintainPage[] = "qrc:/pages/thesaurus/mbrowse.htm";
constexpr FixedEntry kFixed[] = {
    {KIND_HTML_APPLICATION, true, 9, ""},
    {KIND_BROWSE_THESAURUS_EDIT, false, 10, kBrowsePage},
    {KIND_QUERY_THESAURUS, false, 11, kBrowsePage},
    {KIND_THESAURUS_MAINTENANCE, false, 12, kMaintainPage},
    {KIND_HTML_169, true, 13, ""},
    {KIND_WEB_SERVICE, false, 0, ""},
    {KIND_CATALOG_WEB_PAGES, false, 0, ""},
    {KIND_WEB_SERVICE_SETUP, false, 0, ""},
    {KIND_HTML_PREVIEW, false, 17, ""},
};
static_assert(std::size(kFixed) == CHTMLAppList::kEntries - CHTMLAppList::kUserEntries);

// The text's first `most` characters (UTF-8), never a character cut in two.
std::string CutToCharacters(const std::string& text, size_t most) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // a continuation byte
    if (characters++ == most) return text.substr(0, i);
  }
  return text;
}

MENUFUNCTIONFINDER& Finder() {
  static MENUFUNCTIONFINDER finder;
  return finder;
}

MENUFUNCTIONRUNNER& Runner() {
  static MENUFUNCTIONRUNNER runner;
  return runner;
}

}  // namespace

CHTMLAppList::CHTMLAppList() {
  for (size_t i = 0; i < std::size(kFixed); ++i) {
    HTMLAPPENTRY& entry = m_entries[kUserEntries + i];
    entry.kind = kFixed[i].kind;
    entry.several = kFixed[i].several;
    entry.index = kFixed[i].index;
    entry.address = kFixed[i].address;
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
    HTMLAPPENTRY& entry = m_entries[m_userCount];
    entry.index = static_cast<uint8_t>(m_userCount++);
    entry.name = CutToCharacters(appName, CHTMLAppList::kNameChars);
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
    case KIND_BROWSE_THESAURUS_EDIT: case KIND_QUERY_THESAURUS: case KIND_THESAURUS_MAINTENANCE: case KIND_WEB_SERVICE:
    case KIND_CATALOG_WEB_PAGES: case KIND_WEB_SERVICE_SETUP: case KIND_HTML_PREVIEW:
      return kind;
    default:
      return KIND_HTML_APPLICATION;
  }
}

void docSetMenuFunctionFinder(MENUFUNCTIONFINDER finder) { Finder() = std::move(finder); }

CFunctionDescriptor* docFindMenuFunction(UINT command) {
  // Scripting installs the finder over the user store's menu array; without
  // it the script menu commands find no function and are not offered.
  return Finder() ? Finder()(command) : nullptr;
}

void docSetMenuFunctionRunner(MENUFUNCTIONRUNNER runner) { Runner() = std::move(runner); }

void docRunMenuFunction(CFvarTNGDoc& document, CFunctionDescriptor& function) {
  if (Runner()) Runner()(document, function);
}
