// The spelling service on hunspell.
#include "platform/spelling/spelling_service.h"

#include <hunspell/hunspell.hxx>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>

#include "platform/registry/registry_store.h"

namespace spelling {

namespace {

// Finds a hunspell dictionary on disk, loads it at the first check and answers from it whether a
// word is accepted. Available() triggers that first load; IsCorrect and Suggestions then merge the
// user's word files through LoadUserDictionaries before they ask hunspell. Loading a dictionary or
// changing the settings here clears userLoaded_, so the merge runs again at the next check. Words
// go to hunspell through Encode and come back through Decode, both following the encoding the
// loaded dictionary declares.
constexpr char kFolderValue[] = "UserLexPath";
constexpr char kFilesValue[] = "UserLexFiles";
constexpr char kFallbackLocale[] = "en_US";

QStringList DictionaryFolders() {
  // A non-empty variable replaces the system folders altogether; "/a::/b" gives /a and /b, because
  // empty parts are skipped.
  const QByteArray configured = qgetenv("QUILLON_HUNSPELL_DIRS");
  if (!configured.isEmpty()) return QString::fromLocal8Bit(configured).split(u':', Qt::SkipEmptyParts);
  return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
          QStringLiteral("/usr/share/myspell")};
}

// The .aff and .dic of a locale in the folders; false when there is none.
bool FindDictionary(const QString& locale, QString& aff, QString& dic) {
  // The first folder with both files wins; a lone .dic is passed over. Without a pair, aff and dic
  // stay as they were.
  for (const QString& folder : DictionaryFolders()) {
    const QString base = QDir(folder).filePath(locale);
    if (QFileInfo::exists(base + QStringLiteral(".aff")) && QFileInfo::exists(base + QStringLiteral(".dic"))) {
      aff = base + QStringLiteral(".aff");
      dic = base + QStringLiteral(".dic");
      return true;
    }
  }
  return false;
}

// Combining marks count too, so a letter stored as base plus accent does not end the word.
bool IsWordChar(QChar c) { return c.isLetter() || c.isMark(); }

bool IsApostrophe(QChar c) { return c == u'\'' || c == QChar(0x2019); }

}  // namespace

CSpellingService& CSpellingService::Instance() {
  static CSpellingService service;
  return service;
}

CSpellingService::CSpellingService() = default;

CSpellingService::~CSpellingService() = default;

void CSpellingService::SetSettingsGroup(const std::string& key) {
  if (key == group_) return;
  group_ = key;
  userLoaded_ = false;
}

std::string CSpellingService::UserDictionaryFolder() const {
  return platform::RegistryStore::currentUser().readString(group_, kFolderValue).value_or(std::string());
}

std::vector<std::string> CSpellingService::UserDictionaryFiles() const {
  const std::string value =
      platform::RegistryStore::currentUser().readString(group_, kFilesValue).value_or(std::string());
  std::vector<std::string> files;
  // A run of separators counts as one: "a.lex; b.lex" gives two names, and a blank value gives
  // none.
  for (const QString& part : QString::fromStdString(value).split(QRegularExpression(QStringLiteral("[;\\s]+")),
                                                                  Qt::SkipEmptyParts))
    files.push_back(part.toStdString());
  return files;
}

bool CSpellingService::SetUserDictionary(const std::string& folder, const std::string& file) {
  auto registry = platform::RegistryStore::currentUser();
  std::string withSeparator = folder;
  if (!withSeparator.empty() && withSeparator.back() != '/') withSeparator += '/';
  const bool done =
      registry.setValue(group_, kFolderValue, withSeparator) && registry.setValue(group_, kFilesValue, file);
  userLoaded_ = false;
  return done;
}

