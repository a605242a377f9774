// The user's spelling dictionaries.
#include "app/spelling_lexicons.h"

#include "engine/ctx.h"
#include "engine/files.h"
#include "platform/registry/registry_store.h"
#include "platform/spelling/spelling_service.h"

namespace {

constexpr char kSpellingGroup[] = "Software\\Trellic\\Wintertree\\SSCE";
constexpr char kUserDictionary[] = "userdic.tlx";

}  // namespace

int fwSetupSpellingLexicons(CTX& ctx) {
  auto registry = platform::RegistryStore::currentUser();
  // The main dictionaries are the service's own: an older list goes.
  if (registry.keyExists(kSpellingGroup)) registry.deleteValue(kSpellingGroup, "MainLexFiles");
  spelling::CSpellingService& service = spelling::CSpellingService::Instance();
  service.SetSettingsGroup(kSpellingGroup);
  if (!service.UserDictionaryFolder().empty() || !service.UserDictionaryFiles().empty()) return 0;
  if (ctx.userFilePath.empty()) return -1;
  std::string folder = ctx.userFilePath;
  if (folder.back() != '/') folder += '/';
  const std::string dictionary = folder + kUserDictionary;
  // An empty word list is an empty user dictionary.
  if (!texist(dictionary))
    if (tagTFILE* file = tFileOpen(ctx, dictionary, TFO_CREATE)) tclose(file);
  service.SetUserDictionary(folder, kUserDictionary);
  return 0;
}
