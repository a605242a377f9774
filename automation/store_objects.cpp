// The dictionary, function descriptor and menu array objects.
#include "automation/store_objects.h"

#include "automation/script_bridge.h"

namespace {

// Gives scripts access to a store's key/value map and to its list of menu functions. The
// dictionary locks its weak map anew in each call that needs it, so it never keeps the store alive
// between calls. The menu array puts in copies made by Copy(), which records the innermost
// CScriptCaller, so a caller scope has to be open around the script run for the copy to know who
// added it. Reading an item wraps the stored data itself.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// The descriptor in an argument; null for anything else.
CFunctionDescriptorObject* DescriptorIn(const QVariant& value) {
  if (!value.canConvert<QObject*>()) return nullptr;
  return qobject_cast<CFunctionDescriptorObject*>(value.value<QObject*>());
}

}  // namespace

// --- the dictionary ------------------------------------------------------------------

CDictionaryObject::CDictionaryObject(std::weak_ptr<StoreMap> map, QObject* parent)
    : QObject(parent), m_map(std::move(map)) {}

int CDictionaryObject::entryCount() const {
  const auto map = m_map.lock();
  return map ? static_cast<int>(map->size()) : 0;
}

bool CDictionaryObject::beginIteration() {
  m_currentKey.clear();
  m_currentValue.clear();
  m_last.reset();
  const auto map = m_map.lock();
  m_walking = map && !map->empty();
  return m_walking;
}

bool CDictionaryObject::nextIteration() {
  const auto map = m_map.lock();
  if (m_walking && map) {
    // Looks for the first key ordered after the last one taken, which works even if that key is
    // gone: after "a", with "a" and "b" removed meanwhile, the walk goes on to "c".
    const auto next = m_last ? map->upper_bound(*m_last) : map->begin();
    if (next != map->end()) {
      m_last = next->first;
      m_currentKey = Text(next->first);
      m_currentValue = Text(next->second);
      return true;
    }
  }
  // Ends the walk for good, so further calls return false until beginIteration starts another.
  m_walking = false;
  m_last.reset();
  m_currentKey.clear();
  m_currentValue.clear();
  return false;
}

QString CDictionaryObject::value(const QString& key) const {
  const auto map = m_map.lock();
  if (!map) return QString();
  const auto it = map->find(key.toStdString());
  return it == map->end() ? QString() : Text(it->second);
}

void CDictionaryObject::value(const QString& key, const QString& text) {
  const auto map = m_map.lock();
  if (!map) return;
  if (text.isEmpty())
    map->erase(key.toStdString());
  else
    (*map)[key.toStdString()] = text.toStdString();
}

// --- the function descriptor ---------------------------------------------------------

CFunctionDescriptorObject::CFunctionDescriptorObject(QObject* parent)
    : CFunctionDescriptorObject(std::make_shared<FunctionDescriptorData>(), parent) {}

// Null data is replaced by a new function, so m_data is never null and the accessors use it
// unchecked.
CFunctionDescriptorObject::CFunctionDescriptorObject(std::shared_ptr<FunctionDescriptorData> data, QObject* parent)
    : QObject(parent), m_data(data ? std::move(data) : std::make_shared<FunctionDescriptorData>()) {}

// --- the menu array --------------------------------------------------------------------

CMenuArrayObject::CMenuArrayObject(QObject* parent) : QObject(parent) {}

// RaiseError returns to this code, so callers must stop by themselves when this is false.
bool CMenuArrayObject::CheckIndex(int index) const {
  if (index >= 0 && index < itemCount()) return true;
  CScriptBridge::RaiseError(QStringLiteral("Invalid procedure call or argument"));
  return false;
}

namespace {
CScriptCaller* innermostCaller = nullptr;  // scripts run on the user-interface thread only
}  // namespace

// m_outer takes the previous scope before the body makes this one innermost, which chains nested
// scopes into a stack.
CScriptCaller::CScriptCaller(CConsentAsker asker) : m_asker(std::move(asker)), m_outer(innermostCaller) {
  // The caller's clock is no business of the items it leaves behind.
  m_asker.whileAsking = nullptr;
  innermostCaller = this;
}

// Scopes must end in the reverse order of their start, as local variables do, or innermostCaller
// would be set to a scope already gone.
CScriptCaller::~CScriptCaller() { innermostCaller = m_outer; }

CConsentAsker CScriptCaller::Current() { return innermostCaller ? innermostCaller->m_asker : CConsentAsker(); }

void CMenuArrayObject::add(const QVariant& descriptor) {
  // Because a copy is stored, later changes to the script's own object do not reach the menu.
  if (const CFunctionDescriptorObject* function = DescriptorIn(descriptor)) m_items.push_back(function->Copy());
}

void CMenuArrayObject::insertAt(int index, const QVariant& descriptor) {
  if (index < 0) {
    CScriptBridge::RaiseError(QStringLiteral("Invalid procedure call or argument"));
    return;
  }
  const CFunctionDescriptorObject* function = DescriptorIn(descriptor);
  if (!function) return;
  // With three items, index 1 inserts before the second and index 7 appends; only a negative index
  // is an error.
  const auto at = index >= itemCount() ? m_items.end() : m_items.begin() + index;
  m_items.insert(at, function->Copy());
}

void CMenuArrayObject::removeAll() { m_items.clear(); }

void CMenuArrayObject::removeAt(int index) {
  if (CheckIndex(index)) m_items.erase(m_items.begin() + index);
}

int CMenuArrayObject::removeGroup(const QString& group) {
  const std::string name = group.toStdString();
  int removed = 0;
  // The test comes before the decrement, so size 3 visits 2, 1, 0 and an empty list none. Going
  // backwards, an erase shifts only items already visited.
  for (size_t i = m_items.size(); i-- > 0;) {
    if (m_items[i]->groupID != name) continue;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    ++removed;
  }
  return removed;
}

int CMenuArrayObject::groupItemCount(const QString& group) const {
  const std::string name = group.toStdString();
  int count = 0;
  for (const auto& item : m_items) count += item->groupID == name ? 1 : 0;
  return count;
}

QObject* CMenuArrayObject::item(int index) {
  if (!CheckIndex(index)) return nullptr;
  // The new wrapper shares ownership of the data, so it stays valid after the item is removed.
  return new CFunctionDescriptorObject(m_items[static_cast<size_t>(index)]);
}

void CMenuArrayObject::item(int index, const QVariant& descriptor) {
  if (!CheckIndex(index)) return;
  // The slot gets a new pointer, so wrappers handed out earlier keep the old function and no
  // longer affect the array.
  if (const CFunctionDescriptorObject* function = DescriptorIn(descriptor))
    m_items[static_cast<size_t>(index)] = function->Copy();
}