bool CSpellingService::LoadDictionary(const QString& wanted) {
  // Set before the search, so that after a failure Available() does not search the folders again
  // for every word.
  tried_ = true;
  QString locale = wanted.isEmpty() ? QLocale().name() : wanted;
  QString aff, dic;
  if (!FindDictionary(locale, aff, dic)) {
    const QString language = locale.section(u'_', 0, 0);
    bool found = false;
    // Another country's dictionary of the same language.
    for (const QString& folder : DictionaryFolders()) {
      // For "de_AT" the pattern is "de_*.dic". Sorting by name makes the choice in each folder
      // independent of the order the disk lists its files.
      const QStringList same = QDir(folder).entryList({language + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name);
      if (!same.isEmpty()) {
        locale = same.front().chopped(4);
        found = FindDictionary(locale, aff, dic);
        if (found) break;
      }
    }
    if (!found) {
      locale = QString::fromLatin1(kFallbackLocale);
      if (!FindDictionary(locale, aff, dic)) {
        // An earlier dictionary is dropped as well, so Available() turns false and IsCorrect
        // accepts every word.
        hunspell_.reset();
        locale_.clear();
        return false;
      }
    }
  }
  hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
  locale_ = locale;
  utf8_ = QString::fromStdString(hunspell_->get_dict_encoding()).compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0;
  // The new Hunspell object holds none of the user's words yet.
  userLoaded_ = false;
  return true;
}

bool CSpellingService::Available() {
  if (!tried_) LoadDictionary();
  return hunspell_ != nullptr;
}

std::string CSpellingService::Encode(const QString& word) const {
  return utf8_ ? word.toStdString() : word.toLatin1().toStdString();
}

QString CSpellingService::Decode(const std::string& word) const {
  return utf8_ ? QString::fromStdString(word) : QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

void CSpellingService::LoadUserDictionaries() {
  if (userLoaded_ || !hunspell_) return;
  // Set before reading, so a file that cannot be opened is not tried again at each check.
  userLoaded_ = true;
  const std::string folder = UserDictionaryFolder();
  if (folder.empty()) return;
  for (const std::string& name : UserDictionaryFiles()) {
    QFile file(QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString word = in.readLine().trimmed();
      if (!word.isEmpty()) hunspell_->add(Encode(word));
    }
  }
  // These are kept in memory because the files may lack them, for instance when AddWord could not
  // open one.
  for (const QString& word : added_) hunspell_->add(Encode(word));
}

bool CSpellingService::IsCorrect(const QString& word) {
  // The length is tested first, so a single letter never loads a dictionary. Past this line
  // hunspell_ is not null.
  if (word.size() < 2 || !Available()) return true;
  for (QChar c : word)
    if (c.isDigit()) return true;
  if (ignored_.contains(word)) return true;
  LoadUserDictionaries();
  return hunspell_->spell(Encode(word));
}

QStringList CSpellingService::Suggestions(const QString& word) {
  QStringList out;
  if (!Available()) return out;
  LoadUserDictionaries();
  for (const std::string& s : hunspell_->suggest(Encode(word))) out.append(Decode(s));
  return out;
}

void CSpellingService::AddWord(const QString& word) {
  if (word.isEmpty()) return;
  added_.append(word);
  if (hunspell_) hunspell_->add(Encode(word));
  const std::string folder = UserDictionaryFolder();
  const std::vector<std::string> files = UserDictionaryFiles();
  if (folder.empty() || files.empty()) return;
  QFile file(QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(files.front())));
  if (!file.open(QIODevice::Append | QIODevice::Text)) return;
  QTextStream out(&file);
  out << word << '\n';
}

void CSpellingService::IgnoreWord(const QString& word) {
  if (!ignored_.contains(word)) ignored_.append(word);
}

void CSpellingService::ResetIgnoreList() { ignored_.clear(); }

bool CSpellingService::FindMisspelling(const QString& text, int from, int to, int& start, int& length) {
  for (const WORDSPAN& word : spWordsOf(text, from, to)) {
    if (IsCorrect(text.mid(word.start, word.length))) continue;
    // Counted from the beginning of the text, not from `from`, so a caller can go on at start +
    // length.
    start = word.start;
    length = word.length;
    return true;
  }
  return false;
}

std::vector<WORDSPAN> spWordsOf(const QString& text, int from, int to) {
  std::vector<WORDSPAN> words;
  const int end = to < 0 || to > text.size() ? static_cast<int>(text.size()) : to;
  int i = std::max(0, from);
  while (i < end) {
    if (!IsWordChar(text.at(i))) {
      ++i;
      continue;
    }
    const int start = i;
    // Digits may follow the first letter, so "abc12" stays one word, which IsCorrect then accepts
    // unchecked. An apostrophe counts only with a letter after it inside the range: "don't" is one
    // word of length 5, while "dogs' " gives "dogs".
    while (i < end && (IsWordChar(text.at(i)) || text.at(i).isDigit() ||
                       (IsApostrophe(text.at(i)) && i + 1 < end && IsWordChar(text.at(i + 1)))))
      ++i;
    words.push_back({start, i - start});
  }
  return words;
}

}  // namespace spelling
