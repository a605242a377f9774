// The layout surface's undo lists.
#include "forms/surface/undo.h"

void CUndo::StoreSnapshot(QByteArray& snapshot) {
  snapshot.clear();
  if (m_growth > 0) snapshot.reserve(m_growth);
  Serialize(snapshot, true);
}

// Makes room ahead of a push: both callers add one snapshot right after, so with 4 levels the list
// ends at no more than 5, the current state plus four steps.
void CUndo::DropOldest() {
  while (m_undo.size() > static_cast<size_t>(m_levels)) m_undo.pop_back();
}

void CUndo::Checkpoint() {
  QByteArray snapshot;
  StoreSnapshot(snapshot);
  DropOldest();
  m_undo.push_front(std::move(snapshot));
  ClearRedoList();
}

bool CUndo::StepBack() {
  // A lone snapshot is the current state, with nothing older to load.
  if (m_undo.size() <= 1) return false;
  m_redo.push_front(std::move(m_undo.front()));
  m_undo.pop_front();
  LoadSnapshot(m_undo.front());
  return true;
}

bool CUndo::StepForward() {
  if (m_redo.empty()) return false;
  QByteArray snapshot = std::move(m_redo.front());
  m_redo.pop_front();
  DropOldest();
  m_undo.push_front(std::move(snapshot));
  LoadSnapshot(m_undo.front());
  return true;
}
