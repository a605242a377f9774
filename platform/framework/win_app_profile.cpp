// CWinApp: the application's registry settings and its recent-file list.
#include <algorithm>
#include <optional>

#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/recent_file_list.h"
#include "platform/framework/win_app.h"
#include "platform/registry/app_profile.h"

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

// The settings of an application whose registry key is set; nullopt before.
std::optional<platform::AppProfile> Profile(const QString& company, const QString& application) {
  if (company.isEmpty()) return std::nullopt;
  return platform::AppProfile(platform::RegistryStore::currentUser(), Utf8(company), Utf8(application));
}

}  // namespace

// Profile() builds its object afresh on each call from this key and m_strProfileName, so a change
// to either takes effect with the next profile call.
void CWinApp::SetRegistryKey(const QString& company) { m_strRegistryKey = company; }

QString CWinApp::GetProfileString(const QString& section, const QString& entry,
                                  const QString& defaultValue) const {
  auto profile = Profile(m_strRegistryKey, m_strProfileName);
  if (!profile) return defaultValue;
  const std::string def = Utf8(defaultValue);
  return QString::fromStdString(profile->GetProfileString(Utf8(section), Utf8(entry), def));
}

int CWinApp::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const {
  auto profile = Profile(m_strRegistryKey, m_strProfileName);
  return profile ? profile->GetProfileInt(Utf8(section), Utf8(entry), defaultValue) : defaultValue;
}

bool CWinApp::GetProfileBinary(const QString& section, const QString& entry, QByteArray& bytes) const {
  // Cleared before anything can fail, so a false answer leaves the caller with an empty array, not
  // with earlier contents.
  bytes.clear();
  auto profile = Profile(m_strRegistryKey, m_strProfileName);
  if (!profile) return false;
  const auto value = profile->GetProfileBinary(Utf8(section), Utf8(entry));
  if (!value) return false;
  // This constructor copies the bytes, which matters because `value` ends with this function.
  bytes = QByteArray(reinterpret_cast<const char*>(value->data()), static_cast<qsizetype>(value->size()));
  return true;
}

bool CWinApp::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
  auto profile = Profile(m_strRegistryKey, m_strProfileName);
  if (!profile) return false;
  // Null and empty QStrings both convert to an empty std::string, so the tests for null below look
  // at the QStrings themselves. An empty but non-null value is passed on as text; a null one goes
  // as nullptr, which asks for deletion.
  const std::string entryText = Utf8(entry);
  const std::string valueText = Utf8(value);
  return profile->WriteProfileString(Utf8(section), entry.isNull() ? nullptr : entryText.c_str(),
                                     value.isNull() ? nullptr : valueText.c_str());
}

bool CWinApp::WriteProfileInt(const QString& section, const QString& entry, int value) {
  auto profile = Profile(m_strRegistryKey, m_strProfileName);
  // Without a registry key the right side is not evaluated and the answer is false.
  return profile && profile->WriteProfileInt(Utf8(section), Utf8(entry), value);
}

bool CWinApp::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& bytes) {
  auto profile = Profile(m_strRegistryKey, m_strProfileName);
  if (!profile) return false;
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  return profile->WriteProfileBinary(Utf8(section), Utf8(entry), data);
}

platform::ProfileSection CWinApp::GetProfileSection(const QString& section) const {
  auto profile = Profile(m_strRegistryKey, m_strProfileName);
  return profile ? profile->ReadSection(Utf8(section)) : platform::ProfileSection();
}

bool CWinApp::WriteProfileSection(const QString& section, const platform::ProfileSection& entries) {
  auto profile = Profile(m_strRegistryKey, m_strProfileName);
  return profile && profile->WriteSection(Utf8(section), entries);
}

void CWinApp::LoadStdProfileSettings(UINT maxCount) {
  // The pointer is reset before the size is looked at, so that a size of 0 leaves it null. The
  // other recent-file methods take null to mean that there is no list.
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  // The command range has 16 ids, so a request for 20 gives 16 entries. The minimum is taken
  // unsigned, before the cast, so a huge count cannot turn negative.
  const int size = static_cast<int>(std::min<UINT>(maxCount, ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1));
  if (size == 0) return;
  m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FIRST, QStringLiteral("Recent File List"),
                                          QStringLiteral("File%d"), size);
  m_pRecentFileList->ReadList();
}

void CWinApp::AddToRecentFileList(const QString& path) {
  if (!m_pRecentFileList) return;
  m_pRecentFileList->Add(path);
  // Written at once: a crash later keeps the list.
  m_pRecentFileList->WriteList();
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (m_pRecentFileList) {
    m_pRecentFileList->UpdateMenu(pCmdUI);
  } else {
    // Without a list there is nothing to put in the item's place, so the item stays and is greyed.
    pCmdUI->Enable(false);
  }
}

// False means the command was not handled here: there is no list, or no entry at that position.
// Once an entry is found the answer is true even when its file fails to open, since the command
// has then been dealt with.
bool CWinApp::OnOpenRecentFile(UINT id) {
  if (!m_pRecentFileList) return false;
  // The message map sends only ids from ID_FILE_MRU_FIRST to ID_FILE_MRU_LAST here, so the
  // difference is not negative: 57618 gives index 2.
  const int index = static_cast<int>(id - ID_FILE_MRU_FIRST);
  if (index >= m_pRecentFileList->GetCount()) return false;
  // A copy, because opening a document can run code that reorders the list or replaces it, and the
  // path is needed afterwards.
  const QString path = (*m_pRecentFileList)[index];
  // The list is tested again after the call, as LoadStdProfileSettings may have deleted it in the
  // meantime.
  if (OpenDocumentFile(path) || !m_pRecentFileList) return true;
  // The entry is looked up by its path, not by `index`, which may point at another file by now.
  // The loop stops after the removal, since the positions behind it have shifted.
  for (int i = 0; i < m_pRecentFileList->GetCount(); ++i) {
    if ((*m_pRecentFileList)[i] != path) continue;
    m_pRecentFileList->Remove(i);
    m_pRecentFileList->WriteList();
    break;
  }
  return true;
}
